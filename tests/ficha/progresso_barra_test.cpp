// The progress bar a person sees on a terminal: the records done of the total and, once some are
// done, the time left at the pace so far. A split run's parent draws it with its children's sum.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include "ficha/Progresso.h"

namespace {

// What the bar wrote since the last call, the terminal's side of the pty.
std::string Lido(int AMestre) {
  std::string R;
  char B[512];
  for (ssize_t N; (N = read(AMestre, B, sizeof B)) > 0;) R.append(B, static_cast<std::size_t>(N));
  return R;
}

TEST(BarraDeProgresso, MostraFeitosDoTotalEOTempoQueFalta) {
  int Mestre = -1, Escravo = -1;
  ASSERT_EQ(openpty(&Mestre, &Escravo, nullptr, nullptr, nullptr), 0);
  fcntl(Mestre, F_SETFL, O_NONBLOCK);
  std::FILE* Terminal = fdopen(Escravo, "w");
  ASSERT_NE(Terminal, nullptr);
  {
    TProgresso Barra(Terminal);
    EXPECT_FALSE(Barra.Atualizar(0, 10));
    const std::string Inicio = Lido(Mestre);
    EXPECT_NE(Inicio.find("0 de 10 fichas"), std::string::npos) << Inicio;
    EXPECT_EQ(Inicio.find("faltam"), std::string::npos) << Inicio;  // no pace yet to estimate from

    // The bar is redrawn at most every tenth of a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(Barra.Atualizar(4, 10));
    const std::string Meio = Lido(Mestre);
    EXPECT_NE(Meio.find("4 de 10 fichas"), std::string::npos) << Meio;
    EXPECT_NE(Meio.find(" s  faltam "), std::string::npos) << Meio;

    EXPECT_FALSE(Barra.Atualizar(10, 10));  // the last count is always drawn, with nothing left
    const std::string Fim = Lido(Mestre);
    EXPECT_NE(Fim.find("10 de 10 fichas"), std::string::npos) << Fim;
    EXPECT_EQ(Fim.find("faltam"), std::string::npos) << Fim;
    Barra.Finalizar();
    EXPECT_NE(Lido(Mestre).find("10 de 10 fichas impressas"), std::string::npos);
  }
  std::fclose(Terminal);
  close(Mestre);
}

}  // namespace

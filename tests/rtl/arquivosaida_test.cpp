// Output files through a temporary file, and the quoting of echoed input.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "host/rtl/ArquivoSaida.h"

namespace fs = std::filesystem;

namespace {

// The process id in the name keeps test runs going on at the same time apart. Creating a folder
// that already exists does nothing, so every test can call this.
fs::path Pasta() {
  const fs::path P = fs::temp_directory_path() / ("arquivosaida_" + std::to_string(::getpid()));
  fs::create_directories(P);
  return P;
}

// Binary mode keeps line ends as they are on disk. A file that can't be opened reads as empty
// text.
std::string Ler(const fs::path& P) {
  std::ifstream A(P, std::ios::binary);
  std::ostringstream S;
  S << A.rdbuf();
  return S.str();
}

// Counts every entry in the folder, so a temporary file left beside the target would raise the
// result above 1.
int Arquivos(const fs::path& P) { return static_cast<int>(std::distance(fs::directory_iterator(P), fs::directory_iterator())); }

TEST(ArquivoSaida, TheTargetChangesOnlyOnConcluir) {
  const fs::path D = Pasta() / "a", Alvo = D / "saida.txt";
  fs::create_directories(D);
  std::ofstream(Alvo) << "anterior";
  {
    // The inner block makes the destructor run before the folder is checked.
    TArquivoSaida S(Alvo.string());
    EXPECT_FALSE(S.Direto());
    EXPECT_NE(S.Caminho(), Alvo.string());
    EXPECT_EQ(fs::path(S.Caminho()).parent_path(), D) << "beside its target, so the rename stays on one disk";
    S.Gravar("novo ");
    // Gravar and the stream feed the same output in call order, giving "novo " followed by "texto
    // 42".
    S.Fluxo() << "texto " << 42;
    EXPECT_EQ(Ler(Alvo), "anterior");
    S.Concluir();
  }
  EXPECT_EQ(Ler(Alvo), "novo texto 42");
  EXPECT_EQ(Arquivos(D), 1);
  {
    // Leaving the block without Concluir discards the output: the target keeps its earlier text
    // and the temporary file is gone.
    TArquivoSaida S(Alvo.string());
    S.Gravar(std::string(200000, 'x'));  // past the buffer: already on disk, still not the target
  }
  EXPECT_EQ(Ler(Alvo), "novo texto 42");
  EXPECT_EQ(Arquivos(D), 1);
  fs::remove_all(D);
}

TEST(ArquivoSaida, TwoWritersGetTwoTemporaryFiles) {
  const fs::path D = Pasta() / "b";
  fs::create_directories(D);
  // Both are open on one target at once. Each Concluir replaces the target whole, so the last one
  // to finish wins.
  TArquivoSaida A((D / "x").string()), B((D / "x").string());
  EXPECT_NE(A.Caminho(), B.Caminho());
  A.Gravar("A");
  B.Gravar("B");
  A.Concluir();
  B.Concluir();
  EXPECT_EQ(Ler(D / "x"), "B");
  EXPECT_EQ(Arquivos(D), 1);
  fs::remove_all(D);
}

TEST(ArquivoSaida, FailuresNameTheFileAndTheReason) {
  try {
    TArquivoSaida S("/nao-existe/x.pdf");
    FAIL() << "created";
  } catch (const EInOutError& E) {
    EXPECT_NE(std::string(E.what()).find("/nao-existe/x.pdf"), std::string::npos) << E.what();
    EXPECT_NE(std::string(E.what()).find("pasta não encontrada"), std::string::npos) << E.what();
  }
#ifndef _WIN32
  // Windows has no device that is always full.
  TArquivoSaida Cheio("/dev/full");
  EXPECT_TRUE(Cheio.Direto());
  // One byte stays in the buffer, so the write succeeds and the full device shows up only when
  // Concluir flushes.
  EXPECT_TRUE(Cheio.GravarSemExcecao("x", 1)) << "buffered";
  try {
    Cheio.Concluir();
    FAIL() << "no error";
  } catch (const EInOutError& E) {
    EXPECT_NE(std::string(E.what()).find("disco cheio"), std::string::npos) << E.what();
  }
#endif
  EXPECT_EQ(MotivoDoSistema(ENOSPC), "disco cheio");
}

TEST(ArquivoSaida, ADeviceIsWrittenDirectly) {
#ifdef _WIN32
  const std::string Nulo = "NUL";
#else
  const std::string Nulo = "/dev/null";
#endif
  TArquivoSaida S(Nulo);
  // A device has no temporary file: the path written to is the target itself.
  EXPECT_TRUE(S.Direto());
  EXPECT_EQ(S.Caminho(), Nulo);
  S.Gravar(std::string(100000, 'x'));
  EXPECT_NO_THROW(S.Concluir());
}

TEST(Citar, EscapesControlCharactersAndCutsLongInput) {
  EXPECT_EQ(Citar("abc"), "\"abc\"");
  EXPECT_EQ(Citar("a\nb\tc\x01\x7F"), "\"a\\nb\\tc\\x01\\x7F\"");
  EXPECT_EQ(Citar("diz \"oi\""), "\"diz \\\"oi\\\"\"");
  // The default limit is 80 characters, and the ellipsis goes inside the closing quote.
  EXPECT_EQ(Citar(std::string(200, 'x')), "\"" + std::string(80, 'x') + "…\"");
  // Characters, not bytes: an accented text is cut at a character boundary.
  EXPECT_EQ(Citar("ção" + std::string(100, 'a'), 4), "\"çãoa…\"");
  // Unlike Citar, this adds no quotes and leaves inner ones alone, but still escapes the line
  // break. Its limit is 400 characters.
  EXPECT_EQ(UmaLinha("arquivo \"x\"\nlinha 2"), "arquivo \"x\"\\nlinha 2");
  EXPECT_EQ(UmaLinha(std::string(1000, 'y')).size(), 400u + std::string("…").size());
}

}  // namespace

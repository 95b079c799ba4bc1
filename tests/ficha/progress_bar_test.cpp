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
#include "ficha/print/Progress.h"

namespace {

// What the bar wrote since the last call, the terminal's side of the pty.
std::string ReadBack(int AMaster) {
  std::string R;
  char B[512];
  for (ssize_t N; (N = read(AMaster, B, sizeof B)) > 0;) R.append(B, static_cast<std::size_t>(N));
  return R;
}

TEST(ProgressBar, MostraFeitosDoTotalEOTempoQueFalta) {
  int Master = -1, Slave = -1;
  ASSERT_EQ(openpty(&Master, &Slave, nullptr, nullptr, nullptr), 0);
  fcntl(Master, F_SETFL, O_NONBLOCK);
  std::FILE* Terminal = fdopen(Slave, "w");
  ASSERT_NE(Terminal, nullptr);
  {
    TProgress Bar(Terminal);
    EXPECT_FALSE(Bar.Update(0, 10));
    const std::string Start = ReadBack(Master);
    EXPECT_NE(Start.find("0 de 10 fichas"), std::string::npos) << Start;
    EXPECT_EQ(Start.find("faltam"), std::string::npos) << Start;  // no pace yet to estimate from

    // The bar is redrawn at most every tenth of a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(Bar.Update(4, 10));
    const std::string Middle = ReadBack(Master);
    EXPECT_NE(Middle.find("4 de 10 fichas"), std::string::npos) << Middle;
    EXPECT_NE(Middle.find(" s  faltam "), std::string::npos) << Middle;

    EXPECT_FALSE(Bar.Update(10, 10));  // the last count is always drawn, with nothing left
    const std::string End = ReadBack(Master);
    EXPECT_NE(End.find("10 de 10 fichas"), std::string::npos) << End;
    EXPECT_EQ(End.find("faltam"), std::string::npos) << End;
    Bar.Finish();
    EXPECT_NE(ReadBack(Master).find("10 de 10 fichas impressas"), std::string::npos);
  }
  std::fclose(Terminal);
  close(Master);
}

}  // namespace

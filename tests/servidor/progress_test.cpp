// ficha --progress-fd: the line protocol the form server reads from each print it runs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

int RunProgram(const std::string& ACmd) {
  const int Status = std::system(ACmd.c_str());
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

std::vector<std::string> Lines(const fs::path& P) {
  std::ifstream In(P);
  std::vector<std::string> R;
  for (std::string L; std::getline(In, L);) R.push_back(L);
  return R;
}

TEST(ProgressFd, OneLinePerProgressCallOnTheDescriptor) {
  const TTempDir Folder("ficha_progresso");
  const fs::path& Dir = Folder.Path();
  const std::string Exe = FICHA_EXE_PATH;
  const std::string Database = (Dir / "demo.db").string();
  ASSERT_EQ(RunProgram(Exe + " demo --funcionarios 5 --semente 2 -o '" + Database + "' 2>/dev/null"), 0);
  // One process: a split run's parent reports the whole run's count as its children's lines come.
  const std::string Base = Exe + " --db '" + Database + "' --processos 1 --progress-fd 3 2>/dev/null";

  ASSERT_EQ(RunProgram(Base + " -o '" + (Dir / "a.pdf").string() + "' 3>'" + (Dir / "a.txt").string() + "'"), 0);
  EXPECT_EQ(Lines(Dir / "a.txt"),
            (std::vector<std::string>{"progress 1 5", "progress 2 5", "progress 3 5", "progress 4 5", "progress 5 5"}));

  // A stop at the second record: the progress up to it, and the partial exit.
  ASSERT_EQ(
      RunProgram(Base + " --parar-apos 2 -o '" + (Dir / "b.pdf").string() + "' 3>'" + (Dir / "b.txt").string() + "'"),
      130);
  EXPECT_EQ(Lines(Dir / "b.txt"), (std::vector<std::string>{"progress 1 5", "progress 2 5"}));

  // A descriptor that is not open is refused before anything is opened.
  EXPECT_EQ(RunProgram(Base + " -o '" + (Dir / "c.pdf").string() + "' 3>&-"), 2);
  EXPECT_FALSE(fs::exists(Dir / "c.pdf"));
  // A reader that went away does not make the print fail.
  const fs::path Status = Dir / "d.status";
  RunProgram("{ " + Base + " -o '" + (Dir / "d.pdf").string() + "' 3>&1 >/dev/null; echo $? >'" + Status.string() +
             "'; } | true");
  EXPECT_EQ(Lines(Status), std::vector<std::string>{"0"});
}

}  // namespace

// ficha --progress-fd: the line protocol the form server reads from each print it runs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int Rodar(const std::string& ACmd) {
  const int Status = std::system(ACmd.c_str());
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

std::vector<std::string> Linhas(const fs::path& P) {
  std::ifstream In(P);
  std::vector<std::string> R;
  for (std::string L; std::getline(In, L);) R.push_back(L);
  return R;
}

TEST(ProgressFd, UmaLinhaPorChamadaDeProgressoNoDescritor) {
  const fs::path Pasta = fs::temp_directory_path() / ("ficha_progresso_" + std::to_string(::getpid()));
  fs::create_directories(Pasta);
  const std::string Exe = FICHA_EXE_PATH;
  const std::string Banco = (Pasta / "demo.db").string();
  ASSERT_EQ(Rodar(Exe + " demo --funcionarios 5 --semente 2 -o '" + Banco + "' 2>/dev/null"), 0);
  // One process: a split run's parent reports the whole run's count as its children's lines come.
  const std::string Base = Exe + " --db '" + Banco + "' --processos 1 --progress-fd 3 2>/dev/null";

  ASSERT_EQ(Rodar(Base + " -o '" + (Pasta / "a.pdf").string() + "' 3>'" + (Pasta / "a.txt").string() + "'"), 0);
  EXPECT_EQ(Linhas(Pasta / "a.txt"),
            (std::vector<std::string>{"progress 1 5", "progress 2 5", "progress 3 5", "progress 4 5", "progress 5 5"}));

  // A stop at the second record: the progress up to it, and the partial exit.
  ASSERT_EQ(Rodar(Base + " --parar-apos 2 -o '" + (Pasta / "b.pdf").string() + "' 3>'" + (Pasta / "b.txt").string() + "'"), 130);
  EXPECT_EQ(Linhas(Pasta / "b.txt"), (std::vector<std::string>{"progress 1 5", "progress 2 5"}));

  // A descriptor that is not open is refused before anything is opened.
  EXPECT_EQ(Rodar(Base + " -o '" + (Pasta / "c.pdf").string() + "' 3>&-"), 2);
  EXPECT_FALSE(fs::exists(Pasta / "c.pdf"));
  // A reader that went away does not make the print fail.
  const fs::path Status = Pasta / "d.status";
  Rodar("{ " + Base + " -o '" + (Pasta / "d.pdf").string() + "' 3>&1 >/dev/null; echo $? >'" + Status.string() + "'; } | true");
  EXPECT_EQ(Linhas(Status), std::vector<std::string>{"0"});
  fs::remove_all(Pasta);
}

}  // namespace

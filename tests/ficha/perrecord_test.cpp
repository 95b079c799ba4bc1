// One file per record through the built program: the files hold the sheets the one document holds,
// under names made of the record's own values, and a stop keeps the files already written.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "tests/support/Files.h"

namespace fs = std::filesystem;

namespace {

// Drives the built program through the shell on a small generated database and judges it by its
// exit code, its error output and the files left on disk. Each test works in a folder of its own,
// made with a fresh database before it and removed after it. Run keeps the program's error output
// in one file that the next run overwrites, so Err speaks of the latest run alone. The PDFs are
// read back with pdftotext and pdfinfo, whose output also goes through files in that folder.
std::string Q(const fs::path& P) { return ShellQuote(P.string()); }

class TRecordFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests running side by side out of each other's
    // folders.
    Dir = fs::temp_directory_path() / ("ficha_por_ficha_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    Database = Dir / "folha.db";
    // The folder must exist by now, since the shell opens err.txt in it before the program starts.
    // The fixed seed and end month matter: the tests count on six records and on certain company
    // numbers.
    ASSERT_EQ(Run("demo --funcionarios 6 --semente 9 --ate 2026-12 -o " + Q(Database)), 0) << Err();
  }
  void TearDown() override { fs::remove_all(Dir); }

  int Run(const std::string& AArgs) const {
    // std::system gives a wait status, not the exit code: an exit of 2 arrives as 512 and
    // WEXITSTATUS turns it back into 2. Input comes from /dev/null, so a run can't sit waiting for
    // a terminal.
    const int Status = std::system(
        (std::string(FICHA_EXE_PATH) + " " + AArgs + " >/dev/null 2>" + Q(Dir / "err.txt") + " </dev/null").c_str());
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  }
  std::string Err() const { return ReadFile(Dir / "err.txt"); }
  static std::vector<fs::path> Files(const fs::path& AFolder) {
    std::vector<fs::path> R;
    for (const auto& E : fs::directory_iterator(AFolder)) R.push_back(E.path());
    // A directory is listed in no particular order; sorted, the files can be compared by position
    // between two folders.
    std::sort(R.begin(), R.end());
    return R;
  }
  // With AFirst at 0 the whole document is read; 3 and 5 give "-f 3 -l 5", both sheets included.
  // The text is returned as a string because the next call writes over texto.txt.
  std::string Text(const fs::path& APdf, int AFirst = 0, int ALast = 0) const {
    const fs::path Out = Dir / "texto.txt";
    const std::string Range =
        AFirst > 0 ? " -f " + std::to_string(AFirst) + " -l " + std::to_string(ALast) : std::string();
    EXPECT_EQ(std::system(("pdftotext -layout" + Range + " " + Q(APdf) + " " + Q(Out)).c_str()), 0);
    return ReadFile(Out);
  }
  // Gives -1 when pdfinfo reports no count. The shell empties info.txt before pdfinfo starts, so a
  // failed call can't return the previous document's number.
  int Pages(const fs::path& APdf) const {
    std::system(("pdfinfo " + Q(APdf) + " > " + Q(Dir / "info.txt")).c_str());
    const std::string Info = ReadFile(Dir / "info.txt");
    const auto At = Info.find("Pages:");
    return At == std::string::npos ? -1 : std::atoi(Info.c_str() + At + 6);
  }

  fs::path Dir, Database;
};

TEST_F(TRecordFiles, EachRecordsSheetsGoToAFileNamedByItsOwnValues) {
  const fs::path Whole = Dir / "todas.pdf", Folder = Dir / "fichas";
  ASSERT_EQ(Run("--processos 1 --db " + Q(Database) + " -o " + Q(Whole)), 0) << Err();
  ASSERT_EQ(Run("--db " + Q(Database) + " --uma-por-ficha " + Q(Folder)), 0) << Err();
  EXPECT_NE(Err().find("6 arquivos"), std::string::npos) << Err();
  const std::vector<fs::path> F = Files(Folder);
  ASSERT_EQ(F.size(), 6u) << "one file a record, and nothing else left in the folder";
  // Each file is the whole document's next sheets, in the records' order (the names sort as the
  // records do here: companies and contracts of one digit).
  int Sheet = 1;
  // Sheet is the next sheet of the whole document to account for, from 1. If the first two files
  // had 2 and 3 sheets, they would be compared with sheets 1 to 2 and 3 to 5.
  for (const fs::path& P : F) {
    const std::string Name = P.filename().string();
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(Name[0])) && Name[1] == '-' && Name[3] == '-') << Name;
    EXPECT_EQ(Name.substr(Name.size() - 4), ".pdf");
    // Accented letters are bytes outside ASCII and fail here too. The cast is needed because
    // isalnum takes no negative value, which a plain char may hold.
    for (const char C : Name)
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(C)) || C == '-' || C == '_' || C == '.') << Name;
    const int N = Pages(P);
    // Stops the test, since a count of 0 or -1 would make a senseless range below and put every
    // later file out of step.
    ASSERT_GT(N, 0) << Name;
    EXPECT_EQ(Text(P), Text(Whole, Sheet, Sheet + N - 1)) << Name;
    EXPECT_EQ(std::system(("qpdf --check " + Q(P) + " >/dev/null").c_str()), 0) << Name;
    Sheet += N;
  }
  // Catches sheets of the whole document that no file holds, which the loop alone would miss.
  EXPECT_EQ(Sheet - 1, Pages(Whole));
  // The record's bookmark and its company as the author.
  std::system(("pdfinfo " + Q(F.front()) + " > " + Q(Dir / "info.txt")).c_str());
  EXPECT_EQ(ReadFile(Dir / "info.txt").find("; "), std::string::npos) << "one company, not the run's";
}

// Split over processes, the files are the same records' sheets: the same names, the same number of
// sheets each, the same words (a part may lay a text out in another order within its page).
TEST_F(TRecordFiles, ASplitRunWritesTheSameFiles) {
  const fs::path One = Dir / "um", Three = Dir / "tres";
  ASSERT_EQ(Run("--processos 1 --db " + Q(Database) + " --uma-por-ficha " + Q(One)), 0) << Err();
  ASSERT_EQ(Run("--processos 3 --db " + Q(Database) + " --uma-por-ficha " + Q(Three)), 0) << Err();
  const std::vector<fs::path> A = Files(One), B = Files(Three);
  ASSERT_EQ(A.size(), 6u);
  ASSERT_EQ(B.size(), A.size());
  // A multiset ignores the order of the words but keeps how often each occurs: "a b a" equals "a a
  // b" but not "a b".
  const auto Words = [this](const fs::path& P) {
    std::istringstream In(Text(P));
    std::multiset<std::string> W;
    for (std::string Word; In >> Word;) W.insert(Word);
    return W;
  };
  for (std::size_t I = 0; I < A.size(); ++I) {
    EXPECT_EQ(A[I].filename(), B[I].filename());
    EXPECT_EQ(Pages(A[I]), Pages(B[I])) << A[I];
    EXPECT_EQ(Words(A[I]), Words(B[I])) << A[I];
  }
}

TEST_F(TRecordFiles, NamesThatRepeatTakeASuffixAndThePageModelSplitsByRecord) {
  const fs::path Folder = Dir / "modelo";
  ASSERT_EQ(Run("--db " + Q(Database) + " --format json --uma-por-ficha " + Q(Folder) +
                " --nome-arquivo 'empresa {empresa}.jsonl'"),
            0)
      << Err();
  const std::vector<fs::path> F = Files(Folder);
  ASSERT_EQ(F.size(), 6u);
  std::set<std::string> Names;
  for (const fs::path& P : F) Names.insert(P.filename().string());
  // The blank of the pattern comes out as an underscore. Two records of company 1 both ask for
  // empresa_1.jsonl, so the second takes "-2" ahead of the extension.
  EXPECT_TRUE(Names.count("empresa_1.jsonl") && Names.count("empresa_1-2.jsonl") && Names.count("empresa_3-2.jsonl"));
  std::set<long long> Records;
  for (const fs::path& P : F) {
    std::ifstream In(P);
    std::set<long long> Here;
    // Each line is one page as a JSON object; the set reduces the pages of a file to the distinct
    // records they belong to.
    for (std::string Line; std::getline(In, Line);) Here.insert(nlohmann::json::parse(Line)["record"].get<long long>());
    EXPECT_EQ(Here.size(), 1u) << P << ": the pages of one record";
    Records.insert(Here.begin(), Here.end());
  }
  // With one record in each of six files, six distinct numbers mean that no record was written
  // twice and none left out.
  EXPECT_EQ(Records.size(), 6u);
}

TEST_F(TRecordFiles, AStopKeepsTheFilesWrittenAndABadRequestWritesNone) {
  const fs::path Folder = Dir / "parcial";
  EXPECT_EQ(Run("--db " + Q(Database) + " --uma-por-ficha " + Q(Folder) + " --parar-apos 2"), 130) << Err();
  EXPECT_NE(Err().find("2 de 6 fichas gravadas"), std::string::npos) << Err();
  EXPECT_NE(Err().find("a partir da ficha 3"), std::string::npos) << Err();
  EXPECT_EQ(Files(Folder).size(), 2u);
  // A plain file where the last case needs a folder, so that creating "arquivo/sub" must fail.
  // That is a failure of the run, code 1, while the requests refused for their options give 2.
  std::ofstream(Dir / "arquivo") << "x";
  struct TCase {
    std::string Args;
    int Code;
    std::string Message;
  } Cases[] = {
      {" --uma-por-ficha " + Q(Dir / "n") + " --nome-arquivo '{cpf}.pdf'", 2, "nome desconhecido \"{cpf}\""},
      {" --uma-por-ficha " + Q(Dir / "n") + " --nome-arquivo 'a/{nome}.pdf'", 2, "pastas"},
      {" --uma-por-ficha " + Q(Dir / "n") + " -o " + Q(Dir / "x.pdf"), 2, "não use -o"},
      {" --uma-por-ficha " + Q(Dir / "arquivo" / "sub"), 1, "não foi possível criar a pasta"},
  };
  for (const TCase& C : Cases) {
    EXPECT_EQ(Run("--db " + Q(Database) + C.Args), C.Code) << C.Args << "\n" << Err();
    EXPECT_NE(Err().find(C.Message), std::string::npos) << C.Args << "\n" << Err();
  }
  // The folder may be missing or may have been created and left empty. The existence test comes
  // first because is_empty throws on a missing path.
  EXPECT_FALSE(fs::exists(Dir / "n") && !fs::is_empty(Dir / "n"));
  EXPECT_FALSE(fs::exists(Dir / "x.pdf"));
}

}  // namespace

// The platform calls: UTF-8 file names that reach the file system as such (wide on Windows), the
// replace of an output file in one step, local time, the program's own file and the loader.
#include <gtest/gtest.h>
#include <ctime>
#include <fstream>
#include <sstream>
#include "host/rtl/Platform.h"
#include "host/rtl/SysUtils.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Exercises the platform layer on real files and on the running process. The fixture gives each
// file test a folder with an accented name, kept as UTF-8 text in FDir, and its two helpers
// convert paths on the way to the streams, so even the plain file names pass through the
// conversion. The tests of the clock, the executable, the loader and the arguments need no folder
// and do not use the fixture.
class PlatformTest : public ::testing::Test {
 protected:
  // FBase has to be set first, because FDir is built from it.
  void SetUp() override {
    const std::string Nome = std::string("platform_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    FBase = FreshDirectory("platform");
    FDir = Utf8FromPath(FBase / PathFromUtf8(Nome + "_pasta_ção"));
    fs::create_directories(PathFromUtf8(FDir));
  }
  void TearDown() override {
    std::error_code E;
    // With an error code the removal does not throw on a file system error, so a failed cleanup
    // does not fail the test.
    fs::remove_all(FBase, E);
  }
  fs::path FBase;
  static void WriteAll(const std::string& APath, const std::string& AText) {
    // Binary mode keeps the bytes as given, where Windows text mode would expand line ends.
    std::ofstream Out(PathFromUtf8(APath), std::ios::binary);
    Out << AText;
  }
  // A file that cannot be opened yields an empty text, so comparing with a non-empty text also
  // proves that the file exists.
  static std::string Ler(const std::string& APath) {
    std::ifstream In(PathFromUtf8(APath), std::ios::binary);
    std::ostringstream S;
    S << In.rdbuf();
    return S.str();
  }
  std::string FDir;
};

TEST_F(PlatformTest, Utf8NamesReachTheFileSystemUnchanged) {
  // The names go from plain ASCII to a dash and a euro sign that Latin-1 does not have.
  for (const std::string Nome : {"fichas.json", "Relação de Funcionários.json", "São João – ß €.txt"}) {
    const std::string Path = FDir + "/" + Nome;
    WriteAll(Path, "conteúdo");
    EXPECT_EQ(Ler(Path), "conteúdo") << Nome;
    // The directory lists the name as it was written, back in UTF-8.
    bool Match = false;
    // The whole listing is searched because files from earlier rounds are still in the folder.
    for (const auto& E : fs::directory_iterator(PathFromUtf8(FDir)))
      Match = Match || Utf8FromPath(E.path().filename()) == Nome;
    EXPECT_TRUE(Match) << Nome;
    EXPECT_EQ(Utf8FromPath(PathFromUtf8(Path)), Path);
  }
}

TEST_F(PlatformTest, RenameFileOverReplacesTheTargetInOneStep) {
  struct TCase {
    const char* Nome;
    bool TargetExists;
  };
  for (const TCase& C : {TCase{"novo.json", false}, TCase{"existente ção.json", true}}) {
    // The temporary lies in its target's folder, so the rename stays within one file system.
    const std::string Temp = FDir + "/" + C.Nome + ".part", Target = FDir + "/" + C.Nome;
    if (C.TargetExists) WriteAll(Target, "antigo");
    WriteAll(Temp, "novo");
    std::string Erro;
    ASSERT_TRUE(RenameFileOver(Temp, Target, Erro)) << C.Nome << ": " << Erro;
    EXPECT_EQ(Ler(Target), "novo") << C.Nome;
    EXPECT_FALSE(fs::exists(PathFromUtf8(Temp))) << C.Nome;
  }
}

TEST_F(PlatformTest, RenameFileOverFailsWithAReasonAndLeavesTheTarget) {
  const std::string Target = FDir + "/alvo.json";
  WriteAll(Target, "intacto");
  std::string Erro;
  EXPECT_FALSE(RenameFileOver(FDir + "/não existe.part", Target, Erro));
  EXPECT_FALSE(Erro.empty());
  // The old content must survive, which rules out deleting the target before the rename has
  // succeeded.
  EXPECT_EQ(Ler(Target), "intacto");
}

TEST(Platform, LocalTimeIsTheCalendarOfTheMoment) {
  const std::time_t Now = std::time(nullptr);
  const std::tm Tm = LocalTime(Now);
  // tm_year counts from 1900 and tm_mon from 0, hence the offset here and the range 0 to 11 below.
  EXPECT_GE(Tm.tm_year + 1900, 2024);
  EXPECT_GE(Tm.tm_mon, 0);
  EXPECT_LE(Tm.tm_mon, 11);
  EXPECT_GE(Tm.tm_mday, 1);
  EXPECT_LE(Tm.tm_mday, 31);
  // One day later is another calendar day.
  const std::tm Tomorrow = LocalTime(Now + 86400);
  EXPECT_TRUE(Tomorrow.tm_mday != Tm.tm_mday || Tomorrow.tm_mon != Tm.tm_mon);
}

TEST(Platform, ExecutableFileIsThisTestProgram) {
  const fs::path Exe = ExecutableFile();
  ASSERT_FALSE(Exe.empty());
  EXPECT_TRUE(Exe.is_absolute());
  // A search, not an equality, leaves room for a suffix such as .exe.
  EXPECT_NE(Utf8FromPath(Exe.filename()).find("rtl_tests"), std::string::npos);
  EXPECT_TRUE(fs::exists(Exe));
}

TEST(Platform, LoadingAMissingLibrarySaysWhy) {
  const std::string Path = Utf8FromPath(fs::temp_directory_path() /
                                        PathFromUtf8(std::string("nenhuma_biblioteca") + TDynamicLibrary::Extension()));
  try {
    TDynamicLibrary L(Path);
    // Reached only if the constructor did not throw, which is how it reports a failed load.
    ADD_FAILURE() << "loaded a missing file";
  } catch (const Exception& E) {
    EXPECT_FALSE(E.Message().empty());
  }
}

TEST(Platform, Utf8ArgumentsAreTheProgramsArguments) {
  char A0[] = "programa", A1[] = "--db", A2[] = "x.db";
  // Ends in a null pointer like the real argv, and the count of 3 leaves it out.
  char* Argv[] = {A0, A1, A2, nullptr};
  const std::vector<std::string> Args = Utf8Arguments(3, Argv);
#if defined(_WIN32)
  // From the real command line: this program's name first.
  ASSERT_FALSE(Args.empty());
  // The array passed in is not what comes back here, so only the program name can be foreseen.
  EXPECT_NE(Args[0].find("rtl_tests"), std::string::npos);
#else
  EXPECT_EQ(Args, (std::vector<std::string>{"programa", "--db", "x.db"}));
#endif
}

}  // namespace

// The layout's face checked before printing: with fontconfig seeing only plain DejaVu Sans the
// program refuses in one line and leaves no file; with the condensed faces beside it, it prints.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "tests/support/Files.h"

namespace fs = std::filesystem;

namespace {

const fs::path DejaVu = "/usr/share/fonts/truetype/dejavu";

// Each test gets its own folder and database; the test body then builds a private font
// configuration, runs the program under it and judges the exit code, the captured error text and
// whether the output file exists.
class TLayoutFaces : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("ficha_fontes_" + std::to_string(::getpid()));
    // A folder left by an earlier process with the same id would make the later symlink creation
    // throw.
    fs::remove_all(Dir);
    fs::create_directories(Dir / "fonts");
    // The empty environment leaves the machine's own font configuration in force; a fatal failure
    // here skips the test body.
    ASSERT_EQ(Run("demo --funcionarios 2 --semente 3 -o " + ShellQuote((Dir / "folha.db").string()), ""), 0) << Err;
  }
  void TearDown() override { fs::remove_all(Dir); }

  // A fontconfig of its own that sees only AFiles of Debian's DejaVu folder.
  std::string OnlyFaces(const std::vector<std::string>& AFiles) {
    for (const std::string& F : AFiles) {
      EXPECT_TRUE(fs::exists(DejaVu / F)) << DejaVu / F;
      // Creating a link that already exists throws, so call this once per test for a given face.
      fs::create_symlink(DejaVu / F, Dir / "fonts" / F);
    }
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // program reads it.
    std::ofstream(Dir / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << (Dir / "fonts").string()
                                      << "</dir><cachedir>" << (Dir / "cache").string() << "</cachedir></fontconfig>\n";
    // The trailing space makes this a shell assignment that applies to the one command after it.
    return "FONTCONFIG_FILE=" + ShellQuote((Dir / "fonts.conf").string()) + " ";
  }

  int Run(const std::string& AArgs, const std::string& AEnvironment) {
    const std::string Cmd = AEnvironment + FICHA_EXE_PATH + " " + AArgs + " >/dev/null 2>" +
                            ShellQuote((Dir / "err.txt").string()) + " </dev/null";
    const int Status = std::system(Cmd.c_str());
    Err = ReadFile(Dir / "err.txt");
    // The raw wait status needs decoding: on Linux, exit code 1 arrives as 256. An abnormal end
    // gives -1, which matches no expected code.
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  }

  std::string Print(const char* AFormat) {
    return "--db " + ShellQuote((Dir / "folha.db").string()) + " --processos 1 --format " + AFormat + " -o " +
           ShellQuote((Dir / "saida").string());
  }

  fs::path Dir;
  std::string Err;
};

TEST_F(TLayoutFaces, WithoutTheCondensedFaceThePrintIsRefusedInOneLine) {
  const std::string Env = OnlyFaces({"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"});
  for (const char* Format : {"pdf", "json"}) {
    EXPECT_EQ(Run(Print(Format), Env), 1) << Format << ": " << Err;
    EXPECT_NE(Err.find("\"DejaVu Sans Condensed\""), std::string::npos) << Err;
    EXPECT_NE(Err.find("fonts-dejavu-extra"), std::string::npos) << Err;
    EXPECT_NE(Err.find("\"DejaVu Sans\" no lugar"), std::string::npos) << Err;
    EXPECT_EQ(std::count(Err.begin(), Err.end(), '\n'), 1) << Err;
    // Both formats share this path, so a file left by the first would also fail the second.
    EXPECT_FALSE(fs::exists(Dir / "saida")) << Format;
  }
}

TEST_F(TLayoutFaces, WithTheCondensedFacesItPrints) {
  // The plain bold face is left out, so success also shows that printing does not require it.
  const std::string Env = OnlyFaces({"DejaVuSans.ttf", "DejaVuSansCondensed.ttf", "DejaVuSansCondensed-Bold.ttf"});
  EXPECT_EQ(Run(Print("pdf"), Env), 0) << Err;
  EXPECT_TRUE(fs::exists(Dir / "saida"));
}

}  // namespace

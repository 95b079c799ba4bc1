// The command line's print, called as main calls it once the options are read: what it says on
// standard error, the exit code, and what it leaves on disk. Each print stays in this process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include "ficha/command/PrintCommand.h"
#include "host/rtl/Platform.h"
#include "host/rtl/SysUtils.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// What the print writes to std::cerr while it runs.
class TCapturedErrors {
 public:
  // FText is declared before FOld, so its buffer exists by the time std::cerr is pointed at it;
  // FOld keeps the buffer that was there.
  TCapturedErrors() : FOld(std::cerr.rdbuf(FText.rdbuf())) {}
  // Runs before the members are destroyed, so std::cerr never points at a dead buffer.
  ~TCapturedErrors() { std::cerr.rdbuf(FOld); }
  // A copy would put the old buffer back a second time, perhaps while another capture is active.
  TCapturedErrors(const TCapturedErrors&) = delete;
  TCapturedErrors& operator=(const TCapturedErrors&) = delete;
  std::string Text() const { return FText.str(); }

 private:
  std::ostringstream FText;
  std::streambuf* FOld;
};

class TPrintCommand : public ::testing::Test {
 protected:
  // The database is made once for the whole suite by running the real program in a shell; the
  // tests then print from it.
  static void SetUpTestSuite() {
    Shared = new TTempDir("ficha_comando");
    const std::string Command = std::string(FICHA_EXE_PATH) + " demo --funcionarios 8 --semente 3 --ate 2026-12 -o " +
                                ShellQuote((*Shared / "folha.db").string()) + " >/dev/null 2>&1";
    const int Status = std::system(Command.c_str());
    // The status from std::system is packed: WEXITSTATUS means something only if the shell exited
    // normally, so WIFEXITED is asked first.
    ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Command;
  }
  static void TearDownTestSuite() {
    delete Shared;
    Shared = nullptr;
  }

  // Two records of the first company, in this process.
  TPrintRequest Request() const {
    // A valid print that each test then alters in one or two places, so a refusal can be traced to
    // what the test changed.
    TPrintRequest R;
    R.Print.Database = Utf8FromPath(*Shared / "folha.db");
    R.Print.DataDir = FICHA_SOURCE_DIR;
    R.Print.Plugin = FICHA_PLUGIN_PATH;
    R.Print.Output = Utf8FromPath(Dir / "fichas.pdf");
    R.Print.Parameters = {{"pCodigoEmpresa", "1"}, {"pCodigoFuncContr", "1-2"}};
    // TCapturedErrors swaps the buffer of this process's std::cerr only; what a child process
    // wrote would not reach it.
    R.Processes = 1;
    return R;
  }

  // Static because googletest builds a new fixture object for each test, while the database must
  // outlast them all. Dir is an ordinary member, so each test gets its own and finds no output
  // left by another.
  static TTempDir* Shared;
  TTempDir Dir{"ficha_comando_caso"};
};
TTempDir* TPrintCommand::Shared = nullptr;

TEST_F(TPrintCommand, AValueTheReportRefusesIsNamedByTheCallerAndEndsAsAUsageError) {
  TPrintRequest R = Request();
  // Appended after the two parameters of Request(), so its zero-based index is 2, the value
  // expected below.
  R.Print.Parameters.emplace_back("pImprimirRodape", "9");
  // Starts at a value no parameter here has, so the 2 below also proves that RefusalText was
  // called.
  std::size_t Index = 99;
  R.RefusalText = [&Index](const EParameterRefused& E) {
    Index = E.Index;
    return std::string("--modelo: dito como\nveio");
  };
  TCapturedErrors Errors;
  EXPECT_EQ(PrintCommand(R), 2);
  // The caller's words, kept to one line, in the parser's own form.
  EXPECT_EQ(Errors.Text(), "ficha: --modelo: dito como\\nveio\nUse --help para ver as opções.\n");
  EXPECT_EQ(Index, 2u);
  EXPECT_FALSE(fs::exists(Dir / "fichas.pdf"));
}

TEST_F(TPrintCommand, WithoutACallerToNameItTheRefusalNamesTheParameter) {
  // RefusalText stays unset here, so the message has to come from the print itself.
  TPrintRequest R = Request();
  R.Print.Parameters.emplace_back("pNaoExiste", "1");
  TCapturedErrors Errors;
  EXPECT_EQ(PrintCommand(R), 2);
  EXPECT_NE(Errors.Text().find("pNaoExiste"), std::string::npos) << Errors.Text();
  EXPECT_NE(Errors.Text().find("Use --help para ver as opções."), std::string::npos) << Errors.Text();
}

TEST_F(TPrintCommand, TheClosingLineNamesTheWholePathAndTheStatisticsComeOnlyWhenAsked) {
  for (const bool Statistics : {false, true}) {
    TPrintRequest R = Request();
    R.Statistics = Statistics;
    TCapturedErrors Errors;
    ASSERT_EQ(PrintCommand(R), 0) << Errors.Text();
    const std::string Text = Errors.Text();
    EXPECT_NE(Text.find("Fichas gravadas em " + Utf8FromPath(fs::absolute(Dir / "fichas.pdf")) + " (2 fichas, "),
              std::string::npos)
        << Text;
    // Comparing with the flag checks both ways: the line must be absent in the first pass and
    // present in the second.
    EXPECT_EQ(Text.find("estatisticas: fichas=2 paginas=") != std::string::npos, Statistics) << Text;
    EXPECT_TRUE(fs::exists(Dir / "fichas.pdf"));
  }
}

TEST_F(TPrintCommand, AStopSaysTheFileIsPartialAndGives130) {
  TPrintRequest R = Request();
  // Replaces the whole list, dropping the pCodigoFuncContr range, so the print is no longer held
  // to contracts 1-2 and has more to do when it stops at 1.
  R.Print.Parameters = {{"pCodigoEmpresa", "1"}};
  R.Print.StopAt = 1;
  TCapturedErrors Errors;
  // 130 is the shell's usual code for an interrupted program, 128 plus signal number 2.
  EXPECT_EQ(PrintCommand(R), 130);
  EXPECT_NE(Errors.Text().find("Impressão interrompida: 1 de "), std::string::npos) << Errors.Text();
  EXPECT_NE(Errors.Text().find("está incompleto (parcial)"), std::string::npos) << Errors.Text();
}

TEST_F(TPrintCommand, FilesPerRecordTakeTheFolderAndRefuseANamedOutputBeforeMakingIt) {
  TPrintRequest R = Request();
  R.PerRecordFolder = Utf8FromPath(Dir / "pasta");
  // Print.Output is already filled in by Request(), so this flag is what marks the output as named
  // by the user.
  R.OutputGiven = true;
  {
    // The inner block ends this capture before the second one begins, so the refusal text does not
    // mix with that of the good print.
    TCapturedErrors Errors;
    EXPECT_EQ(PrintCommand(R), 2);
    EXPECT_NE(Errors.Text().find("--uma-por-ficha: grava numa pasta; não use -o com ela"), std::string::npos)
        << Errors.Text();
  }
  EXPECT_FALSE(fs::exists(Dir / "pasta"));

  R.OutputGiven = false;
  R.Print.Output.clear();
  // The contract number takes the place of {contrato}, so contracts 1 and 2 become 1.pdf and
  // 2.pdf.
  R.FileNamePattern = "{contrato}.pdf";
  TCapturedErrors Errors;
  ASSERT_EQ(PrintCommand(R), 0) << Errors.Text();
  EXPECT_TRUE(fs::exists(Dir / "pasta" / "1.pdf"));
  EXPECT_TRUE(fs::exists(Dir / "pasta" / "2.pdf"));
  // The whole document the files are cut from is not left beside them.
  EXPECT_FALSE(fs::exists(Dir / "pasta" / "fichas.pdf"));
  EXPECT_NE(Errors.Text().find("Fichas gravadas em " + Utf8FromPath(fs::absolute(Dir / "pasta")) + " (2 arquivos, "),
            std::string::npos)
      << Errors.Text();
}

TEST_F(TPrintCommand, AProcessOfASplitRunNeedsItsParentsDescriptor) {
  TPrintRequest R = Request();
  R.SlicesInTurn = true;
  // Unlike the refusals above, which return 2, this one leaves PrintCommand as an exception, so
  // the message is read from it and not from std::cerr.
  try {
    PrintCommand(R);
    FAIL() << "no descriptor, no slices";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "--fatias precisa de --progress-fd");
  }
}

}  // namespace

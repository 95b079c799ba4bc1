// The control of a split run through the built program: one state of the database whatever a
// writer does meanwhile, outputs checked before any child starts, a stopped child or a termination
// signal that ends the run, and the runs that stay in one process.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>
#include "host/dados/Connection.h"
#include "host/rtl/SysUtils.h"
#include "tests/support/Files.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The program started with its progress on a pipe of the test's, its error output in a file.
struct TStarted {
  pid_t Pid = -1;
  int Progress = -1;
  std::string Read;  // what came on the progress pipe so far

  // Reads the progress until ADone records are printed; false when the pipe ended first.
  bool WaitFor(int ADone) {
    char B[256];
    for (;;) {
      for (std::size_t At = 0; (At = Read.find("progress ", At)) != std::string::npos; ++At) {
        int Done = 0, Total = 0;
        if (std::sscanf(Read.c_str() + At, "progress %d %d", &Done, &Total) == 2 && Done >= ADone) return true;
      }
      const ssize_t N = read(Progress, B, sizeof B);
      if (N <= 0) return false;
      Read.append(B, static_cast<std::size_t>(N));
    }
  }
  // The rest of the progress, then the program's end status.
  int Finish() {
    char B[256];
    for (ssize_t N; (N = read(Progress, B, sizeof B)) > 0;) Read.append(B, static_cast<std::size_t>(N));
    close(Progress);
    int Status = 0;
    waitpid(Pid, &Status, 0);
    return Status;
  }
  std::vector<pid_t> Children() const {
    std::ifstream In("/proc/" + std::to_string(Pid) + "/task/" + std::to_string(Pid) + "/children");
    std::vector<pid_t> R;
    for (pid_t P; In >> P;) R.push_back(P);
    return R;
  }
};

class TSplitControl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Dir = fs::temp_directory_path() / ("ficha_controle_" + std::to_string(::getpid()));
    fs::create_directories(Dir / "tmp");
    Database = Dir / "demo.db";
    const std::string Cmd = std::string(FICHA_EXE_PATH) + " demo --funcionarios 300 --semente 3 -o " +
                            ShellQuote(Database.string()) + " 2>/dev/null";
    ASSERT_EQ(std::system(Cmd.c_str()), 0);
  }
  static void TearDownTestSuite() { fs::remove_all(Dir); }

  static TStarted Start(std::vector<std::string> AArgs) {
    int Channel[2];
    EXPECT_EQ(pipe(Channel), 0);
    AArgs.insert(AArgs.begin(), FICHA_EXE_PATH);
    AArgs.insert(AArgs.end(), {"--progress-fd", "3"});
    const fs::path Err = Dir / "stderr.txt";
    const pid_t Pid = fork();
    if (Pid == 0) {
      dup2(Channel[1], 3);
      const int E = open(Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(E, 2);
      const int Null = open("/dev/null", O_RDWR);
      dup2(Null, 0);
      dup2(Null, 1);
      setenv("TMPDIR", (Dir / "tmp").c_str(), 1);
      std::vector<char*> Argv;
      for (std::string& A : AArgs) Argv.push_back(A.data());
      Argv.push_back(nullptr);
      execv(Argv[0], Argv.data());
      _exit(127);
    }
    close(Channel[1]);
    return {Pid, Channel[0], ""};
  }
  static std::string Errors() { return ReadFile(Dir / "stderr.txt"); }
  static bool NoTemporaries() { return fs::is_empty(Dir / "tmp"); }
  static inline fs::path Dir, Database;
};

int Count(const std::string& AText, const std::string& AWhat) {
  int N = 0;
  for (std::size_t P = 0; (P = AText.find(AWhat, P)) != std::string::npos; ++P) ++N;
  return N;
}

TEST_F(TSplitControl, AWriterCommittingInTheMiddleChangesNothingOfThePrint) {
  struct TCase {
    std::string JournalMode;
    bool SplitRun;  // WAL offers no state the children could share: one process, said
  };
  const TCase Cases[] = {{"delete", true}, {"wal", false}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.JournalMode);
    const fs::path Db = Dir / ("escritor-" + C.JournalMode + ".db"), Model = Dir / "escritor.jsonl";
    fs::copy_file(Database, Db, fs::copy_options::overwrite_existing);
    TConnection::OpenSQLite(Db.string())->Backend().ExecuteScript("PRAGMA journal_mode = " + C.JournalMode);
    TStarted Run =
        Start({"--db", Db.string(), "--processos", "3", "--format", "json", "--estatisticas", "-o", Model.string()});
    ASSERT_TRUE(Run.WaitFor(1));
    // A writer that waits longer than any reader would: it commits once the print lets it, and the
    // children, which hold their read lock from their first slice, never wait behind it.
    auto Writer = TConnection::OpenSQLite(Db.string());
    Writer->Backend().ExecuteScript("PRAGMA busy_timeout = 60000");
    Writer->Backend().ExecuteScript("UPDATE FuncContrato SET NomeFunc = 'ZZ NOME NOVO'");
    const int Status = Run.Finish();
    const std::string Err = Errors();
    ASSERT_TRUE(WIFEXITED(Status));
    ASSERT_EQ(WEXITSTATUS(Status), 0) << Err;
    EXPECT_EQ(Err.find("processos=3") != std::string::npos, C.SplitRun) << Err;
    EXPECT_EQ(Err.find("modo WAL") != std::string::npos, !C.SplitRun) << Err;
    const std::string Pages = ReadFile(Model);
    EXPECT_EQ(Count(Pages, "ZZ NOME NOVO"), 0);
    EXPECT_NE(Pages.find("\"text\""), std::string::npos);
    EXPECT_TRUE(NoTemporaries());
  }
}

TEST_F(TSplitControl, AnOutputFolderThatCannotBeWrittenFailsBeforeAnyRecordIsPrinted) {
  const std::string Missing = (Dir / "nao-existe" / "fichas.pdf").string();
  TStarted Run = Start({"--db", Database.string(), "--processos", "3", "-o", Missing});
  const int Status = Run.Finish();
  const std::string Err = Errors();
  ASSERT_TRUE(WIFEXITED(Status));
  EXPECT_EQ(WEXITSTATUS(Status), 1) << Err;
  EXPECT_NE(Err.find("nao-existe/fichas.pdf"), std::string::npos) << Err;
  EXPECT_EQ(Run.Read.find("progress"), std::string::npos) << Run.Read;
  EXPECT_TRUE(NoTemporaries());
}

TEST_F(TSplitControl, AStoppedChildIsEndedAfterTheBoundAndItsSliceNamed) {
  const fs::path Pdf = Dir / "parado.pdf";
  TStarted Run = Start({"--db", Database.string(), "--processos", "3", "--silencio-maximo", "1", "-o", Pdf.string()});
  ASSERT_TRUE(Run.WaitFor(1));
  for (pid_t P : Run.Children()) kill(P, SIGSTOP);
  const int Status = Run.Finish();
  const std::string Err = Errors();
  ASSERT_TRUE(WIFEXITED(Status));
  EXPECT_EQ(WEXITSTATUS(Status), 1) << Err;
  EXPECT_EQ(Count(Err, "\n"), 1) << Err;
  EXPECT_NE(Err.find("não deu sinal por 1 s"), std::string::npos) << Err;
  EXPECT_NE(Err.find("(na parte das fichas "), std::string::npos) << Err;
  EXPECT_FALSE(fs::exists(Pdf));
  EXPECT_TRUE(NoTemporaries());
}

TEST_F(TSplitControl, TerminationEndsASplitRunWhateverItsChildrenDo) {
  struct TCase {
    int Signal;
    bool OtherThread;  // sent to a thread of the run that does not reap its children (the join's)
  };
  for (const TCase& C : {TCase{SIGTERM, false}, TCase{SIGHUP, false}, TCase{SIGTERM, true}}) {
    const int Signal = C.Signal;
    SCOPED_TRACE(std::string(strsignal(Signal)) + (C.OtherThread ? ", another thread" : ""));
    const fs::path Pdf = Dir / "terminado.pdf";
    TStarted Run = Start({"--db", Database.string(), "--processos", "3", "-o", Pdf.string()});
    ASSERT_TRUE(Run.WaitFor(1));
    const std::vector<pid_t> Children = Run.Children();
    ASSERT_FALSE(Children.empty());
    kill(Children.front(), SIGSTOP);
    if (C.OtherThread) {
      pid_t Thread = -1;
      for (const auto& Task : fs::directory_iterator("/proc/" + std::to_string(Run.Pid) + "/task"))
        if (const pid_t Id = std::stoi(Task.path().filename().string()); Id != Run.Pid) Thread = Id;
      EXPECT_GT(Thread, 0);
      EXPECT_EQ(syscall(SYS_tgkill, Run.Pid, Thread > 0 ? Thread : Run.Pid, Signal), 0);
    } else {
      kill(Run.Pid, Signal);
    }
    const int Status = Run.Finish();
    ASSERT_TRUE(WIFSIGNALED(Status)) << Errors();
    EXPECT_EQ(WTERMSIG(Status), Signal);
    EXPECT_FALSE(fs::exists(Pdf));
    EXPECT_TRUE(NoTemporaries());
    for (pid_t P : Children) EXPECT_NE(kill(P, 0), 0) << P;
  }
}

TEST_F(TSplitControl, RunsThatStayInOneProcessPrintTheContinuousPageCount) {
  // A definition that does not say its plug-in prints record by record.
  const fs::path Reports = Dir / "relatorio";
  fs::create_directories(Reports);
  const fs::path Origin = fs::path(FICHA_SOURCE_DIR) / "reports";
  fs::copy_file(Origin / "FichaRegPaisagem.layout.json", Reports / "FichaRegPaisagem.layout.json",
                fs::copy_options::overwrite_existing);
  json Definition = json::parse(ReadFile(Origin / "FichaRegPaisagem.report.json"));
  Definition.erase("recordByRecord");
  std::ofstream(Reports / "FichaRegPaisagem.report.json") << Definition.dump();
  struct TCase {
    std::vector<std::string> Options;
    std::string Note;  // empty: none
  };
  const TCase Cases[] = {
      {{"--relatorio", (Reports / "FichaRegPaisagem.report.json").string(), "--processos", "3"},
       "não diz que o plug-in nfpaORFichaRegPaisagem"},
      // Nine records: the default below the break-even is one process, unsaid.
      {{"--contratos", "1-9"}, ""},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Options.front());
    const fs::path Model = Dir / "um.jsonl";
    std::vector<std::string> Args{"--db", Database.string(), "--format", "json", "-o", Model.string()};
    Args.insert(Args.end(), C.Options.begin(), C.Options.end());
    TStarted Run = Start(Args);
    const int Status = Run.Finish();
    const std::string Err = Errors();
    ASSERT_TRUE(WIFEXITED(Status));
    ASSERT_EQ(WEXITSTATUS(Status), 0) << Err;
    EXPECT_EQ(Err.find("Aviso: ") != std::string::npos, !C.Note.empty()) << Err;
    if (!C.Note.empty()) {
      EXPECT_NE(Err.find(C.Note), std::string::npos) << Err;
    }
    // A split run's pages lack the continuous count: its presence on every page says one process.
    const std::string Pages = ReadFile(Model);
    EXPECT_GT(Count(Pages, "do documento"), 0);
    EXPECT_EQ(Count(Pages, "do documento"), Count(Pages, "\n"));
  }
}

TEST_F(TSplitControl, APluginsStandardOutputComesInTheSlicesOrder) {
  // The same plug-in named by a definition that says it prints record by record.
  const fs::path Reports = Dir / "linhas";
  fs::create_directories(Reports);
  const fs::path Origin = fs::path(FICHA_SOURCE_DIR) / "reports";
  fs::copy_file(Origin / "FichaRegPaisagem.layout.json", Reports / "FichaRegPaisagem.layout.json",
                fs::copy_options::overwrite_existing);
  json Definition = json::parse(ReadFile(Origin / "FichaRegPaisagem.report.json"));
  Definition["plugin"] = "linhas_plugin";
  std::ofstream(Reports / "linhas.report.json") << Definition.dump();
  auto Lines = [&](const std::string& AOptions) {
    const fs::path Out = Dir / "linhas.txt";
    const std::string Cmd = "TMPDIR=" + ShellQuote((Dir / "tmp").string()) + " " + FICHA_EXE_PATH + " --db " +
                            ShellQuote(Database.string()) + " --plugin " + ShellQuote(LINHAS_PLUGIN_PATH) +
                            " --estatisticas -o " + ShellQuote((Dir / "linhas.pdf").string()) + " " + AOptions + " >" +
                            ShellQuote(Out.string()) + " 2>" + ShellQuote((Dir / "stderr.txt").string());
    EXPECT_EQ(std::system(Cmd.c_str()), 0) << Errors();
    return ReadFile(Out);
  };
  const std::string One = Lines("--processos 1");
  EXPECT_EQ(Count(One, "ficha "), 300);
  const std::string Split = Lines("--processos 4 --relatorio " + ShellQuote((Reports / "linhas.report.json").string()));
  EXPECT_NE(Errors().find("processos=4"), std::string::npos) << Errors();
  EXPECT_EQ(Split, One);
  // The definition's own plug-in is another: this one runs in one process, and says so.
  EXPECT_EQ(Lines("--processos 4"), One);
  EXPECT_NE(Errors().find("não diz que o plug-in linhas_plugin.so imprime ficha a ficha"), std::string::npos)
      << Errors();
  EXPECT_EQ(Errors().find("processos=4"), std::string::npos) << Errors();
  EXPECT_TRUE(NoTemporaries());
}

// A default run splits only where the parts' own fonts and drawings cost the file little: the
// fixture's 300 records stay in one process, 500 on two cores take both, and the file stays within
// a tenth of one process's.
TEST_F(TSplitControl, ADefaultRunSplitsOnlyWhereItPaysAndTakesTheCoresItWasGiven) {
  cpu_set_t Set;
  CPU_ZERO(&Set);
  ASSERT_EQ(sched_getaffinity(0, sizeof Set, &Set), 0);
  if (CPU_COUNT(&Set) < 2 || std::system("command -v taskset >/dev/null") != 0)
    GTEST_SKIP() << "um só núcleo, ou sem taskset: a impressão padrão usa um só processo";
  TStarted Run = Start({"--db", Database.string(), "--estatisticas", "-o", (Dir / "padrao.pdf").string()});
  const int Status = Run.Finish();
  ASSERT_TRUE(WIFEXITED(Status));
  ASSERT_EQ(WEXITSTATUS(Status), 0) << Errors();
  EXPECT_NE(Errors().find("fichas=300 "), std::string::npos) << Errors();
  EXPECT_EQ(Errors().find(" processos="), std::string::npos) << "300 records: one process\n" << Errors();

  const fs::path Larger = Dir / "maior.db";
  const std::string P = std::string(FICHA_EXE_PATH);
  ASSERT_EQ(
      std::system(
          (P + " demo --funcionarios 500 --semente 3 -o " + ShellQuote(Larger.string()) + " 2>/dev/null").c_str()),
      0);
  const std::string Split = "taskset -c 0,1 " + P + " --estatisticas --db " + ShellQuote(Larger.string()) + " -o " +
                            ShellQuote((Dir / "dois.pdf").string()) + " 2>" + ShellQuote((Dir / "dois.txt").string());
  ASSERT_EQ(std::system(Split.c_str()), 0) << ReadFile(Dir / "dois.txt");
  EXPECT_NE(ReadFile(Dir / "dois.txt").find(" processos=2 "), std::string::npos) << ReadFile(Dir / "dois.txt");
  ASSERT_EQ(std::system((P + " --processos 1 --db " + ShellQuote(Larger.string()) + " -o " +
                         ShellQuote((Dir / "um.pdf").string()) + " 2>/dev/null")
                            .c_str()),
            0);
  EXPECT_LE(static_cast<double>(fs::file_size(Dir / "dois.pdf")),
            1.10 * static_cast<double>(fs::file_size(Dir / "um.pdf")));
}

}  // namespace

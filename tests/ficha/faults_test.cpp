// Faults around the program's files, through the built program: outputs that are inputs, planted
// links, FIFOs and pipes, concurrent runs, signals in the middle, a full disk, legacy text.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include "host/dados/Connection.h"
#include "tests/support/Files.h"
#include "tests/support/Pause.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

struct TOutput {
  int Code = -1;  // exit code; 128 + n when ended by signal n
  std::string Err;
};

void Write(const fs::path& P, const std::string& AText) { std::ofstream(P, std::ios::binary) << AText; }

std::string Q(const fs::path& P) { return ShellQuote(P.string()); }

int Code(int AStatus) {
  if (WIFEXITED(AStatus)) return WEXITSTATUS(AStatus);
  return WIFSIGNALED(AStatus) ? 128 + WTERMSIG(AStatus) : -1;
}

// The shim is not built with the sanitizers; the program's runtime must accept it preloaded.
std::string WithShim(const std::string& AVariables) {
  return "ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\" LD_PRELOAD=" + std::string(FICHA_FALHA_ESCRITA) +
         " " + AVariables + " ";
}

class TFailures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Dir = FreshDirectory("ficha_falhas");
    Database = Dir / "folha.db";
    ASSERT_EQ(RunProgram("demo --funcionarios 6 --semente 5 -o " + Q(Database)).Code, 0);
  }
  static void TearDownTestSuite() { fs::remove_all(Dir); }

  static TOutput RunProgram(const std::string& AArgs, const std::string& AEnvironment = "") {
    const fs::path Err = Dir / "stderr.txt";
    const std::string Cmd =
        AEnvironment + std::string(FICHA_EXE_PATH) + " " + AArgs + " >/dev/null 2>" + Q(Err) + " </dev/null";
    TOutput S;
    S.Code = Code(std::system(Cmd.c_str()));
    S.Err = ReadFile(Err);
    return S;
  }
  static int System(const std::string& ACmd) { return Code(std::system((ACmd + " >/dev/null 2>&1").c_str())); }
  static bool ValidPdf(const fs::path& P) { return System("qpdf --check " + Q(P)) == 0; }
  static int Pages(const fs::path& P) {
    const fs::path Info = Dir / "info.txt";
    std::system(("pdfinfo " + Q(P) + " >" + Q(Info) + " 2>/dev/null").c_str());
    const std::string T = ReadFile(Info);
    const auto At = T.find("Pages:");
    return At == std::string::npos ? -1 : std::atoi(T.c_str() + At + 6);
  }
  // Temporary output files the program may have left in the folder (".<name>.<random>.tmp").
  static int Temporaries() {
    int N = 0;
    for (const auto& E : fs::directory_iterator(Dir)) {
      const std::string Nome = E.path().filename().string();
      N += Nome[0] == '.' && Nome.find(".tmp") != std::string::npos;
    }
    return N;
  }
  static inline fs::path Dir, Database;
};

// Every way of naming one file twice is refused before anything is written, and nothing changes.
TEST_F(TFailures, AnOutputThatIsAnInputOrAnotherOutputIsRefused) {
  const std::string Original = ReadFile(Database);
  // Copies of the definition, its layout and the plug-in, named as inputs: a refusal that failed
  // would only spoil the copies.
  const fs::path Reports = Dir / "reports", Plugin = Dir / "plugin.so";
  fs::create_directories(Reports);
  for (const char* Nome : {"FichaRegPaisagem.report.json", "FichaRegPaisagem.layout.json"})
    fs::copy_file(fs::path(FICHA_SOURCE_DIR) / "reports" / Nome, Reports / Nome, fs::copy_options::overwrite_existing);
  fs::copy_file(FICHA_PLUGIN_PATH, Plugin, fs::copy_options::overwrite_existing);
  const fs::path Layout = Reports / "FichaRegPaisagem.layout.json";
  const std::string OriginalLayout = ReadFile(Layout), OriginalPlugin = ReadFile(Plugin);
  const std::string Entradas = " --relatorio " + Q(Reports / "FichaRegPaisagem.report.json") + " --plugin " + Q(Plugin);
  fs::create_hard_link(Database, Dir / "ligado.db");
  fs::create_symlink(Database, Dir / "atalho.pdf");
  const fs::path Rel = fs::relative(Database, fs::current_path());
  struct TCase {
    std::string Args, Message;
  } Cases[] = {
      {"-o " + Q(Database), "--db"},
      {"--format json -o " + Q(Database), "--db"},
      {"-o " + Q(fs::path(".") / Rel), "--db"},
      {"-o " + Q(Dir / "ligado.db"), "--db"},
      {"-o " + Q(Dir / "atalho.pdf"), "--db"},
      {"-o " + Q(Dir / "x.pdf") + " --trace " + Q(Database), "--trace"},
      {"-o " + Q(Dir / "x.pdf") + " --trace " + Q(Dir / "." / "x.pdf"), "mesmo arquivo"},
      {"-o " + Q(Layout), "layout"},
      {"-o " + Q(Plugin), "--plugin"},
      {"-o - --trace -", "saída padrão"},
  };
  for (const TCase& C : Cases) {
    const TOutput S = RunProgram("--db " + Q(Database) + Entradas + " " + C.Args);
    EXPECT_EQ(S.Code, 1) << C.Args << "\n" << S.Err;
    EXPECT_NE(S.Err.find(C.Message), std::string::npos) << C.Args << "\n" << S.Err;
  }
  EXPECT_EQ(ReadFile(Database), Original);
  EXPECT_EQ(ReadFile(Layout), OriginalLayout);
  EXPECT_EQ(ReadFile(Plugin), OriginalPlugin);
  EXPECT_FALSE(fs::exists(Dir / "x.pdf"));
  EXPECT_EQ(Temporaries(), 0);
  fs::remove(Dir / "ligado.db");
  fs::remove(Dir / "atalho.pdf");
}

TEST_F(TFailures, APlantedLinkIsNeverWrittenThrough) {
  const fs::path Victim = Dir / "vitima.txt", Pdf = Dir / "alvo.pdf";
  Write(Victim, "intacto");
  // The old fixed name planted as a link: never followed.
  fs::create_symlink(Victim, Dir / "alvo.pdf.part");
  // A link someone else made at the output's own name: replaced, not followed.
  fs::create_symlink(Victim, Pdf);
  if (::getuid() == 0) {
    ASSERT_EQ(::lchown(Pdf.c_str(), 65534, 65534), 0);
    const TOutput S = RunProgram("--db " + Q(Database) + " -o " + Q(Pdf));
    ASSERT_EQ(S.Code, 0) << S.Err;
    EXPECT_EQ(ReadFile(Victim), "intacto");
    EXPECT_FALSE(fs::is_symlink(Pdf));
    EXPECT_TRUE(ValidPdf(Pdf));
    fs::remove(Pdf);
    fs::create_symlink(Victim, Pdf);
  }
  // The user's own link: the file it points to is written (beside itself), and the link stays.
  const TOutput S = RunProgram("--db " + Q(Database) + " -o " + Q(Pdf));
  ASSERT_EQ(S.Code, 0) << S.Err;
  EXPECT_TRUE(fs::is_symlink(Pdf));
  EXPECT_TRUE(ValidPdf(Victim));
  EXPECT_TRUE(fs::is_symlink(Dir / "alvo.pdf.part"));
  fs::remove(Dir / "alvo.pdf.part");
  fs::remove(Pdf);
}

TEST_F(TFailures, FifoPipeAndDevicesAreWrittenDirectly) {
  const fs::path Fifo = Dir / "fila", ReadBack = Dir / "lido.pdf", Channel = Dir / "canal.pdf";
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
  std::thread PageReader([&] { std::system(("cat " + Q(Fifo) + " > " + Q(ReadBack)).c_str()); });
  const TOutput S = RunProgram("--db " + Q(Database) + " -o " + Q(Fifo));
  PageReader.join();
  EXPECT_EQ(S.Code, 0) << S.Err;
  EXPECT_TRUE(fs::is_fifo(Fifo));
  EXPECT_TRUE(ValidPdf(ReadBack));
  // Standard output through a pipe (qpdf needs a seekable file, so the pipe ends in one).
  EXPECT_EQ(System("( " + std::string(FICHA_EXE_PATH) + " --db " + Q(Database) + " -o - | cat > " + Q(Channel) + " )"),
            0);
  EXPECT_TRUE(ValidPdf(Channel));
  EXPECT_EQ(Pages(Channel), Pages(ReadBack));
  // /dev/stdout names the stream it stands for, a file here: the link in /dev is not replaced.
  const fs::path Redirected = Dir / "redirecionado.pdf";
  EXPECT_EQ(
      System("( " + std::string(FICHA_EXE_PATH) + " --db " + Q(Database) + " -o /dev/stdout > " + Q(Redirected) + " )"),
      0);
  EXPECT_TRUE(ValidPdf(Redirected));
  EXPECT_TRUE(fs::is_symlink("/dev/stdout"));
  // A device stays a device; /dev/full tells its disk is full.
  const TOutput Full = RunProgram("--db " + Q(Database) + " -o /dev/full");
  EXPECT_EQ(Full.Code, 1);
  EXPECT_NE(Full.Err.find("disco cheio"), std::string::npos) << Full.Err;
  struct stat St {};
  ASSERT_EQ(::stat("/dev/full", &St), 0);
  EXPECT_TRUE(S_ISCHR(St.st_mode));
  EXPECT_EQ(RunProgram("--db " + Q(Database) + " -o /dev/null --trace /dev/null").Code, 0);
  EXPECT_EQ(Temporaries(), 0);
}

TEST_F(TFailures, TwoRunsToOneOutputLeaveOneOfTheirValidDocuments) {
  const fs::path Pdf = Dir / "disputa.pdf", One = Dir / "um.pdf", All = Dir / "todos.pdf";
  ASSERT_EQ(RunProgram("--db " + Q(Database) + " --contratos 1 -o " + Q(One)).Code, 0);
  ASSERT_EQ(RunProgram("--db " + Q(Database) + " -o " + Q(All)).Code, 0);
  const std::string Exe = std::string(FICHA_EXE_PATH) + " --db " + Q(Database);
  const int R = System("( " + Exe + " --contratos 1 -o " + Q(Pdf) + " & " + Exe + " -o " + Q(Pdf) + " & wait )");
  EXPECT_EQ(R, 0);
  EXPECT_TRUE(ValidPdf(Pdf));
  const int N = Pages(Pdf);
  EXPECT_TRUE(N == Pages(One) || N == Pages(All)) << N;
  EXPECT_EQ(Temporaries(), 0);
}

// A termination signal while the output is being written: no file left, the previous one intact.
// SIGINT in the demo generator drops the half-made database and its journal. The prints run split
// over two processes, paused in the join: the slices' folder goes too.
TEST_F(TFailures, SignalsInTheMiddleLeaveNothingBehind) {
  struct TCase {
    int Signal;
    std::string Args, DefaultValue;
    fs::path Output;
  } Cases[] = {
      {SIGTERM, "--processos 2 --db " + Q(Database) + " -o " + Q(Dir / "sinal.pdf"), ".sinal.pdf.", Dir / "sinal.pdf"},
      {SIGHUP, "--processos 2 --db " + Q(Database) + " --format json -o " + Q(Dir / "sinal.json"), ".sinal.json.",
       Dir / "sinal.json"},
      {SIGTERM, "--processos 2 --db " + Q(Database) + " -o " + Q(Dir / "s.pdf") + " --trace " + Q(Dir / "sinal.jsonl"),
       ".sinal.jsonl.", Dir / "sinal.jsonl"},
      {SIGINT, "demo --funcionarios 50 -o " + Q(Dir / "sinal.db"), ".sinal.db.", Dir / "sinal.db"},
  };
  const fs::path Slices = Dir / "fatias";
  fs::create_directories(Slices);
  for (const TCase& C : Cases) {
    const bool Previous = C.Signal != SIGINT;  // the demo refuses an existing file
    if (Previous) Write(C.Output, "anterior");
    const fs::path Marker = Dir / "pausou";
    fs::remove(Marker);
    const pid_t Filho = ::fork();
    ASSERT_GE(Filho, 0);
    if (Filho == 0) {
      const std::string Cmd = "exec env " +
                              WithShim("FALHA_ESCRITA_PADRAO=" + C.DefaultValue + " FALHA_ESCRITA_PAUSA=" + Q(Marker) +
                                       " TMPDIR=" + Q(Slices)) +
                              FICHA_EXE_PATH + " " + C.Args + " >/dev/null 2>/dev/null";
      ::execl("/bin/sh", "sh", "-c", Cmd.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    AwaitPause(Marker, Filho);
    ASSERT_TRUE(fs::exists(Marker)) << C.Args;
    EXPECT_GE(Temporaries(), 1) << "the output is being written";
    ::kill(Filho, C.Signal);
    int Status = 0;
    ::waitpid(Filho, &Status, 0);
    EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == C.Signal) << C.Args << " status " << Status;
    EXPECT_EQ(Temporaries(), 0) << C.Args;
    EXPECT_TRUE(fs::is_empty(Slices)) << C.Args;
    if (Previous) {
      EXPECT_EQ(ReadFile(C.Output), "anterior") << C.Args;
    } else {
      EXPECT_FALSE(fs::exists(C.Output));
    }
    fs::remove(C.Output);
  }
  fs::remove(Dir / "s.pdf");
}

// Ctrl-C in the middle keeps what was printed: the partial document and its trace are finished,
// take their names and are said to be partial. One process, stopped at the start of its fourth
// record (a split run's stop is tested beside it).
TEST_F(TFailures, InterruptInTheMiddleKeepsAValidPartialDocument) {
  const fs::path Pdf = Dir / "parcial.pdf", Trace = Dir / "parcial.jsonl", Pause = Dir / "pausa";
  const fs::path Err = Dir / "parcial.err";
  const pid_t Filho = ::fork();
  ASSERT_GE(Filho, 0);
  if (Filho == 0) {
    const std::string Cmd = "exec " + std::string(FICHA_EXE_PATH) + " --processos 1 --db " + Q(Database) + " -o " +
                            Q(Pdf) + " --trace " + Q(Trace) + " --pausar-em 4 --pausa " + Q(Pause) + " >/dev/null 2>" +
                            Q(Err);
    ::execl("/bin/sh", "sh", "-c", Cmd.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  EXPECT_EQ(AwaitPause(Pause, Filho), "pausa 4");
  ::kill(Filho, SIGINT);
  int Status = 0;
  ::waitpid(Filho, &Status, 0);
  const std::string Messages = ReadFile(Err);
  EXPECT_EQ(Code(Status), 130) << Messages;
  EXPECT_NE(Messages.find("Impressão interrompida: 3 de 6 fichas impressas"), std::string::npos) << Messages;
  EXPECT_NE(Messages.find("parcial"), std::string::npos) << Messages;
  EXPECT_TRUE(ValidPdf(Pdf));
  EXPECT_NE(ReadFile(Trace).find(R"("done":3)"), std::string::npos);
  EXPECT_EQ(ReadFile(Trace).find(R"("done":4)"), std::string::npos);
  EXPECT_EQ(Temporaries(), 0);
  fs::remove(Pdf);
  fs::remove(Trace);
  fs::remove(Pause);
}

// A full disk early or late in any output: exit 1 naming the file and "disco cheio", nothing left.
TEST_F(TFailures, AFullDiskIsReportedAndLeavesNothing) {
  const fs::path Pdf = Dir / "cheio.pdf", Json = Dir / "cheio.json", Trace = Dir / "cheio.jsonl",
                 Demo = Dir / "cheio.db";
  const std::string Db = "--db " + Q(Database) + " ";
  ASSERT_EQ(RunProgram(Db + "-o " + Q(Pdf)).Code, 0);
  const auto Size = static_cast<long long>(fs::file_size(Pdf));
  Write(Pdf, "anterior");
  struct TCase {
    std::string Args, DefaultValue;
    long long AfterIt;
    fs::path Output;
  } Cases[] = {
      {Db + "-o " + Q(Pdf), ".cheio.pdf.", 0, Pdf},
      {Db + "-o " + Q(Pdf), ".cheio.pdf.", Size - 300, Pdf},
      {Db + "--format json -o " + Q(Json), ".cheio.json.", 5000, Json},
      {Db + "-o " + Q(Dir / "c.pdf") + " --trace " + Q(Trace), ".cheio.jsonl.", 20000, Trace},
      {Db + "-o " + Q(Dir / "c2.pdf") + " --trace " + Q(Dir / "c2.jsonl"), ".c2.pdf.", Size - 300, Dir / "c2.pdf"},
      {"demo --funcionarios 30 -o " + Q(Demo), ".cheio.db.", 0, Demo},
      {"demo --funcionarios 30 -o " + Q(Demo), ".cheio.db.", 150000, Demo},
  };
  for (const TCase& C : Cases) {
    const TOutput S = RunProgram(C.Args, WithShim("FALHA_ESCRITA_PADRAO=" + C.DefaultValue +
                                                  " FALHA_ESCRITA_APOS=" + std::to_string(C.AfterIt)));
    EXPECT_EQ(S.Code, 1) << C.Args << " after " << C.AfterIt << "\n" << S.Err;
    EXPECT_NE(S.Err.find("disco cheio"), std::string::npos) << C.Args << " after " << C.AfterIt << "\n" << S.Err;
    EXPECT_NE(S.Err.find(C.Output.filename().string()), std::string::npos) << S.Err;
    EXPECT_EQ(std::count(S.Err.begin(), S.Err.end(), '\n'), 1) << S.Err;
    EXPECT_EQ(Temporaries(), 0) << C.Args;
    if (C.Output == Pdf)
      EXPECT_EQ(ReadFile(Pdf), "anterior");
    else
      EXPECT_FALSE(fs::exists(C.Output)) << C.Args;
  }
  EXPECT_FALSE(fs::exists(Dir / "c.pdf")) << "a failed run keeps none of its outputs";
  EXPECT_FALSE(fs::exists(Dir / "c2.jsonl")) << "a failed run keeps none of its outputs";
}

// A legacy 8-bit name is read as Latin-1 with one warning naming where it is; the print goes on.
TEST_F(TFailures, ALatin1NameIsRepairedWithOneWarning) {
  const fs::path Legacy = Dir / "legado.db", Pdf = Dir / "legado.pdf", Json = Dir / "legado.json";
  fs::copy_file(Database, Legacy, fs::copy_options::overwrite_existing);
  {
    auto C = TConnection::OpenSQLite(Legacy.string(), false);
    C->Backend().ExecuteScript(
        "UPDATE FuncContrato SET NomeFunc = CAST(X'4A6FE36F20436F6E636569E7E36F' AS TEXT) "
        "WHERE rowid = (SELECT MIN(rowid) FROM FuncContrato)");
  }
  const TOutput S = RunProgram("--db " + Q(Legacy) + " -o " + Q(Pdf));
  ASSERT_EQ(S.Code, 0) << S.Err;
  EXPECT_NE(S.Err.find("tabela FuncContrato, campo NomeFunc, registro "), std::string::npos) << S.Err;
  EXPECT_EQ(S.Err.find("aviso"), S.Err.rfind("aviso")) << "one warning: " << S.Err;
  EXPECT_EQ(S.Err.find("Pango"), std::string::npos) << S.Err;
  ASSERT_EQ(System("pdftotext " + Q(Pdf) + " " + Q(Dir / "legado.txt")), 0);
  EXPECT_NE(ReadFile(Dir / "legado.txt").find("João Conceição"), std::string::npos);
  const TOutput J = RunProgram("--db " + Q(Legacy) + " --format json -o " + Q(Json));
  ASSERT_EQ(J.Code, 0) << J.Err;
  EXPECT_NE(ReadFile(Json).find("João Conceição"), std::string::npos);
}

// The print only reads: a read-only database file is enough, and it is left as it was.
TEST_F(TFailures, TheDatabaseIsOnlyRead) {
  const fs::path Wal = Dir / "wal.db";
  fs::copy_file(Database, Wal, fs::copy_options::overwrite_existing);
  { TConnection::OpenSQLite(Wal.string(), false)->Backend().ExecuteScript("PRAGMA journal_mode=WAL;"); }
  const std::string Before = ReadFile(Wal);
  const TOutput S = RunProgram("--db " + Q(Wal) + " -o " + Q(Dir / "wal.pdf"));
  EXPECT_EQ(S.Code, 0) << S.Err;
  EXPECT_EQ(ReadFile(Wal), Before);
  // A WAL database in a folder the user may not write to (its -shm cannot be made): root can
  // write anywhere, so the run takes an unprivileged user.
  if (::getuid() != 0 || System("command -v setpriv") != 0) GTEST_SKIP() << "needs root and setpriv";
  const fs::path ReadOnlyAccess = Dir / "so-leitura", Saidas = Dir / "saidas";
  fs::create_directories(ReadOnlyAccess);
  fs::create_directories(Saidas);
  fs::copy_file(Wal, ReadOnlyAccess / "wal.db", fs::copy_options::overwrite_existing);
  fs::permissions(Dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                           fs::perms::others_exec);
  fs::permissions(ReadOnlyAccess / "wal.db", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(ReadOnlyAccess, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(Saidas, fs::perms::all);
  const TOutput N = RunProgram("--db " + Q(ReadOnlyAccess / "wal.db") + " -o " + Q(Saidas / "wal.pdf"),
                               "setpriv --reuid=65534 --regid=65534 --clear-groups ");
  EXPECT_EQ(N.Code, 0) << N.Err;
  EXPECT_TRUE(ValidPdf(Saidas / "wal.pdf"));
  // Changes still in its -wal file: they cannot be read there, and the main file alone is a state
  // the database never had, so the run refuses it and says what to do.
  fs::permissions(ReadOnlyAccess, fs::perms::owner_all);
  {
    auto Writer = TConnection::OpenSQLite(Wal.string(), false);
    Writer->Backend().ExecuteScript(
        "PRAGMA wal_autocheckpoint=0; CREATE TABLE ZZ_NOVA(A); INSERT INTO ZZ_NOVA VALUES (1);");
    fs::copy_file(Wal, ReadOnlyAccess / "pendente.db", fs::copy_options::overwrite_existing);
    fs::copy_file(Wal.string() + "-wal", (ReadOnlyAccess / "pendente.db").string() + "-wal",
                  fs::copy_options::overwrite_existing);
  }
  fs::permissions(ReadOnlyAccess, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const TOutput P = RunProgram("--db " + Q(ReadOnlyAccess / "pendente.db") + " -o " + Q(Saidas / "pendente.pdf"),
                               "setpriv --reuid=65534 --regid=65534 --clear-groups ");
  EXPECT_EQ(P.Code, 1) << P.Err;
  EXPECT_NE(P.Err.find("modo WAL"), std::string::npos) << P.Err;
  EXPECT_NE(P.Err.find("pendente.db-shm"), std::string::npos) << P.Err;
  EXPECT_EQ(std::count(P.Err.begin(), P.Err.end(), '\n'), 1) << P.Err;
  EXPECT_FALSE(fs::exists(Saidas / "pendente.pdf"));
  fs::permissions(ReadOnlyAccess, fs::perms::owner_all);
}

// A folder the user may not write to: the system's reason, not the PDF library's. Root writes
// anywhere, so as root the run takes an unprivileged user.
TEST_F(TFailures, AFolderWeMayNotWriteToGivesTheSystemsReason) {
  std::string RunAs;
  if (::getuid() == 0) {
    if (System("command -v setpriv") != 0) GTEST_SKIP() << "needs setpriv as root";
    RunAs = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  }
  const fs::path Closed = Dir / "fechada";
  fs::create_directories(Closed);
  fs::permissions(Dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                           fs::perms::others_exec);
  fs::permissions(Closed, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  for (const std::string Format : {"pdf", "json"}) {
    const TOutput S = RunProgram("--db " + Q(Database) + " --format " + Format + " -o " + Q(Closed / "x"), RunAs);
    EXPECT_EQ(S.Code, 1) << Format << "\n" << S.Err;
    EXPECT_NE(S.Err.find("permissão negada"), std::string::npos) << S.Err;
    EXPECT_NE(S.Err.find("fechada/x"), std::string::npos) << S.Err;
    EXPECT_EQ(std::count(S.Err.begin(), S.Err.end(), '\n'), 1) << S.Err;
  }
  fs::permissions(Closed, fs::perms::owner_all);
  EXPECT_TRUE(fs::is_empty(Closed));
  fs::remove(Closed);
}

TEST_F(TFailures, ErrorsAreOneShortLineWithTheirCause) {
  const std::string LongText = "1;" + std::string(100000, 'x') + "\n\x01;2";
  Write(Dir / "lista.txt", LongText);
  fs::create_directories(Dir / "pasta");
  struct TCase {
    std::string Args, Message;
    int Code;
  } Cases[] = {
      {"--db " + Q(Database) + " --empresas \"$(cat " + Q(Dir / "lista.txt") + ")\"", "…", 2},
      {"--db " + Q(Database) + " -o " + Q(Dir / "nao" / "existe.pdf"), "pasta não encontrada", 1},
      {"--db " + Q(Database) + " --empresas 999 -o " + Q(Dir / "nada.pdf"), "nenhum funcionário selecionado", 1},
      {"--db " + Q(Database) + " --historicos \"1;5;99\"", "\"99\"", 2},
      // An output that names a folder is refused before anything is written.
      {"--db " + Q(Database) + " -o " + Q(Dir / "pasta"), "-o \"" + (Dir / "pasta").string() + "\" é uma pasta", 1},
      {"--db " + Q(Database) + " --format json -o " + Q(Dir / "pasta"), "é uma pasta", 1},
      {"--db " + Q(Database) + " -o " + Q(Dir / "feito.pdf") + " --trace " + Q(Dir / "pasta"), "é uma pasta", 1},
      {"demo --funcionarios 2 -o " + Q(Dir / "pasta"), "já existe", 1},
  };
  for (const TCase& C : Cases) {
    const TOutput S = RunProgram(C.Args);
    EXPECT_EQ(S.Code, C.Code) << S.Err.substr(0, 300);
    EXPECT_NE(S.Err.find(C.Message), std::string::npos) << S.Err.substr(0, 300);
    // A usage error says its one line and where the help is.
    EXPECT_EQ(std::count(S.Err.begin(), S.Err.end(), '\n'), C.Code == 1 ? 1 : 2) << S.Err.substr(0, 300);
    EXPECT_LT(S.Err.size(), 450u);
  }
  EXPECT_FALSE(fs::exists(Dir / "nada.pdf")) << "no employee selected: nothing written";
  EXPECT_FALSE(fs::exists(Dir / "feito.pdf")) << "a run whose trace failed keeps no document";
  EXPECT_TRUE(fs::is_empty(Dir / "pasta"));
  EXPECT_EQ(Temporaries(), 0);
  fs::remove(Dir / "pasta");
}

}  // namespace

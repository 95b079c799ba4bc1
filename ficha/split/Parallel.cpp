// The parent of a split run owns nothing of the print itself: it reads the order's keys once,
// starts the children, sends them the slices, watches their pipes and joins what they wrote.
// Children are this program run again with a hidden option; each slice is one ordinary call of the
// plug-in in one of them.
#include "ficha/split/Parallel.h"
#include <unistd.h>
#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include "ficha/process/ChildProcess.h"
#endif
#include <atomic>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <vector>
#include "ficha/print/ChildProtocol.h"
#include "ficha/join/MergePdf.h"
#include "ficha/print/Plugin.h"
#include "ficha/print/PrintSession.h"
#include "ficha/print/Progress.h"
#include "ficha/split/Slicing.h"
#include "ficha/print/Outputs.h"
#include "host/dados/Connection.h"
#include "host/report/Report.h"
#include "host/rtl/OutputFile.h"
#include "host/rtl/SysUtils.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

json ToJson(const Variant& AValue) {
  if (AValue.Kind() == Variant::TKind::Integer) return AValue.AsInteger();
  return AValue.AsString();
}

}  // namespace

#ifndef _WIN32
namespace {

// The employees in the order of the main query, each by the values of the order's columns. Empty
// when a key is not an integer or a text (it could not travel to a child exactly).
struct TSelection {
  std::vector<std::string> Columns;
  std::vector<TKey> Keys;
  bool Divisible = false;
};

TSelection ReadSelection(const TPrintSession& ASession, TConnection& AConnection) {
  const TReportDefinition& Definition = ASession.Definition();
  TSelection S;
  S.Columns = OrderColumns(Definition);
  if (S.Columns.empty()) return S;
  TnrwReport Report;
  ASession.ApplyParameters(Report.GetParams());
  TActiveConnection Active(AConnection);
  std::unique_ptr<TDataSet> Data = OpenMainQuery(Definition, Report.GetParams(), AConnection);
  std::vector<TField*> Fields;
  for (const std::string& Column : S.Columns) {
    const auto Point = Column.rfind('.');
    TField* Field = Data->FindField(Point == std::string::npos ? Column : Column.substr(Point + 1));
    if (Field == nullptr) return S;
    Fields.push_back(Field);
  }
  S.Keys.reserve(static_cast<std::size_t>(Data->RecordCount()));
  for (; !Data->Eof(); Data->Next()) {
    TKey Key;
    for (TField* Field : Fields) {
      Variant V = Field->Value();
      if (V.Kind() != Variant::TKind::Integer && V.Kind() != Variant::TKind::Text) return S;
      Key.push_back(std::move(V));
    }
    S.Keys.push_back(std::move(Key));
  }
  S.Divisible = true;
  return S;
}

// The one state of the database every slice reads, held by the parent for the whole run. On a
// server the parent's snapshot is exported and each slice's transaction starts on it. A SQLite file
// in rollback-journal mode keeps a writer waiting while any reader holds its lock, so the parent's
// read transaction keeps out every commit until the last slice ends, as one process's print does;
// in WAL mode a writer never waits and this library offers no snapshot another process could open,
// so such a run is not split.
struct TReadState {
  std::unique_ptr<TConnection> Connection;
  bool Server = false;
  bool Wal = false;
  std::string Snapshot;  // the server's name of the exported snapshot

  explicit TReadState(const TPrintOptions& AOptions) : Server(IsPostgresConnection(AOptions.Database)) {
    Connection = TConnection::OpenFile(AOptions.Database, false, true);
    Connection->Scripts().LoadDir(Utf8FromPath(PathFromUtf8(AOptions.DataDir) / "db" / "scripts"));
    if (Server) {
      Connection->Backend().BeginSnapshot();
      Snapshot = Single("SELECT pg_export_snapshot()");
    } else {
      Wal = SameText(Single("PRAGMA journal_mode"), "wal");
      // The lock is taken by the first read, the selection's, and kept until the end.
      if (!Wal) Connection->Backend().Begin();
    }
  }
  ~TReadState() { Release(); }
  TReadState(const TReadState&) = delete;
  TReadState& operator=(const TReadState&) = delete;

  void Release() noexcept {
    if (!Connection) return;
    try {
      if (Server || !Wal) Connection->Backend().Rollback();
    } catch (const std::exception&) {
      // Only read: nothing is lost when the transaction goes with the connection.
    }
    Connection.reset();
  }

 private:
  std::string Single(const std::string& ASql) {
    auto Statement = Connection->Backend().Prepare(ASql);
    Statement->Execute();
    return Statement->Fetch() ? Statement->ColumnValue(0).AsString() : std::string();
  }
};

// One slice of the run and what became of it.
struct TChild {
  int Start = 0, End = 0;  // ordinals of the main query, [Start, End)
  int DoneCount = 0;
  std::string ErrorOutput;  // what its process wrote on its error output while printing it
  std::string Output, Trace;
  std::string StandardOutput;         // what the plug-in wrote on its standard output while printing it
  std::string Failure;                // why the parent ended its process, when it did
  std::string ChildFailure;           // its process's own error, as it sent it
  std::vector<std::string> Warnings;  // its process's warnings about the data, in order
  long Prepared = 0, Executed = 0;    // its statements, as its process counted them
  int Pages = 0;                      // the pages of its part
  std::vector<TRecordEntry> Entries;  // its records, when the run lists them
  int Status = 0;                     // its process's end, when that came before the slice's
  long MemoryKb = 0;
  double Seconds = 0;  // from its start to its end
  std::chrono::steady_clock::time_point StartedAt;
  int Process = -1;     // which of the run's processes printed it (0 to K - 1); -1: not started
  bool Ended = false;   // its process said it was done with it
  bool Warned = false;  // the stop request was sent while it was printed
};

// A process of the run. It prints the slices it is sent, one after another, so the program's start
// (its libraries, fonts and plug-in, and the memory it builds up) is paid once per process, not once
// per slice.
struct TWorker {
  pid_t Pid = -1;
  int CommandFd = -1, ProgressPipeFd = -1, ErrorFd = -1;
  int Current = -1;  // the slice it is printing
  int Last = -1;     // the last slice it was sent
  std::string ProgressBuf, ErrorOutput;
  std::string ChildFailure;  // its error sent between slices (it could not read the next one)
  int Status = 0;
  bool Terminated = false;
  bool Warned = false;
  bool Silenced = false;  // ended by the parent for saying nothing for too long
  // When it last wrote anything, or was last given something to answer.
  std::chrono::steady_clock::time_point LastHeard = std::chrono::steady_clock::now();
};

// SIGTERM or SIGHUP during a split run: the running children are stopped and reaped, the slices'
// folder emptied and removed, then the output's own temporary file goes and the signal ends the
// program as it would have. The handler only makes system calls, on what was set up before.
constexpr int KMaxProcesses = 256;
std::atomic<pid_t> GRunning[KMaxProcesses];
// The thread that reaps the children, the only one the handler does its work on.
std::atomic<pid_t> GReaper{0};
char GPartsDir[4096];
struct sigaction GPreviousTerm, GPreviousHup;

struct TDirEntry64 {
  ino64_t Inode;
  off64_t Next;
  unsigned short Length;
  unsigned char Type;
  char Name[1];
};

void RemovePartsOnSignal(int ASignal) {
  // The reaping thread clears a child's slot while the child is a zombie and reaps it after, so
  // the handler, run between two of that thread's instructions, finds either the child's own pid
  // or none. Run on any other thread (the join's copier, or one a library started) it would run
  // beside the reaping and could read a pid just as it is reaped, then signal whichever process
  // gets that pid next; it hands the signal to the reaping thread instead. The handler is not
  // reset on delivery (SA_RESETHAND), or the signal handed on would end the program untidied.
  if (const pid_t Reaper = GReaper.load(); Reaper > 0 && static_cast<pid_t>(syscall(SYS_gettid)) != Reaper) {
    syscall(SYS_tgkill, getpid(), Reaper, ASignal);
    return;
  }
  // SIGKILL: a stopped child would answer SIGTERM only once continued, and nothing it holds is
  // kept (its files are in the parts' folder, a server drops its transaction).
  for (auto& P : GRunning)
    if (const pid_t Pid = P.load(); Pid > 0) kill(Pid, SIGKILL);
  for (auto& P : GRunning)
    if (const pid_t Pid = P.load(); Pid > 0) waitpid(Pid, nullptr, 0);
  // Entries removed while the folder is read may be skipped: a few passes, until it goes.
  for (int Pass = 0; Pass < 4 && GPartsDir[0] != '\0' && rmdir(GPartsDir) != 0; ++Pass) {
    const int Dir = open(GPartsDir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Dir < 0) break;
    alignas(8) char Buffer[4096];
    for (long N; (N = syscall(SYS_getdents64, Dir, Buffer, sizeof Buffer)) > 0;)
      for (long At = 0; At < N;) {
        const auto* E = reinterpret_cast<const TDirEntry64*>(Buffer + At);
        if (std::strcmp(E->Name, ".") != 0 && std::strcmp(E->Name, "..") != 0) unlinkat(Dir, E->Name, 0);
        At += E->Length;
      }
    close(Dir);
  }
  RemovePendingTemporaries();
  std::signal(ASignal, SIG_DFL);
  std::raise(ASignal);
}

// The children left running when the parent leaves by an exception are stopped and reaped, and
// the slices' files removed.
struct TChildren {
  std::vector<TChild> List;
  std::vector<TWorker> Workers;
  fs::path Dir;
  bool Handling = false;
  // From here until the destructor a termination signal takes the slices with it.
  void HandleSignals() {
    const std::string Path = Dir.string();
    if (Path.size() >= sizeof GPartsDir) return;
    std::memcpy(GPartsDir, Path.c_str(), Path.size() + 1);
    struct sigaction Action {};
    Action.sa_handler = RemovePartsOnSignal;
    sigfillset(&Action.sa_mask);
    GReaper.store(static_cast<pid_t>(syscall(SYS_gettid)));
    sigaction(SIGTERM, &Action, &GPreviousTerm);
    sigaction(SIGHUP, &Action, &GPreviousHup);
    Handling = true;
  }
  static void Running(int AProcess, pid_t APid) {
    if (AProcess >= 0 && AProcess < KMaxProcesses) GRunning[AProcess].store(APid);
  }
  ~TChildren() {
    if (Handling) {
      sigaction(SIGTERM, &GPreviousTerm, nullptr);
      sigaction(SIGHUP, &GPreviousHup, nullptr);
      for (auto& P : GRunning) P.store(0);
      GPartsDir[0] = '\0';
      GReaper.store(0);
    }
    for (TWorker& W : Workers) {
      for (int Fd : {W.CommandFd, W.ProgressPipeFd, W.ErrorFd})
        if (Fd >= 0) close(Fd);
      if (!W.Terminated && W.Pid > 0) {
        kill(W.Pid, SIGKILL);
        Reap(W.Pid);
      }
    }
    std::error_code E;
    if (!Dir.empty()) fs::remove_all(Dir, E);
  }
};

std::string Program() {
  std::error_code E;
  fs::path P = fs::read_symlink("/proc/self/exe", E);
  if (E) throw Exception("não foi possível localizar o próprio programa para iniciar os processos");
  return P.string();
}

void Launch(TWorker& AWorker, const std::vector<std::string>& AArgs) {
  int Progress[2], ErrorOutput[2], Command[2];
  if (pipe2(Progress, O_CLOEXEC) != 0) throw Exception("pipe: " + SystemReason(errno));
  if (pipe2(ErrorOutput, O_CLOEXEC) != 0) {
    close(Progress[0]);
    close(Progress[1]);
    throw Exception("pipe: " + SystemReason(errno));
  }
  // A socket, not a pipe: a slice sent to a process that has just died fails with EPIPE instead of
  // raising SIGPIPE in the parent.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, Command) != 0) {
    for (int Fd : {Progress[0], Progress[1], ErrorOutput[0], ErrorOutput[1]}) close(Fd);
    throw Exception("socketpair: " + SystemReason(errno));
  }
  // The slices come on standard input; standard output stays the parent's.
  TChildLaunch Child;
  Child.Args = AArgs;
  Child.Descriptors = {{Command[1], 0}, {ErrorOutput[1], 2}, {Progress[1], 3}};
  int Error = 0;
  const pid_t Pid = StartChild(Child, Error);
  if (Pid < 0) {
    for (int Fd : {Progress[0], Progress[1], ErrorOutput[0], ErrorOutput[1], Command[0], Command[1]}) close(Fd);
    throw Exception("não foi possível iniciar um processo: " + SystemReason(Error));
  }
  close(Progress[1]);
  close(ErrorOutput[1]);
  close(Command[1]);
  fcntl(Progress[0], F_SETFL, O_NONBLOCK);
  fcntl(ErrorOutput[0], F_SETFL, O_NONBLOCK);
  AWorker.Pid = Pid;
  AWorker.ProgressPipeFd = Progress[0];
  AWorker.ErrorFd = ErrorOutput[0];
  AWorker.CommandFd = Command[0];
}

// What a slice's plug-in wrote on its standard output, passed on to this process's own; what
// cannot be passed on (a closed pipe) is not the print's failure.
void PassOn(const std::string& APath) {
  const int Fd = open(APath.c_str(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0) return;
  std::fflush(stdout);
  char Block[65536];
  for (ssize_t N; (N = read(Fd, Block, sizeof Block)) != 0;) {
    if (N < 0 && errno == EINTR) continue;
    if (N < 0 || !SendLine(STDOUT_FILENO, std::string(Block, static_cast<std::size_t>(N)))) break;
  }
  close(Fd);
}

// One line to the process; false when it cannot take it (it has ended).
bool Send(int AFd, const std::string& ALine) {
  for (std::size_t Sent = 0; Sent < ALine.size();) {
    const ssize_t N = send(AFd, ALine.data() + Sent, ALine.size() - Sent, MSG_NOSIGNAL);
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) return false;
    Sent += static_cast<std::size_t>(N);
  }
  return true;
}

// Reads what is there; false at the end of the pipe.
bool ReadAvailable(int AFd, std::string& ABuffer) {
  char Block[4096];
  for (;;) {
    const ssize_t N = read(AFd, Block, sizeof Block);
    if (N > 0) {
      ABuffer.append(Block, static_cast<std::size_t>(N));
      if (N < static_cast<ssize_t>(sizeof Block)) return true;
      continue;
    }
    if (N < 0 && errno == EINTR) continue;
    return N < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

// The progress lines of the slice the process is printing, and the end of it ("fim PRINTED"): the
// slices whose end came, in the order they came.
std::vector<int> ReadProgress(TWorker& AWorker, std::vector<TChild>& ASlices) {
  std::vector<int> Ended;
  std::size_t End;
  while ((End = AWorker.ProgressBuf.find('\n')) != std::string::npos) {
    const std::string Line = AWorker.ProgressBuf.substr(0, End);
    AWorker.ProgressBuf.erase(0, End + 1);
    const TChildMessage M = ReadChildMessage(Line);
    if (AWorker.Current < 0) {
      if (M.Kind == TChildMessage::TKind::Error) AWorker.ChildFailure = M.Text;
      continue;
    }
    TChild& F = ASlices[static_cast<std::size_t>(AWorker.Current)];
    switch (M.Kind) {
      case TChildMessage::TKind::Progress: F.DoneCount = M.Done; break;
      case TChildMessage::TKind::Warning: F.Warnings.push_back(M.Text); break;
      case TChildMessage::TKind::Error: F.ChildFailure = M.Text; break;
      case TChildMessage::TKind::Records: F.Entries = M.Entries; break;
      case TChildMessage::TKind::Statistics:
        F.Pages = M.Pages;
        F.Prepared = M.Prepared;
        F.Executed = M.Executed;
        // Its own peak since exec: the rusage of a child started while the parent holds the join's
        // pages counts the parent's memory it was started from.
        F.MemoryKb = M.PeakKb;
        break;
      case TChildMessage::TKind::SliceEnd:
        F.DoneCount = M.Done;
        F.Ended = true;
        Ended.push_back(AWorker.Current);
        AWorker.Current = -1;
        break;
      case TChildMessage::TKind::Unknown: break;
    }
  }
  return Ended;
}

// The child's own error line, without the program's prefix; else its last line.
std::string ChildError(const TChild& AChild) {
  if (!AChild.Failure.empty()) return AChild.Failure;
  if (!AChild.ChildFailure.empty()) return AChild.ChildFailure;
  // Else what it wrote last before it ended (a crash, the runtime's own message).
  std::istringstream S(AChild.ErrorOutput);
  std::string Line, LastNonBlank;
  while (std::getline(S, Line))
    if (!Line.empty()) LastNonBlank = Line;
  if (WIFSIGNALED(AChild.Status))
    return std::string("o processo terminou pelo sinal ") + strsignal(WTERMSIG(AChild.Status));
  if (WIFEXITED(AChild.Status) && WEXITSTATUS(AChild.Status) == 127 && LastNonBlank.empty())
    return "não foi possível executar o programa no processo filho";
  return LastNonBlank.empty() ? "o processo terminou com o código " + std::to_string(WEXITSTATUS(AChild.Status))
                              : LastNonBlank;
}

bool WasInterrupted(const TChild& AChild) {
  return (WIFEXITED(AChild.Status) && WEXITSTATUS(AChild.Status) == 130) ||
         (WIFSIGNALED(AChild.Status) && (WTERMSIG(AChild.Status) == SIGINT) && AChild.Warned);
}

// A slice failed when its process ended during it, neither stopped nor with the stopped print's code.
bool Failed(const TChild& AChild) {
  return !(WIFEXITED(AChild.Status) && WEXITSTATUS(AChild.Status) == 0) && !WasInterrupted(AChild);
}

}  // namespace
#endif

int DefaultProcesses() {
#ifdef _WIN32
  return 1;  // no child processes there: every run is one process
#else
  // The cores this process may run on (taskset, a container's share), not the machine's.
  cpu_set_t Set;
  CPU_ZERO(&Set);
  if (sched_getaffinity(0, sizeof Set, &Set) == 0 && CPU_COUNT(&Set) > 0) return CPU_COUNT(&Set);
  const long N = sysconf(_SC_NPROCESSORS_ONLN);
  return N > 0 ? static_cast<int>(N) : 1;
#endif
}

namespace {
json SliceObject(const TOrderRange& ARange) {
  json From = json::array(), To = json::array();
  for (const Variant& V : ARange.From) From.push_back(ToJson(V));
  for (const Variant& V : ARange.To) To.push_back(ToJson(V));
  return json{{"de", From}, {"ate", To}};
}
}  // namespace

namespace {
// The process's own peak memory since it started this program (Linux; 0 elsewhere).
long OwnPeakKb() {
  std::FILE* Status = std::fopen("/proc/self/status", "r");
  if (Status == nullptr) return 0;
  long Kb = 0;
  char Line[256];
  while (std::fgets(Line, sizeof Line, Status) != nullptr)
    if (std::strncmp(Line, "VmHWM:", 6) == 0) Kb = std::atol(Line + 6);
  std::fclose(Status);
  return Kb;
}

// The next line of the parent's input into ALine; false at its end.
bool NextLine(std::string& AInput, std::string& ALine) {
  std::size_t End;
  while ((End = AInput.find('\n')) == std::string::npos) {
    char Block[4096];
    const auto N = read(0, Block, sizeof Block);
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) throw Exception("não foi possível ler a próxima parte: " + SystemReason(errno));
    if (N == 0) {
      if (!AInput.empty()) throw Exception("parte incompleta na entrada: " + AInput);
      return false;
    }
    AInput.append(Block, static_cast<std::size_t>(N));
  }
  ALine = AInput.substr(0, End);
  AInput.erase(0, End + 1);
  return true;
}

// The plug-in's own standard output, kept per slice so the parent can pass it on in order: this
// process's standard output goes to APath (none: it stays) until the end of the slice.
class TStandardOutputTo {
 public:
  explicit TStandardOutputTo(const std::string& APath) {
#ifndef _WIN32
    if (APath.empty()) return;
    const int Fd = open(APath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (Fd < 0) throw Exception("não foi possível criar \"" + APath + "\": " + SystemReason(errno));
    std::fflush(stdout);
    FSaved = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    dup2(Fd, STDOUT_FILENO);
    close(Fd);
#endif
  }
  ~TStandardOutputTo() {
    if (FSaved < 0) return;
    std::fflush(stdout);
#ifndef _WIN32
    dup2(FSaved, STDOUT_FILENO);
    close(FSaved);
#endif
  }
  TStandardOutputTo(const TStandardOutputTo&) = delete;
  TStandardOutputTo& operator=(const TStandardOutputTo&) = delete;

 private:
  int FSaved = -1;
};
}  // namespace

bool PrintSlicesInTurn(TPrintOptions AOptions) {
  AOptions.ChildMessages = true;
  // One connection and one read transaction for every slice of this process: it needs the
  // database's lock once, when the parent already holds its own (a SQLite file), so a writer that
  // waits for the parent never keeps it out; and it imports the server's snapshot once.
  std::unique_ptr<TConnection> Connection;
  struct TEnd {
    std::unique_ptr<TConnection>& Connection;
    ~TEnd() {
      if (!Connection) return;
      try {
        Connection->Backend().Rollback();
      } catch (const std::exception&) {
        // Only read: the transaction goes with the connection.
      }
    }
  } Finish{Connection};
  std::string Input, Line;
  while (NextLine(Input, Line)) {
    const json Command = json::parse(Line, nullptr, false);
    if (!Command.is_object() || !Command.contains("fatia") || !Command.value("saida", json()).is_string() ||
        !Command.value("rastro", json()).is_string())
      throw EConvertError("parte inválida na entrada");
    AOptions.Slice = Command["fatia"].dump();
    AOptions.Output = Command["saida"].get<std::string>();
    AOptions.Trace = Command["rastro"].get<std::string>();
    const TStandardOutputTo StandardOutput(Command.value("saida_padrao", std::string()));
    if (!Connection) {
      Connection = OpenPrintConnection(AOptions);
      if (!IsPostgresConnection(AOptions.Database)) Connection->Backend().Begin();
    }
    AOptions.First = Command.value("inicio", 0);
    const TPrintResult R = PrintRecords(AOptions, stderr, Connection.get());
    std::fflush(stdout);
    if (AOptions.ListRecords) SendLine(AOptions.ProgressDescriptor, RecordsMessage(R.Records));
    SendLine(AOptions.ProgressDescriptor, StatisticsMessage(R.Printed, R.Pages, R.Prepared, R.Executed, OwnPeakKb()));
    std::fflush(stderr);
    // The parent gone, no one waits for the next part.
    if (!SendLine(AOptions.ProgressDescriptor, SliceEndMessage(R.Printed)) || R.WasInterrupted) return R.WasInterrupted;
  }
  return false;
}

#ifdef _WIN32
TPrintResult PrintInParallel(const TPrintOptions& AOptions, int, std::FILE* AProgress) {
  return PrintRecords(AOptions, AProgress);
}
#else
namespace {

// Whether a run is split, and into what.
struct TPlan {
  std::string WhyNot;                 // in one process: why, for whom asked for more (empty: unsaid)
  std::unique_ptr<TReadState> State;  // the one read of the database every slice shares
  TSelection Selection;
  std::vector<int> Bounds;  // the slices' bounds; none: one process
};

TPlan PlanRun(const TPrintOptions& AOptions, int AProcesses, int AWanted) {
  TPlan Plan;
  TPrintSession::CheckDatabase(AOptions);
  const TPrintSession Session(AOptions);
  const TReportDefinition& Definition = Session.Definition();
  // The children write into a folder of their own: only the parent can see that an output is an
  // input or the other output, and it must say so before anything is printed.
  Session.CheckOutputs();
  // A plug-in that totals or carries anything over its selection would print one partial result
  // per slice.
  if (!PrintsRecordByRecord(Definition, AOptions.Plugin)) {
    Plan.WhyNot = "a definição do relatório não diz que o plug-in " +
                  Utf8FromPath(PathFromUtf8(AOptions.Plugin).filename()) + " imprime ficha a ficha";
    return Plan;
  }
  Plan.State = std::make_unique<TReadState>(AOptions);
  if (Plan.State->Wal) {
    Plan.State.reset();
    Plan.WhyNot = "num banco SQLite em modo WAL os processos não teriam uma só leitura do banco";
    return Plan;
  }
  Plan.Selection = ReadSelection(Session, *Plan.State->Connection);
  Plan.Bounds = SliceBounds(Plan.Selection.Keys, Plan.Selection.Divisible, AProcesses, AWanted);
  if (Plan.Bounds.empty()) Plan.State.reset();
  return Plan;
}

// A split run from its plan to its result. Its members go in the order the run needs them and
// go back in reverse: the children and their folder before the outputs' temporary files, the
// join (which writes to the output) before the children.
class TSplitRun {
 public:
  TSplitRun(const TPrintOptions& AOptions, std::FILE* AProgress, TPlan APlan, int AWanted,
            std::chrono::steady_clock::time_point AStart)
      : Options(AOptions),
        ProgressOutput(AProgress),
        Wanted(AWanted),
        Start(AStart),
        LastEnd(AStart),
        Plan(std::move(APlan)),
        Total(static_cast<int>(Plan.Selection.Keys.size())),
        // The outputs' temporary files first: a folder that cannot be written fails now, as one
        // process fails, not after every record is printed. The trace is on disk before the
        // document takes its name, and a join that fails leaves neither.
        TraceFile(AOptions.Trace.empty() ? nullptr : std::make_unique<TOutputFile>(AOptions.Trace)),
        File(AOptions.Output) {}

  TPrintResult Run();

 private:
  void MakeSlices();
  std::vector<std::string> ChildArgs(const std::string& AProgram) const;
  void LaunchWorkers(const std::string& AProgram);
  void SendNext(TWorker& AWorker, int AProcess);
  static void Release(TWorker& AWorker);
  void Schedule();
  std::vector<int> ReadReady(const std::vector<pollfd>& AFds, const std::vector<std::pair<TWorker*, bool>>& AOwners);
  void ReadErrors(TWorker& AWorker);
  void SliceEnded(int AIndex);
  void PassOnEnded();
  void EndSilent();
  void ReapEnded();
  void ChargeProcess(TWorker& AWorker);
  void ChargeSlice(TWorker& AWorker);
  void Announce();
  void HandOut(const std::vector<int>& AFree);
  void StopAll();
  void ThrowFailure() const;
  TPrintResult Join();
  void WriteOutputs(TPrintResult& AResult, const std::vector<std::string>& AParts,
                    const std::vector<std::string>& ATraces, const std::vector<int>& ABefore);
  std::string Statistics(std::chrono::steady_clock::time_point AEnd) const;
  std::string StoppedMessage(const TPrintResult& AResult, const std::string& AMissing, bool AWritten) const;

  const TPrintOptions& Options;
  std::FILE* const ProgressOutput;
  const int Wanted;
  const std::chrono::steady_clock::time_point Start;
  std::chrono::steady_clock::time_point LastEnd;  // when the last slice or process ended
  TPlan Plan;
  const int Total;
  std::unique_ptr<TOutputFile> TraceFile;
  TOutputFile File;
  TChildren Children;
  // The PDF parts are joined as the children end, written to the output as they come in order, so
  // most of the join runs beside the print and the parent holds none of their pages.
  std::unique_ptr<TPdfMerger> Merger;
  std::optional<TProgress> Progress;
  int Processes = 0;
  std::size_t Next = 0;          // the first slice not yet started
  std::size_t NextPassedOn = 0;  // the first slice whose standard output is not yet passed on
  bool Stop = false;
  int Announced = 0;
  const TChild* FirstFailure = nullptr;
};

TPrintResult TSplitRun::Run() {
  MakeSlices();
  LaunchWorkers(Program());
  if (Options.Format != "json") {
    Merger = std::make_unique<TPdfMerger>(static_cast<int>(Children.List.size()), File.Stream());
    Merger->SetAuthor(Options.Author);
  }
  Progress.emplace(ProgressOutput);
  Progress->StopAt = Options.StopAt;
  Progress->InstallInterrupt();
  Schedule();
  ThrowFailure();
  Plan.State.reset();
  return Join();
}

void TSplitRun::MakeSlices() {
  const fs::path Tmp = fs::temp_directory_path() / "ficha-partes-XXXXXX";
  std::string Path = Tmp.string();
  if (mkdtemp(Path.data()) == nullptr)
    throw Exception("não foi possível criar a pasta temporária: " + SystemReason(errno));
  Children.Dir = Path;
  Children.HandleSignals();
  const std::string FileExtension = Options.Format == "json" ? ".jsonl" : ".pdf";
  const std::vector<int>& C = Plan.Bounds;
  for (std::size_t I = 0; I + 1 < C.size(); ++I) {
    TChild F;
    F.Start = C[I];
    F.End = C[I + 1];
    F.Output = (Children.Dir / ("parte" + std::to_string(I) + FileExtension)).string();
    F.StandardOutput = (Children.Dir / ("parte" + std::to_string(I) + ".stdout")).string();
    if (!Options.Trace.empty()) F.Trace = (Children.Dir / ("parte" + std::to_string(I) + ".trace.jsonl")).string();
    Children.List.push_back(std::move(F));
  }
}

std::vector<std::string> TSplitRun::ChildArgs(const std::string& AProgram) const {
  std::vector<std::string> Args{AProgram,
                                "--processos",
                                "1",
                                "--db",
                                Options.Database,
                                "--plugin",
                                Options.Plugin,
                                "--format",
                                Options.Format,
                                "--progress-fd",
                                "3",
                                "--fatias",
                                "--sem-folha-continua",
                                "--estatisticas",
                                "--silencio-maximo",
                                std::to_string(Options.SilenceSeconds)};
  if (!Plan.State->Snapshot.empty()) Args.insert(Args.end(), {"--instantaneo", Plan.State->Snapshot});
  if (Options.ListRecords) Args.push_back("--listar-fichas");
  if (!Options.Definition.empty()) Args.insert(Args.end(), {"--relatorio", Options.Definition});
  for (const auto& [Name, Value] : Options.Parameters) Args.insert(Args.end(), {"--param", Name + "=" + Value});
  if (Options.PauseAt > 0)
    Args.insert(Args.end(), {"--pausar-em", std::to_string(Options.PauseAt), "--pausa", Options.PauseFile});
  return Args;
}

void TSplitRun::LaunchWorkers(const std::string& AProgram) {
  Processes = ProcessCount(Wanted, Children.List.size());
  const std::vector<std::string> Args = ChildArgs(AProgram);
  Children.Workers.resize(static_cast<std::size_t>(Processes));
  for (int P = 0; P < Processes; ++P) {
    TWorker& W = Children.Workers[static_cast<std::size_t>(P)];
    Launch(W, Args);
    TChildren::Running(P, W.Pid);
    SendNext(W, P);
  }
}

// The next slice to a process that is free; a process that cannot take it has ended, which the
// loop sees on its pipes.
void TSplitRun::SendNext(TWorker& AWorker, int AProcess) {
  TChild& F = Children.List[Next];
  const std::vector<TKey>& Keys = Plan.Selection.Keys;
  const json Command{{"fatia", SliceObject(TOrderRange{Keys[static_cast<std::size_t>(F.Start)],
                                                       Keys[static_cast<std::size_t>(F.End - 1)]})},
                     {"saida", F.Output},
                     {"rastro", F.Trace},
                     {"saida_padrao", F.StandardOutput},
                     {"inicio", F.Start}};
  F.Process = AProcess;
  F.StartedAt = AWorker.LastHeard = std::chrono::steady_clock::now();
  AWorker.Current = AWorker.Last = static_cast<int>(Next++);
  Send(AWorker.CommandFd, Command.dump() + "\n");
}

// No more slices for this process: the end of its input ends it.
void TSplitRun::Release(TWorker& AWorker) {
  if (AWorker.CommandFd < 0) return;
  close(AWorker.CommandFd);
  AWorker.CommandFd = -1;
  AWorker.LastHeard = std::chrono::steady_clock::now();
}

void TSplitRun::Schedule() {
  for (;;) {
    PassOnEnded();
    std::vector<pollfd> Fds;
    std::vector<std::pair<TWorker*, bool>> Owners;  // the process, and whether it is its progress pipe
    for (TWorker& W : Children.Workers) {
      if (W.ProgressPipeFd >= 0) {
        Fds.push_back({W.ProgressPipeFd, POLLIN, 0});
        Owners.emplace_back(&W, true);
      }
      if (W.ErrorFd >= 0) {
        Fds.push_back({W.ErrorFd, POLLIN, 0});
        Owners.emplace_back(&W, false);
      }
    }
    if (Fds.empty()) break;
    const int Ready = poll(Fds.data(), Fds.size(), 100);
    if (Ready < 0 && errno != EINTR) throw Exception("poll: " + SystemReason(errno));
    const std::vector<int> Free = Ready > 0 ? ReadReady(Fds, Owners) : std::vector<int>();
    EndSilent();
    ReapEnded();
    Announce();
    HandOut(Free);
    if (Stop || FirstFailure != nullptr) StopAll();
  }
}

// The processes whose pipes had something, read; those whose slice ended are free.
std::vector<int> TSplitRun::ReadReady(const std::vector<pollfd>& AFds,
                                      const std::vector<std::pair<TWorker*, bool>>& AOwners) {
  std::vector<int> Free;
  for (std::size_t I = 0; I < AFds.size(); ++I) {
    if (AFds[I].revents == 0) continue;
    auto [W, IsProgress] = AOwners[I];
    if (!IsProgress) {
      ReadErrors(*W);
      continue;
    }
    if (W->ProgressPipeFd < 0) continue;
    ReadErrors(*W);
    const bool Open = ReadAvailable(W->ProgressPipeFd, W->ProgressBuf);
    W->LastHeard = std::chrono::steady_clock::now();
    for (int Ended : ReadProgress(*W, Children.List)) {
      SliceEnded(Ended);
      Free.push_back(static_cast<int>(W - Children.Workers.data()));
    }
    if (!Open) {
      close(W->ProgressPipeFd);
      W->ProgressPipeFd = -1;
    }
  }
  return Free;
}

// What a process writes on its error output belongs to the slice it is printing: it is read
// before that slice's end is taken, as it was written before.
void TSplitRun::ReadErrors(TWorker& AWorker) {
  if (AWorker.ErrorFd < 0) return;
  const std::size_t Had = AWorker.ErrorOutput.size();
  const bool Open = ReadAvailable(AWorker.ErrorFd, AWorker.ErrorOutput);
  if (AWorker.ErrorOutput.size() != Had || !Open) AWorker.LastHeard = std::chrono::steady_clock::now();
  if (AWorker.Current >= 0) {
    Children.List[static_cast<std::size_t>(AWorker.Current)].ErrorOutput += AWorker.ErrorOutput;
    AWorker.ErrorOutput.clear();
  }
  if (!Open) {
    close(AWorker.ErrorFd);
    AWorker.ErrorFd = -1;
  }
}

// A slice is done when its process says so: its part is complete then, whatever becomes of the
// process afterwards.
void TSplitRun::SliceEnded(int AIndex) {
  TChild& F = Children.List[static_cast<std::size_t>(AIndex)];
  LastEnd = std::chrono::steady_clock::now();
  F.Seconds = std::chrono::duration<double>(LastEnd - F.StartedAt).count();
  if (FirstFailure == nullptr && Merger) Merger->Add(AIndex, F.DoneCount > 0 ? F.Output : "");
}

// The slices' standard outputs go out in the slices' order, each as soon as those before it are out.
void TSplitRun::PassOnEnded() {
  for (; NextPassedOn < Children.List.size() && Children.List[NextPassedOn].Ended; ++NextPassedOn)
    PassOn(Children.List[NextPassedOn].StandardOutput);
}

// A process that owes an answer (a slice's progress, or its end once it has no more to do) and
// has said nothing for the bound is stopped, hung or lost: it is ended, and so is its slice.
void TSplitRun::EndSilent() {
  const auto Now = std::chrono::steady_clock::now();
  for (TWorker& W : Children.Workers) {
    if (W.Pid <= 0 || W.Terminated || W.Silenced) continue;
    if (W.Current < 0 && W.CommandFd >= 0 && !W.Warned) continue;
    if (Now - W.LastHeard < std::chrono::seconds(Options.SilenceSeconds)) continue;
    kill(W.Pid, SIGKILL);
    W.Silenced = true;
    if (W.Current >= 0)
      Children.List[static_cast<std::size_t>(W.Current)].Failure =
          "o processo que imprimia esta parte não deu sinal por " + std::to_string(Options.SilenceSeconds) +
          " s (parado ou travado) e foi encerrado";
  }
}

// A process whose pipes are both closed has ended (or closed them on its way out).
void TSplitRun::ReapEnded() {
  for (TWorker& W : Children.Workers) {
    if (W.Pid <= 0 || W.Terminated || W.ProgressPipeFd >= 0 || W.ErrorFd >= 0) continue;
    const int P = static_cast<int>(&W - Children.Workers.data());
    Release(W);
    // Unmarked only once it is a zombie, and reaped only after: the termination handler, which
    // runs on this thread (RemovePartsOnSignal), then never finds a pid that is no longer its child's.
    AwaitEnd(W.Pid);
    TChildren::Running(P, 0);
    W.Status = Reap(W.Pid);
    W.Terminated = true;
    LastEnd = std::chrono::steady_clock::now();
    if (W.Current < 0) {
      ChargeProcess(W);
    } else {
      ChargeSlice(W);
    }
  }
}

// A process that ended between slices: only a failure of the process itself is the run's (it
// failed to read its next slice, or was killed), charged to the last slice it was sent. One that
// hung after its last slice was ended with its slices complete.
void TSplitRun::ChargeProcess(TWorker& AWorker) {
  const int S = AWorker.Status;
  const bool Clean = (WIFEXITED(S) && (WEXITSTATUS(S) == 0 || WEXITSTATUS(S) == 130)) ||
                     (AWorker.Warned && WIFSIGNALED(S) && WTERMSIG(S) == SIGINT) || Stop || AWorker.Silenced;
  if (Clean || FirstFailure != nullptr || AWorker.Last < 0) return;
  TChild& F = Children.List[static_cast<std::size_t>(AWorker.Last)];
  F.Status = S;
  F.ErrorOutput += AWorker.ErrorOutput;
  F.ChildFailure = AWorker.ChildFailure;
  FirstFailure = &F;
}

// A process that ended during a slice: the slice ends with it.
void TSplitRun::ChargeSlice(TWorker& AWorker) {
  TChild& F = Children.List[static_cast<std::size_t>(AWorker.Current)];
  F.Status = AWorker.Status;
  F.Warned = AWorker.Warned;
  F.Seconds = std::chrono::duration<double>(LastEnd - F.StartedAt).count();
  if (WIFEXITED(AWorker.Status) && WEXITSTATUS(AWorker.Status) == 0) {
    F.ErrorOutput += "ficha: erro: o processo terminou sem concluir a sua parte\n";
    F.Status = 1 << 8;
  }
  // Killed by the stop request before its print could stop itself: nothing of it is kept.
  if (!(WIFEXITED(F.Status) && WEXITSTATUS(F.Status) == 130)) F.DoneCount = 0;
  if (FirstFailure == nullptr && Failed(F)) FirstFailure = &F;
  // A print stopped at its next record leaves what it printed; it ends with its process.
  if (FirstFailure == nullptr && !F.Ended && Merger) Merger->Add(AWorker.Current, F.DoneCount > 0 ? F.Output : "");
  F.Ended = true;
  AWorker.Current = -1;
}

void TSplitRun::Announce() {
  int DoneCount = 0;
  for (const TChild& F : Children.List) DoneCount += F.DoneCount;
  if (Options.ProgressDescriptor >= 0 && DoneCount != Announced)
    SendProgress(Options.ProgressDescriptor, Announced = DoneCount, Total);
  if (Progress->Update(DoneCount, Total)) Stop = true;
}

// A process whose slice ended takes the next one, unless the run is stopping.
void TSplitRun::HandOut(const std::vector<int>& AFree) {
  for (int P : AFree) {
    TWorker& W = Children.Workers[static_cast<std::size_t>(P)];
    if (W.Terminated) continue;
    if (!Stop && FirstFailure == nullptr && Next < Children.List.size()) {
      SendNext(W, P);
    } else {
      Release(W);
    }
  }
}

void TSplitRun::StopAll() {
  for (TWorker& W : Children.Workers) {
    Release(W);
    if (W.Pid <= 0 || W.Terminated || W.Warned) continue;
    W.Warned = true;
    W.LastHeard = std::chrono::steady_clock::now();
    kill(W.Pid, SIGINT);
  }
}

// The run's one error: the first slice that failed, named by its records.
void TSplitRun::ThrowFailure() const {
  if (FirstFailure == nullptr) return;
  const TChild& F = *FirstFailure;
  throw Exception(ChildError(F) + " (na parte das fichas " + std::to_string(F.Start + 1) + " a " +
                  std::to_string(F.End) + ")");
}

TPrintResult TSplitRun::Join() {
  // After a stop, the slices printed beyond those left unstarted.
  for (; NextPassedOn < Children.List.size(); ++NextPassedOn)
    if (Children.List[NextPassedOn].Ended) PassOn(Children.List[NextPassedOn].StandardOutput);
  // The slices a stop left unstarted have no pages.
  if (Merger)
    for (std::size_t I = 0; I < Children.List.size(); ++I)
      if (Children.List[I].Process < 0) Merger->Add(static_cast<int>(I), "");
  // The children's warnings about the data (a name repaired, a date read as empty), in the
  // order of the slices; a warning's row is counted within its slice's datasets, so the slice is
  // named as the error names it.
  for (const TChild& F : Children.List)
    for (const std::string& Warning : F.Warnings)
      std::fprintf(ProgressOutput, "ficha: aviso: %s (na parte das fichas %d a %d)\n", Warning.c_str(), F.Start + 1,
                   F.End);
  // What each slice printed is its first DoneCount records; the records of the whole document
  // have their sheets counted after the parts before theirs.
  TPrintResult R;
  R.Total = Total;
  std::vector<std::string> Parts, Traces;
  std::vector<int> Before;
  std::vector<TSliceDone> Done;
  int PagesBefore = 0;
  for (TChild& F : Children.List) {
    if (F.DoneCount > 0) {
      for (std::size_t I = 0; I < F.Entries.size() && I < static_cast<std::size_t>(F.DoneCount); ++I) {
        R.Records.push_back(F.Entries[I]);
        R.Records.back().FirstPage += PagesBefore;
      }
      PagesBefore += F.Pages;
      Parts.push_back(F.Output);
      if (!F.Trace.empty()) Traces.push_back(F.Trace);
      Before.push_back(F.Start);
    }
    Done.push_back({F.Start, F.End, F.DoneCount});
    R.Printed += F.DoneCount;
    R.Prepared += F.Prepared;
    R.Executed += F.Executed;
  }
  R.WasInterrupted = R.Printed < Total;
  if (!Parts.empty()) WriteOutputs(R, Parts, Traces, Before);
  const auto End = std::chrono::steady_clock::now();
  Progress->Finish();
  R.DetailText = Statistics(End);
  if (R.WasInterrupted) R.Message = StoppedMessage(R, MissingRecords(Plan.Selection.Keys, Done), !Parts.empty());
  return R;
}

void TSplitRun::WriteOutputs(TPrintResult& AResult, const std::vector<std::string>& AParts,
                             const std::vector<std::string>& ATraces, const std::vector<int>& ABefore) {
  AResult.Pages = Merger ? Merger->WriteAll() : MergeJsonModel(AParts, ABefore, File.Stream());
  File.ThrowIfFailed();
  if (TraceFile) {
    MergeTrace(ATraces, ABefore, Total, TraceFile->Stream());
    TraceFile->CloseIt();
  }
  File.Complete();
  if (TraceFile) TraceFile->Complete();
}

std::string TSplitRun::Statistics(std::chrono::steady_clock::time_point AEnd) const {
  rusage Own{};
  getrusage(RUSAGE_SELF, &Own);
  std::ostringstream D;
  D.setf(std::ios::fixed);
  D.precision(2);
  // Each process's peak is its largest slice's, its time the sum of its slices'.
  std::vector<long> MemoryKb(static_cast<std::size_t>(Processes), 0);
  std::vector<double> Seconds(static_cast<std::size_t>(Processes), 0);
  for (const TChild& F : Children.List) {
    if (F.Process < 0) continue;
    const auto P = static_cast<std::size_t>(F.Process);
    MemoryKb[P] = std::max(MemoryKb[P], F.MemoryKb);
    Seconds[P] += F.Seconds;
  }
  D << "processos=" << Processes << " fatias=" << Children.List.size()
    << " total=" << std::chrono::duration<double>(AEnd - Start).count()
    << "s juntar=" << std::chrono::duration<double>(AEnd - LastEnd).count()
    << "s copia=" << (Merger ? Merger->SecondsCopying() : 0.0)
    << "s espera_copia=" << (Merger ? Merger->SecondsWaiting() : 0.0)
    << "s escrita=" << (Merger ? Merger->SecondsWriting() : 0.0) << "s memoria_pai=" << Own.ru_maxrss / 1024
    << "MB memoria_filhos=";
  for (std::size_t I = 0; I < MemoryKb.size(); ++I) D << (I ? "," : "") << MemoryKb[I] / 1024;
  D << "MB tempos_filhos=";
  D.precision(1);
  for (std::size_t I = 0; I < Seconds.size(); ++I) D << (I ? "," : "") << Seconds[I];
  D << "s";
  return D.str();
}

std::string TSplitRun::StoppedMessage(const TPrintResult& AResult, const std::string& AMissing, bool AWritten) const {
  std::string Columns;
  for (const std::string& Column : Plan.Selection.Columns) Columns += (Columns.empty() ? "" : ", ") + Column;
  return "Impressão interrompida: " + std::to_string(AResult.Printed) + " de " + std::to_string(Total) +
         " fichas impressas; faltam as fichas " + AMissing + ", pela ordem (" + Columns + "); " +
         (AWritten ? "o arquivo " + Options.Output + " está incompleto (parcial)." : "nenhum arquivo foi gravado.");
}

}  // namespace

TPrintResult PrintInParallel(const TPrintOptions& AOptions, int AProcesses, std::FILE* AProgress) {
  const auto Start = std::chrono::steady_clock::now();
  // A library that is no plug-in is said once, before any process starts.
  { TPlugin Plugin(AOptions.Plugin); }
  const int Wanted = AProcesses > 0 ? AProcesses : DefaultProcesses();
  if (Wanted <= 1) return PrintRecords(AOptions, AProgress);
  TPlan Plan = PlanRun(AOptions, AProcesses, Wanted);
  if (Plan.Bounds.empty()) {
    // Said only to whom asked for more processes: the default is whatever pays.
    if (AProcesses > 1 && !Plan.WhyNot.empty())
      std::fprintf(AProgress, "Aviso: %s; a impressão usa um só processo (--processos %d ignorado).\n",
                   Plan.WhyNot.c_str(), AProcesses);
    return PrintRecords(AOptions, AProgress);
  }
  return TSplitRun(AOptions, AProgress, std::move(Plan), Wanted, Start).Run();
}
#endif

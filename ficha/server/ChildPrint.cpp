/*
 * Runs one queued print as child processes, one part after another, and turns their output into a
 * single PDF, signed when a signer is given, or into a zip. The constructor enters the queue and
 * starts a companion thread, whose Follow waits for a turn, runs the parts, joins or zips the
 * result and gives its place back. Stop, Situation and Shutdown reach that thread through
 * FSituation, FPid and FHasFinished, guarded by FLock. Where both locks are held, the queue's is
 * taken first, so code holding FLock must not take the queue's.
 */
#include "ficha/server/ChildPrint.h"
#include <fcntl.h>
#include <zip.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "ficha/process/ChildProcess.h"
#include "ficha/join/MergePdf.h"
#include "ficha/print/Signature.h"
#include "host/rtl/OutputFile.h"
#include "host/rtl/SysUtils.h"

namespace fs = std::filesystem;

namespace {
constexpr int DescriptorInTheChild = 3;
constexpr int SecretInTheChild = 4;

// The last non-blank line, without the program's prefix: "ficha: erro: disco cheio" gives "disco
// cheio". A missing or empty file gives an empty string, for which Ended has its own message.
std::string LastLine(const std::string& APath) {
  std::ifstream In(APath, std::ios::binary);
  std::string Line, LastNonBlank;
  while (std::getline(In, Line))
    if (!Trim(Line).empty()) LastNonBlank = Line;
  const std::string Prefix = "ficha: erro: ";
  if (LastNonBlank.rfind(Prefix, 0) == 0) LastNonBlank = LastNonBlank.substr(Prefix.size());
  return LastNonBlank;
}

bool HasPages(const std::string& APath) {
  std::error_code E;
  return fs::is_regular_file(APath, E) && fs::file_size(APath, E) > 0;
}

// The read end of a pipe that already holds AText and its newline, so the secret waits whole in
// the pipe before the child starts; -1 when it cannot be made.
int SecretPipe(const std::string& AText) {
  int Ends[2];
  if (::pipe2(Ends, O_CLOEXEC) != 0) return -1;
  const std::string Line = AText + "\n";
  // A write of at most PIPE_BUF bytes fits whole in an empty pipe, so it cannot block although
  // nobody reads yet; a longer secret, newline included, is refused.
  const bool Written =
      Line.size() <= PIPE_BUF && ::write(Ends[1], Line.data(), Line.size()) == static_cast<ssize_t>(Line.size());
  ::close(Ends[1]);
  if (Written) return Ends[0];
  ::close(Ends[0]);
  return -1;
}
}  // namespace

TChildPrint::TChildPrint(TPrintQueue& AQueue, std::vector<TPrintPart> AParts, TPrintOutput AOutput, std::string AErrors)
    : FQueue(AQueue),
      FParts(std::move(AParts)),
      FOutput(std::move(AOutput)),
      FErrors(std::move(AErrors)),
      FStart(std::chrono::steady_clock::now()) {
  FDone.assign(FParts.size(), 0);
  // Until a part reports, its expected count stands as its total: parts expecting 50 and 30 start
  // the print at 0 of 80.
  for (const TPrintPart& P : FParts) FTotals.push_back(P.Expected);
  for (int T : FTotals) FSituation.Total += T;
  {
    std::lock_guard<std::mutex> L(FQueue.FLock);
    // In line before the thread starts, since AwaitTurn waits to see this print at the front.
    FQueue.FWaiting.push_back(this);
  }
  FCompanion = std::thread([this] { Follow(); });
}

TChildPrint::~TChildPrint() { Shutdown(std::chrono::seconds(10)); }

// Waits until this print heads the line and a place is free, then takes it; false, with the print
// out of line, when a stop came first. The stop flag is read under the queue's lock and Stop
// notifies under that same lock, so a stop cannot slip between the check and the wait.
bool TChildPrint::AwaitTurn() {
  std::unique_lock<std::mutex> Q(FQueue.FLock);
  for (;;) {
    bool Stopped;
    {
      std::lock_guard<std::mutex> L(FLock);
      Stopped = FSituation.StopRequest;
    }
    if (Stopped) {
      FQueue.FWaiting.remove(this);
      FQueue.FTurn.notify_all();
      return false;
    }
    if (FQueue.FRunning < FQueue.FLimit && !FQueue.FWaiting.empty() && FQueue.FWaiting.front() == this) {
      FQueue.FWaiting.pop_front();
      ++FQueue.FRunning;
      // The print now in front may have a place too: with a limit of 2 and none running, the first
      // two both start.
      FQueue.FTurn.notify_all();
      return true;
    }
    FQueue.FTurn.wait(Q);
  }
}

// Takes FLock itself, so a caller must not hold it.
bool TChildPrint::Fail(const std::string& AMessage) {
  std::lock_guard<std::mutex> L(FLock);
  FSituation.State = TPrintState::Failed;
  FSituation.Message = AMessage;
  return false;
}

bool TChildPrint::RunPart(std::size_t AIndex) {
  int Pipe[2];
  if (::pipe2(Pipe, O_CLOEXEC) != 0) return Fail("não foi possível criar o canal de progresso: " + SystemReason(errno));
  // Every part appends to the same file: a failing part's last line is the one shown.
  const int Errors = ::open(FErrors.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  const int Null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const std::string& Text = FParts[AIndex].Secret;
  // -1 stands both for no secret and for a pipe that failed, so the check below looks at the text
  // as well.
  const int Secret = Text.empty() ? -1 : SecretPipe(Text);
  if (Errors < 0 || Null < 0 || (!Text.empty() && Secret < 0)) {
    ::close(Pipe[0]);
    ::close(Pipe[1]);
    if (Errors >= 0) ::close(Errors);
    if (Null >= 0) ::close(Null);
    if (Secret >= 0) ::close(Secret);
    return Fail("não foi possível preparar a impressão em " + FErrors);
  }
  TChildLaunch Child;
  Child.Args = FParts[AIndex].Args;
  Child.Descriptors = {{Null, 0}, {Errors, 1}, {Errors, 2}, {Pipe[1], DescriptorInTheChild}};
  if (Secret >= 0) Child.Descriptors.push_back({Secret, SecretInTheChild});
  // A Ctrl-C on the server's terminal reaches the server, which stops its prints itself.
  Child.OwnGroup = true;
  Child.OrphanExit = 1;
  pid_t Pid;
  int StartError = 0;
  {
    // A stop asked for between two parts is seen here; one asked for later finds the pid set.
    std::lock_guard<std::mutex> L(FLock);
    if (FSituation.StopRequest) {
      ::close(Pipe[0]);
      ::close(Pipe[1]);
      ::close(Errors);
      ::close(Null);
      if (Secret >= 0) ::close(Secret);
      return false;
    }
    Pid = StartChild(Child, StartError);
    FPid = Pid;
  }
  ::close(Pipe[1]);
  ::close(Errors);
  ::close(Null);
  if (Secret >= 0) ::close(Secret);
  if (Pid < 0) {
    ::close(Pipe[0]);
    return Fail("não foi possível iniciar a impressão: " + SystemReason(StartError));
  }
  // The parent's write end is closed by now; were it still open, the read would never see the end
  // of the pipe after the child is gone.
  ReadProgress(Pipe[0], AIndex);
  ::close(Pipe[0]);
  return Ended(Pid, AIndex);
}

// Reads until the pipe's write end closes. A read may stop mid-line, so the rest waits in Partial
// for the next one. A line's counts replace the part's earlier ones: after "progress 10 50" from
// the first part, with a second expecting 30, the print stands at 10 of 80. Other lines are
// ignored.
void TChildPrint::ReadProgress(int AFd, std::size_t AIndex) {
  std::string Partial;
  char Buf[512];
  for (;;) {
    const ssize_t N = ::read(AFd, Buf, sizeof Buf);
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) break;
    Partial.append(Buf, static_cast<std::size_t>(N));
    std::size_t End;
    while ((End = Partial.find('\n')) != std::string::npos) {
      std::istringstream Line(Partial.substr(0, End));
      Partial.erase(0, End + 1);
      std::string Word;
      int DoneCount = 0, Total = 0;
      if (Line >> Word >> DoneCount >> Total && Word == "progress") {
        std::lock_guard<std::mutex> L(FLock);
        FDone[AIndex] = DoneCount;
        FTotals[AIndex] = Total;
        FSituation.DoneCount = 0;
        FSituation.Total = 0;
        for (std::size_t I = 0; I < FParts.size(); ++I) {
          FSituation.DoneCount += FDone[I];
          FSituation.Total += FTotals[I];
        }
      }
    }
  }
}

bool TChildPrint::Ended(pid_t APid, std::size_t AIndex) {
  // Marked finished while it is still a zombie: Stop and Shutdown signal only a pid that is its.
  AwaitEnd(APid);
  std::lock_guard<std::mutex> L(FLock);
  FPid = -1;
  const int Status = Reap(APid);
  const int Code = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  if (Code == 0) return true;
  // An exit with 130, or death by a signal after a stop request, is an interruption, not a
  // failure. On 130 the part's file stays, for Join to use.
  if (Code == 130 || (FSituation.StopRequest && WIFSIGNALED(Status))) {
    FSituation.State = TPrintState::Interrupted;
    // A killed child's file is not a PDF to keep (the files of a folder are each whole or absent).
    if (Code != 130 && !FParts[AIndex].Pdf.empty()) {
      std::error_code E;
      fs::remove(FParts[AIndex].Pdf, E);
    }
    return false;
  }
  FSituation.State = TPrintState::Failed;
  FSituation.Message = LastLine(FErrors);
  if (FSituation.Message.empty()) FSituation.Message = "a impressão terminou sem dizer por quê";
  return false;
}

// The parts' pages in order, as far as they were printed; one part is already the print's file.
void TChildPrint::Join(std::size_t AParts) {
  std::vector<std::string> Files;
  for (std::size_t I = 0; I < AParts; ++I)
    if (HasPages(FParts[I].Pdf)) Files.push_back(FParts[I].Pdf);
  if (Files.size() == 1 && Files[0] == FOutput.File) return;
  std::error_code E;
  if (Files.empty()) {
    fs::remove(FOutput.File, E);
    return;
  }
  if (Files.size() == 1) {
    fs::rename(Files[0], FOutput.File, E);
    return;
  }
  // Merged under another name and renamed once flushed and closed, so a failed merge leaves
  // nothing half written under the print's own name.
  const std::string Writing = FOutput.File + ".juntando";
  try {
    {
      std::ofstream Out(Writing, std::ios::binary | std::ios::trunc);
      MergePdf(Files, Out);
      if (!Out.flush()) throw Exception("não foi possível gravar " + Writing);
    }
    fs::rename(Writing, FOutput.File);
  } catch (const std::exception& X) {
    fs::remove(Writing, E);
    std::lock_guard<std::mutex> L(FLock);
    FSituation.State = TPrintState::Failed;
    FSituation.Message = std::string("não foi possível juntar as partes do PDF: ") + X.what();
  }
  for (const std::string& F : Files) fs::remove(F, E);
}

// The records' files at the zip's root, in name order; what a stopped child left half written
// (its temporaries) is not among them, and a failed print gives no zip. The folder goes once its
// files are in the zip.
void TChildPrint::Zip() {
  bool Failed;
  {
    std::lock_guard<std::mutex> L(FLock);
    Failed = FSituation.State == TPrintState::Failed;
  }
  std::vector<fs::path> Files;
  std::error_code E;
  for (const auto& F : fs::directory_iterator(FOutput.Folder, E)) {
    const std::string Name = F.path().filename().string();
    // After a failure the list stays empty: no zip is made, but the folder is still removed below.
    if (!Failed && F.is_regular_file(E) && Name.front() != '.' && !Name.ends_with(".tmp")) Files.push_back(F.path());
  }
  std::sort(Files.begin(), Files.end());
  std::string Fault;
  if (!Files.empty()) {
    int Error = 0;
    zip_t* Z = ::zip_open(FOutput.File.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &Error);
    if (Z == nullptr) {
      zip_error_t Why;
      ::zip_error_init_with_code(&Why, Error);
      Fault = ::zip_error_strerror(&Why);
      ::zip_error_fini(&Why);
    }
    for (std::size_t I = 0; Z != nullptr && Fault.empty() && I < Files.size(); ++I) {
      zip_source_t* Source = ::zip_source_file(Z, Files[I].c_str(), 0, -1);
      if (Source == nullptr ||
          ::zip_file_add(Z, Files[I].filename().c_str(), Source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
        // Once added, a source belongs to the archive; only a refused one is freed here.
        if (Source != nullptr) ::zip_source_free(Source);
        Fault = ::zip_strerror(Z);
      }
    }
    // The archive is written (beside its name, then renamed) only here.
    if (Z != nullptr && Fault.empty() && ::zip_close(Z) != 0) Fault = ::zip_strerror(Z);
    // zip_close frees the archive only when it succeeds, so after a fault it is still open and has
    // to be discarded.
    if (Z != nullptr && !Fault.empty()) ::zip_discard(Z);
  }
  // libzip reads the added files during zip_close, so the folder has to stay until here.
  fs::remove_all(FOutput.Folder, E);
  if (!Fault.empty()) {
    fs::remove(FOutput.File, E);
    std::lock_guard<std::mutex> L(FLock);
    FSituation.State = TPrintState::Failed;
    FSituation.Message = "não foi possível gravar o zip das fichas: " + Fault;
  }
}

// A stopped print's records are the employer's as much as a whole one's: they are signed too.
void TChildPrint::Sign() {
  if (FOutput.Signer == nullptr || !HasPages(FOutput.File)) return;
  {
    std::lock_guard<std::mutex> L(FLock);
    if (FSituation.State == TPrintState::Failed) return;
  }
  try {
    FOutput.Signer->SignFile(FOutput.File);
  } catch (const std::exception& X) {
    std::error_code E;
    // SignFile works in place, so after a failure the file may no longer be whole.
    fs::remove(FOutput.File, E);
    std::lock_guard<std::mutex> L(FLock);
    FSituation.State = TPrintState::Failed;
    FSituation.Message = std::string("não foi possível assinar o PDF: ") + X.what();
  }
}

void TChildPrint::Follow() {
  // No place was taken, so this way out must not lower FRunning.
  if (!AwaitTurn()) {
    std::lock_guard<std::mutex> L(FLock);
    FHasFinished = true;
    FSituation.State = TPrintState::Interrupted;
    FSituation.Message = "Impressão cancelada antes de começar.";
    return;
  }
  {
    std::lock_guard<std::mutex> L(FLock);
    FStart = std::chrono::steady_clock::now();
    FSituation.State = TPrintState::Printing;
  }
  // Counts the parts started, a failing one included: when the second of three fails, Run is 2 and
  // Join looks at the first two.
  std::size_t Run = 0;
  bool Ok = true;
  while (Ok && Run < FParts.size()) Ok = RunPart(Run++);
  if (IsZip()) {
    Zip();
  } else {
    Join(Run);
    Sign();
  }
  {
    std::lock_guard<std::mutex> L(FLock);
    FHasFinished = true;
    FSituation.Elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count();
    FSituation.Remaining = 0;
    if (Ok && FSituation.State == TPrintState::Printing) FSituation.State = TPrintState::Completed;
    FSituation.HasFile = FSituation.State != TPrintState::Failed && HasPages(FOutput.File);
    if (FSituation.State == TPrintState::Interrupted && !FSituation.HasFile)
      FSituation.Message = "Impressão parada antes da primeira ficha.";
  }
  // The place goes once the print says it ended (the join is part of its work).
  std::lock_guard<std::mutex> Q(FQueue.FLock);
  --FQueue.FRunning;
  FQueue.FTurn.notify_all();
}

void TChildPrint::Stop() {
  {
    std::lock_guard<std::mutex> L(FLock);
    if (FHasFinished || FSituation.StopRequest) return;
    FSituation.StopRequest = true;
    // FPid is -1 while no child runs, and kill with -1 would signal every process it may, hence
    // the check.
    if (FPid > 0) ::kill(FPid, SIGINT);
  }
  std::lock_guard<std::mutex> Q(FQueue.FLock);
  FQueue.FTurn.notify_all();
}

TPrintSituation TChildPrint::Situation() {
  int Ahead = 0;
  {
    std::lock_guard<std::mutex> Q(FQueue.FLock);
    // A print no longer in line finds no match and counts the whole line; the state check below
    // drops that number.
    for (const TChildPrint* P : FQueue.FWaiting) {
      if (P == this) break;
      ++Ahead;
    }
  }
  std::lock_guard<std::mutex> L(FLock);
  TPrintSituation S = FSituation;
  S.Ahead = S.State == TPrintState::Queued ? Ahead : 0;
  if (!FHasFinished && S.State == TPrintState::Printing) {
    S.Elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count();
    // Assumes the pace so far holds: 20 of 80 done in 30 seconds gives 1.5 seconds each, so 90
    // remain.
    if (S.DoneCount > 0 && S.Total >= S.DoneCount) S.Remaining = S.Elapsed / S.DoneCount * (S.Total - S.DoneCount);
  }
  return S;
}

// Stops the print and returns once its thread has ended; a second call finds nothing to join.
// AWait bounds only the time until a running child is killed: joining, zipping and signing are
// waited for, however long they take.
void TChildPrint::Shutdown(std::chrono::milliseconds AWait) {
  if (!FCompanion.joinable()) return;
  Stop();
  const auto Limit = std::chrono::steady_clock::now() + AWait;
  for (;;) {
    {
      std::lock_guard<std::mutex> L(FLock);
      if (FHasFinished) break;
      if (std::chrono::steady_clock::now() >= Limit) {
        if (FPid > 0) ::kill(FPid, SIGKILL);
        break;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  FCompanion.join();
}

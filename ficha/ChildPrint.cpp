// fork and exec with everything prepared before the fork: between the two the child only calls
// what is safe in a threaded parent (dup2, setpgid, prctl, sigprocmask, close_range, execv).
#include "ChildPrint.h"
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "host/rtl/SysUtils.h"

namespace fs = std::filesystem;

namespace {
// Descriptor 3 is the first after the three standard ones, so a single close_range from 4 up drops
// everything else the child inherited.
constexpr int DescriptorInTheChild = 3;

// Gives the last non-blank line of the error file without its "ficha: erro: " prefix, so "ficha:
// erro: disco cheio" becomes "disco cheio". A file that is absent or blank gives an empty string,
// for which Follow has its own message.
std::string LastLine(const std::string& APath) {
  std::ifstream In(APath, std::ios::binary);
  std::string Linha, LastNonBlank;
  while (std::getline(In, Linha))
    if (!Trim(Linha).empty()) LastNonBlank = Linha;
  const std::string Prefix = "ficha: erro: ";
  if (LastNonBlank.rfind(Prefix, 0) == 0) LastNonBlank = LastNonBlank.substr(Prefix.size());
  return LastNonBlank;
}
}  // namespace

TChildPrint::TChildPrint(std::vector<std::string> AArgs, std::string APdf, std::string AErrors)
    : FPdf(std::move(APdf)), FErrors(std::move(AErrors)), FStart(std::chrono::steady_clock::now()) {
  // Built before the fork because allocating in the child could wait forever on a lock another
  // thread held. The pointers lead into AArgs, which must stay unchanged until execv; the null
  // entry ends the list.
  std::vector<char*> Argv;
  for (std::string& A : AArgs) Argv.push_back(A.data());
  Argv.push_back(nullptr);
  int Pipe[2];
  // Close-on-exec keeps the pipe out of other programs the server starts: a write end held
  // elsewhere would delay the end of file that Follow waits for.
  if (::pipe2(Pipe, O_CLOEXEC) != 0)
    throw Exception(std::string("não foi possível criar o canal de progresso: ") + std::strerror(errno));
  // Truncated so that LastLine can only find this run's errors; a symbolic link at that path is
  // refused.
  const int Errors = ::open(FErrors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  const int Null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (Errors < 0 || Null < 0) {
    ::close(Pipe[0]);
    ::close(Pipe[1]);
    if (Errors >= 0) ::close(Errors);
    if (Null >= 0) ::close(Null);
    throw Exception("não foi possível preparar a impressão em " + FErrors);
  }
  const pid_t Pai = ::getpid();
  FPid = ::fork();
  if (FPid == 0) {
    ::setpgid(0, 0);  // a Ctrl-C on the server's terminal reaches the server, which stops its prints itself
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent may have died before prctl took effect, and then no signal would ever come. A
    // changed parent pid shows that case.
    if (::getppid() != Pai) ::_exit(1);
    // dup2 onto the same number does nothing and would leave close-on-exec set, so execv would
    // close the pipe; the flag is cleared by hand instead.
    if (Pipe[1] == DescriptorInTheChild)
      ::fcntl(DescriptorInTheChild, F_SETFD, 0);
    else
      ::dup2(Pipe[1], DescriptorInTheChild);
    ::dup2(Null, 0);
    ::dup2(Errors, 1);
    ::dup2(Errors, 2);
    ::close_range(DescriptorInTheChild + 1, ~0U, 0);
    // The signal mask survives execv: a SIGINT blocked in the calling thread would stay blocked in
    // the child and Stop would have no effect.
    sigset_t None;
    sigemptyset(&None);
    ::sigprocmask(SIG_SETMASK, &None, nullptr);
    ::execv(Argv[0], Argv.data());
    ::_exit(127);
  }
  // Saved at once, since the closes below may overwrite errno. The parent must give up its write
  // end, or read would never report end of file.
  const int ForkError = errno;
  ::close(Pipe[1]);
  ::close(Errors);
  ::close(Null);
  // The destructor does not run when a constructor throws, so the read end is closed here.
  if (FPid < 0) {
    ::close(Pipe[0]);
    throw Exception(std::string("não foi possível iniciar a impressão: ") + std::strerror(ForkError));
  }
  FReading = Pipe[0];
  FCompanion = std::thread([this] { Follow(); });
}

TChildPrint::~TChildPrint() { Shutdown(std::chrono::seconds(10)); }

// Runs on FCompanion. End of file on the pipe leads to waitpid, and only then is the final state
// set under FLock, together with FHasFinished, so Situation never shows half of it.
void TChildPrint::Follow() {
  std::string Partial;
  char Buf[512];
  for (;;) {
    const ssize_t N = ::read(FReading, Buf, sizeof Buf);
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) break;
    Partial.append(Buf, static_cast<std::size_t>(N));
    std::size_t End;
    // A read can end in the middle of a line; the rest waits in Partial. "progress 3 1" followed
    // by "0\n" is reported once, as 3 of 10.
    while ((End = Partial.find('\n')) != std::string::npos) {
      std::istringstream Linha(Partial.substr(0, End));
      Partial.erase(0, End + 1);
      std::string Word;
      int DoneCount = 0, Total = 0;
      if (Linha >> Word >> DoneCount >> Total && Word == "progress") {
        std::lock_guard<std::mutex> L(FLock);
        FSituation.DoneCount = DoneCount;
        FSituation.Total = Total;
      }
    }
  }
  ::close(FReading);
  FReading = -1;
  int Status = 0;
  while (::waitpid(FPid, &Status, 0) < 0 && errno == EINTR) {}
  std::error_code E;
  const bool File = fs::is_regular_file(FPdf, E) && fs::file_size(FPdf, E) > 0;
  std::lock_guard<std::mutex> L(FLock);
  FHasFinished = true;
  FSituation.Elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count();
  FSituation.Remaining = 0;
  // A child ended by a signal has no exit code; -1 keeps it apart from 0 and 130.
  const int Code = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  if (Code == 0) {
    FSituation.Estado = TPrintState::Completed;
    FSituation.HasPdf = File;
  } else if (Code == 130 || (FSituation.StopRequest && WIFSIGNALED(Status))) {
    FSituation.Estado = TPrintState::Interrupted;
    // Exit code 130 means the child stopped in order, so a non-empty file can be served. After a
    // death by signal the file may be cut anywhere and is not offered.
    FSituation.HasPdf = Code == 130 && File;
    if (!FSituation.HasPdf) FSituation.Message = "Impressão parada antes da primeira ficha.";
  } else {
    FSituation.Estado = TPrintState::Erro;
    FSituation.Message = LastLine(FErrors);
    if (FSituation.Message.empty()) FSituation.Message = "a impressão terminou sem dizer por quê";
  }
}

void TChildPrint::Stop() {
  std::lock_guard<std::mutex> L(FLock);
  // A repeated request sends no second SIGINT.
  if (FHasFinished || FSituation.StopRequest) return;
  FSituation.StopRequest = true;
  ::kill(FPid, SIGINT);
}

TPrintSituation TChildPrint::Situation() {
  std::lock_guard<std::mutex> L(FLock);
  TPrintSituation S = FSituation;
  if (!FHasFinished) {
    S.Elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count();
    // Assumes the average pace so far: 5 of 20 done in 20 seconds is 4 seconds each, so 60 remain.
    // With nothing done yet the value stays -1.
    if (S.DoneCount > 0 && S.Total >= S.DoneCount) S.Remaining = S.Elapsed / S.DoneCount * (S.Total - S.DoneCount);
  }
  return S;
}

// Asks for a stop, then looks every 20 ms until Follow has finished or the limit passes. A second
// call finds the thread already joined and returns.
void TChildPrint::Shutdown(std::chrono::milliseconds AWait) {
  if (!FCompanion.joinable()) return;
  Stop();
  const auto Limit = std::chrono::steady_clock::now() + AWait;
  for (;;) {
    {
      std::lock_guard<std::mutex> L(FLock);
      if (FHasFinished) break;
      if (std::chrono::steady_clock::now() >= Limit) {
        ::kill(FPid, SIGKILL);
        break;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Needed after a kill too: Follow still has to reap the child, and destroying a joinable thread
  // would terminate the server.
  FCompanion.join();
}

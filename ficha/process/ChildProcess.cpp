// vfork rather than fork: the split run's parent holds the join's pages by then (hundreds of MB),
// whose page tables a fork would copy for every child and charge to the child's peak memory.
// Between vfork and exec the child runs on the parent's memory, so it makes only system calls on
// what was prepared before, and no signal handler of the parent may run in it.
#include "ficha/process/ChildProcess.h"
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

namespace {
// Everything the child needs, made before vfork, so that nothing the child reads lives in a
// register vfork may clobber.
struct TPrepared {
  std::vector<char*> Argv;
  std::vector<std::pair<int, int>> Map;
  std::vector<int> Copies;
  int Highest = 2;
  bool OwnGroup = false;
  int OrphanExit = 127;
  pid_t Parent = -1;
  sigset_t Empty;
  volatile int ExecError = 0;
};

[[noreturn]] void BecomeChild(TPrepared& A) {
  if (A.OwnGroup) ::setpgid(0, 0);
  // A child outliving its parent would print for no one.
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != A.Parent) ::_exit(A.OrphanExit);
  // Every source above the targets first, so that no dup2 overwrites a source still to be moved.
  for (std::size_t I = 0; I < A.Map.size(); ++I) A.Copies[I] = ::fcntl(A.Map[I].first, F_DUPFD, A.Highest + 1);
  for (std::size_t I = 0; I < A.Map.size(); ++I) ::dup2(A.Copies[I], A.Map[I].second);
  ::close_range(static_cast<unsigned>(A.Highest) + 1, ~0U, 0);
  struct sigaction Default {};
  Default.sa_handler = SIG_DFL;
  for (int Signal = 1; Signal < NSIG; ++Signal) {
    struct sigaction Now {};
    if (::sigaction(Signal, nullptr, &Now) == 0 && Now.sa_handler != SIG_DFL && Now.sa_handler != SIG_IGN)
      ::sigaction(Signal, &Default, nullptr);
  }
  ::sigprocmask(SIG_SETMASK, &A.Empty, nullptr);
  ::execv(A.Argv[0], A.Argv.data());
  A.ExecError = errno;
  ::_exit(127);
}

// Kept out of line, so that the only value alive across vfork is its argument.
[[gnu::noinline]] pid_t Fork(TPrepared* A) {
  const pid_t Pid = ::vfork();
  if (Pid == 0) BecomeChild(*A);
  return Pid;
}
}  // namespace

pid_t StartChild(const TChildLaunch& ALaunch, int& AError) {
  TPrepared P;
  for (const std::string& A : ALaunch.Args) P.Argv.push_back(const_cast<char*>(A.c_str()));
  P.Argv.push_back(nullptr);
  P.Map = ALaunch.Descriptors;
  P.Copies.assign(P.Map.size(), -1);
  for (const auto& [From, To] : P.Map) P.Highest = std::max(P.Highest, To);
  P.OwnGroup = ALaunch.OwnGroup;
  P.OrphanExit = ALaunch.OrphanExit;
  P.Parent = ::getpid();
  sigemptyset(&P.Empty);
  // Signals wait until the child has its own program: a handler run before would run on the
  // parent's memory.
  sigset_t All, Before;
  sigfillset(&All);
  ::pthread_sigmask(SIG_SETMASK, &All, &Before);
  const pid_t Pid = Fork(&P);
  const int ForkError = errno;
  ::pthread_sigmask(SIG_SETMASK, &Before, nullptr);
  if (Pid < 0) {
    AError = ForkError;
    return -1;
  }
  if (P.ExecError != 0) {
    Reap(Pid);
    AError = P.ExecError;
    return -1;
  }
  return Pid;
}

void AwaitEnd(pid_t APid) {
  siginfo_t Info{};
  while (::waitid(P_PID, static_cast<id_t>(APid), &Info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {}
}

int Reap(pid_t APid) {
  int Status = 0;
  while (::waitpid(APid, &Status, 0) < 0 && errno == EINTR) {}
  return Status;
}

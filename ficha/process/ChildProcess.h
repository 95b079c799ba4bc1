// Starts this program's children, the split run's and the form server's alike, and ends them
// without the pid-reuse race: a child's pid stays its own (a zombie) until the caller has marked
// it finished, so a signal sent meanwhile can only reach that child.
#pragma once
#include <sys/types.h>
#include <string>
#include <utility>
#include <vector>

struct TChildLaunch {
  std::vector<std::string> Args;  // Args[0]: the program's path
  // (descriptor here, its number in the child). The child keeps the descriptors below the
  // highest number named here that are not close-on-exec, and has none above it.
  std::vector<std::pair<int, int>> Descriptors;
  bool OwnGroup = false;  // a process group of its own, out of reach of the terminal's Ctrl-C
  int OrphanExit = 127;   // its status when the parent is gone before it starts
};

// The child's pid, or -1 with AError set to the system's reason (fork or exec). The child ends
// with SIGTERM when its parent does and starts with no signal blocked.
pid_t StartChild(const TChildLaunch& ALaunch, int& AError);

// Returns once the child has ended, without reaping it. After EINTR it waits again.
void AwaitEnd(pid_t APid);

// The wait status of an ended child; from here its pid may belong to another process.
int Reap(pid_t APid);

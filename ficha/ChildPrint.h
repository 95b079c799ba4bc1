// One print of the form server: the ficha program run as a child process with the form's values,
// its PDF written to a file of the server's, its progress read from a pipe. Separate processes
// keep two prints from sharing anything, and a stop is the command line's own Ctrl-C.
#pragma once
#include <sys/types.h>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

enum class TPrintState { Printing, Completed, Interrupted, Erro };

struct TPrintSituation {
  TPrintState Estado = TPrintState::Printing;
  int DoneCount = 0, Total = 0;
  double Elapsed = 0;     // seconds
  double Remaining = -1;  // seconds; -1 while unknown
  bool StopRequest = false;
  bool HasPdf = false;  // a complete or partial PDF can be served
  std::string Message;  // the child's error line
};

class TChildPrint {
 public:
  // Starts AArgs[0] with AArgs (argv) writing APdf; its standard error goes to AErrors.
  TChildPrint(std::vector<std::string> AArgs, std::string APdf, std::string AErrors);
  // Stops the child if it still runs and waits for it.
  ~TChildPrint();
  TChildPrint(const TChildPrint&) = delete;
  TChildPrint& operator=(const TChildPrint&) = delete;

  // Ctrl-C for the child: it ends at the next employee and keeps what it printed.
  void Stop();
  TPrintSituation Situation();
  const std::string& Pdf() const { return FPdf; }
  // The child still runs after AWait: it is killed (its partial file is then not kept).
  void Shutdown(std::chrono::milliseconds AWait);

 private:
  void Follow();  // reads the pipe, then reaps the child
  std::string FPdf, FErrors;
  pid_t FPid = -1;
  int FReading = -1;
  std::mutex FLock;
  TPrintSituation FSituation;
  bool FHasFinished = false;
  std::chrono::steady_clock::time_point FStart;
  std::thread FCompanion;
};

// Progress on standard error (a bar on a terminal, one line at the end otherwise) and the stop
// request of Ctrl-C, answered at the next progress call of the run.
#pragma once
#include <chrono>
#include <cstdio>
#include <string>

class TProgress {
 public:
  explicit TProgress(std::FILE* AOutput);
  ~TProgress();
  // Installs the Ctrl-C handler; the previous one comes back in the destructor.
  void InstallInterrupt();
  // The answer to the run's progress call: true when the user asked to stop. AParar forces a stop
  // at that count (tests drive a stop without a terminal).
  bool Update(int ADone, int ATotal);
  void Finish();
  bool WasInterrupted() const { return FInterrupted; }
  int DoneCount() const { return FDone; }
  int Total() const { return FTotal; }
  int StopAt = 0;  // 0: never

 private:
  std::FILE* FOutput;
  bool FTerminal;
  bool FInterrupted = false;
  bool FInstalled = false;
  int FDone = 0;
  int FTotal = 0;
  std::chrono::steady_clock::time_point FStart;
  std::chrono::steady_clock::time_point FLastDrawing{};
};

// The tests' handshake with a run (--pausar-em): writes "pausa ARecord" to AFile and waits until
// the test removes it or a stop is requested, so a test acts in the middle of a run without
// guessing how fast the machine prints.
void PauseAt(const std::string& AFile, int ARecord);

// For a parent process that shows the progress itself (the form server): writes the line
// "progress DONE TOTAL" to the descriptor; a parent that went away is not the print's failure.
void SendProgress(int ADescriptor, int ADone, int ATotal);
// The whole line to the descriptor; false when it cannot take it (the parent went away).
bool SendLine(int ADescriptor, const std::string& ALine);

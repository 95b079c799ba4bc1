// Ctrl-C only sets a flag: the run stops itself at the next employee, so what was printed is kept.
#include "ficha/print/Progress.h"
#include <csignal>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {
volatile std::sig_atomic_t StopRequested = 0;
void OnInterrupt(int) { StopRequested = 1; }
#if defined(_WIN32)
// The C runtime answers Ctrl-C on a thread of its own and keeps the handler installed.
void (*Previous)(int) = SIG_DFL;
bool IsTerminal(std::FILE* AFile) { return _isatty(_fileno(AFile)) != 0; }
#else
struct sigaction Previous;
bool IsTerminal(std::FILE* AFile) { return isatty(fileno(AFile)) != 0; }
#endif
}  // namespace

TProgress::TProgress(std::FILE* AOutput)
    : FOutput(AOutput), FTerminal(IsTerminal(AOutput)), FStart(std::chrono::steady_clock::now()) {}

TProgress::~TProgress() {
#if defined(_WIN32)
  if (FInstalled) std::signal(SIGINT, Previous);
#else
  if (FInstalled) sigaction(SIGINT, &Previous, nullptr);
#endif
}

void TProgress::InstallInterrupt() {
  StopRequested = 0;
#if defined(_WIN32)
  Previous = std::signal(SIGINT, OnInterrupt);
#else
  struct sigaction Action {};
  Action.sa_handler = OnInterrupt;
  sigemptyset(&Action.sa_mask);
  sigaction(SIGINT, &Action, &Previous);
#endif
  FInstalled = true;
}

bool TProgress::Update(int ADone, int ATotal) {
  FDone = ADone;
  FTotal = ATotal;
  const auto Now = std::chrono::steady_clock::now();
  if (FTerminal && (Now - FLastDrawing > std::chrono::milliseconds(100) || ADone == ATotal)) {
    FLastDrawing = Now;
    const double Seconds = std::chrono::duration<double>(Now - FStart).count();
    const int Width = 30;
    const int Filled = ATotal > 0 ? static_cast<int>(static_cast<long long>(ADone) * Width / ATotal) : Width;
    std::fputs("\r[", FOutput);
    for (int I = 0; I < Width; ++I) std::fputc(I < Filled ? '#' : '.', FOutput);
    std::fprintf(FOutput, "] %d de %d fichas  %.1f s", ADone, ATotal, Seconds);
    // The time left at the pace so far; blanks wipe what a longer estimate left on the line.
    if (ADone > 0 && ADone < ATotal) {
      std::fprintf(FOutput, "  faltam %.0f s   ", Seconds * (ATotal - ADone) / ADone);
    } else {
      std::fputs("                    ", FOutput);
    }
    std::fflush(FOutput);
  }
  if (StopRequested != 0 || (StopAt > 0 && ADone >= StopAt)) FInterrupted = true;
  return FInterrupted;
}

void TProgress::Finish() {
  const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count();
  if (FTerminal) std::fputc('\n', FOutput);
  std::fprintf(FOutput, "%d de %d fichas impressas em %.1f s\n", FDone, FTotal, Seconds);
}

void PauseAt(const std::string& AFile, int ARecord) {
  namespace fs = std::filesystem;
  const fs::path File(AFile), Partial(AFile + ".escrevendo");
  // Whole or absent: the test reads the file the moment it appears.
  { std::ofstream(Partial) << "pausa " << ARecord << '\n'; }
  std::error_code E;
  fs::rename(Partial, File, E);
  if (E) return;
  // Ctrl-C ends the wait too, so a test may stop the run while it waits here.
  while (StopRequested == 0 && fs::exists(File, E)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

bool SendLine(int ADescriptor, const std::string& ALine) {
  for (std::size_t Written = 0; Written < ALine.size();) {
    const auto N = ::write(ADescriptor, ALine.data() + Written, ALine.size() - Written);
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) return false;
    Written += static_cast<std::size_t>(N);
  }
  return true;
}

void SendProgress(int ADescriptor, int ADone, int ATotal) {
  SendLine(ADescriptor, "progress " + std::to_string(ADone) + " " + std::to_string(ATotal) + "\n");
}

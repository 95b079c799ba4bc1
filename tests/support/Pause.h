// The test's side of the program's pause (--pausar-em N --pausa FILE): the program writes FILE at
// the start of record N and waits until it is removed or the run is stopped, so a test acts in the
// middle of a run however fast the machine prints.
#pragma once
#include <sys/types.h>
#include <sys/wait.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

// The announcement ("pausa N"), or "" when the program did not get there: it ended first (AProgram,
// the test's own child, when given; it is left to be reaped) or not in time. The deadline only
// bounds a broken run, it never decides a pass.
inline std::string AwaitPause(const std::filesystem::path& AFile, pid_t AProgram = -1,
                              std::chrono::seconds ALimit = std::chrono::seconds(300)) {
  const auto Deadline = std::chrono::steady_clock::now() + ALimit;
  std::error_code E;
  while (!std::filesystem::exists(AFile, E)) {
    if (std::chrono::steady_clock::now() > Deadline) return "";
    siginfo_t Info{};
    if (AProgram > 0 && ::waitid(P_PID, static_cast<id_t>(AProgram), &Info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        Info.si_pid == AProgram)
      return "";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::string Line;
  std::getline(std::ifstream(AFile), Line);
  return Line;
}

inline void Resume(const std::filesystem::path& AFile) { std::filesystem::remove(AFile); }

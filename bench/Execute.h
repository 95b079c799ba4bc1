// The benchmarks run the built program as a user would: a child process whose exit code, standard
// error and own peak memory they read.
#pragma once
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline int Execute(const std::vector<std::string>& AArgs, std::string& AError, long& APeakKb) {
  namespace fs = std::filesystem;
  const fs::path Err = fs::temp_directory_path() / ("ficha_bench_err_" + std::to_string(getpid()));
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t Pid = fork();
  if (Pid == 0) {
    std::freopen(Err.c_str(), "w", stderr);
    std::freopen("/dev/null", "w", stdout);
    std::vector<char*> Argv;
    for (const auto& A : AArgs) Argv.push_back(const_cast<char*>(A.c_str()));
    Argv.push_back(nullptr);
    execv(Argv[0], Argv.data());
    _exit(127);
  }
  int Status = 0;
  rusage Use{};
  wait4(Pid, &Status, 0, &Use);
  APeakKb = Use.ru_maxrss;
  std::ifstream File(Err);
  std::ostringstream Text;
  Text << File.rdbuf();
  AError = Text.str();
  fs::remove(Err);
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

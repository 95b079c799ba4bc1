/*
 * Writes each access line, stamped with the UTC time, to standard error and, once Open was given a
 * path, to a file.
 */
#include "ficha/server/AccessLog.h"
#include <ctime>
#include <iostream>
#include "host/rtl/SysUtils.h"

namespace server {

void TAccessLog::Open(const std::string& APath) {
  if (APath.empty()) return;
  FFile.open(APath, std::ios::app | std::ios::binary);
  if (!FFile) throw Exception("não foi possível abrir o registro de acessos " + APath);
}

void TAccessLog::Line(const std::string& AClient, const std::string& AText) {
  char When[32];
  const std::time_t Now = std::time(nullptr);
  std::tm T{};
  ::gmtime_r(&Now, &T);
  std::strftime(When, sizeof When, "%Y-%m-%dT%H:%M:%SZ", &T);
  // Built whole before the lock, which keeps lines from different threads from mixing.
  const std::string L = std::string(When) + " " + AClient + " " + AText + "\n";
  std::lock_guard<std::mutex> G(FLock);
  std::cerr << L << std::flush;
  if (FFile.is_open()) FFile << L << std::flush;
}

}  // namespace server

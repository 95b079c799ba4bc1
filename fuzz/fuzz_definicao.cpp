// The report definition loader, fed through a file as the program reads it: a definition or an
// Exception for any content.
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "host/report/Definition.h"
#include "host/rtl/SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  static const std::string Path = "/tmp/fuzz_definicao_" + std::to_string(::getpid()) + ".report.json";
  static const int Cleanup = std::atexit([] { std::remove(Path.c_str()); });
  (void)Cleanup;
  std::FILE* F = std::fopen(Path.c_str(), "wb");
  if (F == nullptr) return 0;
  std::fwrite(AData, 1, ASize, F);
  std::fclose(F);
  try {
    const TReportDefinition D = LoadDefinition(Path);
    (void)D;
  } catch (const Exception&) {}
  return 0;
}

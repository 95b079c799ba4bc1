// The few calls that differ between Linux and Windows, behind one set of functions: file names
// (UTF-8 everywhere, wide on Windows), the atomic replace of an output file, local time, the
// program's own file and dynamic libraries. Nothing else in the runtime calls the system directly.
#pragma once
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>
#include "nhost_export.h"

// A path from UTF-8 text: on Windows through the wide character set, whatever the code page.
NHOST_API std::filesystem::path PathFromUtf8(std::string_view AUtf8);
NHOST_API std::string Utf8FromPath(const std::filesystem::path& APath);

// Renames ASource onto ATarget in one step, replacing a file already there (rename(2); on
// Windows MoveFileEx with replace and write-through). False with AError set on failure; both files
// are left as they were then.
NHOST_API bool RenameFileOver(const std::string& ASource, const std::string& ATarget, std::string& AError);

// Broken-down local time of ATime (localtime_r; localtime_s on Windows).
NHOST_API std::tm LocalTime(std::time_t ATime);

// The program's arguments as UTF-8: on Windows from the wide command line, whatever the code page.
NHOST_API std::vector<std::string> Utf8Arguments(int argc, char** argv);
// Console output taken as UTF-8 on Windows; nothing to do elsewhere.
NHOST_API void UseUtf8Console();

// The running program's own file, absolute; empty when the system cannot tell.
NHOST_API std::filesystem::path ExecutableFile();

// A library loaded at run time and its exports looked up by name (dlopen/dlsym; LoadLibraryW and
// GetProcAddress on Windows). Unloaded in the destructor.
class NHOST_API TDynamicLibrary {
 public:
  // Exception with the system's reason when the file cannot be loaded.
  explicit TDynamicLibrary(const std::string& APath);
  ~TDynamicLibrary();
  TDynamicLibrary(const TDynamicLibrary&) = delete;
  TDynamicLibrary& operator=(const TDynamicLibrary&) = delete;
  // Null when the library has no export of that name.
  void* Symbol(const char* AName) const;
  // The file name extension of libraries here: ".so" or ".dll".
  static const char* Extension();

 private:
  void* FHandle = nullptr;
};

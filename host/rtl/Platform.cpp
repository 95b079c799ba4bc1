// Linux and Windows sides of Platform.h, one #if each; see there for what each one promises.
#include "Platform.h"
#include "SysUtils.h"

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shellapi.h>
#else
#include <dlfcn.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#endif

#if defined(_WIN32)
namespace {
// Two passes: the first call, given no buffer, returns only the count of UTF-16 units, and the
// second fills a string of that size. The source length is passed explicitly, so no terminator is
// counted and the view need not end in one.
std::wstring Wide(std::string_view AUtf8) {
  // The conversion call treats a length of zero as an error, so empty text is answered here.
  if (AUtf8.empty()) return {};
  const int N = MultiByteToWideChar(CP_UTF8, 0, AUtf8.data(), static_cast<int>(AUtf8.size()), nullptr, 0);
  std::wstring W(static_cast<std::size_t>(N), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, AUtf8.data(), static_cast<int>(AUtf8.size()), W.data(), N);
  return W;
}
std::string Narrow(std::wstring_view AWide) {
  if (AWide.empty()) return {};
  const int N =
      WideCharToMultiByte(CP_UTF8, 0, AWide.data(), static_cast<int>(AWide.size()), nullptr, 0, nullptr, nullptr);
  std::string S(static_cast<std::size_t>(N), '\0');
  WideCharToMultiByte(CP_UTF8, 0, AWide.data(), static_cast<int>(AWide.size()), S.data(), N, nullptr, nullptr);
  return S;
}
std::string LastErrorText(DWORD ACode) {
  wchar_t* Buffer = nullptr;
  const DWORD N =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, ACode, 0, reinterpret_cast<wchar_t*>(&Buffer), 0, nullptr);
  std::string Text = N > 0 ? Narrow(std::wstring_view(Buffer, N)) : std::string();
  // FormatMessageW allocated the text itself, so it goes back through LocalFree, once Narrow has
  // copied it.
  if (Buffer != nullptr) LocalFree(Buffer);
  // System messages end in a full stop and a line break; without them the text can stand inside a
  // longer message.
  while (!Text.empty() && (Text.back() == '\n' || Text.back() == '\r' || Text.back() == ' ' || Text.back() == '.'))
    Text.pop_back();
  // A code the system has no text for still gives something to report: 12345 becomes "erro 12345".
  return Text.empty() ? "erro " + IntToStr(static_cast<std::int64_t>(ACode)) : Text;
}
}  // namespace

std::filesystem::path PathFromUtf8(std::string_view AUtf8) { return std::filesystem::path(Wide(AUtf8)); }
std::string Utf8FromPath(const std::filesystem::path& APath) { return Narrow(APath.native()); }

bool RenameFileOver(const std::string& ASource, const std::string& ATarget, std::string& AError) {
  // Without the replace flag an existing target makes the move fail; write-through holds the
  // return until the move is on disk.
  if (MoveFileExW(Wide(ASource).c_str(), Wide(ATarget).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  AError = LastErrorText(GetLastError());
  return false;
}

std::tm LocalTime(std::time_t ATime) {
  std::tm Tm{};
  localtime_s(&Tm, &ATime);
  return Tm;
}

// The parameters are ignored because the narrow argv is in the ANSI code page; the wide command
// line keeps every character.
std::vector<std::string> Utf8Arguments(int, char**) {
  int Count = 0;
  wchar_t** Wargv = CommandLineToArgvW(GetCommandLineW(), &Count);
  std::vector<std::string> Args;
  for (int I = 0; Wargv != nullptr && I < Count; ++I) Args.push_back(Narrow(Wargv[I]));
  // The pointers and their strings are one block, so a single free releases all, after the copies
  // are made.
  if (Wargv != nullptr) LocalFree(Wargv);
  return Args;
}

void UseUtf8Console() {
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
}

std::filesystem::path ExecutableFile() {
  std::wstring Buffer(MAX_PATH, L'\0');
  for (;;) {
    // A result equal to the buffer size means the path was cut. A path of 300 units fills the
    // first 260, then fits in 520 and is trimmed to 300.
    const DWORD N = GetModuleFileNameW(nullptr, Buffer.data(), static_cast<DWORD>(Buffer.size()));
    if (N == 0) return {};
    if (N < Buffer.size()) {
      Buffer.resize(N);
      return std::filesystem::path(Buffer);
    }
    Buffer.resize(Buffer.size() * 2);
  }
}

TDynamicLibrary::TDynamicLibrary(const std::string& APath) {
  HMODULE H = LoadLibraryW(Wide(APath).c_str());
  // Throwing here means no object exists without a loaded library, so Symbol needs no check of
  // FHandle.
  if (H == nullptr) throw Exception(LastErrorText(GetLastError()));
  FHandle = reinterpret_cast<void*>(H);
}

TDynamicLibrary::~TDynamicLibrary() {
  if (FHandle != nullptr) FreeLibrary(reinterpret_cast<HMODULE>(FHandle));
}

// Null when the library exports no such name; a pointer obtained here is valid only while this
// object lives.
void* TDynamicLibrary::Symbol(const char* AName) const {
  return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(FHandle), AName));
}

const char* TDynamicLibrary::Extension() { return ".dll"; }

#else

std::filesystem::path PathFromUtf8(std::string_view AUtf8) { return std::filesystem::path(AUtf8); }
std::string Utf8FromPath(const std::filesystem::path& APath) { return APath.string(); }

bool RenameFileOver(const std::string& ASource, const std::string& ATarget, std::string& AError) {
  // Replaces an existing target in one step, but only within one file system; across two it fails
  // and AError says so.
  if (std::rename(ASource.c_str(), ATarget.c_str()) == 0) return true;
  AError = std::strerror(errno);
  return false;
}

std::tm LocalTime(std::time_t ATime) {
  std::tm Tm{};
  localtime_r(&ATime, &Tm);
  return Tm;
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

void UseUtf8Console() {}

std::filesystem::path ExecutableFile() {
  std::error_code Error;
  // The overload with an error code does not throw; a failed read becomes an empty path, as on
  // Windows.
  std::filesystem::path P = std::filesystem::read_symlink("/proc/self/exe", Error);
  return Error ? std::filesystem::path() : P;
}

TDynamicLibrary::TDynamicLibrary(const std::string& APath) {
  // RTLD_NOW resolves the library's functions here, so a missing one fails in the constructor
  // instead of at its first call; RTLD_LOCAL keeps its symbols from libraries loaded later.
  FHandle = dlopen(APath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (FHandle == nullptr) {
    // dlerror clears its message once read, so the one result is kept for both the test and the
    // text.
    const char* Error = dlerror();
    throw Exception(Error != nullptr ? Error : "erro desconhecido");
  }
}

TDynamicLibrary::~TDynamicLibrary() {
  if (FHandle != nullptr) dlclose(FHandle);
}

void* TDynamicLibrary::Symbol(const char* AName) const { return dlsym(FHandle, AName); }

const char* TDynamicLibrary::Extension() { return ".so"; }

#endif

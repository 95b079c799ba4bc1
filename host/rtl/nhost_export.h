// One export macro for the host library: dllexport/dllimport on Windows, default visibility on ELF,
// so the same sources build as a shared object here and as a DLL with MinGW.
#pragma once
#if defined(_WIN32)
#if defined(NHOST_BUILD)
#define NHOST_API __declspec(dllexport)
#else
#define NHOST_API __declspec(dllimport)
#endif
#else
#define NHOST_API __attribute__((visibility("default")))
#endif

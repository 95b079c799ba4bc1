// Loads the record plug-in by file name and resolves its two exports by name.
#pragma once
#include <memory>
#include <string>
#include "host/report/BaseDll.h"
#include "host/rtl/Platform.h"

class TPlugin {
 public:
  using TPrint = void (*)(TnrwReport*);
  using TClassDll = TnrwBaseDllClass* (*)();

  // Exception with one clear line when the file is no library or lacks an export.
  explicit TPlugin(const std::string& APath);
  ~TPlugin();
  TPlugin(const TPlugin&) = delete;
  TPlugin& operator=(const TPlugin&) = delete;

  void Imprimir(TnrwReport& AReport) const { FPrint(&AReport); }
  TnrwBaseDllClass* ClassDll() const { return FClassDll(); }
  std::string Version() const;

 private:
  std::unique_ptr<TDynamicLibrary> FLibrary;
  TPrint FPrint = nullptr;
  TClassDll FClassDll = nullptr;
};

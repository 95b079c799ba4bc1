// The plug-in's two exports, looked up by name in the library loaded at run time.
#include "Plugin.h"
#include <memory>
#include "host/rtl/SysUtils.h"

namespace {
// Runs in TPlugin's initializer list, so a library that fails to open leaves no object behind; the
// rethrown line adds the path to the loader's reason.
std::unique_ptr<TDynamicLibrary> Load(const std::string& APath) {
  try {
    return std::make_unique<TDynamicLibrary>(APath);
  } catch (const Exception& E) {
    throw Exception("não foi possível carregar o plug-in " + APath + ": " + E.Message());
  }
}
}  // namespace

TPlugin::TPlugin(const std::string& APath) : FLibrary(Load(APath)) {
  // The cast checks no signature: the export must match TPrint exactly.
  FPrint = reinterpret_cast<TPrint>(FLibrary->Symbol("Imprimir"));
  FClassDll = reinterpret_cast<TClassDll>(FLibrary->Symbol("ClassDll"));
  if (FPrint == nullptr || FClassDll == nullptr)
    throw Exception("o arquivo " + APath + " não é um plug-in de relatório (faltam as funções Imprimir e ClassDll)");
}

TPlugin::~TPlugin() = default;

std::string TPlugin::Versao() const {
  TnrwBaseDllClass* Class = FClassDll();
  if (Class == nullptr) throw Exception("o plug-in não informou sua classe de relatório");
  // Declared before Instancia, so it outlives the instance that was created with its address.
  TnrwReport Report;
  std::unique_ptr<TnrwBaseDll> Instancia(Class->Create(&Report));
  return Instancia->Versao();
}

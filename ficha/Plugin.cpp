// The plug-in's two exports, looked up by name in the library loaded at run time.
#include "Plugin.h"
#include <memory>
#include "host/rtl/SysUtils.h"

namespace {
std::unique_ptr<TDynamicLibrary> Carregar(const std::string& ACaminho) {
  try {
    return std::make_unique<TDynamicLibrary>(ACaminho);
  } catch (const Exception& E) {
    throw Exception("não foi possível carregar o plug-in " + ACaminho + ": " + E.Message());
  }
}
}  // namespace

TPlugin::TPlugin(const std::string& ACaminho) : FBiblioteca(Carregar(ACaminho)) {
  FImprimir = reinterpret_cast<TImprimir>(FBiblioteca->Symbol("Imprimir"));
  FClassDll = reinterpret_cast<TClassDll>(FBiblioteca->Symbol("ClassDll"));
  if (FImprimir == nullptr || FClassDll == nullptr)
    throw Exception("o arquivo " + ACaminho + " não é um plug-in de relatório (faltam as funções Imprimir e ClassDll)");
}

TPlugin::~TPlugin() = default;

std::string TPlugin::Versao() const {
  TnrwBaseDllClass* Classe = FClassDll();
  if (Classe == nullptr) throw Exception("o plug-in não informou sua classe de relatório");
  TnrwReport Relatorio;
  std::unique_ptr<TnrwBaseDll> Instancia(Classe->Create(&Relatorio));
  return Instancia->Versao();
}

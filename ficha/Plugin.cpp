// dlopen/dlsym stay here, the one POSIX corner of the program besides signals and terminals.
#include "Plugin.h"
#include <dlfcn.h>
#include <memory>
#include "host/rtl/SysUtils.h"

TPlugin::TPlugin(const std::string& ACaminho) {
  FHandle = dlopen(ACaminho.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (FHandle == nullptr) {
    const char* Erro = dlerror();
    throw Exception("não foi possível carregar o plug-in " + ACaminho + ": " + (Erro ? Erro : "erro desconhecido"));
  }
  FImprimir = reinterpret_cast<TImprimir>(dlsym(FHandle, "Imprimir"));
  FClassDll = reinterpret_cast<TClassDll>(dlsym(FHandle, "ClassDll"));
  if (FImprimir == nullptr || FClassDll == nullptr) {
    dlclose(FHandle);
    FHandle = nullptr;
    throw Exception("o arquivo " + ACaminho + " não é um plug-in de relatório (faltam as funções Imprimir e ClassDll)");
  }
}

TPlugin::~TPlugin() {
  if (FHandle != nullptr) dlclose(FHandle);
}

std::string TPlugin::Versao() const {
  TnrwBaseDllClass* Classe = FClassDll();
  if (Classe == nullptr) throw Exception("o plug-in não informou sua classe de relatório");
  TnrwReport Relatorio;
  std::unique_ptr<TnrwBaseDll> Instancia(Classe->Create(&Relatorio));
  return Instancia->Versao();
}

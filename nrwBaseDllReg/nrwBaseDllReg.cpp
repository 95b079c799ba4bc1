// Imprimir and ClassDll: the type check that never reads unknown memory, construction through
// the class reference, and the instance freed whatever the run does.
#include "nrwBaseDllReg.h"
#include <cstdint>
#include <memory>
#include "host/rtl/SysUtils.h"

TnrwBaseDllClass* FClassDll = nullptr;

extern "C" NRW_EXPORT void Imprimir(TnrwReport* AReport) {
  // Only addresses are compared: a pointer that is not a live report fails whatever it points at.
  if (AReport == nullptr || !TnrwReport::IsLive(AReport)) {
    const auto Endereco = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(AReport));
    throw Exception("Erro: Endereço: " + IntToHex(Endereco, 8) + " nao é de relatório.");
  }
  if (FClassDll == nullptr) throw Exception("FClassDll está nil.");
  std::unique_ptr<TnrwBaseDll> Instancia(FClassDll->Create(AReport));
  Instancia->ImprimirInterno();
}

extern "C" NRW_EXPORT TnrwBaseDllClass* ClassDll() { return FClassDll; }

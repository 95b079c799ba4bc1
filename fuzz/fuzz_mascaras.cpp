// nFormatStr masks: any mask and value ends in a text or an Exception, never a crash or UB.
#include <cstdint>
#include <cstring>
#include <string>
#include "host/dados/Rotinas.h"
#include "host/rtl/SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  if (ASize < sizeof(double) + 1) return 0;
  double Valor = 0;
  std::memcpy(&Valor, AData, sizeof Valor);
  const std::string Mascara(reinterpret_cast<const char*>(AData) + sizeof Valor + 1, ASize - sizeof Valor - 1);
  try {
    switch (AData[sizeof Valor] % 4) {
      case 0: nFormatStr(Mascara, Variant(Valor)); break;
      case 1: {
        std::int64_t Inteiro = 0;
        std::memcpy(&Inteiro, AData, sizeof Inteiro);
        nFormatStr(Mascara, Variant(Inteiro));
        break;
      }
      case 2: nFormatStr(Mascara, Variant::FromDateTime(Valor)); break;
      default: nFormatStr(Mascara, Variant(Mascara)); break;
    }
  } catch (const Exception&) {
  }
  return 0;
}

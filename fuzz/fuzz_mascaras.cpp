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
  const std::string Mask(reinterpret_cast<const char*>(AData) + sizeof Valor + 1, ASize - sizeof Valor - 1);
  try {
    switch (AData[sizeof Valor] % 4) {
      case 0: nFormatStr(Mask, Variant(Valor)); break;
      case 1: {
        std::int64_t Integer = 0;
        std::memcpy(&Integer, AData, sizeof Integer);
        nFormatStr(Mask, Variant(Integer));
        break;
      }
      case 2: nFormatStr(Mask, Variant::FromDateTime(Valor)); break;
      default: nFormatStr(Mask, Variant(Mask)); break;
    }
  } catch (const Exception&) {}
  return 0;
}

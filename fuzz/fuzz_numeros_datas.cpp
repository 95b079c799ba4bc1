// Number and date patterns and their readers: FormatFloat, FloatToStr, StrToFloat, FormatDateTime
// and the date readers end in a text or an Exception for any input.
#include <cstdint>
#include <cstring>
#include <string>
#include "host/rtl/DateUtils.h"
#include "host/rtl/SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  if (ASize < sizeof(double)) return 0;
  double Valor = 0;
  std::memcpy(&Valor, AData, sizeof Valor);
  const std::string Texto(reinterpret_cast<const char*>(AData) + sizeof Valor, ASize - sizeof Valor);
  try { FormatFloat(Texto, Valor); } catch (const Exception&) {}
  try { FloatToStr(Valor); } catch (const Exception&) {}
  double Lido = 0;
  (void)TryStrToFloat(Texto, Lido);
  std::int64_t Inteiro = 0;
  (void)TryStrToInt(Texto, Inteiro);
  try { FormatDateTime(Texto, Valor); } catch (const Exception&) {}
  try { DateToStr(Valor); } catch (const Exception&) {}
  TDateTime Data = 0;
  (void)TryStrToDateTime(Texto, Data);
  (void)TryIsoToDateTime(Texto, Data);
  return 0;
}

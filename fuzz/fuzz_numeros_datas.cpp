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
  const std::string Text(reinterpret_cast<const char*>(AData) + sizeof Valor, ASize - sizeof Valor);
  try {
    FormatFloat(Text, Valor);
  } catch (const Exception&) {}
  try {
    FloatToStr(Valor);
  } catch (const Exception&) {}
  double ReadBack = 0;
  (void)TryStrToFloat(Text, ReadBack);
  std::int64_t Integer = 0;
  (void)TryStrToInt(Text, Integer);
  try {
    FormatDateTime(Text, Valor);
  } catch (const Exception&) {}
  try {
    DateToStr(Valor);
  } catch (const Exception&) {}
  TDateTime Data = 0;
  (void)TryStrToDateTime(Text, Data);
  (void)TryIsoToDateTime(Text, Data);
  return 0;
}

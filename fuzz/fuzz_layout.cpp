// The layout loader: any JSON document is a layout or an Exception (a broken layout), never a
// crash, a hang or a narrowing cast out of range.
#include <cstdint>
#include <string>
#include <nlohmann/json.hpp>
#include "host/report/Layout.h"
#include "host/rtl/SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  const auto Json = nlohmann::json::parse(AData, AData + ASize, nullptr, false);
  if (Json.is_discarded()) return 0;
  try {
    (void)LayoutFromJson(Json);
  } catch (const Exception&) {
  } catch (const nlohmann::json::exception&) {
    // the loader reads only the types it checked; a json type error here is a finding
    __builtin_trap();
  }
  return 0;
}

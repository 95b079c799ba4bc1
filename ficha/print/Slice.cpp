/*
 * Reads a slice's two bounds from JSON and strips the page-number elements from a layout's header,
 * footer and section bands.
 */
#include "ficha/print/Slice.h"
#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>
#include "host/rtl/SysUtils.h"

using nlohmann::json;

TOrderRange ReadSlice(const std::string& AText) {
  // With exceptions off, broken text parses to a discarded value, which is no object, so Values
  // refuses it with the same EConvertError.
  const json J = json::parse(AText, nullptr, false);
  auto Values = [&](const char* AKey) {
    std::vector<Variant> R;
    if (!J.is_object() || !J.contains(AKey) || !J[AKey].is_array()) throw EConvertError("faixa inválida: " + AText);
    for (const json& V : J[AKey]) {
      // Integers and strings keep their type; a decimal, boolean or null is refused.
      if (V.is_number_integer()) {
        R.emplace_back(V.get<std::int64_t>());
      } else if (V.is_string()) {
        R.emplace_back(V.get<std::string>());
      } else {
        throw EConvertError("faixa inválida: " + AText);
      }
    }
    return R;
  };
  TOrderRange F;
  F.From = Values("de");
  F.To = Values("ate");
  return F;
}

void WithdrawContinuousSheet(TLayout& ALayout) {
  auto Withdraw = [](TLayoutBand& ABand) {
    std::erase_if(ABand.Elements, [](const TLayoutElement& E) { return E.Source == TFieldSource::PageNumber; });
  };
  Withdraw(ALayout.PageHeader);
  Withdraw(ALayout.PageFooter);
  for (auto& [SectionName, Band] : ALayout.Sections) Withdraw(Band);
}

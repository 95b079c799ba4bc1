// Page model sink. Numbers are rounded to a hundredth of a millimetre: enough for any check of
// position, and the files stay readable and stable between runs.
#include "PageModelJson.h"
#include "../rtl/Platform.h"
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

using nlohmann::json;

namespace {
double R(double AValue) { return std::round(AValue * 100.0) / 100.0; }
}  // namespace

TPageModelJson::TPageModelJson() : FModel({{"unit", "mm"}, {"pages", json::array()}}), FFitter(std::make_unique<TTextFitter>()) {}

TPageModelJson::~TPageModelJson() = default;

void TPageModelJson::BeginPage(int ANumber, double AWidth, double AHeight) {
  FModel["pages"].push_back({{"number", ANumber}, {"width", R(AWidth)}, {"height", R(AHeight)}, {"bands", json::array()}});
}

void TPageModelJson::BeginBand(const char* AKind, int ASection, double AY, double AHeight) {
  json Band = {{"kind", AKind}, {"y", R(AY)}, {"height", R(AHeight)},
               {"texts", json::array()}, {"lines", json::array()}, {"boxes", json::array()}};
  if (ASection != 0) Band["section"] = ASection;
  FModel["pages"].back()["bands"].push_back(std::move(Band));
}

json& TPageModelJson::CurrentBand() { return FModel["pages"].back()["bands"].back(); }

void TPageModelJson::Text(const std::string& AObject, const TTextRequest& ARequest, const std::vector<TFittedLine>& ALines) {
  for (std::size_t I = 0; I < ALines.size(); ++I) {
    const TFittedLine& L = ALines[I];
    json T = {{"text", L.Text}, {"line", I}, {"x", R(L.X)}, {"y", R(L.Y)}, {"w", R(L.W)}, {"h", R(L.H)},
              {"cut", L.Cut}, {"size", ARequest.Font.Size}, {"bold", ARequest.Font.Bold},
              {"field", {{"x", R(ARequest.X)}, {"y", R(ARequest.Y)}, {"w", R(ARequest.W)}, {"h", R(ARequest.H)}}}};
    if (!AObject.empty()) T["object"] = AObject;
    CurrentBand()["texts"].push_back(std::move(T));
  }
}

void TPageModelJson::Line(double AX1, double AY1, double AX2, double AY2, double) {
  CurrentBand()["lines"].push_back({R(AX1), R(AY1), R(AX2), R(AY2)});
}

void TPageModelJson::Box(double AX, double AY, double AW, double AH, double, double) {
  CurrentBand()["boxes"].push_back({R(AX), R(AY), R(AW), R(AH)});
}

void TPageModelJson::EndPage() {}

void TPageModelJson::PageRecord(int ARecord, int ASheet, int ASheets) {
  json& Page = FModel["pages"].back();
  Page["record"] = ARecord;
  Page["sheet"] = ASheet;
  Page["sheets"] = ASheets;
}

void TPageModelJson::Save(const std::string& APath) const {
  const std::string Temp = APath + ".part";
  {
    std::ofstream Out(PathFromUtf8(Temp), std::ios::binary | std::ios::trunc);
    Out << FModel.dump(1) << '\n';
    if (!Out.flush()) {
      Out.close();
      std::error_code Ignored;
      std::filesystem::remove(PathFromUtf8(Temp), Ignored);
      throw Exception("Não foi possível gravar \"" + APath + "\"");
    }
  }
  std::string Reason;
  if (!RenameFileOver(Temp, APath, Reason)) {
    std::error_code Error;
    std::filesystem::remove(PathFromUtf8(Temp), Error);
    throw Exception("Não foi possível gravar \"" + APath + "\"");
  }
}

// Page model sink. Numbers are rounded to a hundredth of a millimetre: enough for any check of
// position, and the files stay readable and stable between runs.
#include "PageModelJson.h"
#include <cmath>
#include <istream>
#include <ostream>

using nlohmann::json;

namespace {
// Rounds to two decimals, halves away from zero: 12.3456 becomes 1234.56, then 1235, then 12.35.
double R(double AValue) { return std::round(AValue * 100.0) / 100.0; }
}  // namespace

// The model has no drawing surface whose text context could be shared, so it makes a fitter of its
// own.
TPageModelJson::TPageModelJson(std::ostream& AOut) : FOut(AOut), FFitter(std::make_unique<TTextFitter>()) {}

TPageModelJson::~TPageModelJson() = default;

void TPageModelJson::BeginPage(int ANumber, double AWidth, double AHeight) {
  // Replaces the whole of FPage, so anything set on it before this call is lost. "bands" starts as
  // an empty array for BeginBand to append to.
  FPage = {{"unit", "mm"}, {"number", ANumber}, {"width", R(AWidth)}, {"height", R(AHeight)}, {"bands", json::array()}};
}

void TPageModelJson::BeginBand(const char* AKind, int ASection, double AY, double AHeight) {
  json Band = {{"kind", AKind},          {"y", R(AY)},
               {"height", R(AHeight)},   {"texts", json::array()},
               {"lines", json::array()}, {"boxes", json::array()}};
  // A band with section 0 gets no "section" key, so readers must allow for its absence.
  if (ASection != 0) Band["section"] = ASection;
  FPage["bands"].push_back(std::move(Band));
}

// Needs a band on the page: BeginBand has to come before the first Text, Line or Box.
json& TPageModelJson::CurrentBand() { return FPage["bands"].back(); }

void TPageModelJson::Text(const std::string& AObject, const TTextRequest& ARequest,
                          const std::vector<TFittedLine>& ALines) {
  // One entry per fitted line: a text of three lines gives "line" 0, 1 and 2, each repeating the
  // same "field" box. No lines, no entry.
  for (std::size_t I = 0; I < ALines.size(); ++I) {
    const TFittedLine& L = ALines[I];
    json T = {{"text", L.Text},
              {"line", I},
              {"x", R(L.X)},
              {"y", R(L.Y)},
              {"w", R(L.W)},
              {"h", R(L.H)},
              {"cut", L.Cut},
              {"size", ARequest.Font.Size},
              {"bold", ARequest.Font.Bold},
              {"field", {{"x", R(ARequest.X)}, {"y", R(ARequest.Y)}, {"w", R(ARequest.W)}, {"h", R(ARequest.H)}}}};
    if (!AObject.empty()) T["object"] = AObject;
    CurrentBand()["texts"].push_back(std::move(T));
  }
}

void TPageModelJson::Line(double AX1, double AY1, double AX2, double AY2, double) {
  // Goes in as one array of four numbers; the line's width is not part of the model.
  CurrentBand()["lines"].push_back({R(AX1), R(AY1), R(AX2), R(AY2)});
}

void TPageModelJson::Box(double AX, double AY, double AW, double AH, double, double) {
  CurrentBand()["boxes"].push_back({R(AX), R(AY), R(AW), R(AH)});
}

void TPageModelJson::EndPage() {
  // As the trace does: a text that is not valid UTF-8 gets the replacement character rather than
  // stopping the run in the middle of a file.
  FOut << FPage.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
  // Drops the written page's tree, so the next BeginPage must come before any other call that adds
  // to a page.
  FPage = nullptr;
  ++FPages;
  if (!FOut) throw Exception("Não foi possível gravar o modelo de páginas");
}

void TPageModelJson::Flush() {
  // The stream may buffer what EndPage wrote, so a failure can show up only here; call this after
  // the last page.
  FOut.flush();
  if (!FOut) throw Exception("Não foi possível gravar o modelo de páginas");
}

bool TPageModelReader::Next(json& APage) {
  std::string Line;
  while (std::getline(FIn, Line)) {
    // Blank lines are counted before they are skipped, so the number in an error matches the line
    // in the file.
    ++FLine;
    if (Line.empty()) continue;
    try {
      APage = json::parse(Line);
    } catch (const json::exception& E) {
      throw Exception("Linha " + std::to_string(FLine) + " do modelo de páginas inválida: " + E.what());
    }
    // Only the outer shape is checked; whoever uses the page must check the other keys.
    if (!APage.is_object() || !APage.contains("bands")) {
      throw Exception("Linha " + std::to_string(FLine) + " do modelo de páginas não é uma página");
    }
    return true;
  }
  return false;
}

void TPageModelJson::PageRecord(int ARecord, int ASheet, int ASheets) {
  // Must come between BeginPage, which would wipe these keys, and EndPage, which writes them.
  FPage["record"] = ARecord;
  FPage["sheet"] = ASheet;
  FPage["sheets"] = ASheets;
}

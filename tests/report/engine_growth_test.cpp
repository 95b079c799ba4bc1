// Growing fields and the sheets of a record, observed through the page model: a wrapped text
// grows its band row and everything below it, the page-fit answer counts the grown band, a
// record's sheets count within it and carry its identity, a continued block repeats its heading,
// and a weekday's turns stay on one sheet.
#include <sstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include "host/db/ClientDataSet.h"
#include "host/report/PageEngine.h"
#include "host/report/PageModelJson.h"
#include "host/rtl/Warning.h"

using nlohmann::json;

namespace {

// A 100 x 100 mm page without margins: header 10, footer 10, so 80 mm of body. Section 1 opens a
// record. Its first row holds a growing text beside a box and a fixed field, with a rule under the
// row and a field below it.
const char* GrowLayout = R"JSON({
  "name": "teste", "unit": "mm", "recordSection": 1,
  "page": {"width": 100, "height": 100, "margins": {"left": 0, "top": 0, "right": 0, "bottom": 0}},
  "font": {"size": 8},
  "pageHeader": {"height": 10, "elements": [
    {"type": "field", "name": "Nome", "x": 0, "y": 2, "w": 50, "h": 5, "field": "Nome"},
    {"type": "label", "name": "Continua", "x": 50, "y": 2, "w": 20, "h": 5, "caption": "continuação", "show": "continuation"},
    {"type": "label", "name": "Abre", "x": 50, "y": 2, "w": 20, "h": 5, "caption": "primeira", "show": "first"},
    {"type": "field", "name": "Folha", "x": 70, "y": 2, "w": 30, "h": 5, "system": "sheet", "prefix": "Folha ", "align": "npqaRight"}]},
  "pageFooter": {"height": 10, "elements": [{"type": "field", "name": "Pagina", "x": 0, "y": 2, "w": 100, "h": 5, "system": "page"},
    {"type": "line", "x1": 60, "y1": 8, "x2": 90, "y2": 8, "show": "continuation"}]},
  "sections": [
    {"section": 1, "height": 10, "elements": [
      {"type": "box", "x": 0, "y": 0, "w": 100, "h": 10},
      {"type": "field", "name": "Texto", "x": 0, "y": 0, "w": 12, "h": 5, "param": "pTexto", "wrap": true},
      {"type": "box", "x": 12, "y": 0, "w": 30, "h": 5},
      {"type": "field", "name": "Vizinho", "x": 42, "y": 0, "w": 40, "h": 5, "param": "pValor"},
      {"type": "line", "x1": 0, "y1": 5, "x2": 100, "y2": 5},
      {"type": "field", "name": "Abaixo", "x": 0, "y": 6, "w": 40, "h": 4, "param": "pValor"}]},
    {"section": 2, "height": 5, "elements": [{"type": "field", "name": "Dois", "x": 0, "y": 0, "w": 40, "h": 5, "param": "pValor"}]},
    {"section": 3, "height": 30, "elements": [{"type": "label", "x": 0, "y": 0, "w": 40, "h": 5, "caption": "Bloco"}]},
    {"section": 4, "height": 5, "elements": []},
    {"section": 5, "height": 5, "elements": [{"type": "field", "name": "Cinco", "x": 0, "y": 0, "w": 12, "h": 5, "param": "pTexto", "wrap": true}]},
    {"section": 11, "height": 10, "next": 12, "elements": [
      {"type": "label", "name": "Titulo", "x": 0, "y": 0, "w": 100, "h": 5, "caption": "Carga Horária", "continuedSuffix": " (continuação)"}]},
    {"section": 12, "height": 10, "groupBy": "pDia", "elements": [
      {"type": "field", "name": "Dia", "x": 0, "y": 0, "w": 40, "h": 5, "param": "pDia"},
      {"type": "field", "name": "Turno", "x": 40, "y": 0, "w": 40, "h": 5, "param": "pValor"}]}
  ]})JSON";

class EngineGrowth : public ::testing::Test {
 protected:
  void SetUp() override {
    Layout = LayoutFromJson(json::parse(GrowLayout));
    for (const char* P : {"pTexto", "pValor", "pDia"}) Report.GetParams().Add(TParamDef{P, "text", "", P, "edit"});
    Report.GetParams().SetValues("pValor", "curto");
    Data = std::make_unique<TnClientDataSet>();
    Data->FieldDefs().Add("Nome", TFieldType::ftString);
    Data->CreateDataSet();
    Data->LoadRow({Variant("Ana Conceição")});
    Data->LoadRow({Variant("Íris Gonçalves")});
    Data->First();
    Report.SetDataSet(Data.get());
    Engine = std::make_unique<TLayoutPageEngine>(Layout, Model);
    Report.SetEngine(Engine.get());
  }
  void Set(const char* AName, const std::string& AValue) { Report.GetParams().SetValues(AName, AValue); }
  // The pages the sink has written, read back a line at a time; read again only when more came,
  // so what a test holds of them stays valid while nothing is printed.
  const std::vector<json>& Pages() {
    const std::string Text = (Own ? *OwnOut : Out).str();
    if (Text.size() != ReadSize || Own.get() != ReadFrom) {
      std::istringstream In(Text);
      TPageModelReader Reader(In);
      Read.clear();
      for (json Page; Reader.Next(Page);) Read.push_back(std::move(Page));
      ReadSize = Text.size();
      ReadFrom = Own.get();
    }
    return Read;
  }
  std::vector<int> Sections(std::size_t APage) {
    std::vector<int> Result;
    for (const auto& B : Pages()[APage]["bands"]) {
      if (B["kind"] == "section") Result.push_back(B["section"].get<int>());
    }
    return Result;
  }
  // The texts of an object on a page, line by line.
  std::vector<json> Texts(std::size_t APage, const std::string& AObject) {
    std::vector<json> Result;
    for (const auto& B : Pages()[APage]["bands"]) {
      for (const auto& T : B["texts"]) {
        if (T.value("object", "") == AObject) Result.push_back(T);
      }
    }
    return Result;
  }
  double LineHeight() {
    TFontDef Font;
    Font.Size = 8;
    return Model.Fitter().LineHeight(Font);
  }

  TLayout Layout;
  TnrwReport Report;
  std::unique_ptr<TnClientDataSet> Data;
  std::ostringstream Out;
  TPageModelJson Model{Out};
  std::unique_ptr<std::ostringstream> OwnOut;
  std::unique_ptr<TPageModelJson> Own;  // a model of its own for each case of a table
  std::vector<json> Read;
  std::size_t ReadSize = 0;
  const TPageModelJson* ReadFrom = nullptr;
  std::unique_ptr<TLayoutPageEngine> Engine;
};

TEST_F(EngineGrowth, AWrappedTextGrowsItsRowAndMovesWhatFollows) {
  // One word a line: two of them are wider than the field.
  struct TCase {
    const char* Text;
    int Lines;
  };
  const TCase Cases[] = {{"Ação", 1}, {"Ação Ação", 2}, {"Ação Ação Ação Ação Ação", 5}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Text);
    OwnOut = std::make_unique<std::ostringstream>();
    Own = std::make_unique<TPageModelJson>(*OwnOut);
    TPageModelJson& M = *Own;
    TLayoutPageEngine E(Layout, M);
    Report.SetEngine(&E);
    Set("pTexto", C.Text);
    Report.RepPrintSection(1);
    Report.RepPrintSection(2);
    E.Finish(&Report);
    Report.SetEngine(Engine.get());

    const double Grow = std::max(0.0, C.Lines * LineHeight() - 5);
    const json& Band = Pages()[0]["bands"][1];
    ASSERT_EQ(Band["section"], 1);
    EXPECT_NEAR(Band["height"].get<double>(), 10 + Grow, 0.011);
    const auto Lines = Texts(0, "Texto");
    ASSERT_EQ(Lines.size(), static_cast<std::size_t>(C.Lines));
    for (std::size_t I = 0; I < Lines.size(); ++I) {
      EXPECT_EQ(Lines[I]["text"], "Ação");
      EXPECT_EQ(Lines[I]["line"], I);
      EXPECT_FALSE(Lines[I]["cut"].get<bool>());
    }
    // The boxes of the row end where the grown text ends; the frame of the band grows with it.
    const json& Boxes = Band["boxes"];
    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_NEAR(Boxes[0][3].get<double>(), 10 + Grow, 0.011);
    EXPECT_NEAR(Boxes[1][3].get<double>(), 5 + Grow, 0.011);
    EXPECT_NEAR(Lines[0]["field"]["h"].get<double>(), 5 + Grow, 0.011);
    // The rule under the row and the field below it move down; the neighbour keeps its place.
    EXPECT_NEAR(Band["lines"][0][1].get<double>(), 15 + Grow, 0.011);
    EXPECT_NEAR(Texts(0, "Abaixo")[0]["field"]["y"].get<double>(), 16 + Grow, 0.011);
    EXPECT_NEAR(Texts(0, "Vizinho")[0]["field"]["y"].get<double>(), 10, 0.011);
    EXPECT_NEAR(Texts(0, "Vizinho")[0]["field"]["h"].get<double>(), 5, 0.011);
    // The next band starts below the grown one.
    EXPECT_NEAR(Pages()[0]["bands"][2]["y"].get<double>(), 20 + Grow, 0.011);
  }
}

TEST_F(EngineGrowth, ALongWordBreaksInsideItself) {
  Set("pTexto", "Anticonstitucionalíssimamente");
  Report.RepPrintSection(1);
  Engine->Finish(&Report);
  std::string Joined;
  for (const auto& T : Texts(0, "Texto")) {
    EXPECT_FALSE(T["cut"].get<bool>());
    Joined += T["text"].get<std::string>();
  }
  EXPECT_GT(Texts(0, "Texto").size(), 2u);
  EXPECT_EQ(Joined, "Anticonstitucionalíssimamente");
}

TEST_F(EngineGrowth, ThePageFitAnswerCountsTheGrownBand) {
  Set("pTexto", "Ação Ação Ação Ação Ação");  // five lines, about 16.5 mm instead of 5
  Report.RepPrintSection(3);
  Report.RepPrintSection(3);
  Report.RepPrintSection(4);  // 15 mm left
  EXPECT_FALSE(Report.CanPrintSection({5}));
  EXPECT_FALSE(Report.CanPrintSection({3, 0}));
  Set("pTexto", "Ação");
  EXPECT_TRUE(Report.CanPrintSection({5}));
  Report.RepPrintSection(5);
  Set("pTexto", "Ação Ação Ação Ação Ação");
  Report.RepPrintSection(5);  // 10 mm left: the grown band goes on to the next sheet
  Engine->Finish(&Report);
  EXPECT_EQ(Sections(0), (std::vector<int>{3, 3, 4, 5}));
  EXPECT_EQ(Sections(1), (std::vector<int>{5}));
  EXPECT_NEAR(Pages()[1]["bands"][1]["height"].get<double>(), 5 * LineHeight(), 0.011);
}

TEST_F(EngineGrowth, SheetsCountWithinTheRecordAndNameTheEmployee) {
  Report.RepPrintSection(1);
  for (int I = 0; I < 6; ++I) Report.RepPrintSection(3);  // 10 + 60 | 60 | 60
  // Held until the record ends: memory goes with the longest record, not with the run.
  EXPECT_EQ(Pages().size(), 0u);
  Data->Next();
  Report.RepPrintSection(1);  // the next record starts a sheet of its own
  EXPECT_EQ(Pages().size(), 3u);
  Engine->Finish(&Report);
  ASSERT_EQ(Pages().size(), 4u);
  const char* Names[] = {"Ana Conceição", "Ana Conceição", "Ana Conceição", "Íris Gonçalves"};
  const char* Sheets[] = {"Folha 1 de 3", "Folha 2 de 3", "Folha 3 de 3", "Folha 1 de 1"};
  for (std::size_t P = 0; P < 4; ++P) {
    SCOPED_TRACE(P);
    EXPECT_EQ(Texts(P, "Nome")[0]["text"], Names[P]);
    EXPECT_EQ(Texts(P, "Folha")[0]["text"], Sheets[P]);
    EXPECT_EQ(Texts(P, "Continua").size(), P == 1 || P == 2 ? 1u : 0u);
    EXPECT_EQ(Texts(P, "Abre").size(), P == 0 || P == 3 ? 1u : 0u);
    // The line to initial stands in the footer of the sheets after the first only.
    for (const auto& B : Pages()[P]["bands"]) {
      if (B["kind"] == "pageFooter") {
        EXPECT_EQ(B["lines"].size(), P == 1 || P == 2 ? 1u : 0u);
      }
    }
    EXPECT_EQ(Pages()[P]["record"], P < 3 ? 1 : 2);
    EXPECT_EQ(Pages()[P]["sheet"], P < 3 ? P + 1 : 1);
    EXPECT_EQ(Pages()[P]["sheets"], P < 3 ? 3 : 1);
    // The run's own count stays beside it.
    EXPECT_EQ(Texts(P, "Pagina")[0]["text"], std::to_string(P + 1));
  }
}

TEST_F(EngineGrowth, AContinuedBlockRepeatsItsHeading) {
  Report.RepPrintSection(1);
  Report.RepPrintSection(11);
  for (int I = 0; I < 8; ++I) {
    Set("pDia", "Dia " + std::to_string(I));
    Report.RepPrintSection(12);  // six fit under the heading
  }
  Engine->Finish(&Report);
  EXPECT_EQ(Sections(0), (std::vector<int>{1, 11, 12, 12, 12, 12, 12, 12}));
  EXPECT_EQ(Sections(1), (std::vector<int>{11, 12, 12}));
  EXPECT_EQ(Texts(0, "Titulo")[0]["text"], "Carga Horária");
  EXPECT_EQ(Texts(1, "Titulo")[0]["text"], "Carga Horária (continuação)");
  EXPECT_EQ(Texts(1, "Dia")[0]["text"], "Dia 6");
}

TEST_F(EngineGrowth, TheTurnsOfADayStayOnOneSheet) {
  Report.RepPrintSection(1);
  Report.RepPrintSection(3);
  Report.RepPrintSection(11);
  // Monday's two turns, then Tuesday's three: its second turn does not fit, so its first goes with it.
  for (const char* Dia : {"Segunda-Feira", "", "Terça-Feira", "", ""}) {
    Set("pDia", Dia);
    Report.RepPrintSection(12);
  }
  Engine->Finish(&Report);
  EXPECT_EQ(Sections(0), (std::vector<int>{1, 3, 11, 12, 12}));
  EXPECT_EQ(Sections(1), (std::vector<int>{11, 12, 12, 12}));
  EXPECT_EQ(Texts(1, "Titulo")[0]["text"], "Carga Horária (continuação)");
  EXPECT_EQ(Texts(1, "Dia")[0]["text"], "Terça-Feira");
  // Moved bands sit under the repeated heading, one after the other.
  const json& Bands = Pages()[1]["bands"];
  EXPECT_NEAR(Bands[2]["y"].get<double>(), 20, 0.011);
  EXPECT_NEAR(Bands[3]["y"].get<double>(), 30, 0.011);
  EXPECT_NEAR(Texts(1, "Dia")[0]["field"]["y"].get<double>(), 20, 0.011);
}

TEST_F(EngineGrowth, AHeadingAloneAtTheFootOfASheetGoesOnWithItsDetail) {
  Report.RepPrintSection(1);
  Report.RepPrintSection(3);
  Report.RepPrintSection(3);
  Report.RepPrintSection(11);  // fills the sheet
  Set("pDia", "Segunda-Feira");
  Report.RepPrintSection(12);
  Engine->Finish(&Report);
  EXPECT_EQ(Sections(0), (std::vector<int>{1, 3, 3}));
  EXPECT_EQ(Sections(1), (std::vector<int>{11, 12}));
  EXPECT_EQ(Texts(1, "Titulo")[0]["text"], "Carga Horária");
}

TEST_F(EngineGrowth, ADayLongerThanASheetIsSplitAfterAll) {
  Report.RepPrintSection(1);
  Report.RepPrintSection(11);
  Set("pDia", "Segunda-Feira");
  Report.RepPrintSection(12);
  Set("pDia", "");
  for (int I = 0; I < 12; ++I) Report.RepPrintSection(12);
  Engine->Finish(&Report);
  // Moved once, with its heading, to a sheet of its own, then continued there: never an endless
  // run of sheets.
  ASSERT_EQ(Pages().size(), 3u);
  EXPECT_EQ(Sections(0), (std::vector<int>{1}));
  EXPECT_EQ(Sections(1), (std::vector<int>{11, 12, 12, 12, 12, 12, 12, 12}));
  EXPECT_EQ(Sections(2), (std::vector<int>{11, 12, 12, 12, 12, 12, 12}));
  EXPECT_EQ(Texts(2, "Titulo")[0]["text"], "Carga Horária (continuação)");
}

}  // namespace

namespace {

// A growing text longer than a page holds could show on no sheet past the page's body: it grows to
// the lines the body holds and is cut there, however long it is.
TEST_F(EngineGrowth, AGrowingTextStopsAtTheLinesAPageHolds) {
  std::string Long;
  while (Long.size() < 200000) Long += "Ação ";
  Set("pTexto", Long);
  Report.RepPrintSection(1);
  Engine->Finish(&Report);
  const auto Lines = Texts(0, "Texto");
  ASSERT_FALSE(Lines.empty());
  EXPECT_EQ(Lines.size(), static_cast<std::size_t>(80 / LineHeight()));
  EXPECT_TRUE(Lines.back()["cut"].get<bool>());
}

// A number cut to fit reads as another number, so the cut is said; words cut with the ellipsis
// read as what they are and are only drawn so.
TEST_F(EngineGrowth, ANumberCutToFitIsWarnedAbout) {
  struct TCase {
    const char* Value;
    bool Warned;
  };
  const TCase Cases[] = {{"1.000.000.000.000.000.000,00", true},
                         {"R$ 123.456.789.012.345,67", true},
                         {"1.000,00", false},
                         {"Auxílio por incapacidade temporária pago", false}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Value);
    std::vector<std::string> Warnings;
    SetWarningSink([&](const std::string& A) { Warnings.push_back(A); });
    OwnOut = std::make_unique<std::ostringstream>();
    Own = std::make_unique<TPageModelJson>(*OwnOut);
    TLayoutPageEngine E(Layout, *Own);
    Report.SetEngine(&E);
    Set("pValor", C.Value);
    Report.RepPrintSection(2);
    E.Finish(&Report);
    Report.SetEngine(Engine.get());
    SetWarningSink(nullptr);
    const auto Lines = Texts(0, "Dois");
    ASSERT_EQ(Lines.size(), 1u);
    EXPECT_EQ(Lines[0]["cut"].get<bool>(), C.Warned || std::string(C.Value).size() > 20);
    ASSERT_EQ(Warnings.size(), C.Warned ? 1u : 0u);
    if (C.Warned) {
      EXPECT_NE(Warnings[0].find("valor cortado para caber no campo pValor (seção 2"), std::string::npos)
          << Warnings[0];
      EXPECT_NE(Warnings[0].find(C.Value), std::string::npos) << Warnings[0];
    }
  }
}

}  // namespace

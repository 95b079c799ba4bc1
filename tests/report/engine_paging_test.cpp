// Pagination rules of the page engine, observed through the page model: page-fit answers, bands
// moving to the next page, forced page ends, captions and alignment changed by name, long texts
// cut inside their field, header values from the row current when the page starts.
#include <algorithm>
#include <sstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include "engine_fixture.h"
#include "host/report/PageEngine.h"
#include "host/report/PageModelJson.h"

using nlohmann::json;

namespace {

// A 100 x 100 mm page without margins: header 10, footer 10, so 80 mm of body.
const char* SmallLayout = R"({
  "name": "teste", "unit": "mm",
  "page": {"width": 100, "height": 100, "margins": {"left": 0, "top": 0, "right": 0, "bottom": 0}},
  "font": {"size": 8},
  "pageHeader": {"height": 10, "elements": [{"type": "field", "x": 0, "y": 2, "w": 100, "h": 5, "field": "Nome"}]},
  "pageFooter": {"height": 10, "elements": [{"type": "field", "x": 0, "y": 2, "w": 100, "h": 5, "system": "page", "prefix": "Folha "},
                                             {"type": "field", "x": 50, "y": 2, "w": 50, "h": 5, "system": "date", "align": "npqaRight"}]},
  "sections": [
    {"section": 1, "height": 30, "elements": [{"type": "label", "name": "Titulo", "x": 0, "y": 0, "w": 100, "h": 5, "caption": "Primeira"},
                                              {"type": "field", "name": "Valor", "x": 10, "y": 10, "w": 30, "h": 5, "param": "pValor"}]},
    {"section": 11, "height": 10, "next": 12, "elements": [{"type": "label", "x": 0, "y": 0, "w": 100, "h": 5, "caption": "Cabeçalho"}]},
    {"section": 12, "height": 10, "elements": [{"type": "field", "x": 0, "y": 0, "w": 100, "h": 5, "param": "pValor"}]}
  ]})";

// The tests call the report as a plug-in would; the report drives the engine, the engine hands
// finished pages to Model, and Model writes them as JSON lines into Out. Expectations are made on
// what Pages() reads back, not on the engine's own state.
class EnginePaging : public ::testing::Test {
 protected:
  void SetUp() override {
    Layout = LayoutFromJson(json::parse(SmallLayout));
    Report.GetParams().Add(TParamDef{"pValor", "text", "curto", "Valor", "edit"});
    Data = std::make_unique<TnClientDataSet>();
    Data->FieldDefs().Add("Nome", TFieldType::ftString);
    Data->CreateDataSet();
    Data->LoadRow({Variant("Empresa Ágil")});
    Data->LoadRow({Variant("Empresa Ébano")});
    // Puts the cursor back on the first row after loading; the header tests count on "Empresa
    // Ágil" being current when the first page starts.
    Data->First();
    Report.SetDataSet(Data.get());
    Engine = std::make_unique<TLayoutPageEngine>(Layout, Model);
    // A fixed date makes the footer text the same on whatever day the test runs.
    Engine->SetPrintDate(EncodeDate(2026, 1, 5));
    Report.SetEngine(Engine.get());
  }
  // The pages written so far, read back a line at a time as a tool reads them.
  const std::vector<json>& Pages() {
    // Each call reads the output again from the start into Read and returns a reference to it. The
    // next call, also one made through Sections() or Texts(), clears Read, so a reference into an
    // earlier result must not be used after it.
    std::istringstream In(Out.str());
    TPageModelReader Reader(In);
    Read.clear();
    for (json Page; Reader.Next(Page);) Read.push_back(std::move(Page));
    return Read;
  }
  // Section numbers of the bands of a page, header and footer left out.
  std::vector<int> Sections(std::size_t APage) {
    std::vector<int> Result;
    for (const auto& B : Pages()[APage]["bands"]) {
      if (B["kind"] == "section") Result.push_back(B["section"].get<int>());
    }
    return Result;
  }
  // Returns copies, which stay valid when Pages() runs again. Texts without an "object" entry
  // count as having an empty name, and the order is that of the bands on the page.
  std::vector<json> Texts(std::size_t APage, const std::string& AObject) {
    std::vector<json> Result;
    for (const auto& B : Pages()[APage]["bands"]) {
      for (const auto& T : B["texts"]) {
        if (T.value("object", "") == AObject) Result.push_back(T);
      }
    }
    return Result;
  }

  // The order matters: Model is initialised with Out, and Engine, declared last, is destroyed
  // before the layout and model passed to it.
  TLayout Layout;
  TnrwReport Report;
  std::unique_ptr<TnClientDataSet> Data;
  std::ostringstream Out;
  TPageModelJson Model{Out};
  std::vector<json> Read;
  std::unique_ptr<TLayoutPageEngine> Engine;
};

TEST_F(EnginePaging, PageFitTurnsFalseWhenHeadingAndFirstDetailNoLongerFit) {
  Report.RepPrintSection(1);
  Report.RepPrintSection(1);                      // 20 mm left
  EXPECT_TRUE(Report.CanPrintSection({11, 1}));   // 10 + 10
  EXPECT_FALSE(Report.CanPrintSection({11, 2}));  // 10 + 2 x 10
  Report.RepPrintSection(12);                     // 10 mm left
  // The second number in the braces counts the detail bands wanted after the heading. Without it
  // the heading alone is measured: its 10 mm fill the remaining 10 mm exactly, and an exact fit
  // counts as fitting.
  EXPECT_TRUE(Report.CanPrintSection({11}));
  EXPECT_FALSE(Report.CanPrintSection({11, 1}));
  // The heading pattern: a page end, then the heading opens the next page.
  Report.SetCSLIsPageEnd(true);
  // After the page end the same question that just failed is answered for a fresh page of 80 mm.
  EXPECT_TRUE(Report.CanPrintSection({11, 1}));
  Report.RepPrintSection(11);
  Engine->Finish(&Report);
  ASSERT_EQ(Pages().size(), 2u);
  // Only printed sections appear here; asking whether a section fits places nothing.
  EXPECT_EQ(Sections(0), (std::vector<int>{1, 1, 12}));
  EXPECT_EQ(Sections(1), (std::vector<int>{11}));
}

TEST_F(EnginePaging, BandThatDoesNotFitGoesToNextPageWithHeaderAndSequentialSheets) {
  for (int I = 0; I < 3; ++I) Report.RepPrintSection(1);  // 90 mm in an 80 mm body
  Engine->Finish(&Report);
  ASSERT_EQ(Pages().size(), 2u);
  EXPECT_EQ(Sections(0), (std::vector<int>{1, 1}));
  EXPECT_EQ(Sections(1), (std::vector<int>{1}));
  for (std::size_t P = 0; P < 2; ++P) {
    // This reference points into Read, so nothing in the rest of the loop body may call Pages(),
    // Sections() or Texts().
    const auto& Bands = Pages()[P]["bands"];
    EXPECT_EQ(Bands.front()["kind"], "pageHeader");
    EXPECT_EQ(Bands.back()["kind"], "pageFooter");
    EXPECT_EQ(Bands.back()["texts"][0]["text"], "Folha " + std::to_string(P + 1));
    EXPECT_EQ(Bands.back()["texts"][1]["text"], "05/01/2026");
  }
  // The band on page 2 starts right under the header.
  EXPECT_DOUBLE_EQ(Pages()[1]["bands"][1]["y"].get<double>(), 10.0);
}

TEST_F(EnginePaging, ForcedPageEndStartsNewPageButNeverAnEmptyOne) {
  // Four requests leave two pages: the first finds nothing placed, the next two count as one end,
  // and the last has no band after it, so Finish adds no third page.
  Report.SetCSLIsPageEnd(true);  // nothing placed yet
  Report.RepPrintSection(12);
  Report.SetCSLIsPageEnd(true);
  Report.SetCSLIsPageEnd(true);  // twice in a row
  Report.RepPrintSection(12);
  Report.SetCSLIsPageEnd(true);  // after the last band
  Engine->Finish(&Report);
  ASSERT_EQ(Pages().size(), 2u);
  EXPECT_EQ(Sections(0), (std::vector<int>{12}));
  EXPECT_EQ(Sections(1), (std::vector<int>{12}));
}

TEST_F(EnginePaging, HeaderShowsTheRowCurrentWhenThePageStarts) {
  Report.RepPrintSection(1);
  // Page 1 must keep the first row in its header although the cursor is already on the second when
  // that page is written; page 2 takes the second.
  Data->Next();  // the plug-in moves on before asking for the page end
  Report.SetCSLIsPageEnd(true);
  Report.RepPrintSection(1);
  Engine->Finish(&Report);
  ASSERT_EQ(Pages().size(), 2u);
  EXPECT_EQ(Pages()[0]["bands"][0]["texts"][0]["text"], "Empresa Ágil");
  EXPECT_EQ(Pages()[1]["bands"][0]["texts"][0]["text"], "Empresa Ébano");
}

TEST_F(EnginePaging, CaptionAndAlignmentChangedByNameShowFromTheNextBand) {
  Report.RepPrintSection(1);
  Report.SetObjCaption("Titulo", "Segunda");
  // The field is named "Valor" in the layout, so this call also proves that object names are
  // matched without regard to case.
  Report.SetObjProperty("VALOR", "Alignment", "npqaRight");
  Report.RepPrintSection(1);
  Report.SetObjProperty("Valor", "Alignment", "npqaCenter");
  Report.RepPrintSection(1);
  Engine->Finish(&Report);
  // Two 30 mm bands fill 60 of the 80 mm, so the third, centred one lands on the second page. The
  // changed caption is still in force there, while the first band keeps the text it was placed
  // with.
  ASSERT_EQ(Pages().size(), 2u);
  auto Titles = Texts(0, "Titulo");
  ASSERT_EQ(Titles.size(), 2u);
  EXPECT_EQ(Titles[0]["text"], "Primeira");
  EXPECT_EQ(Titles[1]["text"], "Segunda");
  EXPECT_EQ(Texts(1, "Titulo")[0]["text"], "Segunda");
  auto Left = Texts(0, "Valor")[0], Right = Texts(0, "Valor")[1], Center = Texts(1, "Valor")[0];
  // The field starts at 10 and is 30 wide: its right edge is 40 and its centre 25, the value
  // expected for the centred text.
  const double FieldRight = 10 + 30;
  EXPECT_NEAR(Left["x"].get<double>(), 10 + TTextFitter::Padding, 0.01);
  EXPECT_NEAR(Right["x"].get<double>() + Right["w"].get<double>(), FieldRight - TTextFitter::Padding, 0.02);
  EXPECT_NEAR(Center["x"].get<double>() + Center["w"].get<double>() / 2, 25.0, 0.02);
}

TEST_F(EnginePaging, TooLongTextIsCutWithEllipsisInsideItsField) {
  const std::string Long = "Companheiro(a) com o(a) qual tenha filho ou viva há mais de 5 (cinco) anos";
  struct TCase {
    std::string Text;
    bool Cut;
  };
  for (const TCase& C : {TCase{"curto", false}, TCase{Long, true}, TCase{"Ação", false}}) {
    // The parameter is set before its band is printed and changed again afterwards; the checks
    // below show that a placed band keeps the value it was printed with.
    Report.GetParams().SetValues("pValor", C.Text);
    Report.RepPrintSection(1);
  }
  Engine->Finish(&Report);
  auto Values = Texts(0, "Valor");
  ASSERT_EQ(Values.size(), 2u);
  // The third band moved to the second page, so its value is fetched from there; Values then
  // follows the order of the cases.
  Values.push_back(Texts(1, "Valor").at(0));
  // The ellipsis character in UTF-8, three bytes long, which is why lengths below are counted in
  // bytes.
  const std::string Ellipsis = "\xE2\x80\xA6";
  for (const auto& T : Values) {
    const auto& F = T["field"];
    EXPECT_GE(T["x"].get<double>(), F["x"].get<double>()) << T;
    EXPECT_LE(T["x"].get<double>() + T["w"].get<double>(), F["x"].get<double>() + F["w"].get<double>()) << T;
    EXPECT_GE(T["y"].get<double>(), F["y"].get<double>()) << T;
    EXPECT_LE(T["y"].get<double>() + T["h"].get<double>(), F["y"].get<double>() + F["h"].get<double>() + 0.01) << T;
  }
  EXPECT_EQ(Values[0]["text"], "curto");
  const std::string Cut = Values[1]["text"];
  EXPECT_TRUE(Values[1]["cut"].get<bool>());
  // More than six bytes in all, so at least four bytes of the text itself remain before the
  // ellipsis; it also keeps the substr positions from going below zero.
  ASSERT_GT(Cut.size(), Ellipsis.size() + 3);
  EXPECT_EQ(Cut.substr(Cut.size() - Ellipsis.size()), Ellipsis);
  // rfind with position 0 can match only at the very start, so this is a prefix test: what stands
  // before the ellipsis must be the beginning of Long, unchanged.
  EXPECT_EQ(Long.rfind(Cut.substr(0, Cut.size() - Ellipsis.size()), 0), 0u) << "the cut keeps the start";
  EXPECT_EQ(Values[2]["text"], "Ação");
  EXPECT_FALSE(Values[2]["cut"].get<bool>());
}

TEST_F(EnginePaging, UnknownSectionRaisesNamingIt) {
  try {
    Report.RepPrintSection(99);
    FAIL() << "no exception";
  } catch (const Exception& E) {
    EXPECT_NE(E.Message().find("99"), std::string::npos) << E.Message();
  }
}

TEST_F(EnginePaging, RunWithoutBandsStillGivesOnePage) {
  // Finish has to produce a page of its own accord here, as no band ever started one; that page
  // holds no section bands.
  Engine->Finish(&Report);
  ASSERT_EQ(Pages().size(), 1u);
  EXPECT_TRUE(Sections(0).empty());
}

TEST_F(EnginePaging, EachPageIsWrittenWhenItEndsAndReadsBackAsItsOwnLine) {
  Report.RepPrintSection(1);
  Report.RepPrintSection(1);
  EXPECT_TRUE(Out.str().empty());  // the first page is still open
  Report.RepPrintSection(1);       // does not fit: the first page is written now
  // The output can be read in the middle of a run because a page goes out as a whole line once it
  // ends.
  ASSERT_EQ(Pages().size(), 1u);
  EXPECT_EQ(Pages()[0]["number"], 1);
  EXPECT_EQ(Pages()[0]["unit"], "mm");
  Engine->Finish(&Report);
  ASSERT_EQ(Pages().size(), 2u);
  EXPECT_EQ(Model.PagesWritten(), 2);
  const std::string Text = Out.str();
  // One line end per page: a page is never spread over several lines, which is what lets the
  // reader take it line by line.
  EXPECT_EQ(std::count(Text.begin(), Text.end(), '\n'), 2);
  EXPECT_EQ(Pages()[1]["number"], 2);
  EXPECT_EQ(Sections(1), std::vector<int>({1}));
}

TEST(PageModelReader, RefusesALineThatIsNotAPageNamingIt) {
  struct TCase {
    const char* Text;
    int Pages;  // read before the failure
    bool Fails;
  };
  // The first case has a blank line between two pages, which the reader skips. The second fails on
  // JSON that breaks off, the third on valid JSON that is an array instead of a page object.
  const TCase Cases[] = {
      {"{\"bands\":[]}\n\n{\"bands\":[]}\n", 2, false},
      {"{\"bands\":[]}\n{\"bands\":[\n", 1, true},
      {"[1,2]\n", 0, true},
  };
  for (const TCase& C : Cases) {
    std::istringstream In(C.Text);
    TPageModelReader Reader(In);
    int Pages = 0;
    json Page;
    try {
      while (Reader.Next(Page)) ++Pages;
      // Reached only when the reader came to the end without an exception.
      EXPECT_FALSE(C.Fails) << C.Text;
    } catch (const Exception& E) {
      EXPECT_TRUE(C.Fails) << C.Text;
      // The failing cases hold no blank lines, so the bad line is the one after the pages already
      // read: one page read means the message must name "Linha 2".
      EXPECT_NE(E.Message().find("Linha " + std::to_string(Pages + 1)), std::string::npos) << E.Message();
    }
    // Checked on both paths, so the pages before a bad line must have been delivered first.
    EXPECT_EQ(Pages, C.Pages) << C.Text;
  }
}

}  // namespace

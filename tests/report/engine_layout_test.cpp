// The record's layout: every section, label and field the record prints is offered, the closing
// sections hold the compact columns of both arrangements, nothing overlaps and everything stays
// on the page; plus the loader's expansion of compound elements and its error messages.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include "engine_fixture.h"
#include "host/report/PageEngine.h"
#include "host/report/PageModelJson.h"

using namespace enginefx;
using nlohmann::json;

namespace {

// Collects the names of the parameters a band's fields print. Labels and fields with another
// source are passed over, and a name used by two fields counts once, so the checks below cannot
// tell how often a parameter is drawn.
std::set<std::string> ParamsOf(const TLayoutBand& ABand) {
  std::set<std::string> Result;
  for (const auto& E : ABand.Elements) {
    if (E.Kind == TElementKind::Field && E.Source == TFieldSource::Param) Result.insert(E.SourceName);
  }
  return Result;
}

std::set<std::string> NamesOf(const TLayoutBand& ABand, TElementKind AKind) {
  std::set<std::string> Result;
  for (const auto& E : ABand.Elements) {
    if (E.Kind == AKind && !E.Name.empty()) Result.insert(E.Name);
  }
  return Result;
}

// Builds the names from AFrom to ATo, both included. With a skip, every group of ASkipEvery names
// loses the one at offset ASkipAt: ("R", 151, 230, 5, 3) drops R154, R159 and so on up to R229,
// leaving 64 of 80. The default of 0 is tested first, so the remainder is never taken by zero.
std::set<std::string> Numbered(const char* APrefix, int AFrom, int ATo, int ASkipEvery = 0, int ASkipAt = -1) {
  std::set<std::string> Result;
  for (int N = AFrom; N <= ATo; ++N) {
    if (ASkipEvery > 0 && (N - AFrom) % ASkipEvery == ASkipAt) continue;
    Result.insert(APrefix + std::to_string(N));
  }
  return Result;
}

// std::includes needs both ranges sorted the same way, which two std::set give. The order is that
// of text, with "R10" before "R2", but that does no harm as both sides share it. An empty APart is
// always included.
bool Includes(const std::set<std::string>& AAll, const std::set<std::string>& APart) {
  return std::includes(AAll.begin(), AAll.end(), APart.begin(), APart.end());
}

}  // namespace

TEST(EngineLayout, OffersEverySectionTheRecordPrints) {
  const TLayout& L = RecordLayout();
  EXPECT_NEAR(L.PageWidth, 297, 1e-9);
  EXPECT_NEAR(L.PageHeight, 210, 1e-9);
  for (int S : {8, 9, 10, 37, 38}) EXPECT_NE(L.FindSection(S), nullptr) << S;
  for (int S = 11; S <= 32; ++S) EXPECT_NE(L.FindSection(S), nullptr) << S;
  // These sections are headings, each followed by the section numbered one higher. The ASSERT
  // leaves the test on a missing one before the next line would dereference null.
  for (int Heading : {11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31, 37}) {
    ASSERT_NE(L.NextOf(Heading), nullptr) << Heading;
    EXPECT_EQ(L.NextOf(Heading)->Section, Heading + 1);
  }
  // The record's main section and its closing section share the first page.
  EXPECT_LE(L.FindSection(8)->Height + L.FindSection(9)->Height, L.BodyHeight());
  // So do those of the labour-ministry layouts, with room for a wrapped line or two.
  EXPECT_LE(L.FindSection(8)->Height + L.FindSection(10)->Height + 5, L.BodyHeight());
  // Room at the left for binding or punching.
  EXPECT_GE(L.MarginLeft, 20);
  // A section taller than the body would not fit even on an empty page.
  for (const auto& [N, Band] : L.Sections) EXPECT_LE(Band.Height, L.BodyHeight()) << N;
}

TEST(EngineLayout, SectionsShowTheParametersAndObjectsTheRecordWrites) {
  const TLayout& L = RecordLayout();
  const auto Main = ParamsOf(*L.FindSection(8));
  for (const char* P : {"pEnderecoCompleto", "pInsalubridade", "pPericulosidade", "pHorarioSemanal", "pHorarioSabado",
                        "pRepouso", "pSalExtenso", "pNomePai", "pNomeMae", "pConjugue", "pIdade", "pCodDep", "pNomeDep",
                        "pNascDep", "pParentDep"}) {
    EXPECT_TRUE(Main.count(P)) << P;
  }
  // The bare name and the suffixes 1 to 9 make ten names for each of these parameters, so a suffix
  // of 10 must not appear.
  for (const char* P : {"pCodDep", "pNomeDep", "pNascDep", "pParentDep"}) {
    EXPECT_TRUE(Includes(Main, Numbered(P, 1, 9))) << P;
    EXPECT_FALSE(Main.count(std::string(P) + "10"));
  }
  // Normal arrangement: vacations R0-R59, contributions R60-R92, position and salary R151-R230
  // whose fourth value of each row is always empty and not shown.
  const auto Normal = ParamsOf(*L.FindSection(9));
  EXPECT_TRUE(Includes(Normal, Numbered("R", 0, 92)));
  EXPECT_TRUE(Includes(Normal, Numbered("R", 151, 230, 5, 3)));
  // Includes accepts extra names, so the ones that must stay away are checked apart: R93, the
  // first past the contributions, and R154, the first of the values left out (151 + 3).
  EXPECT_FALSE(Normal.count("R93") || Normal.count("R154"));
  // Labour-ministry arrangement: R0-R215 all shown.
  const auto Mte = ParamsOf(*L.FindSection(10));
  EXPECT_TRUE(Includes(Mte, Numbered("R", 0, 215)));
  EXPECT_FALSE(Mte.count("R216"));

  struct TDetail {
    int Section;
    std::set<std::string> Params;
  };
  const TDetail Details[] = {{12, Numbered("C", 1, 10)},
                             {14, Numbered("C", 1, 4)},
                             {16, Numbered("C", 1, 12)},
                             {18, Numbered("C", 1, 7)},
                             {20, Numbered("C", 1, 6)},
                             {22, Numbered("C", 1, 5)},
                             {24, Numbered("C", 1, 6)},
                             {26, Numbered("C", 1, 8)},
                             // C4 stays off the annotation lines: that block never writes it, so it would show whatever
                             // an earlier history left there.
                             {28, {"C1", "C2", "C3", "pObserv"}},
                             {30, Numbered("C", 1, 4)},
                             {32, Numbered("C", 1, 6)},
                             {38, {"C1", "C2", "C3", "C5", "C6"}}};
  // Equality, unlike Includes, also fails when a section shows a parameter that is not listed,
  // which is how a C4 on the annotation lines would be noticed.
  for (const auto& D : Details) EXPECT_EQ(ParamsOf(*L.FindSection(D.Section)), D.Params) << D.Section;
  // Leaves and stability periods take title and captions from C1-C5.
  EXPECT_EQ(ParamsOf(*L.FindSection(13)), Numbered("C", 1, 5));
  EXPECT_TRUE(ParamsOf(*L.FindSection(27)).count("pDescrObserv"));
  for (int S : {27, 29})
    EXPECT_TRUE(Includes(NamesOf(*L.FindSection(S), TElementKind::Label), Numbered("Etiqueta", 41, 45))) << S;
  EXPECT_TRUE(Includes(NamesOf(*L.FindSection(30), TElementKind::Field), {"ECarDia", "ECarEntra", "ECarSai"}));
}

TEST(EngineLayout, NothingOverlapsAndEverythingStaysOnThePage) {
  const TLayout& L = RecordLayout();
  std::vector<const TLayoutBand*> Bands = {&L.PageHeader, &L.PageFooter};
  // The binding has to be a reference: Bands keeps the address of each band inside the layout, and
  // that of a loop copy would dangle after its round.
  for (const auto& [N, Band] : L.Sections) Bands.push_back(&Band);
  for (const TLayoutBand* B : Bands) {
    std::vector<const TLayoutElement*> Texts;
    for (const auto& E : B->Elements) {
      // Width and height may be negative for an element drawn leftwards or upwards. The far edge
      // therefore ignores a negative extent, while the near edge is the smaller of the two ends.
      const double X2 = E.X + std::max(0.0, E.W), Y2 = E.Y + std::max(0.0, E.H);
      EXPECT_GE(std::min(E.X, E.X + E.W), -1e-9) << B->Section << " " << E.Name;
      EXPECT_LE(X2, L.BodyWidth() + 1e-6) << B->Section << " " << E.Name << " " << E.SourceName;
      EXPECT_GE(std::min(E.Y, E.Y + E.H), -1e-9) << B->Section;
      EXPECT_LE(Y2, B->Height + 1e-6) << B->Section << " " << E.Name << " " << E.SourceName;
      // Only texts are compared with each other, since boxes and lines are meant to lie around or
      // beside them.
      if (E.Kind == TElementKind::Label || E.Kind == TElementKind::Field) Texts.push_back(&E);
    }
    for (std::size_t I = 0; I < Texts.size(); ++I) {
      for (std::size_t J = I + 1; J < Texts.size(); ++J) {
        const auto& A = *Texts[I];
        const auto& C = *Texts[J];
        // The shared extent on an axis is the smaller far edge less the larger near edge. Texts
        // spanning 0 to 10 and 8 to 20 share 10 - 8 = 2, and a gap gives a negative number. Two
        // texts overlap only when both axes share more than 0.01, so neighbours that just touch
        // pass.
        const double Ox = std::min(A.X + A.W, C.X + C.W) - std::max(A.X, C.X);
        const double Oy = std::min(A.Y + A.H, C.Y + C.H) - std::max(A.Y, C.Y);
        EXPECT_FALSE(Ox > 0.01 && Oy > 0.01) << "section " << B->Section << ": " << A.Caption << A.SourceName
                                             << " overlaps " << C.Caption << C.SourceName;
      }
    }
  }
}

TEST(EngineLayout, EveryPlacedTextOfARunStaysInsideItsField) {
  TnrwReport Report;
  DefineLayoutParams(RecordLayout(), Report.GetParams());
  auto Data = Employees(2);
  Report.SetDataSet(Data.get());
  std::stringstream Out;
  TPageModelJson Model(Out);
  TLayoutPageEngine Engine(RecordLayout(), Model);
  Report.SetEngine(&Engine);
  // The run uses the labour-ministry arrangement with 30 details, so the closing section checked
  // here is the fuller one.
  SampleRun(Report, *Data, true, 30);
  // The model writes to the same stream the reader takes its pages from, so the run has to be
  // finished before reading starts.
  Engine.Finish(&Report);
  std::size_t Count = 0;
  TPageModelReader Reader(Out);
  for (json Page; Reader.Next(Page);) {
    for (const auto& Band : Page["bands"]) {
      for (const auto& T : Band["texts"]) {
        const auto& F = T["field"];
        ++Count;
        // Each text carries the rectangle of the field it was placed in, so the check needs no
        // lookup in the layout. The 0.01 absorbs rounding in the written numbers.
        EXPECT_GE(T["x"].get<double>() + 0.01, F["x"].get<double>()) << T;
        EXPECT_LE(T["x"].get<double>() + T["w"].get<double>(), F["x"].get<double>() + F["w"].get<double>() + 0.01) << T;
        EXPECT_LE(T["y"].get<double>() + T["h"].get<double>(), F["y"].get<double>() + F["h"].get<double>() + 0.01) << T;
        EXPECT_LE(Band["y"].get<double>(), T["y"].get<double>() + 0.01);
      }
      // A section's band has to end by 210 - 8 - 6 = 196. Bands of other kinds are not held to
      // that limit.
      if (Band["kind"] == "section") {
        EXPECT_LE(Band["y"].get<double>() + Band["height"].get<double>(), 210 - 8 - 6 + 0.01);
      }
    }
  }
  // Without a minimum count, a run that produced no pages or no texts would pass every check
  // above.
  EXPECT_GT(Count, 400u);
}

TEST(EngineLayout, RepeatAndCellExpandWithNumberedNames) {
  // The repeat runs with v = 60, 63 and 66, moving down 4 each round. Each round adds its two
  // fields in order, giving elements 0 to 5; the cell then adds a box, a label and a field as 6 to
  // 8, nine in all.
  const TLayout L = LayoutFromJson(json::parse(R"({
    "sections": [{"section": 5, "height": 20, "elements": [
      {"type": "repeat", "count": 3, "start": 60, "step": 3, "dy": 4, "elements": [
        {"type": "field", "x": 0, "y": 1, "w": 10, "h": 4, "param": "R{v}"},
        {"type": "field", "x": 10, "y": 1, "w": 10, "h": 4, "param": "R{v+2}", "name": "N{v-60}"}]},
      {"type": "cell", "x": 30, "y": 0, "w": 40, "h": 7, "caption": "Nome", "field": "NomeFunc"}]}]})"));
  const auto& E = L.FindSection(5)->Elements;
  ASSERT_EQ(E.size(), 9u);
  EXPECT_EQ(E[0].SourceName, "R60");
  EXPECT_EQ(E[1].SourceName, "R62");
  EXPECT_EQ(E[1].Name, "N0");
  // Element 5 is the second field of the last round, where v is 66: v+2 gives R68 and v-60 gives
  // N6.
  EXPECT_EQ(E[5].SourceName, "R68");
  EXPECT_EQ(E[5].Name, "N6");
  // Element 4 is the first field of the last round: its own y of 1 plus two steps of 4.
  EXPECT_DOUBLE_EQ(E[4].Y, 9.0);
  EXPECT_EQ(E[6].Kind, TElementKind::Box);
  EXPECT_EQ(E[7].Kind, TElementKind::Label);
  EXPECT_EQ(E[7].Caption, "Nome");
  EXPECT_EQ(E[8].Source, TFieldSource::DataField);
  EXPECT_GT(E[8].Y, E[7].Y);
  // The cell's value sits under its caption and ends exactly at the bottom of the cell, 0 + 7.
  EXPECT_NEAR(E[8].Y + E[8].H, 7.0, 1e-9);
}

TEST(EngineLayout, FaultsNameTheirPlace) {
  struct TCase {
    const char* Json;
    const char* Expected;
  };
  // Each case pairs a faulty layout with a piece of text its message must hold. The last one,
  // 4294967300, is 2^32 + 4: cut to 32 bits it would become 4, a section that exists, and the
  // fault would go unnoticed.
  const TCase Cases[] = {
      {R"({"sections": [{"section": 3, "height": 5, "elements": [{"type": "circle"}]}]})", "seção 3"},
      {R"({"sections": [{"section": 3, "height": 5, "elements": [{"type": "field", "x": 0}]}]})", "param"},
      {R"({"sections": [{"section": 4, "height": 5, "elements": [{"type": "label", "align": "middle"}]}]})", "middle"},
      {R"({"sections": [{"section": 2}, {"section": 2}]})", "repetida"},
      {R"({"sections": 7})", "sections"},
      // Numbers far out of range are refused before any narrowing cast.
      {R"({"sections": [{"section": 99999999999}]})", "número de seção"},
      {R"({"sections": [{"section": 1, "next": 1e300}]})", "next"},
      {R"({"sections": [{"section": 1, "height": 5, "elements": [{"type": "repeat", "count": 2, "start": 1e19,
          "elements": []}]}]})",
       "start"},
      {R"({"sections": [{"section": 1, "height": 5, "elements": [{"type": "field", "param": "p", "lines": 4e9}]}]})",
       "lines"},
      {R"({"sections": [{"section": 1, "height": 5, "elements": [{"type": "repeat", "count": 2, "elements":
          [{"type": "label", "name": "L{v+99999999999999999999}"}]}]}]})",
       "deslocamento fora do alcance"},
      {R"({"sections": [{"section": 4, "height": 5, "elements": [{"type": "label", "show": "sometimes"}]}]})",
       "sometimes"},
      {R"({"sections": [{"section": 4, "height": 5, "elements": [{"type": "label", "wrap": "yes"}]}]})", "wrap"},
      {R"({"sections": [{"section": 4, "height": 5, "elements": [{"type": "field", "system": "sheets"}]}]})", "sheets"},
      {R"({"recordSection": 9, "sections": [{"section": 4, "height": 5}]})", "recordSection"},
      {R"({"recordSection": 4294967300, "sections": [{"section": 4, "height": 5}]})", "recordSection"},
  };
  for (const auto& C : Cases) {
    try {
      LayoutFromJson(json::parse(C.Json));
      // Reached only when the loader raised nothing. The failure is not fatal, so the remaining
      // cases still run.
      ADD_FAILURE() << "accepted: " << C.Json;
    } catch (const EConvertError& E) {
      EXPECT_NE(E.Message().find(C.Expected), std::string::npos) << E.Message();
    }
  }
  EXPECT_THROW(LoadLayout("/nonexistent/layout.json"), Exception);
}

// A value of the wrong type is one Portuguese line naming its key and what it should be, never the
// JSON library's own text.
TEST(EngineLayout, TypeErrorsNameTheKeyAndTheTypeItTakes) {
  struct TCase {
    const char* Json;
    const char* Expected;
  };
  // The same key is tried at several depths, since a font can stand on the layout, a section or an
  // element. Neither 1 nor null passes for a boolean, nor "7" for a number.
  const TCase Cases[] = {
      {R"({"font": {"bold": 1}, "sections": []})", "\"bold\" deve ser true ou false"},
      {R"({"sections": [{"section": 1, "height": 5, "elements": [{"type": "label", "font": {"bold": "sim"}}]}]})",
       "\"bold\" deve ser true ou false"},
      {R"({"sections": [{"section": 1, "font": {"bold": null}}]})", "\"bold\" deve ser true ou false"},
      {R"({"font": 3, "sections": []})", "\"font\" deve ser um objeto"},
      {R"({"font": {"size": "7"}, "sections": []})", "\"size\" deve ser um número"},
      {R"({"font": {"family": 7}, "sections": []})", "\"family\" deve ser um texto"},
      {R"({"page": [210, 297], "sections": []})", "\"page\" deve ser um objeto"},
      {R"({"page": {"margins": 10}, "sections": []})", "\"margins\" deve ser um objeto"},
      {R"({"name": false, "sections": []})", "\"name\" deve ser um texto"},
      {R"({"sections": [{"section": 1, "height": 5, "elements": [{"type": "box", "fill": "cinza"}]}]})",
       "\"fill\" deve ser um número"},
  };
  for (const auto& C : Cases) {
    try {
      LayoutFromJson(json::parse(C.Json));
      ADD_FAILURE() << "accepted: " << C.Json;
    } catch (const EConvertError& E) {
      EXPECT_NE(E.Message().find(C.Expected), std::string::npos) << E.Message();
      // The JSON library starts its own messages with "[json.exception.", so this text would show
      // that one had leaked through.
      EXPECT_EQ(E.Message().find("json.exception"), std::string::npos) << E.Message();
    }
  }
}

TEST(EngineLayout, AFileThatIsNotJsonSaysWhereInPortuguese) {
  const std::string Path = std::string(FICHA_BIN_DIR) + "/engine_test_out/nao_json.layout.json";
  std::filesystem::create_directories(std::string(FICHA_BIN_DIR) + "/engine_test_out");
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // loaded. The closing brace, where an array value or "]" was due, is the 15th byte, the position
  // the message must give.
  std::ofstream(Path) << "{\"sections\": [}";
  try {
    LoadLayout(Path);
    ADD_FAILURE() << "accepted";
  } catch (const Exception& E) {
    EXPECT_NE(E.Message().find("não é JSON válido: erro de sintaxe perto do byte 15"), std::string::npos)
        << E.Message();
    EXPECT_EQ(E.Message().find("json.exception"), std::string::npos) << E.Message();
  }
}

TEST(EngineLayout, OneTypeScaleAndBoxesOfARowEndingTogether) {
  const TLayout& L = RecordLayout();
  std::vector<const TLayoutBand*> Bands = {&L.PageHeader, &L.PageFooter};
  for (const auto& [N, Band] : L.Sections) Bands.push_back(&Band);
  // Holds the sections that another one names as its Next, which are the detail lines under a
  // heading. A Next of 0 means there is none.
  std::set<int> Details;
  for (const auto& [N, Band] : L.Sections) {
    if (Band.Next != 0) Details.insert(Band.Next);
  }
  for (const TLayoutBand* B : Bands) {
    for (const auto& E : B->Elements) {
      if (E.Kind != TElementKind::Label && E.Kind != TElementKind::Field) continue;
      // Captions and labels one size under the values, titles one over.
      EXPECT_TRUE(E.Font.Size == 6 || E.Font.Size == 7 || E.Font.Size == 8.5) << B->Section << " " << E.Font.Size;
      EXPECT_EQ(E.Font.Family, "DejaVu Sans Condensed");
      // A parameter counts as a value in a detail section, or anywhere if its name starts with R.
      // Elsewhere a C parameter may be a caption, as C1 to C5 are in section 13, and may keep the
      // smaller size.
      const bool Value = E.Kind == TElementKind::Field && E.Source == TFieldSource::Param &&
                         (Details.count(B->Section) || E.SourceName[0] == 'R');
      if (Value) {
        EXPECT_GE(E.Font.Size, 7) << B->Section << " " << E.SourceName;
      }
    }
  }
  // The frames of the closing sections' columns end at one height: every frame with none below it
  // ends where the lowest one does.
  for (int S : {9, 10}) {
    std::vector<const TLayoutElement*> Frames;
    for (const auto& E : L.FindSection(S)->Elements) {
      // A negative Fill marks a box without shading; shaded boxes are not frames and would distort
      // the comparison.
      if (E.Kind == TElementKind::Box && E.Fill < 0) Frames.push_back(&E);
    }
    ASSERT_GE(Frames.size(), 3u) << S;
    double Lowest = 0;
    for (const auto* F : Frames) Lowest = std::max(Lowest, F->Y + F->H);
    for (const auto* F : Frames) {
      bool Below = false;
      for (const auto* G : Frames) {
        // G lies below F when its top is at or under F's bottom and their horizontal spans cross.
        // With F over x 0 to 50 ending at y 40, a G over x 20 to 60 starting at 40 counts, but one
        // starting at x 50 does not. F never counts as below itself unless it is almost flat, so
        // it needs no exclusion.
        Below = Below || (G->Y >= F->Y + F->H - 0.01 && G->X < F->X + F->W && F->X < G->X + G->W);
      }
      if (!Below) {
        EXPECT_NEAR(F->Y + F->H, Lowest, 0.01) << S << " x " << F->X;
      }
    }
  }
}

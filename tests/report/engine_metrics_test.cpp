// The width-table fitter of the builds without Pango must print the same texts as the Pango
// fitter: every caption of the layout and texts like the database's, over field widths, sizes,
// weights and line counts. Positions may differ by a hair; texts, cuts and line counts may not.
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include "host/report/FontMetrics.h"
#include "host/report/TextFitter.h"

namespace {

// Every family the layouts name, and the engine's default one.
std::set<std::string> LayoutFamilies() {
  std::set<std::string> F{TFontDef().Family};
  std::ifstream In(std::string(FICHA_SOURCE_DIR) + "/reports/FichaRegPaisagem.layout.json");
  std::stringstream S;
  S << In.rdbuf();
  // The tree is walked with an explicit stack of values. A node is moved out before the pop, so
  // pushing its children, which may reallocate the vector, cannot disturb the node being read.
  std::vector<nlohmann::json> Stack{nlohmann::json::parse(S.str())};
  while (!Stack.empty()) {
    const nlohmann::json J = std::move(Stack.back());
    Stack.pop_back();
    if (J.is_object()) {
      for (auto It = J.begin(); It != J.end(); ++It) {
        if (It.key() == "family" && It->is_string()) F.insert(It->get<std::string>());
        // All members are pushed, scalars too; those match neither branch when popped and simply
        // drop out.
        Stack.push_back(*It);
      }
    } else if (J.is_array()) {
      for (const auto& E : J) Stack.push_back(E);
    }
  }
  return F;
}

// The fixed texts cover what line breaking can trip over: runs of blanks, leading and trailing
// blanks, tabs, both kinds of line end, hyphens and slashes, accents, typographic quotes and a
// long word without blanks. The set drops captions that occur more than once and gives a stable
// order.
std::vector<std::string> Corpus() {
  std::set<std::string> Texts = {
      "Sindicato dos Trabalhadores nas Indústrias de Construção e do Mobiliário de São José",
      "MARIA APARECIDA DOS SANTOS OLIVEIRA",
      "José Ávila Gonçalves Júnior",
      "Rua Dr. Antônio Ferreira, 1.234 - apto 56",
      "Segunda a Sexta-feira das 08:00 às 12:00 e das 13:00 às 17:48; Sábado das 08:00 às 12:00",
      "Auxiliar Administrativo II",
      "AVENIDA BRIGADEIRO FARIA LIMA",
      "1.234.567,89",
      "31/12/2024",
      "123.456.789-09",
      "Licença-maternidade prorrogada",
      "dois  brancos   e fim  ",
      "  começa com brancos",
      "a - b -- c / d /e",
      "Ré-\nvisão  \n\nfinal",
      "termina com brancos  ",
      "ab  \r\ncd  ",
      "Afastamento por acidente de trabalho (CAT nº 12345/2023)",
      "W.A. Tavares & Filhos Ltda.",
      "Vila Yolanda",
      "AVTAR LTDA",
      "Toyota",
      "Folha 1 de 12",
      "Observação: “texto” — fim…",
      "Primeira linha\nSegunda linha da anotação",
      "   ",
      "Rua\r\nNúmero\tcom tabulação",
      "Contribuição 12-2023/01 e 2023/02",
      "ABC123DEF456GHI789JKL"};
  std::ifstream In(std::string(FICHA_SOURCE_DIR) + "/reports/FichaRegPaisagem.layout.json");
  std::stringstream S;
  S << In.rdbuf();
  const nlohmann::json Layout = nlohmann::json::parse(S.str());
  // Every caption anywhere in the layout.
  std::vector<const nlohmann::json*> Stack{&Layout};
  while (!Stack.empty()) {
    // Here the stack holds pointers into Layout, which stays alive and unchanged until the
    // function returns.
    const nlohmann::json* J = Stack.back();
    Stack.pop_back();
    if (J->is_object()) {
      for (auto It = J->begin(); It != J->end(); ++It) {
        if (It.key() == "caption" && It->is_string() && !It->get<std::string>().empty())
          Texts.insert(It->get<std::string>());
        Stack.push_back(&*It);
      }
    } else if (J->is_array()) {
      for (const auto& E : *J) Stack.push_back(&E);
    }
  }
  return {Texts.begin(), Texts.end()};
}

}  // namespace

TEST(EngineMetrics, TableFitterPrintsThePangoFittersTexts) {
  TTextFitter Pango;
  TMetricsFitter Table;
  const std::vector<std::string> Texts = Corpus();
  // The fixed list has 29 texts, so passing 50 needs at least 22 further captions from the layout;
  // a walk that found none would stop here.
  ASSERT_GT(Texts.size(), 50u);
  const std::set<std::string> FamilyNames = LayoutFamilies();
  // An unknown family falls back to another table instead of failing, so comparing the returned
  // name with the requested one is what reveals a missing table.
  for (const std::string& Familia : FamilyNames)
    EXPECT_EQ(FindFontMetrics(Familia, false).Family, Familia) << "no table";
  int Cases = 0, Differ = 0;
  for (const std::string& Familia : FamilyNames)
    for (const std::string& Text : Texts) {
      for (double Size : {5.0, 7.0, 9.0}) {
        for (bool Bold : {false, true}) {
          for (int Lines : {1, 2, 3, 0}) {
            // The steps run from 4.0 to 89.0, 51 widths. Growing fields start at 10.8, which
            // leaves 47, so one text in one font takes 3 x 51 + 47 = 200 fits.
            for (double W = 4.0; W <= 90.0; W += 1.7) {
              // A growing field narrower than a few letters is no real field (Pango's lines there
              // end where one letter alone does not fit).
              if (Lines == 0 && W < 10) continue;
              TTextRequest R;
              R.Text = Text;
              R.W = W;
              R.H = 4.0 * Lines;
              R.Font = TFontDef{Familia, Size, Bold};
              // 0: a growing field, as many lines as the text takes.
              R.MaxLines = Lines == 0 ? 1 : Lines;
              R.Grow = Lines == 0;
              std::size_t PiecesA = 0, PiecesB = 0;
              const auto A = Pango.Fit(R, &PiecesA);
              const auto B = Table.Fit(R, &PiecesB);
              ++Cases;
              // Sizes are compared first and the loop stops once Same is false, so B is never
              // indexed past its end.
              bool Same = A.size() == B.size() && PiecesA == PiecesB;
              for (std::size_t I = 0; Same && I < A.size(); ++I) Same = A[I].Text == B[I].Text && A[I].Cut == B[I].Cut;
              if (!Same) {
                ++Differ;
                // Only the first ten differences are spelled out, to keep the log readable; Differ
                // keeps counting and the final check reports the total.
                if (Differ <= 10) {
                  std::string Pa, Ta;
                  for (const auto& L : A) Pa += "[" + L.Text + "]";
                  for (const auto& L : B) Ta += "[" + L.Text + "]";
                  ADD_FAILURE() << Familia << " size " << Size << (Bold ? " bold" : "") << " lines " << Lines
                                << " width " << W << "\n  pango: " << Pa << "\n  table: " << Ta;
                }
              } else if (!A.empty()) {
                // Widths agree to well under a tenth of a millimetre.
                EXPECT_NEAR(A[0].W, B[0].W, 0.05) << Text;
              }
            }
          }
        }
      }
    }
  EXPECT_EQ(Differ, 0) << "of " << Cases << " fits";
}

TEST(EngineMetrics, UnknownCharactersAndFamiliesFallBack) {
  // The fallback keeps the requested weight: false gives the regular face.
  const TFontMetrics& Regular = FindFontMetrics("No Such Family", false);
  EXPECT_STREQ(Regular.Family, "DejaVu Sans");
  EXPECT_FALSE(Regular.Bold);
  EXPECT_TRUE(FindFontMetrics("DejaVu Sans", true).Bold);
  // A character missing from the table is given the width of "n", so it still takes up room on the
  // line.
  EXPECT_EQ(Regular.Advance(U'\U0001F600'), Regular.Advance(U'n'));
  EXPECT_GT(TMetricsFitter::Width(TFontDef{}, "WWW"), TMetricsFitter::Width(TFontDef{}, "iii"));
  TTextFitter Pango;
  // Line height is held to exact equality, unlike the widths above, because it decides how many
  // lines fit into a field.
  for (const TFontDef& F : {TFontDef{}, TFontDef{"DejaVu Sans", 5, true}, TFontDef{"DejaVu Sans", 9, false}})
    EXPECT_DOUBLE_EQ(TMetricsFitter::LineHeightMm(F), Pango.LineHeight(F)) << F.Size;
}

// Texts far longer than any record prints are fitted a window at a time and cut from their start;
// the table fitter measures only as far as a line can reach. Both still print what fitting the
// whole text gives, and a growing field stops at the lines a page holds.
TEST(EngineMetrics, LongTextsFitAsTheirWholeWouldAndGrowOnlyToAPage) {
  TTextFitter Pango;
  TMetricsFitter Table;
  const std::string Words[] = {"Maria ", "José ", "da ", "Conceição ", "Silva-Araújo ", "R$ 1.000,00 ", "(31) "};
  std::vector<std::string> Texts(3);
  for (std::size_t I = 0; Texts[0].size() < 20000; ++I) {
    Texts[0] += Words[I % 7];
    Texts[1] += Words[I % 7].substr(0, Words[I % 7].size() - 1);
    Texts[2] += Words[I % 7] + (I % 5 == 4 ? "\n" : "");
  }
  int Cases = 0;
  for (const std::string& Text : Texts) {
    for (double W : {12.0, 47.3, 130.0}) {
      for (int Lines : {1, 3, 0}) {
        for (int GrowLines : {7, 100000}) {
          if (Lines != 0 && GrowLines != 7) continue;
          TTextRequest R;
          R.Text = Text;
          R.W = W;
          R.H = 4.0 * Lines;
          R.Font = TFontDef{"DejaVu Sans Condensed", 7.0, false};
          R.MaxLines = Lines == 0 ? 1 : Lines;
          R.Grow = Lines == 0;
          R.GrowLines = GrowLines;
          std::size_t PiecesA = 0, PiecesB = 0;
          const auto A = Pango.Fit(R, &PiecesA);
          const auto B = Table.Fit(R, &PiecesB);
          ++Cases;
          ASSERT_EQ(PiecesA, PiecesB) << "width " << W << " lines " << Lines << " grow " << GrowLines;
          ASSERT_EQ(A.size(), B.size());
          for (std::size_t I = 0; I < A.size(); ++I) {
            EXPECT_EQ(A[I].Text, B[I].Text) << "line " << I << " width " << W << " lines " << Lines;
            EXPECT_EQ(A[I].Cut, B[I].Cut) << "line " << I;
          }
          if (Lines == 0 && GrowLines == 7) {
            EXPECT_EQ(PiecesA, 7u);
            ASSERT_FALSE(A.empty());
            EXPECT_TRUE(A.back().Cut);
          }
          if (Lines == 0 && GrowLines == 100000) {
            EXPECT_GT(PiecesA, 100u);
          }
        }
      }
    }
  }
  EXPECT_EQ(Cases, 36);
}

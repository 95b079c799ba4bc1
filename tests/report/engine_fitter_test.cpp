// The fitter keeps what it fitted and shaped for texts met again: a fit taken from there must place
// the text exactly as a fresh one would, for any field, and past the caches' bounds the drawn
// texts must still be the fitted ones.
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>
#include "engine_fixture.h"
#include "host/pdf/PdfWriter.h"
#include "host/report/TextFitter.h"
#include "tests/support/TempDir.h"

using namespace enginefx;
namespace fs = std::filesystem;

namespace {

void ExpectSameLines(const std::vector<TFittedLine>& AExpected, const std::vector<TFittedLine>& AActual,
                     const std::string& AWhat) {
  ASSERT_EQ(AExpected.size(), AActual.size()) << AWhat;
  for (std::size_t I = 0; I < AExpected.size(); ++I) {
    // Exact comparison on purpose: a reused fit must not move a text by any amount.
    EXPECT_EQ(AExpected[I].Text, AActual[I].Text) << AWhat << " line " << I;
    EXPECT_EQ(AExpected[I].X, AActual[I].X) << AWhat << " line " << I;
    EXPECT_EQ(AExpected[I].Y, AActual[I].Y) << AWhat << " line " << I;
    EXPECT_EQ(AExpected[I].W, AActual[I].W) << AWhat << " line " << I;
    EXPECT_EQ(AExpected[I].H, AActual[I].H) << AWhat << " line " << I;
    EXPECT_EQ(AExpected[I].Cut, AActual[I].Cut) << AWhat << " line " << I;
  }
}

std::vector<TFittedLine> FreshFit(const TTextRequest& ARequest) {
  TTextFitter Fresh;
  return Fresh.Fit(ARequest);
}

}  // namespace

TEST(EngineFitter, ReusedFitsMatchFreshOnesWhateverTheFieldShape) {
  const std::string Long = "Sindicato dos Trabalhadores nas Indústrias de Construção e do Mobiliário de São José";
  struct TCase {
    std::string Text;
    double W, H;
    int MaxLines;
    bool Bold;
  };
  // The same texts in fields that differ in one thing each: a key that missed any of them would
  // hand one field the fit of another.
  const TCase Cases[] = {
      {"Nome do Empregado", 60, 4, 1, false},
      {"Nome do Empregado", 60, 4, 1, true},
      {"Nome do Empregado", 18, 4, 1, false},
      {"Nome do Empregado", 4, 4, 1, false},
      {Long, 60, 4, 1, false},
      {Long, 60, 12, 3, false},
      {Long, 60, 7, 3, false},
      {Long, 60, 12, 2, false},
      {Long, 30, 12, 3, false},
      {"Linha um\nLinha dois", 60, 4, 1, false},
      {"Linha um\nLinha dois", 60, 9, 2, false},
  };
  const TAlignment Alignments[] = {TAlignment::Left, TAlignment::Center, TAlignment::Right};
  TTextFitter Shared;
  for (int Round = 0; Round < 2; ++Round) {
    int N = 0;
    for (const TCase& C : Cases) {
      for (TAlignment A : Alignments) {
        TTextRequest R;
        R.Text = C.Text;
        R.X = 10.3 + N * 7.77 + Round * 31.1;
        R.Y = 20.1 + N * 3.33 + Round * 17.9;
        R.W = C.W;
        R.H = C.H;
        R.MaxLines = C.MaxLines;
        R.Font.Bold = C.Bold;
        R.Alignment = A;
        ++N;
        ExpectSameLines(FreshFit(R), Shared.Fit(R), "case " + std::to_string(N) + " round " + std::to_string(Round));
      }
    }
  }
  TTextRequest Wrapped;
  Wrapped.Text = Long;
  Wrapped.W = 30;
  Wrapped.H = 12;
  Wrapped.MaxLines = 3;
  const auto Lines = Shared.Fit(Wrapped);
  ASSERT_EQ(Lines.size(), 3u) << "the table above must keep a wrapped and cut case";
  EXPECT_TRUE(Lines.back().Cut);
}

// A wrapped field's text that fits on one line is taken as it is, without laying it out wrapped;
// anything in it that breaks a line whatever the width must still break it.
TEST(EngineFitter, AWrappedFieldBreaksWhereTheTextSaysEvenWhenItWouldFitOneLine) {
  struct TCase {
    std::string Text;
    std::vector<std::string> Lines;
  };
  const std::string LineSeparator = "\xE2\x80\xA8", ParagraphSeparator = "\xE2\x80\xA9";
  const TCase Cases[] = {
      {"Curitiba", {"Curitiba"}},
      {"Rua Carlos Gomes, 2916   ", {"Rua Carlos Gomes, 2916"}},
      {"Ação\nCoração", {"Ação", "Coração"}},
      {"Ação\r\nCoração", {"Ação", "Coração"}},
      {"Ação" + LineSeparator + "Coração", {"Ação" + LineSeparator, "Coração"}},  // the separator stays
      {"Ação" + ParagraphSeparator + "Coração", {"Ação", "Coração"}},
      {"Sindicato dos Trabalhadores nas Indústrias de Construção",
       {"Sindicato dos Trabalhadores", "nas Indústrias de Construção"}},
  };
  TTextFitter Fitter;
  for (const TCase& C : Cases) {
    TTextRequest R;
    R.Text = C.Text;
    R.W = 42;
    R.H = 12;
    R.MaxLines = 3;
    const auto Lines = Fitter.Fit(R);
    ASSERT_EQ(Lines.size(), C.Lines.size()) << C.Text;
    for (std::size_t I = 0; I < Lines.size(); ++I) {
      EXPECT_EQ(Lines[I].Text, C.Lines[I]) << C.Text;
      EXPECT_FALSE(Lines[I].Cut) << C.Text;
    }
    // The same one-line text in a one-line field of that width sits where the wrapped one does.
    if (C.Lines.size() == 1) {
      TTextRequest One = R;
      One.Text = C.Lines[0];
      One.MaxLines = 1;
      const auto Single = Fitter.Fit(One);
      ASSERT_EQ(Single.size(), 1u);
      EXPECT_EQ(Single[0].W, Lines[0].W) << C.Text;
    }
  }
}

TEST(EngineFitter, PastTheCacheBoundsFitsAndDrawnTextsStayRight) {
  const TTempDir Dir("engine_fitter");
  const fs::path Path = Dir / "fitter_bounds.pdf";
  const std::size_t Count = std::max(TTextFitter::ShapedCapacity, TTextFitter::FittedCapacity) + 300;
  auto RequestFor = [](std::size_t AIndex) {
    TTextRequest R;
    R.Text = "Matrícula " + std::to_string(100000 + AIndex) + (AIndex % 5 == 0 ? " com um complemento comprido" : "");
    R.X = 15 + static_cast<double>(AIndex % 4) * 60;
    R.Y = 10 + static_cast<double>(AIndex % 40) * 4.5;
    R.W = 40;
    R.H = 4;
    return R;
  };
  {
    TPdfWriter Pdf(Path.string(), "Limites", "Teste");
    std::size_t Cut = 0;
    // The first texts again at the end, after everything fitted for them has been pushed out.
    for (std::size_t Pass = 0; Pass < 2; ++Pass) {
      const std::size_t End = Pass == 0 ? Count : 40;
      for (std::size_t I = 0; I < End; ++I) {
        if (I % 160 == 0) {
          if (I > 0 || Pass > 0) Pdf.EndPage();
          Pdf.BeginPage(0, 297, 210);
        }
        const TTextRequest R = RequestFor(I);
        const auto Lines = Pdf.Fitter().Fit(R);
        ExpectSameLines(FreshFit(R), Lines, "text " + std::to_string(I) + " pass " + std::to_string(Pass));
        Cut += !Lines.empty() && Lines[0].Cut;
        Pdf.Text("", R, Lines);
      }
    }
    Pdf.EndPage();
    Pdf.Commit();
    EXPECT_GT(Cut, 0u) << "some texts must be cut, so the ellipsis path is crossed as well";
  }
  const std::string Text = RunCommand("pdftotext -raw '" + Path.string() + "' -");
  for (std::size_t I : {std::size_t{1}, std::size_t{2}, std::size_t{37}, Count - 1}) {
    const std::string Expected = "Matrícula " + std::to_string(100000 + I);
    EXPECT_NE(Text.find(Expected), std::string::npos) << Expected;
  }
  // Each of the first texts is drawn twice: once at the start, once after the caches were full.
  std::size_t Seen = 0;
  for (std::size_t At = Text.find("Matrícula 100001"); At != std::string::npos;
       At = Text.find("Matrícula 100001", At + 1)) {
    ++Seen;
  }
  EXPECT_EQ(Seen, 2u);
  fs::remove(Path);
}

// The glyphs the fitter shaped for a text, compared with those of a real layout of it: size,
// baseline, runs, fonts and every glyph's index and position. APlain false: the text is drawn from
// its layout, so there are no glyphs of the fitter's to compare.
void ExpectShapedAsLayout(TTextFitter& Fitter, const TFontDef& Font, const std::string& Text, bool Bold, bool& APlain) {
  APlain = false;
  TTextRequest R;
  R.Text = Text;
  R.W = 400;
  R.H = 5;
  R.Font = Font;
  const std::string What = Text + (Bold ? " (bold)" : "");
  const auto Lines = Fitter.Fit(R);
  ASSERT_EQ(Lines.size(), 1u) << What;
  ASSERT_EQ(Lines[0].Text, Text) << What;
  const TGlyphLine& Glyphs = Fitter.GlyphsFor(Font, Text);
  PangoLayout* Layout = Fitter.LayoutFor(Font, Text);
  int W = 0, H = 0;
  pango_layout_get_size(Layout, &W, &H);
  EXPECT_EQ(Lines[0].W, static_cast<double>(W) / PANGO_SCALE * (25.4 / 72.0)) << What;
  EXPECT_EQ(Lines[0].H, static_cast<double>(H) / PANGO_SCALE * (25.4 / 72.0)) << What;
  APlain = Glyphs.Plain;
  if (!APlain) return;  // drawn from the layout itself
  EXPECT_EQ(Glyphs.Baseline, pango_layout_get_baseline(Layout)) << What;
  PangoLayoutLine* Line = pango_layout_get_line_readonly(Layout, 0);
  ASSERT_EQ(static_cast<std::size_t>(g_slist_length(Line->runs)), Glyphs.Runs.size()) << What;
  std::size_t RunIndex = 0;
  int X = 0;
  for (GSList* L = Line->runs; L != nullptr; L = L->next, ++RunIndex) {
    auto* Run = static_cast<PangoGlyphItem*>(L->data);
    const TGlyphLine::TRun& Ours = Glyphs.Runs[RunIndex];
    EXPECT_EQ(Ours.X, X) << What;
    EXPECT_EQ(Ours.Text, Text.substr(Run->item->offset, Run->item->length)) << What;
    EXPECT_EQ(Ours.Font.get(), pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(Run->item->analysis.font))) << What;
    std::vector<TGlyphLine::TGlyph> Theirs;
    int Position = 0;
    for (int I = 0; I < Run->glyphs->num_glyphs; ++I) {
      const PangoGlyphInfo& G = Run->glyphs->glyphs[I];
      if (G.glyph != PANGO_GLYPH_EMPTY && !(G.glyph & PANGO_GLYPH_UNKNOWN_FLAG)) {
        Theirs.push_back({G.glyph, Position + G.geometry.x_offset, G.geometry.y_offset});
      }
      Position += G.geometry.width;
    }
    ASSERT_EQ(Ours.Glyphs.size(), Theirs.size()) << What;
    for (std::size_t I = 0; I < Theirs.size(); ++I) {
      EXPECT_EQ(Ours.Glyphs[I].Index, Theirs[I].Index) << What << " glyph " << I;
      EXPECT_EQ(Ours.Glyphs[I].Dx, Theirs[I].Dx) << What << " glyph " << I;
      EXPECT_EQ(Ours.Glyphs[I].Dy, Theirs[I].Dy) << What << " glyph " << I;
    }
    X += pango_glyph_string_get_width(Run->glyphs);
  }
}

// A text is shaped without a layout where it can be: its size, baseline and glyphs must be what a
// one-line layout of it gives, to the unit, or the PDF would move.
TEST(EngineFitter, AShapedTextIsWhatALayoutOfItGives) {
  const std::string Texts[] = {
      "Nome do Empregado",
      "Ação Coração Sindicato São José",
      "  espaços à frente e atrás  ",
      " ",
      "1.380,00",
      "16/08/2021",
      "AVATAR To Wa Ty fi fl ffi",                         // kerning and ligatures
      "e\xCC\x81 a\xCC\x83",                               // combining marks
      "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1",          // Greek
      "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",  // Cyrillic
      "\xE5\x8C\x97\xE4\xBA\xAC",                          // CJK: another font, or none
      "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",                  // right to left
      "abc \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D def",
      "so\xC2\xAD"
      "bre",             // soft hyphen
      "x\xE2\x80\x8Dy",  // zero-width joiner
      "a\xC2\xA0"
      "b",  // no-break space
      TTextFitter::Ellipsis,
      "Rua Carlos Gomes, 2916 \xE2\x80\xA6",
  };
  TTextFitter Fitter;
  std::size_t Plain = 0, Count = 0;
  for (const bool Bold : {false, true}) {
    TFontDef Font;
    Font.Bold = Bold;
    for (const std::string& Text : Texts) {
      bool IsPlain = false;
      ASSERT_NO_FATAL_FAILURE(ExpectShapedAsLayout(Fitter, Font, Text, Bold, IsPlain));
      ++Count;
      if (IsPlain) ++Plain;
    }
  }
  // Only the texts of an unknown script, right to left, or with characters that leave a cluster
  // without a glyph are drawn from a layout; the others must be compared glyph by glyph.
  EXPECT_GE(Plain * 3, Count * 2);
}

// A text of Latin letters, or of none, below U+0100 takes the item of an earlier text of its kind
// without being itemized again, once each of its characters came out in that item's font: every
// such character, after letters and after digits, must still shape as a layout shapes it.
TEST(EngineFitter, ATextOfKnownCharactersShapesAsALayoutOfIt) {
  std::vector<std::string> Characters;
  for (gunichar C = 0x20; C < 0x100; ++C) {
    if (C >= 0x7F && C < 0xA0) continue;
    char Buffer[8];
    Characters.emplace_back(Buffer, static_cast<std::size_t>(g_unichar_to_utf8(C, Buffer)));
  }
  for (const bool Bold : {false, true}) {
    TTextFitter Fitter;
    TFontDef Font;
    Font.Bold = Bold;
    std::size_t Plain = 0, Count = 0;
    // First met inside other texts, then as texts of their own and in other orders: the latter are
    // the ones that take a known item.
    for (const char* Pattern : {"Ab%sc", "1%s2", "%s", "%s %scA", "9 %s%s0", "x%s%s"}) {
      for (const std::string& C : Characters) {
        std::string Text = Pattern;
        for (std::size_t At; (At = Text.find("%s")) != std::string::npos;) Text.replace(At, 2, C);
        if (Text.find_first_not_of(' ') == std::string::npos) continue;
        bool IsPlain = false;
        ASSERT_NO_FATAL_FAILURE(ExpectShapedAsLayout(Fitter, Font, Text, Bold, IsPlain));
        ++Count;
        if (IsPlain) ++Plain;
      }
    }
    EXPECT_GE(Plain * 10, Count * 9);
  }
}

// A field of fixed height holds the lines that fit in it and no more, whatever its line limit
// allows: no line of a wrapped text runs below the box.
TEST(EngineFitter, AFixedHeightFieldHoldsOnlyTheLinesThatFitInIt) {
  const std::string Long = "Sindicato dos Trabalhadores nas Indústrias de Construção e do Mobiliário de São José";
  TTextFitter Fitter;
  const double Line = Fitter.LineHeight(TFontDef{});
  struct TCase {
    double Lines;  // the field's height in lines of the font
    int MaxLines;
    std::size_t Expected;
  };
  const TCase Cases[] = {
      {3, 3, 3}, {2.999, 3, 2}, {2, 3, 2}, {2.5, 5, 2}, {1.999, 3, 1}, {0.5, 3, 1}, {10, 3, 3}, {4, 4, 4},
  };
  for (const TCase& C : Cases) {
    TTextRequest R;
    R.Text = Long;
    R.X = 5;
    R.Y = 40;
    R.W = 30;
    R.H = C.Lines * Line;
    R.MaxLines = C.MaxLines;
    const auto Lines = Fitter.Fit(R);
    const std::string What = std::to_string(C.Lines) + " lines high, at most " + std::to_string(C.MaxLines);
    ASSERT_EQ(Lines.size(), C.Expected) << What;
    EXPECT_TRUE(Lines.back().Cut) << What;
    if (C.Lines >= 1) {
      for (const TFittedLine& L : Lines) EXPECT_LE(L.Y + Line, R.Y + R.H + 1e-9) << What << ": " << L.Text;
    }
  }
}

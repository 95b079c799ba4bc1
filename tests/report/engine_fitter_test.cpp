// The fitter keeps what it fitted and shaped for texts met again: a fit taken from there must place
// the text exactly as a fresh one would, for any field, and past the caches' bounds the drawn
// texts must still be the fitted ones.
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include "engine_fixture.h"
#include "host/pdf/PdfWriter.h"
#include "host/report/TextFitter.h"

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
  const fs::path Dir = fs::path(FICHA_BIN_DIR) / "engine_test_out";
  fs::create_directories(Dir);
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

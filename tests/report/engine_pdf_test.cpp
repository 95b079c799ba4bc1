// The record rendered to PDF through the real layout: a valid file with embedded fonts, the
// values in reading order with their accents, metadata, and no file left behind without Commit.
#include <filesystem>
#include <sstream>
#include <gtest/gtest.h>
#include "engine_fixture.h"
#include "host/report/PageEngine.h"
#include "host/pdf/Metadata.h"
#include "host/pdf/PdfWriter.h"
#include "tests/support/TempDir.h"

using namespace enginefx;
namespace fs = std::filesystem;

namespace {

// Each test runs in a process of its own (CTest), so the folder is the test's own.
const fs::path& OutDir() {
  static const TTempDir Dir("engine_pdf");
  return Dir.Path();
}

void RenderSample(const fs::path& APath, bool AMte, int ADetails) {
  TnrwReport Report;
  DefineLayoutParams(RecordLayout(), Report.GetParams());
  auto Data = Employees(3);
  Report.SetDataSet(Data.get());
  TPdfWriter Pdf(APath.string(), "Ficha de Registro de Empregado", "Departamento Pessoal");
  TLayoutPageEngine Engine(RecordLayout(), Pdf);
  Engine.SetPrintDate(EncodeDate(2026, 12, 22));
  Report.SetEngine(&Engine);
  SampleRun(Report, *Data, AMte, ADetails);
  Engine.Finish(&Report);
  Pdf.Commit();
}

// A text of 9 points in a box AWidth wide; a label is the layout's own, a value the data's.
void DrawText(TPdfWriter& APdf, const std::string& AText, double AX, double AY, double AWidth, bool ALabel) {
  TTextRequest R;
  R.Text = AText;
  R.Label = ALabel;
  R.X = AX;
  R.Y = AY;
  R.W = AWidth;
  R.H = 6;
  R.Font.Size = 9;
  APdf.Text("", R, APdf.Fitter().Fit(R));
}

}  // namespace

TEST(EnginePdf, ValidFileWithEmbeddedFontsAndValuesInOrder) {
  const fs::path Path = OutDir() / "ficha_normal.pdf";
  RenderSample(Path, false, 12);
  ASSERT_TRUE(fs::exists(Path));
  EXPECT_EQ(TemporariesBeside(Path.string()), 0);

  int Rc = -1;
  RunCommand("qpdf --check '" + Path.string() + "' 2>&1", &Rc);
  EXPECT_EQ(Rc, 0);

  const std::string Fonts = RunCommand("pdffonts '" + Path.string() + "'");
  EXPECT_NE(Fonts.find("DejaVuSans"), std::string::npos) << Fonts;
  // Every font line (after the two heading lines) says "yes" in the emb column.
  std::size_t Lines = 0, Pos = 0;
  for (int Skip = 0; Skip < 2; ++Skip) Pos = Fonts.find('\n', Pos) + 1;
  while (Pos < Fonts.size()) {
    std::size_t End = Fonts.find('\n', Pos);
    std::string Line = Fonts.substr(Pos, End - Pos);
    if (!Line.empty()) {
      ++Lines;
      EXPECT_NE(Line.find(" yes "), std::string::npos) << Line;
    }
    Pos = End == std::string::npos ? Fonts.size() : End + 1;
  }
  EXPECT_GE(Lines, 2u);

  const std::string Info = RunCommand("pdfinfo '" + Path.string() + "'");
  EXPECT_NE(Info.find("Ficha de Registro de Empregado"), std::string::npos) << Info;
  EXPECT_NE(Info.find("Departamento Pessoal"), std::string::npos);
  EXPECT_NE(Info.find("841.89 x 595.2"), std::string::npos) << "A4 landscape";

  const std::string Text = RunCommand("pdftotext -layout '" + Path.string() + "' -");
  // Every sheet names its employee and counts within the record; the document's own page count
  // runs on in the footer.
  const char* Expected[] = {"Ficha de Registro de Empregado",
                            "Folha 1 de 2",
                            "Indústria Paranaense de Móveis Ltda.",
                            "12.345.678/0001-90",
                            "João da Conceição",
                            "João da Conceição",
                            "São José dos Pinhais",
                            "Antônio da Conceição",
                            "R$ 2.345,60",
                            "dois mil, trezentos e quarenta e cinco reais",
                            "Pedro Henrique Araújo da Conceição",
                            "Assinatura do Empregado",
                            "Histórico de Salários",
                            "Reajuste salarial",
                            "Impresso em 22/12/2026",
                            "Página 1 do documento",
                            "continuação",
                            "Folha 2 de 2",
                            "João da Conceição",
                            "Histórico de Salários (continuação)",
                            "Reajuste salarial",
                            "Afastamentos",
                            "Auxílio-doença",
                            "Carga Horária",
                            "Terça-Feira",
                            "Sábado",
                            "Página 2 do documento",
                            "Folha 1 de 2",
                            "Maria Antônia Gonçalves",
                            "Folha 1 de 2",
                            "José Estêvão Araújo"};
  std::size_t At = 0;
  for (const char* E : Expected) {
    std::size_t Found = Text.find(E, At);
    ASSERT_NE(Found, std::string::npos) << "missing or out of order: " << E;
    At = Found;
  }
  // Each employee starts on a new page.
  EXPECT_NE(Text.find("Página 6 do documento"), std::string::npos);
  EXPECT_EQ(Text.find("Página 7 do documento"), std::string::npos);
  // The condensed face of the layout is the one embedded.
  EXPECT_NE(Fonts.find("DejaVuSansCondensed"), std::string::npos) << Fonts;
}

TEST(EnginePdf, WithoutCommitNoFileIsLeft) {
  const fs::path Path = OutDir() / "aborted.pdf";
  fs::remove(Path);
  {
    TnrwReport Report;
    DefineLayoutParams(RecordLayout(), Report.GetParams());
    TPdfWriter Pdf(Path.string(), "t", "a");
    TLayoutPageEngine Engine(RecordLayout(), Pdf);
    Report.SetEngine(&Engine);
    Report.RepPrintSection(8);
    EXPECT_TRUE(fs::exists(Pdf.TemporaryPath()));
  }
  EXPECT_FALSE(fs::exists(Path));
  EXPECT_EQ(TemporariesBeside(Path.string()), 0);
}

TEST(EnginePdf, UnwritablePathRaises) { EXPECT_THROW(TPdfWriter("/nonexistent-dir/x.pdf", "t", "a"), Exception); }

// A band drawn twice on each of six pages: a fill under everything, a caption, a rule and a value
// that changes. The caption changes from page 4 on. What stays the same is written once, as a
// form every page refers to; the file stays clean for qpdf and every page shows what it was given.
TEST(EnginePdf, FixedContentIsWrittenOnceAndEveryPageShowsItsOwnTexts) {
  const fs::path Path = OutDir() / "fixed_content.pdf";
  {
    TPdfWriter Pdf(Path.string(), "t", "a");
    auto Text = [&](const std::string& AText, double AX, double AY, bool ALabel) {
      DrawText(Pdf, AText, AX, AY, 80, ALabel);
    };
    for (int Page = 1; Page <= 6; ++Page) {
      Pdf.BeginPage(Page, 297, 210);
      for (int Band = 0; Band < 2; ++Band) {
        const double Y = 20 + Band * 60;
        Pdf.BeginBand("section", 5, Y, 40);
        Pdf.Box(10, Y, 200, 30, 0.2, 0.9);
        Text(Page < 4 ? "Rótulo fixo" : "Outro rótulo", 12, Y + 2, true);
        Pdf.Line(10, Y + 10, 210, Y + 10, 0.3);
        Text("Valor " + std::to_string(Page) + "." + std::to_string(Band), 12, Y + 12, false);
      }
      Pdf.EndPage();
    }
    Pdf.Commit();
  }
  int Rc = -1;
  const std::string Check = RunCommand("qpdf --check '" + Path.string() + "' 2>&1", &Rc);
  EXPECT_EQ(Rc, 0) << Check;
  for (int Page = 1; Page <= 6; ++Page) {
    const std::string P = std::to_string(Page);
    const std::string Text = RunCommand("pdftotext -f " + P + " -l " + P + " '" + Path.string() + "' -");
    EXPECT_NE(Text.find(Page < 4 ? "Rótulo fixo" : "Outro rótulo"), std::string::npos) << Page << Text;
    EXPECT_EQ(Text.find(Page < 4 ? "Outro rótulo" : "Rótulo fixo"), std::string::npos) << Page << Text;
    EXPECT_NE(Text.find("Valor " + P + ".0"), std::string::npos) << Page << Text;
    EXPECT_NE(Text.find("Valor " + P + ".1"), std::string::npos) << Page << Text;
  }
  // Forms for the band's first and second place on a page, for each caption: never one per page.
  const std::string Qdf =
      RunCommand("qpdf --qdf --object-streams=disable '" + Path.string() + "' - | grep -ac '/Subtype /Form'");
  const int Forms = std::atoi(Qdf.c_str());
  EXPECT_GE(Forms, 2) << Qdf;
  EXPECT_LE(Forms, 4) << Qdf;
}

// A page is drawn as a document starting with it would draw it, whatever pages came before (a run
// split over processes starts a document at each slice): here a value that changed on the first
// pages and stays the same from the third on, on the baseline of one that always changes. cairo
// writes the two as one string, whose glyphs a reader places by the widths the file gives; were
// the constant one drawn from a form in one document and on the page in the other, it would stand
// a few hundredths of a point apart. pdftotext -bbox gives each word's box to a millionth.
TEST(EnginePdf, APageIsDrawnAsADocumentStartingWithItDrawsIt) {
  auto Render = [](const fs::path& APath, int AFirst) {
    TPdfWriter Pdf(APath.string(), "t", "a");
    auto Text = [&](const std::string& AText, double AX, double AY, bool ALabel) {
      DrawText(Pdf, AText, AX, AY, 30, ALabel);
    };
    for (int Page = AFirst; Page <= 6; ++Page) {
      Pdf.BeginPage(Page - AFirst + 1, 297, 210);
      for (int Band = 0; Band < 2; ++Band) {
        const double Y = 20 + Band * 60;
        Pdf.BeginBand("section", 5, Y, 40);
        Pdf.Box(10, Y, 200, 30, 0.2, -1);
        Text("Rótulo", 12, Y + 2, true);
        Text("Valor " + std::to_string(Page) + "." + std::to_string(Band), 12, Y + 12, false);
        Text(Page < 3 ? "Outro " + std::to_string(Page) : "Constante", 40, Y + 12, false);
      }
      Pdf.EndPage();
    }
    Pdf.Commit();
  };
  const fs::path Whole = OutDir() / "desde_1.pdf", Later = OutDir() / "desde_3.pdf";
  Render(Whole, 1);
  Render(Later, 3);
  auto Words = [](const fs::path& APath, int AFirst, int ALast) {
    const std::string Html = RunCommand("pdftotext -bbox -f " + std::to_string(AFirst) + " -l " +
                                        std::to_string(ALast) + " '" + APath.string() + "' -");
    std::string R;
    std::istringstream S(Html);
    for (std::string L; std::getline(S, L);)
      if (L.find("<word ") != std::string::npos) R += L + "\n";
    return R;
  };
  const std::string Expected = Words(Later, 1, 4);
  EXPECT_NE(Expected.find(">Constante</word>"), std::string::npos) << Expected;
  EXPECT_EQ(Words(Whole, 3, 6), Expected);
}

// A record's bookmark points to its first sheet, whatever sheets follow; a record without a sheet
// of its own (none came) has none. The XMP packet and the document information say the same, and
// the update that adds the packet leaves a file qpdf finds clean.
TEST(EnginePdf, ARecordsBookmarkPointsToItsFirstSheetAndTheMetadataAgree) {
  const fs::path Path = OutDir() / "marcadores.pdf";
  {
    TPdfWriter Pdf(Path.string(), "Fichas & cia", "ninguém");
    // Records 1 (two sheets), 2 (no sheet), 3 (one sheet); company names in the order first met.
    const struct { int Record, Sheet; } Sheets[] = {{1, 1}, {1, 2}, {3, 1}};
    Pdf.RecordOpened(1, "12 – Ana Souza", "Empresa B <Matriz>");
    Pdf.RecordOpened(2, "13 – Beto Lima", "Empresa A");
    Pdf.RecordOpened(3, "14 – Caio Reis", "Empresa B <Matriz>");
    int Page = 0;
    for (const auto& S : Sheets) {
      Pdf.BeginPage(++Page, 297, 210);
      Pdf.PageRecord(S.Record, S.Sheet, 0);
      Pdf.Line(10, 10, 100, 10, 0.3);
      Pdf.EndPage();
    }
    Pdf.Commit();
  }
  int Rc = -1;
  const std::string Check = RunCommand("qpdf --check '" + Path.string() + "' 2>&1", &Rc);
  EXPECT_EQ(Rc, 0) << Check;
  const std::string Outlines = RunCommand("qpdf --json --json-key=outlines '" + Path.string() + "'");
  EXPECT_NE(Outlines.find("\"destpageposfrom1\": 1"), std::string::npos) << Outlines;
  EXPECT_NE(Outlines.find("\"title\": \"12 – Ana Souza\""), std::string::npos) << Outlines;
  EXPECT_NE(Outlines.find("\"destpageposfrom1\": 3"), std::string::npos) << Outlines;
  EXPECT_NE(Outlines.find("\"title\": \"14 – Caio Reis\""), std::string::npos) << Outlines;
  EXPECT_EQ(Outlines.find("Beto"), std::string::npos) << Outlines;
  const std::string Info = RunCommand("pdfinfo '" + Path.string() + "'");
  EXPECT_NE(Info.find("Author:          Empresa B <Matriz>; Empresa A\n"), std::string::npos) << Info;
  EXPECT_NE(Info.find("Subject:         Empresas: Empresa B <Matriz>; Empresa A\n"), std::string::npos) << Info;
  const std::string Xmp = RunCommand("pdfinfo -meta '" + Path.string() + "'");
  EXPECT_NE(Xmp.find("<rdf:li xml:lang=\"x-default\">Fichas &amp; cia</rdf:li>"), std::string::npos) << Xmp;
  EXPECT_NE(Xmp.find("<rdf:li>Empresa B &lt;Matriz&gt;</rdf:li><rdf:li>Empresa A</rdf:li>"), std::string::npos) << Xmp;
  EXPECT_NE(Xmp.find("<pdf:Producer>cairo "), std::string::npos) << Xmp;
}

TEST(EnginePdf, DatesOfTheMetadataInBothForms) {
  const struct {
    std::string Iso, Pdf;
  } Cases[] = {{"2027-01-03T06:20:00Z", "D:20270103062000Z"},
               {"2027-01-03T06:20:00-03:00", "D:20270103062000-03'00'"},
               {"1999-12-31T23:59:59+05:30", "D:19991231235959+05'30'"},
               {"2027-01-03", ""}};
  for (const auto& C : Cases) EXPECT_EQ(PdfDate(C.Iso), C.Pdf) << C.Iso;
  EXPECT_EQ(DocumentAuthor("X", {"A"}, "F"), "X");
  EXPECT_EQ(DocumentAuthor("", {"A", "B"}, "F"), "A; B");
  EXPECT_EQ(DocumentAuthor("", {}, "F"), "F");
}

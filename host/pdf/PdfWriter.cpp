// cairo/Pango PDF sink. show_page hands each page to cairo's writer, so nothing of a finished page
// stays in memory. The fitter shares the surface's Pango context: the measures that decided a cut
// are the ones the PDF is drawn with.
//
// Fixed content drawn once: most of what a band draws (captions, frames, fills) is the same on
// every page, and turning it into PDF again on every page was most of the run's time. Each band's
// drawing is held until the band ends; what the layout itself draws there (its lines, boxes and
// labels) is recorded once into a cairo recording surface, which cairo writes once into the file
// as a form XObject and every later page with the same drawing only references. What the record
// brings (the fields' values) is drawn on the page. cairo 1.16 lists a form twice in a page's
// resources when it is painted twice on that page (qpdf warns of the duplicated key), so the k-th
// occurrence of a band on a page gets a k-th copy.
//
// Which calls go into the form is decided from the band's own calls, never from what came before
// it: a run split over processes then draws every page as one process does. That matters beyond
// the look: cairo writes the texts that follow one another on a baseline as one string, whose
// glyphs a reader places by the widths the file gives (cairo writes them cut to a thousandth of
// the font's size), so a text's place in the file depends on the texts written before it in its
// string; a text drawn inline on one run and from a form on another would stand a few hundredths
// of a point apart, enough to move a blank of pdftotext -layout.
//
// Texts are handed to cairo in batches: the glyphs Pango would draw for each text are kept by the
// fitter with its shaping, and the texts drawn one after another in the same font go to cairo as one
// call, across bands too when nothing else is drawn between them. What cairo spends on a call
// (recording it, analysing it for the page, writing it) was most of the time of a page; the glyphs,
// their positions and the characters each stands for are the ones Pango's renderer would give, so
// the file says the same.
#include "PdfWriter.h"
#include "Metadata.h"
#include "../rtl/OutputFile.h"
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <vector>
#include <cairo-pdf.h>
#include <nlohmann/json.hpp>
#include <pango/pangocairo.h>

namespace {
constexpr double PointsPerMm = 72.0 / 25.4;
double Pt(double AMm) { return AMm * PointsPerMm; }

// One drawing call of a band, with its vertical positions taken from the band's top.
struct TOp {
  enum TKind { Text, Line, Box } Kind = Text;
  double X = 0, Y = 0, X2 = 0, Y2 = 0, Width = 0, Fill = -1;  // Line: ends; Box: X2, Y2 are w, h
  std::size_t Font = 0;                                       // Text: its number in the writer's fonts
  bool Layout = false;             // drawn by the layout itself (a line, a box, a label), not brought by the record
  std::vector<TFittedLine> Lines;  // Text; their Y from the band's top too

  bool Opaque() const { return Kind == Box && Fill >= 0; }
  // The area the call can paint on, in band coordinates (millimetres, a little wider for pens).
  void Area(double& AX1, double& AY1, double& AX2, double& AY2) const {
    if (Kind == Text) {
      AX1 = AY1 = 1e300;
      AX2 = AY2 = -1e300;
      for (const TFittedLine& L : Lines) {
        AX1 = std::min(AX1, L.X);
        AY1 = std::min(AY1, L.Y);
        AX2 = std::max(AX2, L.X + L.W);
        AY2 = std::max(AY2, L.Y + L.H);
      }
    } else if (Kind == Line) {
      AX1 = std::min(X, X2) - Width;
      AX2 = std::max(X, X2) + Width;
      AY1 = std::min(Y, Y2) - Width;
      AY2 = std::max(Y, Y2) + Width;
    } else {
      AX1 = X - Width;
      AY1 = Y - Width;
      AX2 = X + X2 + Width;
      AY2 = Y + Y2 + Width;
    }
  }
  bool Overlaps(const TOp& AOther) const {
    double A1, B1, A2, B2, C1, D1, C2, D2;
    Area(A1, B1, A2, B2);
    AOther.Area(C1, D1, C2, D2);
    return A1 < C2 && C1 < A2 && B1 < D2 && D1 < B2;
  }
};

// Positions are compared to a millionth of a millimetre: the band's own offset is added and taken
// away again in floating point.
bool Near(double A, double B) { return std::fabs(A - B) < 1e-6; }

bool Same(const TOp& A, const TOp& B) {
  if (A.Kind != B.Kind || !Near(A.X, B.X) || !Near(A.Y, B.Y) || !Near(A.X2, B.X2) || !Near(A.Y2, B.Y2) ||
      A.Width != B.Width || A.Fill != B.Fill) {
    return false;
  }
  if (A.Kind != TOp::Text) return true;
  if (A.Font != B.Font || A.Lines.size() != B.Lines.size()) return false;
  for (std::size_t I = 0; I < A.Lines.size(); ++I) {
    const TFittedLine& L = A.Lines[I];
    const TFittedLine& M = B.Lines[I];
    if (L.Text != M.Text || !Near(L.X, M.X) || !Near(L.Y, M.Y)) return false;
  }
  return true;
}

// Texts waiting to go to cairo as one call: consecutive, in one font, on one cairo context.
struct TTextBatch {
  cairo_t* Cr = nullptr;
  std::unique_ptr<cairo_scaled_font_t, TGlyphLine::TFontRelease> Font;
  std::string Text;
  std::vector<cairo_glyph_t> Glyphs;
  std::vector<cairo_text_cluster_t> Clusters;

  void Flush() {
    if (Font != nullptr && !Clusters.empty()) {
      cairo_save(Cr);
      cairo_set_scaled_font(Cr, Font.get());
      cairo_show_text_glyphs(Cr, Text.data(), static_cast<int>(Text.size()), Glyphs.data(),
                             static_cast<int>(Glyphs.size()), Clusters.data(), static_cast<int>(Clusters.size()),
                             static_cast<cairo_text_cluster_flags_t>(0));
      cairo_restore(Cr);
    }
    Font.reset();
    Text.clear();
    Glyphs.clear();
    Clusters.clear();
  }
  // The line as Pango's renderer would place it with the current point at its top left, on a
  // target whose drawable area is ABounds (x, y, width, height in points).
  void Add(cairo_t* ACr, const TGlyphLine& ALine, const cairo_rectangle_t& ABounds) {
    double X0 = 0, Y0 = 0;
    cairo_get_current_point(ACr, &X0, &Y0);
    for (const TGlyphLine::TRun& Run : ALine.Runs) {
      const double BaseX = X0 + static_cast<double>(Run.X) / PANGO_SCALE;
      const double BaseY = Y0 + static_cast<double>(ALine.Baseline) / PANGO_SCALE;
      auto At = [&](std::size_t I) {
        const TGlyphLine::TGlyph& G = Run.Glyphs[I];
        return cairo_glyph_t{G.Index, BaseX + static_cast<double>(G.Dx) / PANGO_SCALE,
                             G.Dy == 0 ? BaseY : BaseY + static_cast<double>(G.Dy) / PANGO_SCALE};
      };
      // cairo leaves out a call that paints nothing on its target: a run of blanks (depending on
      // where it falls) or one off the page. Such a run goes as the call of its own it always was,
      // so cairo decides as before; a run with ink well inside the target is always drawn.
      bool Sure = false;
      if (Run.Ink) {
        const cairo_glyph_t G = At(Run.InkGlyph);
        const double X1 = G.x + Run.InkX, Y1 = G.y + Run.InkY;
        Sure = X1 > ABounds.x + 1 && Y1 > ABounds.y + 1 && X1 + Run.InkW < ABounds.x + ABounds.width - 1 &&
               Y1 + Run.InkH < ABounds.y + ABounds.height - 1;
      }
      if (ACr != Cr || Run.Font != Font || !Sure) {
        Flush();
        Cr = ACr;
        // Held: the layout the run came from may leave the fitter's cache before the batch is drawn.
        Font.reset(cairo_scaled_font_reference(Run.Font.get()));
      }
      for (std::size_t I = 0; I < Run.Glyphs.size(); ++I) Glyphs.push_back(At(I));
      Text += Run.Text;
      for (const TGlyphLine::TCluster& C : Run.Clusters) Clusters.push_back({C.Bytes, C.Glyphs});
      if (!Sure) Flush();
    }
  }
};

// A form of a band: the calls it holds, which a band's occurrence must draw the same to use it,
// and its copies (the k-th for the band's k-th occurrence on a page).
struct TBandForm {
  std::vector<TOp> Ops;
  std::vector<cairo_surface_t*> Copies;
  TBandForm() = default;
  TBandForm(const TBandForm&) = delete;
  TBandForm& operator=(const TBandForm&) = delete;
  ~TBandForm() {
    for (cairo_surface_t* S : Copies) cairo_surface_destroy(S);
  }
};

// A band's forms, one for each drawing of its layout met so far (captions the plug-in names, a
// heading shown on a record's first sheet only).
struct TBandForms {
  std::vector<std::unique_ptr<TBandForm>> List;
  std::size_t Last = 0;  // the one the band's last occurrence used, tried first
};

// More drawings than this of one band are drawn inline: the layout has few of its own, so a band
// that keeps making new ones is bringing them from its records.
constexpr std::size_t KMostFormsOfABand = 64;
}  // namespace

// The continuous page count of a part, left for the join: the pieces its text is made of, their
// widths, and where each page's text stood with the part's own number.
struct TDeferredNumber {
  std::string Object;  // the field's name; empty: the part draws its numbers itself
  bool Known = false;
  std::string Prefix, Suffix;
  TFontDef Font;
  // Runs of consecutive pages whose number stood at the same place: first page, count, line x, y,
  // width with the part's own number, alignment.
  nlohmann::json Runs = nlohmann::json::array();
  int LastPage = 0;
};

// What the document says of itself at the end, and what of cairo's own objects the XMP packet's
// update needs: the catalog, as cairo wrote it, and the trailer.
struct TDocumentFacts {
  std::string Title, Author, Fallback;
  std::vector<std::string> Companies;
  std::set<std::string> Named;
  std::map<int, std::string> Titles;  // records opened whose first sheet has not come yet
  std::string Created;
  std::uint64_t Written = 0;
  std::uint64_t CatalogAt = 0;
  std::string Catalog;  // "N 0 obj ... endobj"
  bool InCatalog = false;
  std::string Tail;  // the last bytes written: the trailer
};

struct TPdfWriter::TImpl {
  cairo_surface_t* Surface = nullptr;
  TDocumentFacts Facts;
  std::pair<TDocumentFacts*, TOutputFile*> Sink{&Facts, nullptr};  // what cairo writes through
  TDeferredNumber Deferred;
  cairo_t* Cr = nullptr;
  std::unique_ptr<TTextFitter> Fitter;
  double PageWidth = 297, PageHeight = 210;

  // The band being drawn.
  bool InBand = false;
  std::string BandKey;
  double BandY = 0;
  std::vector<TOp> Ops;
  std::map<std::string, TBandForms> Forms;
  std::map<const TBandForm*, std::size_t> UsedOnPage;  // copies taken on the current page
  std::vector<bool> Fixed;                             // the band's calls its form draws
  std::vector<std::size_t> Loose;                      // the opaque ones it leaves to the page
  TTextBatch Batch;
  // The fonts the texts came in, each once: a call holds its font's number, not a copy of it.
  std::vector<TFontDef> Fonts;

  std::size_t FontNumber(const TFontDef& AFont) {
    for (std::size_t I = 0; I < Fonts.size(); ++I)
      if (Fonts[I] == AFont) return I;
    Fonts.push_back(AFont);
    return Fonts.size() - 1;
  }

  void Draw(cairo_t* ACr, const TOp& AOp, double AY);
  // A recording's area, in band coordinates: the band's top at y 0; a band may draw above its top
  // or below its end.
  cairo_rectangle_t FormBounds() const { return {0, -Pt(PageHeight), Pt(PageWidth), 2 * Pt(PageHeight)}; }
  void FlushBand();
  // Marks in Fixed the calls of Ops a form draws; false when none of them is a text.
  bool ChooseFixed();
  // The band's form with the drawing of Ops' fixed calls, made when it is new; null when the band
  // has had too many.
  TBandForm* FormFor(TBandForms& AForms);
  cairo_surface_t* Copy(TBandForm& AForm, std::size_t AIndex);
  // Takes the page's number in a part for the join; false when the text is not the one expected.
  bool Defer(const TTextRequest& ARequest, const std::vector<TFittedLine>& ALines, int APage);
  // One more page after the part's own, drawing each piece of the number's text as a form of its
  // own, in order; what the join needs to know of them.
  nlohmann::json DrawPieces();

  void Release() {
    if (Cr != nullptr) Batch.Flush();
    Forms.clear();
    Fitter.reset();
    if (Cr != nullptr) cairo_destroy(Cr);
    Cr = nullptr;
    if (Surface != nullptr) cairo_surface_destroy(Surface);
    Surface = nullptr;
  }
  ~TImpl() { Release(); }
};

namespace {
// cairo cannot take an exception through its callback; the output keeps the error for Commit.
// On the way the catalog and the trailer are noted: the update that adds the XMP packet replaces
// the one and points back to the other, and the output may be a pipe that cannot be read again.
// cairo writes the catalog's first lines in one call, near the end, after every page.
cairo_status_t WriteToOutput(void* AClosure, const unsigned char* AData, unsigned int ALength) {
  auto* Facts = static_cast<std::pair<TDocumentFacts*, TOutputFile*>*>(AClosure);
  TDocumentFacts& F = *Facts->first;
  const char* Text = reinterpret_cast<const char*>(AData);
  static constexpr char Mark[] = "<< /Type /Catalog";
  if (const void* At = memmem(Text, ALength, Mark, sizeof Mark - 1)) {
    // The object's number is on the line before, in the same call.
    const std::string_view Before(Text, static_cast<const char*>(At) - Text);
    std::size_t Start = Before.rfind(" 0 obj");
    if (Start != std::string_view::npos) {
      while (Start > 0 && Before[Start - 1] >= '0' && Before[Start - 1] <= '9') --Start;
      F.CatalogAt = F.Written + Start;
      F.Catalog.assign(Text + Start, ALength - Start);
      F.InCatalog = F.Catalog.find("endobj") == std::string::npos;
    }
  } else if (F.InCatalog) {
    F.Catalog.append(Text, ALength);
    F.InCatalog = F.Catalog.find("endobj") == std::string::npos;
  }
  if (ALength >= 1024) {
    F.Tail.assign(Text + ALength - 1024, 1024);
  } else {
    F.Tail.append(Text, ALength);
    if (F.Tail.size() > 8192) F.Tail.erase(0, F.Tail.size() - 1024);
  }
  F.Written += ALength;
  return Facts->second->WriteNoThrow(AData, ALength) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// The number after AKey in AText ("/Size 292"), or -1.
long long NumberAfter(const std::string& AText, const std::string& AKey) {
  const std::size_t At = AText.rfind(AKey);
  if (At == std::string::npos) return -1;
  std::size_t I = At + AKey.size();
  while (I < AText.size() && (AText[I] == ' ' || AText[I] == '\n' || AText[I] == '\r')) ++I;
  long long N = -1;
  const char* End = AText.data() + AText.size();
  if (std::from_chars(AText.data() + I, End, N).ec != std::errc()) return -1;
  return N;
}

std::string Offset10(std::uint64_t AOffset) {
  char B[32];
  std::snprintf(B, sizeof B, "%010llu 00000 n \n", static_cast<unsigned long long>(AOffset));
  return B;
}
}  // namespace

void TPdfWriter::TImpl::Draw(cairo_t* ACr, const TOp& AOp, double AY) {
  if (AOp.Kind == TOp::Text) {
    for (const TFittedLine& Line : AOp.Lines) {
      // The fitter shaped these lines and handed their glyphs along: drawing shapes nothing.
      cairo_move_to(ACr, Pt(Line.X), Pt(AY + Line.Y));
      const TGlyphLine& Glyphs = Line.Glyphs ? *Line.Glyphs : Fitter->GlyphsFor(Fonts[AOp.Font], Line.Text);
      if (Glyphs.Plain) {
        Batch.Add(ACr, Glyphs, ACr == Cr ? cairo_rectangle_t{0, 0, Pt(PageWidth), Pt(PageHeight)} : FormBounds());
      } else {
        Batch.Flush();
        pango_cairo_show_layout(ACr, Fitter->LayoutFor(Fonts[AOp.Font], Line.Text));
      }
    }
    return;
  }
  // What the batch holds was drawn before this, and may lie under it.
  Batch.Flush();
  switch (AOp.Kind) {
    case TOp::Text: break;
    case TOp::Line:
      cairo_set_line_width(ACr, Pt(AOp.Width));
      cairo_move_to(ACr, Pt(AOp.X), Pt(AY + AOp.Y));
      cairo_line_to(ACr, Pt(AOp.X2), Pt(AY + AOp.Y2));
      cairo_stroke(ACr);
      break;
    case TOp::Box:
      cairo_rectangle(ACr, Pt(AOp.X), Pt(AY + AOp.Y), Pt(AOp.X2), Pt(AOp.Y2));
      if (AOp.Fill >= 0) {
        cairo_set_source_rgb(ACr, AOp.Fill, AOp.Fill, AOp.Fill);
        if (AOp.Width > 0) {
          cairo_fill_preserve(ACr);
        } else {
          cairo_fill(ACr);
        }
        cairo_set_source_rgb(ACr, 0, 0, 0);
      }
      if (AOp.Width > 0) {
        cairo_set_line_width(ACr, Pt(AOp.Width));
        cairo_stroke(ACr);
      } else {
        cairo_new_path(ACr);
      }
      break;
  }
}

cairo_surface_t* TPdfWriter::TImpl::Copy(TBandForm& AForm, std::size_t AIndex) {
  while (AForm.Copies.size() <= AIndex) {
    const cairo_rectangle_t Extents = FormBounds();
    cairo_surface_t* Recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &Extents);
    cairo_t* Rc = cairo_create(Recording);
    cairo_set_source_rgb(Rc, 0, 0, 0);
    for (const TOp& Op : AForm.Ops) Draw(Rc, Op, 0);
    Batch.Flush();
    cairo_destroy(Rc);
    AForm.Copies.push_back(Recording);
  }
  return AForm.Copies[AIndex];
}

// The form's calls are drawn before the others: a call of the layout that one of the record's
// before it would have been drawn under, or over, where either of them paints opaquely, stays in
// its place. An empty text draws nothing and is left to the page.
bool TPdfWriter::TImpl::ChooseFixed() {
  Fixed.assign(Ops.size(), false);
  Loose.clear();
  bool Used = false;
  for (std::size_t J = 0; J < Ops.size(); ++J) {
    const TOp& Op = Ops[J];
    bool Free = Op.Layout && (Op.Kind != TOp::Text || !Op.Lines.empty());
    if (Free && Op.Opaque()) {
      for (std::size_t I = 0; I < J && Free; ++I) Free = Fixed[I] || !Ops[I].Overlaps(Op);
    } else if (Free) {
      for (std::size_t I : Loose) {
        if (Ops[I].Overlaps(Op)) {
          Free = false;
          break;
        }
      }
    }
    Fixed[J] = Free;
    Used = Used || (Free && Op.Kind == TOp::Text);
    if (!Free && Op.Opaque()) Loose.push_back(J);
  }
  return Used;
}

TBandForm* TPdfWriter::TImpl::FormFor(TBandForms& AForms) {
  auto Matches = [&](const TBandForm& AForm) {
    std::size_t K = 0;
    for (std::size_t I = 0; I < Ops.size(); ++I) {
      if (!Fixed[I]) continue;
      if (K == AForm.Ops.size() || !Same(Ops[I], AForm.Ops[K])) return false;
      ++K;
    }
    return K == AForm.Ops.size();
  };
  std::vector<std::unique_ptr<TBandForm>>& List = AForms.List;
  if (AForms.Last < List.size() && Matches(*List[AForms.Last])) return List[AForms.Last].get();
  for (std::size_t F = 0; F < List.size(); ++F) {
    if (F != AForms.Last && Matches(*List[F])) {
      AForms.Last = F;
      return List[F].get();
    }
  }
  if (List.size() == KMostFormsOfABand) return nullptr;
  auto Form = std::make_unique<TBandForm>();
  for (std::size_t I = 0; I < Ops.size(); ++I) {
    if (Fixed[I]) Form->Ops.push_back(Ops[I]);
  }
  AForms.Last = List.size();
  List.push_back(std::move(Form));
  return List.back().get();
}

void TPdfWriter::TImpl::FlushBand() {
  if (!InBand) return;
  InBand = false;
  TBandForm* Form = ChooseFixed() ? FormFor(Forms[BandKey]) : nullptr;
  if (Form != nullptr) {
    // The texts still waiting from the bands before go first, as they were drawn.
    Batch.Flush();
    cairo_surface_t* Recording = Copy(*Form, UsedOnPage[Form]++);
    cairo_save(Cr);
    cairo_set_source_surface(Cr, Recording, 0, Pt(BandY));
    cairo_paint(Cr);
    cairo_restore(Cr);
  }
  for (std::size_t I = 0; I < Ops.size(); ++I) {
    if (Form == nullptr || !Fixed[I]) Draw(Cr, Ops[I], BandY);
  }
  Ops.clear();
}

bool TPdfWriter::TImpl::Defer(const TTextRequest& ARequest, const std::vector<TFittedLine>& ALines, int APage) {
  if (ALines.size() != 1 || ALines[0].Cut) return false;
  const TFittedLine& L = ALines[0];
  const std::string Number = std::to_string(APage);
  const std::size_t At = L.Text.find_first_of("0123456789");
  if (At == std::string::npos || L.Text.compare(At, Number.size(), Number) != 0) return false;
  const std::size_t After = At + Number.size();
  if (After < L.Text.size() && L.Text[After] >= '0' && L.Text[After] <= '9') return false;
  TDeferredNumber& D = Deferred;
  if (!D.Known) {
    D.Known = true;
    D.Prefix = L.Text.substr(0, At);
    D.Suffix = L.Text.substr(After);
    D.Font = ARequest.Font;
  } else if (L.Text.compare(0, At, D.Prefix) != 0 || L.Text.compare(After, std::string::npos, D.Suffix) != 0 ||
             !(ARequest.Font == D.Font)) {
    return false;
  }
  // Where the text holds still whatever the number's width: its start, middle or end.
  const int Align = static_cast<int>(ARequest.Alignment);
  const double Anchor = ARequest.Alignment == TAlignment::Left     ? L.X
                        : ARequest.Alignment == TAlignment::Center ? L.X + L.W / 2
                                                                   : L.X + L.W;
  nlohmann::json& Runs = D.Runs;
  if (!Runs.empty()) {
    nlohmann::json& R = Runs.back();
    if (R[0].get<int>() + R[1].get<int>() == APage && Near(R[2].get<double>(), Anchor) &&
        Near(R[3].get<double>(), L.Y) && R[4].get<int>() == Align) {
      R[1] = R[1].get<int>() + 1;
      return true;
    }
  }
  Runs.push_back({APage, 1, Anchor, L.Y, Align});
  return true;
}

nlohmann::json TPdfWriter::TImpl::DrawPieces() {
  FlushBand();
  Batch.Flush();
  std::vector<std::string> Pieces{Deferred.Prefix};
  for (char C = '0'; C <= '9'; ++C) Pieces.emplace_back(1, C);
  Pieces.push_back(Deferred.Suffix);
  cairo_pdf_surface_set_size(Surface, Pt(PageWidth), Pt(PageHeight));
  cairo_set_source_rgb(Cr, 0, 0, 0);
  nlohmann::json Widths = nlohmann::json::array(), Drawn = nlohmann::json::array();
  std::vector<cairo_surface_t*> Forms;
  for (std::size_t I = 0; I < Pieces.size(); ++I) {
    TTextRequest Request;
    Request.Text = Pieces[I];
    Request.W = 1000;
    Request.H = 10;
    Request.Font = Deferred.Font;
    std::vector<TFittedLine> Lines = Pieces[I].empty() ? std::vector<TFittedLine>() : Fitter->Fit(Request);
    if (Lines.size() != 1) {
      Widths.push_back(0.0);
      continue;
    }
    Widths.push_back(Lines[0].W);
    // Drawn from the line's top left corner, where the join puts it.
    TOp Op;
    Op.Kind = TOp::Text;
    Op.Font = FontNumber(Deferred.Font);
    Op.Lines = std::move(Lines);
    Op.Lines[0].X = 0;
    Op.Lines[0].Y = 0;
    const cairo_rectangle_t Extents{-Pt(10), -Pt(10), Pt(PageWidth), Pt(30)};
    cairo_surface_t* Recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &Extents);
    cairo_t* Rc = cairo_create(Recording);
    cairo_set_source_rgb(Rc, 0, 0, 0);
    Draw(Rc, Op, 0);
    Batch.Flush();
    cairo_destroy(Rc);
    cairo_save(Cr);
    cairo_set_source_surface(Cr, Recording, 0, 0);
    cairo_paint(Cr);
    cairo_restore(Cr);
    Forms.push_back(Recording);
    Drawn.push_back(I);
  }
  cairo_show_page(Cr);
  for (cairo_surface_t* S : Forms) cairo_surface_destroy(S);
  return {{"larguras", Widths}, {"formas", Drawn}, {"paginas", Deferred.Runs}};
}

TPdfWriter::TPdfWriter(const std::string& APath, const std::string& ATitle, const std::string& AAuthor)
    : FImpl(std::make_unique<TImpl>()), FOut(std::make_unique<TOutputFile>(APath)), FPath(APath) {
  FImpl->Sink.second = FOut.get();
  FImpl->Surface = cairo_pdf_surface_create_for_stream(WriteToOutput, &FImpl->Sink, Pt(297), Pt(210));
  if (cairo_surface_status(FImpl->Surface) != CAIRO_STATUS_SUCCESS) {
    std::string Reason = cairo_status_to_string(cairo_surface_status(FImpl->Surface));
    FImpl->Release();
    FOut->Discard();
    throw Exception("Não foi possível criar o arquivo \"" + FPath + "\": " + Reason);
  }
  TDocumentFacts& Facts = FImpl->Facts;
  Facts.Title = ATitle;
  Facts.Fallback = AAuthor;
  // Given to cairo, so that the document information and the XMP packet say the same moment.
  Facts.Created = IsoDate(std::time(nullptr));
  cairo_pdf_surface_set_metadata(FImpl->Surface, CAIRO_PDF_METADATA_TITLE, ATitle.c_str());
  cairo_pdf_surface_set_metadata(FImpl->Surface, CAIRO_PDF_METADATA_CREATOR, "ficha");
  cairo_pdf_surface_set_metadata(FImpl->Surface, CAIRO_PDF_METADATA_CREATE_DATE, Facts.Created.c_str());
  FImpl->Cr = cairo_create(FImpl->Surface);
  PangoContext* Context = pango_cairo_create_context(FImpl->Cr);
  pango_cairo_context_set_resolution(Context, 72.0);
  FImpl->Fitter = std::make_unique<TTextFitter>(Context);
  g_object_unref(Context);
}

void TPdfWriter::SetAuthor(const std::string& AAuthor) { FImpl->Facts.Author = AAuthor; }

void TPdfWriter::RecordOpened(int ARecord, const std::string& ATitle, const std::string& ACompany) {
  TDocumentFacts& F = FImpl->Facts;
  if (!ATitle.empty()) F.Titles[ARecord] = ATitle;
  if (!ACompany.empty() && F.Named.insert(ACompany).second) F.Companies.push_back(ACompany);
}

void TPdfWriter::PrintAsPart(const std::string& AObject) { FImpl->Deferred.Object = AObject; }

void TPdfWriter::PageRecord(int ARecord, int ASheet, int) {
  if (ASheet != 1) return;
  auto& Titles = FImpl->Facts.Titles;
  auto It = Titles.find(ARecord);
  if (It == Titles.end()) return;
  const std::string Link = "page=" + std::to_string(FPages + 1);
  cairo_pdf_surface_add_outline(FImpl->Surface, CAIRO_PDF_OUTLINE_ROOT, It->second.c_str(), Link.c_str(),
                                static_cast<cairo_pdf_outline_flags_t>(0));
  // Records before it that never got a sheet have none to point to.
  Titles.erase(Titles.begin(), std::next(It));
}

TPdfWriter::~TPdfWriter() { Abort(); }

const std::string& TPdfWriter::TemporaryPath() const { return FOut->Path(); }

void TPdfWriter::Abort() {
  if (FDone) return;
  FDone = true;
  FImpl->Release();
  FOut->Discard();
}

void TPdfWriter::Commit() {
  if (FDone) throw Exception("O documento \"" + FPath + "\" já foi concluído ou descartado");
  TDocumentFacts& Facts = FImpl->Facts;
  const std::string Author = DocumentAuthor(Facts.Author, Facts.Companies, Facts.Fallback);
  const std::string Subject = CompaniesSubject(Facts.Companies);
  cairo_pdf_surface_set_metadata(FImpl->Surface, CAIRO_PDF_METADATA_AUTHOR, Author.c_str());
  if (!Subject.empty()) cairo_pdf_surface_set_metadata(FImpl->Surface, CAIRO_PDF_METADATA_SUBJECT, Subject.c_str());
  const bool Part = !FImpl->Deferred.Object.empty();
  if (Part) {
    // What the join needs of the part, where no reader of the document looks: its keywords.
    nlohmann::json Note = {{"empresas", Facts.Companies}};
    if (FImpl->Deferred.Known) Note["numero"] = FImpl->DrawPieces();
    cairo_pdf_surface_set_metadata(FImpl->Surface, CAIRO_PDF_METADATA_KEYWORDS,
                                   Note.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  }
  cairo_surface_finish(FImpl->Surface);
  cairo_status_t Status = cairo_surface_status(FImpl->Surface);
  if (Status == CAIRO_STATUS_SUCCESS) Status = cairo_status(FImpl->Cr);
  // A write error is better told by the output, which knows the system's reason.
  if (Status != CAIRO_STATUS_SUCCESS && !FOut->Failed()) {
    std::string Reason = cairo_status_to_string(Status);
    Abort();
    throw Exception("Falha ao gravar \"" + FPath + "\": " + Reason);
  }
  if (!Part && !FOut->Failed()) {
    TPdfMetadata Meta;
    Meta.Title = Facts.Title;
    Meta.Author = Author;
    Meta.Companies = Facts.Companies;
    Meta.Creator = "ficha";
    Meta.Producer = std::string("cairo ") + cairo_version_string() + " (https://cairographics.org)";
    Meta.Created = Facts.Created;
    if (!AppendMetadata(XmpPacket(Meta))) {
      Abort();
      throw Exception("Falha ao gravar \"" + FPath + "\": o catálogo do documento não foi encontrado");
    }
  }
  FImpl->Release();
  FDone = true;
  FOut->Complete();
}

bool TPdfWriter::AppendMetadata(const std::string& AXmp) {
  // An incremental update: the packet, the catalog again with a reference to it, and a
  // cross-reference section of the two pointing back to cairo's. Nothing cairo wrote is read back,
  // so the output may be a pipe.
  TDocumentFacts& F = FImpl->Facts;
  const long long Size = NumberAfter(F.Tail, "/Size");
  const long long Previous = NumberAfter(F.Tail, "startxref");
  const long long Info = NumberAfter(F.Tail, "/Info");
  long long Catalog = -1;
  std::from_chars(F.Catalog.data(), F.Catalog.data() + F.Catalog.size(), Catalog);
  const std::size_t DictEnd = F.Catalog.rfind(">>");
  const std::size_t DictStart = F.Catalog.find("<<");
  if (Size <= 0 || Previous < 0 || Catalog <= 0 || F.InCatalog || DictEnd == std::string::npos ||
      DictStart == std::string::npos)
    return false;
  const long long Metadata = Size;
  std::string U = "\n";
  const std::uint64_t MetadataAt = F.Written + U.size();
  U += std::to_string(Metadata) + " 0 obj\n<< /Type /Metadata /Subtype /XML /Length " + std::to_string(AXmp.size()) +
       " >>\nstream\n" + AXmp + "\nendstream\nendobj\n";
  const std::uint64_t CatalogAt = F.Written + U.size();
  U += std::to_string(Catalog) + " 0 obj\n" + F.Catalog.substr(DictStart, DictEnd - DictStart) + "   /Metadata " +
       std::to_string(Metadata) + " 0 R\n>>\nendobj\n";
  const std::uint64_t XrefAt = F.Written + U.size();
  U += "xref\n" + std::to_string(Catalog) + " 1\n" + Offset10(CatalogAt) + std::to_string(Metadata) + " 1\n" +
       Offset10(MetadataAt);
  U += "trailer\n<< /Size " + std::to_string(Metadata + 1) + "\n   /Root " + std::to_string(Catalog) + " 0 R\n";
  if (Info > 0) U += "   /Info " + std::to_string(Info) + " 0 R\n";
  U += "   /Prev " + std::to_string(Previous) + "\n>>\nstartxref\n" + std::to_string(XrefAt) + "\n%%EOF\n";
  FOut->WriteNoThrow(reinterpret_cast<const unsigned char*>(U.data()), U.size());
  F.Written += U.size();
  return true;
}

TTextFitter& TPdfWriter::Fitter() { return *FImpl->Fitter; }

void TPdfWriter::BeginPage(int, double AWidth, double AHeight) {
  if (AWidth != FImpl->PageWidth || AHeight != FImpl->PageHeight) {
    // The recordings span the page: another page size starts them afresh.
    FImpl->Forms.clear();
    FImpl->PageWidth = AWidth;
    FImpl->PageHeight = AHeight;
  }
  FImpl->UsedOnPage.clear();
  cairo_pdf_surface_set_size(FImpl->Surface, Pt(AWidth), Pt(AHeight));
  cairo_set_source_rgb(FImpl->Cr, 0, 0, 0);
}

void TPdfWriter::BeginBand(const char* AKind, int ASection, double AY, double AHeight) {
  FImpl->FlushBand();
  FImpl->InBand = true;
  // The height as "%f" writes it: bands a rounding apart share their drawing.
  std::string& Key = FImpl->BandKey;
  char Number[64];
  Key.assign(AKind);
  Key += ' ';
  Key.append(Number, std::to_chars(Number, Number + sizeof Number, ASection).ptr);
  Key += ' ';
  Key.append(Number, std::to_chars(Number, Number + sizeof Number, AHeight, std::chars_format::fixed, 6).ptr);
  FImpl->BandY = AY;
}

void TPdfWriter::Text(const std::string& AObject, const TTextRequest& ARequest,
                      const std::vector<TFittedLine>& ALines) {
  TakeText(AObject, ARequest, std::vector<TFittedLine>(ALines));
}

void TPdfWriter::TakeText(const std::string& AObject, const TTextRequest& ARequest, std::vector<TFittedLine>&& ALines) {
  if (!FImpl->Deferred.Object.empty() && AObject == FImpl->Deferred.Object &&
      FImpl->Defer(ARequest, ALines, FPages + 1))
    return;
  TOp Op;
  Op.Kind = TOp::Text;
  Op.Font = FImpl->FontNumber(ARequest.Font);
  Op.Layout = ARequest.Label;
  Op.Lines = std::move(ALines);
  for (TFittedLine& L : Op.Lines) L.Y -= FImpl->BandY;
  if (!FImpl->InBand) {
    FImpl->Draw(FImpl->Cr, Op, FImpl->BandY);
    FImpl->Batch.Flush();
    return;
  }
  FImpl->Ops.push_back(std::move(Op));
}

void TPdfWriter::Line(double AX1, double AY1, double AX2, double AY2, double AWidth) {
  TOp Op;
  Op.Kind = TOp::Line;
  Op.X = AX1;
  Op.Y = AY1 - FImpl->BandY;
  Op.X2 = AX2;
  Op.Y2 = AY2 - FImpl->BandY;
  Op.Width = AWidth;
  Op.Layout = true;
  if (!FImpl->InBand) {
    FImpl->Draw(FImpl->Cr, Op, FImpl->BandY);
    FImpl->Batch.Flush();
    return;
  }
  FImpl->Ops.push_back(std::move(Op));
}

void TPdfWriter::Box(double AX, double AY, double AW, double AH, double AWidth, double AFill) {
  TOp Op;
  Op.Kind = TOp::Box;
  Op.X = AX;
  Op.Y = AY - FImpl->BandY;
  Op.X2 = AW;
  Op.Y2 = AH;
  Op.Width = AWidth;
  Op.Fill = AFill;
  Op.Layout = true;
  if (!FImpl->InBand) {
    FImpl->Draw(FImpl->Cr, Op, FImpl->BandY);
    FImpl->Batch.Flush();
    return;
  }
  FImpl->Ops.push_back(std::move(Op));
}

void TPdfWriter::EndPage() {
  FImpl->FlushBand();
  FImpl->Batch.Flush();
  cairo_show_page(FImpl->Cr);
  ++FPages;
}

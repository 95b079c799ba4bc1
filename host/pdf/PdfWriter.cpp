// cairo/Pango PDF sink. show_page hands each page to cairo's writer, so nothing of a finished page
// stays in memory. The fitter shares the surface's Pango context: the measures that decided a cut
// are the ones the PDF is drawn with.
//
// Fixed content drawn once: most of what a band draws (captions, frames, fills) is the same on
// every page, and turning it into PDF again on every page was most of the run's time. Each band's
// drawing is held until the band ends and compared with the band's first two occurrences; what
// stayed the same is recorded once into a cairo recording surface, which cairo writes once into
// the file as a form XObject and every later page only references. The rest is drawn as before.
// cairo 1.16 lists a form twice in a page's resources when it is painted twice on that page
// (qpdf warns of the duplicated key), so the k-th occurrence of a band on a page gets a k-th copy.
//
// Texts are handed to cairo in batches: the glyphs Pango would draw for each text are kept by the
// fitter with its shaping, and the texts drawn one after another in the same font go to cairo as one
// call, across bands too when nothing else is drawn between them. What cairo spends on a call
// (recording it, analysing it for the page, writing it) was most of the time of a page; the glyphs,
// their positions and the characters each stands for are the ones Pango's renderer would give, so
// the file says the same.
#include "PdfWriter.h"
#include "../rtl/OutputFile.h"
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>
#include <cairo-pdf.h>
#include <pango/pangocairo.h>

namespace {
constexpr double PointsPerMm = 72.0 / 25.4;
double Pt(double AMm) { return AMm * PointsPerMm; }

// One drawing call of a band, with its vertical positions taken from the band's top.
struct TOp {
  enum TKind { Text, Line, Box } Kind = Text;
  double X = 0, Y = 0, X2 = 0, Y2 = 0, Width = 0, Fill = -1;  // Line: ends; Box: X2, Y2 are w, h
  std::size_t Font = 0;                                       // Text: its number in the writer's fonts
  std::vector<TFittedLine> Lines;                             // Text; their Y from the band's top too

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
  cairo_scaled_font_t* Font = nullptr;
  std::string Text;
  std::vector<cairo_glyph_t> Glyphs;
  std::vector<cairo_text_cluster_t> Clusters;

  void Flush() {
    if (Font != nullptr && !Clusters.empty()) {
      cairo_save(Cr);
      cairo_set_scaled_font(Cr, Font);
      cairo_show_text_glyphs(Cr, Text.data(), static_cast<int>(Text.size()), Glyphs.data(),
                             static_cast<int>(Glyphs.size()), Clusters.data(), static_cast<int>(Clusters.size()),
                             static_cast<cairo_text_cluster_flags_t>(0));
      cairo_restore(Cr);
    }
    if (Font != nullptr) cairo_scaled_font_destroy(Font);
    Font = nullptr;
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
      if (ACr != Cr || Run.Font.get() != Font || !Sure) {
        Flush();
        Cr = ACr;
        // Held: the layout the run came from may leave the fitter's cache before the batch is drawn.
        Font = cairo_scaled_font_reference(Run.Font.get());
      }
      for (std::size_t I = 0; I < Run.Glyphs.size(); ++I) Glyphs.push_back(At(I));
      Text += Run.Text;
      for (const TGlyphLine::TCluster& C : Run.Clusters) Clusters.push_back({C.Bytes, C.Glyphs});
      if (!Sure) Flush();
    }
  }
};

// What a band has drawn so far: its first occurrence, which of its calls have been the same in
// every occurrence since, which of those are drawn from the recording, and the recordings.
struct TBandTemplate {
  std::vector<TOp> First;
  std::vector<bool> Constant;
  std::vector<bool> Fixed;
  bool Seen = false;
  bool Used = false;  // the recording holds some text: worth a form of its own
  std::vector<cairo_surface_t*> Copies;
  TBandTemplate() = default;
  TBandTemplate(const TBandTemplate&) = delete;
  TBandTemplate& operator=(const TBandTemplate&) = delete;
  ~TBandTemplate() { Drop(); }
  void Drop() {
    for (cairo_surface_t* S : Copies) cairo_surface_destroy(S);
    Copies.clear();
  }
  // The recorded calls are drawn before the others: a constant call that a varying one before it
  // would have been drawn under, or over, where either of them paints opaquely, stays in its place.
  void Decide() {
    Fixed.assign(First.size(), false);
    Used = false;
    for (std::size_t J = 0; J < First.size(); ++J) {
      if (!Constant[J]) continue;
      bool Free = true;
      for (std::size_t I = 0; I < J && Free; ++I) {
        if (!Fixed[I] && (First[I].Opaque() || First[J].Opaque()) && First[I].Overlaps(First[J])) Free = false;
      }
      Fixed[J] = Free;
      Used = Used || (Free && First[J].Kind == TOp::Text);
    }
    Drop();
  }
};
}  // namespace

struct TPdfWriter::TImpl {
  cairo_surface_t* Surface = nullptr;
  cairo_t* Cr = nullptr;
  std::unique_ptr<TTextFitter> Fitter;
  double PageWidth = 297, PageHeight = 210;

  // The band being drawn.
  bool InBand = false;
  std::string BandKey;
  double BandY = 0;
  std::vector<TOp> Ops;
  std::map<std::string, TBandTemplate> Templates;
  std::map<const TBandTemplate*, std::size_t> UsedOnPage;  // copies taken on the current page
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
  cairo_surface_t* Copy(TBandTemplate& ATemplate, std::size_t AIndex);

  void Release() {
    if (Cr != nullptr) Batch.Flush();
    Templates.clear();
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
cairo_status_t WriteToOutput(void* AClosure, const unsigned char* AData, unsigned int ALength) {
  return static_cast<TOutputFile*>(AClosure)->WriteNoThrow(AData, ALength) ? CAIRO_STATUS_SUCCESS
                                                                           : CAIRO_STATUS_WRITE_ERROR;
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

cairo_surface_t* TPdfWriter::TImpl::Copy(TBandTemplate& ATemplate, std::size_t AIndex) {
  while (ATemplate.Copies.size() <= AIndex) {
    const cairo_rectangle_t Extents = FormBounds();
    cairo_surface_t* Recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &Extents);
    cairo_t* Rc = cairo_create(Recording);
    cairo_set_source_rgb(Rc, 0, 0, 0);
    for (std::size_t I = 0; I < ATemplate.First.size(); ++I) {
      if (ATemplate.Fixed[I]) Draw(Rc, ATemplate.First[I], 0);
    }
    Batch.Flush();
    cairo_destroy(Rc);
    ATemplate.Copies.push_back(Recording);
  }
  return ATemplate.Copies[AIndex];
}

void TPdfWriter::TImpl::FlushBand() {
  if (!InBand) return;
  InBand = false;
  TBandTemplate& T = Templates[BandKey];
  if (!T.Seen) {
    T.Seen = true;
    T.First = std::move(Ops);
    Ops.clear();
    // An empty text draws nothing: holding it constant would only make a later occurrence change it.
    T.Constant.assign(T.First.size(), false);
    for (std::size_t I = 0; I < T.First.size(); ++I) {
      T.Constant[I] = T.First[I].Kind != TOp::Text || !T.First[I].Lines.empty();
    }
    for (const TOp& Op : T.First) Draw(Cr, Op, BandY);
    return;
  }
  // A band whose calls are not those of its first occurrence (another count) is drawn as it is.
  bool Fits = Ops.size() == T.First.size();
  if (Fits) {
    bool Changed = T.Fixed.empty();
    for (std::size_t I = 0; I < Ops.size(); ++I) {
      if (T.Constant[I] && !Same(Ops[I], T.First[I])) {
        T.Constant[I] = false;
        Changed = true;
      }
    }
    if (Changed) T.Decide();
    Fits = T.Used;
  }
  if (Fits) {
    // The texts still waiting from the bands before go first, as they were drawn.
    Batch.Flush();
    cairo_surface_t* Recording = Copy(T, UsedOnPage[&T]++);
    cairo_save(Cr);
    cairo_set_source_surface(Cr, Recording, 0, Pt(BandY));
    cairo_paint(Cr);
    cairo_restore(Cr);
  }
  for (std::size_t I = 0; I < Ops.size(); ++I) {
    if (!Fits || !T.Fixed[I]) Draw(Cr, Ops[I], BandY);
  }
  Ops.clear();
}

TPdfWriter::TPdfWriter(const std::string& APath, const std::string& ATitle, const std::string& AAuthor)
    : FImpl(std::make_unique<TImpl>()), FOut(std::make_unique<TOutputFile>(APath)), FPath(APath) {
  FImpl->Surface = cairo_pdf_surface_create_for_stream(WriteToOutput, FOut.get(), Pt(297), Pt(210));
  if (cairo_surface_status(FImpl->Surface) != CAIRO_STATUS_SUCCESS) {
    std::string Reason = cairo_status_to_string(cairo_surface_status(FImpl->Surface));
    FImpl->Release();
    FOut->Discard();
    throw Exception("Não foi possível criar o arquivo \"" + FPath + "\": " + Reason);
  }
  cairo_pdf_surface_set_metadata(FImpl->Surface, CAIRO_PDF_METADATA_TITLE, ATitle.c_str());
  cairo_pdf_surface_set_metadata(FImpl->Surface, CAIRO_PDF_METADATA_AUTHOR, AAuthor.c_str());
  cairo_pdf_surface_set_metadata(FImpl->Surface, CAIRO_PDF_METADATA_CREATOR, "ficha");
  FImpl->Cr = cairo_create(FImpl->Surface);
  PangoContext* Context = pango_cairo_create_context(FImpl->Cr);
  pango_cairo_context_set_resolution(Context, 72.0);
  FImpl->Fitter = std::make_unique<TTextFitter>(Context);
  g_object_unref(Context);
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
  cairo_surface_finish(FImpl->Surface);
  cairo_status_t Status = cairo_surface_status(FImpl->Surface);
  if (Status == CAIRO_STATUS_SUCCESS) Status = cairo_status(FImpl->Cr);
  // A write error is better told by the output, which knows the system's reason.
  if (Status != CAIRO_STATUS_SUCCESS && !FOut->Failed()) {
    std::string Reason = cairo_status_to_string(Status);
    Abort();
    throw Exception("Falha ao gravar \"" + FPath + "\": " + Reason);
  }
  FImpl->Release();
  FDone = true;
  FOut->Complete();
}

TTextFitter& TPdfWriter::Fitter() { return *FImpl->Fitter; }

void TPdfWriter::BeginPage(int, double AWidth, double AHeight) {
  if (AWidth != FImpl->PageWidth || AHeight != FImpl->PageHeight) {
    // The recordings span the page: another page size starts them afresh.
    FImpl->Templates.clear();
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

void TPdfWriter::TakeText(const std::string&, const TTextRequest& ARequest, std::vector<TFittedLine>&& ALines) {
  TOp Op;
  Op.Kind = TOp::Text;
  Op.Font = FImpl->FontNumber(ARequest.Font);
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

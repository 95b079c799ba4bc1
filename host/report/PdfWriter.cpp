// cairo/Pango PDF sink. Drawing goes straight to the surface and show_page hands each page to
// cairo's writer, so nothing of a finished page stays in memory. The fitter shares the surface's
// Pango context: the measures that decided a cut are the ones the PDF is drawn with.
#include "PdfWriter.h"
#include "../rtl/ArquivoSaida.h"
#include <cstdio>
#include <cairo-pdf.h>
#include <pango/pangocairo.h>

namespace {
constexpr double PointsPerMm = 72.0 / 25.4;
double Pt(double AMm) { return AMm * PointsPerMm; }
}  // namespace

struct TPdfWriter::TImpl {
  cairo_surface_t* Surface = nullptr;
  cairo_t* Cr = nullptr;
  std::unique_ptr<TTextFitter> Fitter;

  void Release() {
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
  return static_cast<TArquivoSaida*>(AClosure)->GravarSemExcecao(AData, ALength) ? CAIRO_STATUS_SUCCESS
                                                                                   : CAIRO_STATUS_WRITE_ERROR;
}
}  // namespace

TPdfWriter::TPdfWriter(const std::string& APath, const std::string& ATitle, const std::string& AAuthor)
    : FImpl(std::make_unique<TImpl>()), FOut(std::make_unique<TArquivoSaida>(APath)), FPath(APath) {
  FImpl->Surface = cairo_pdf_surface_create_for_stream(WriteToOutput, FOut.get(), Pt(297), Pt(210));
  if (cairo_surface_status(FImpl->Surface) != CAIRO_STATUS_SUCCESS) {
    std::string Reason = cairo_status_to_string(cairo_surface_status(FImpl->Surface));
    FImpl->Release();
    FOut->Descartar();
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

const std::string& TPdfWriter::TemporaryPath() const { return FOut->Caminho(); }

void TPdfWriter::Abort() {
  if (FDone) return;
  FDone = true;
  FImpl->Release();
  FOut->Descartar();
}

void TPdfWriter::Commit() {
  if (FDone) throw Exception("O documento \"" + FPath + "\" já foi concluído ou descartado");
  cairo_surface_finish(FImpl->Surface);
  cairo_status_t Status = cairo_surface_status(FImpl->Surface);
  if (Status == CAIRO_STATUS_SUCCESS) Status = cairo_status(FImpl->Cr);
  // A write error is better told by the output, which knows the system's reason.
  if (Status != CAIRO_STATUS_SUCCESS && !FOut->Falhou()) {
    std::string Reason = cairo_status_to_string(Status);
    Abort();
    throw Exception("Falha ao gravar \"" + FPath + "\": " + Reason);
  }
  FImpl->Release();
  FDone = true;
  FOut->Concluir();
}

TTextFitter& TPdfWriter::Fitter() { return *FImpl->Fitter; }

void TPdfWriter::BeginPage(int, double AWidth, double AHeight) {
  cairo_pdf_surface_set_size(FImpl->Surface, Pt(AWidth), Pt(AHeight));
  cairo_set_source_rgb(FImpl->Cr, 0, 0, 0);
}

void TPdfWriter::BeginBand(const char*, int, double, double) {}

void TPdfWriter::Text(const std::string&, const TTextRequest& ARequest, const std::vector<TFittedLine>& ALines) {
  if (ALines.empty()) return;
  cairo_t* Cr = FImpl->Cr;
  for (const TFittedLine& Line : ALines) {
    // The fitter shaped these lines a moment ago and still holds them: drawing shapes nothing.
    PangoLayout* Layout = FImpl->Fitter->LayoutFor(ARequest.Font, Line.Text);
    cairo_move_to(Cr, Pt(Line.X), Pt(Line.Y));
    pango_cairo_show_layout(Cr, Layout);
  }
}

void TPdfWriter::Line(double AX1, double AY1, double AX2, double AY2, double AWidth) {
  cairo_t* Cr = FImpl->Cr;
  cairo_set_line_width(Cr, Pt(AWidth));
  cairo_move_to(Cr, Pt(AX1), Pt(AY1));
  cairo_line_to(Cr, Pt(AX2), Pt(AY2));
  cairo_stroke(Cr);
}

void TPdfWriter::Box(double AX, double AY, double AW, double AH, double AWidth, double AFill) {
  cairo_t* Cr = FImpl->Cr;
  cairo_rectangle(Cr, Pt(AX), Pt(AY), Pt(AW), Pt(AH));
  if (AFill >= 0) {
    cairo_set_source_rgb(Cr, AFill, AFill, AFill);
    if (AWidth > 0) {
      cairo_fill_preserve(Cr);
    } else {
      cairo_fill(Cr);
    }
    cairo_set_source_rgb(Cr, 0, 0, 0);
  }
  if (AWidth > 0) {
    cairo_set_line_width(Cr, Pt(AWidth));
    cairo_stroke(Cr);
  }
}

void TPdfWriter::EndPage() {
  cairo_show_page(FImpl->Cr);
  ++FPages;
}

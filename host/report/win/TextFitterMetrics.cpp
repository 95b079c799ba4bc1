// TTextFitter where there is no Pango: the fonts' width tables fit the texts (FontMetrics.h).
// Nothing draws the texts here, so there are no shaped layouts to hand out.
#include <memory>
#include "host/report/FontMetrics.h"
#include "host/report/TextFitter.h"

struct TTextFitter::TImpl {
  TMetricsFitter Fitter;
};

TTextFitter::TTextFitter(_PangoContext*) : FImpl(std::make_unique<TImpl>()) {}

TTextFitter::~TTextFitter() = default;

std::vector<TFittedLine> TTextFitter::Fit(const TTextRequest& ARequest, std::size_t* APieces) {
  return FImpl->Fitter.Fit(ARequest, APieces);
}

double TTextFitter::LineHeight(const TFontDef& AFont) { return TMetricsFitter::LineHeightMm(AFont); }

_PangoLayout* TTextFitter::LayoutFor(const TFontDef&, const std::string&) { return nullptr; }

const TGlyphLine& TTextFitter::GlyphsFor(const TFontDef&, const std::string&) {
  static const TGlyphLine None;
  return None;
}

// No fonts are ever held here.
void TGlyphLine::TFontRelease::operator()(_cairo_scaled_font*) const {}

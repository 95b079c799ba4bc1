// Fits a text into a field with Pango: measures it, wraps it up to the field's line count and cuts
// what does not fit with an ellipsis, so every sink (PDF, page model) places the same text at the
// same position. One layout per font, reused; sizes in absolute points.
#pragma once
#include <memory>
#include <string>
#include <vector>
#include "Layout.h"

struct _PangoContext;
struct _PangoLayout;

struct NHOST_API TTextRequest {
  std::string Text;
  double X = 0, Y = 0, W = 0, H = 0;  // the field's box on the page, millimetres
  TFontDef Font;
  TAlignment Alignment = TAlignment::Left;
  int MaxLines = 1;
};

struct NHOST_API TFittedLine {
  std::string Text;
  double X = 0, Y = 0, W = 0, H = 0;  // the text's own box on the page, millimetres
  bool Cut = false;                   // ends in the ellipsis
};

class NHOST_API TTextFitter {
 public:
  // AContext: a Pango context to use (a reference is taken), or null for one of its own with the
  // metrics of a PDF surface (no hinting, unrounded glyph positions).
  explicit TTextFitter(_PangoContext* AContext = nullptr);
  ~TTextFitter();
  TTextFitter(const TTextFitter&) = delete;
  TTextFitter& operator=(const TTextFitter&) = delete;

  static constexpr double Padding = 0.7;  // millimetres kept free at the left and right of a field
  static constexpr const char* Ellipsis = "\xE2\x80\xA6";

  std::vector<TFittedLine> Fit(const TTextRequest& ARequest);
  // The font's layout, holding the text of the last line Fit returned for that font.
  _PangoLayout* LayoutFor(const TFontDef& AFont);

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

// Fits a text into a field with Pango (wrapped up to the field's line count, cut with an ellipsis),
// so every sink places the same text at the same position. Sizes in absolute points; texts met
// again, like the captions of every page, are fitted and shaped once.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include "Layout.h"

// What both fitters (Pango's and the width tables') do to a text before fitting it.
namespace textfit {
inline std::string RightTrimmed(std::string_view AText) {
  std::size_t End = AText.size();
  while (End > 0 &&
         (AText[End - 1] == ' ' || AText[End - 1] == '\n' || AText[End - 1] == '\r' || AText[End - 1] == '\t')) {
    --End;
  }
  return std::string(AText.substr(0, End));
}

inline std::string OneLine(std::string_view AText) {
  std::string Result(AText);
  for (char& C : Result) {
    if (C == '\n' || C == '\r' || C == '\t') C = ' ';
  }
  return Result;
}
}  // namespace textfit

struct _PangoContext;
struct _PangoLayout;
struct _cairo_scaled_font;

// The glyphs of a text laid out on one line, as Pango's cairo renderer hands them to cairo, in
// Pango units from the line's top left so that a drawer works the positions out in the same steps
// as that renderer: each run's font, glyphs, the characters they stand for and the clusters that
// tie them together.
struct NHOST_API TGlyphLine {
  struct TGlyph {
    unsigned long Index = 0;
    int Dx = 0, Dy = 0;  // from the run's origin; Dy 0 draws on the baseline
  };
  struct TCluster {
    int Bytes = 0, Glyphs = 0;
  };
  // Lets go of the run's own reference to its font (nothing to let go where there is no cairo).
  struct NHOST_API TFontRelease {
    void operator()(_cairo_scaled_font* AFont) const;
  };
  struct TRun {
    std::unique_ptr<_cairo_scaled_font, TFontRelease> Font;  // a reference of its own
    int X = 0;                                               // of the run, from the line's origin
    std::vector<TGlyph> Glyphs;
    std::string Text;
    std::vector<TCluster> Clusters;
    // The ink of the first glyph that has some, in points from that glyph's origin (a run of
    // blanks has none): enough to tell that the run paints something well inside a page.
    bool Ink = false;
    std::size_t InkGlyph = 0;
    double InkX = 0, InkY = 0, InkW = 0, InkH = 0;
  };
  // False: something only Pango's renderer draws (unknown characters, runs moved off the baseline,
  // right-to-left text); draw the layout itself then.
  bool Plain = false;
  int Baseline = 0;
  std::vector<TRun> Runs;
};

struct NHOST_API TTextRequest {
  std::string Text;
  double X = 0, Y = 0, W = 0, H = 0;  // the field's box on the page, millimetres
  TFontDef Font;
  TAlignment Alignment = TAlignment::Left;
  int MaxLines = 1;
  bool Grow = false;  // wraps into as many lines as the text needs, whatever the field's height
  // A growing text's bound: what one page's body holds. Lines past it could not be seen on any
  // sheet, so a longer text is cut there like any other.
  int GrowLines = 100000;
  // A label's caption, which the layout gives (the plug-in may name another), rather than a
  // field's value, which the record gives: a drawer may draw it once for every page its band is on.
  bool Label = false;
};

struct NHOST_API TFittedLine {
  std::string Text;
  double X = 0, Y = 0, W = 0, H = 0;  // the text's own box on the page, millimetres
  bool Cut = false;                   // ends in the ellipsis
  // The line's glyphs as the fitter shaped them (null where nothing shapes): a drawer needs no
  // lookup of its own, and they stay valid after the fitter's cache has let them go.
  std::shared_ptr<const TGlyphLine> Glyphs;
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

  // APieces, when given, receives the number of lines the text takes (blank ones included), so a
  // growing field knows its height.
  std::vector<TFittedLine> Fit(const TTextRequest& ARequest, std::size_t* APieces = nullptr);
  // Height of one line of text in the font, millimetres.
  double LineHeight(const TFontDef& AFont);
  // A layout holding AText (one line) in the font, shaped once while it stays in the fitter's
  // cache: the lines Fit just returned are there, so drawing them shapes nothing again. Owned by
  // the fitter; valid until the next call into it.
  _PangoLayout* LayoutFor(const TFontDef& AFont, const std::string& AText);
  // The glyphs of the same one-line text, kept with its shaping (no layout is held for them).
  // Owned by the fitter; valid until the next call into it.
  const TGlyphLine& GlyphsFor(const TFontDef& AFont, const std::string& AText);

  // Bounds of the caches (entries), so memory does not grow with the number of pages. A shaped
  // text keeps its glyphs, not its layout: a few hundred bytes. A fit holds its lines' glyphs
  // itself, so the shaped texts serve only fits not made before (the same text in another field):
  // room for a quarter as many shapes about 15% more texts and holds 5 MB less at 10,000 employees.
  static constexpr std::size_t ShapedCapacity = 2048;
  static constexpr std::size_t FittedCapacity = 8192;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

// Width tables of the layout's fonts, measured once with Pango (tools/fontmetrics), and a text
// fitter built on them for the builds that have no Pango: it wraps and cuts texts as the Pango
// fitter does, so the printed texts agree even where positions differ by a hair.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>
#include "TextFitter.h"

struct NHOST_API TFontMetrics {
  static constexpr int MetricsSize = 2048;  // points; the tables' widths are Pango units at this size
  struct TAdvance {
    char32_t Char;
    int Width;
  };
  struct TKern {
    char32_t First, Second;
    int Adjust;
  };
  const char* Family;
  bool Bold;
  int LineHeight;
  std::vector<TAdvance> Advances;  // sorted by Char
  std::vector<TKern> Kerning;      // sorted by (First, Second)

  // Pango units at MetricsSize; characters outside the table count as "n" wide.
  int Advance(char32_t AChar) const;
  int Kern(char32_t AFirst, char32_t ASecond) const;
};

// The table for the family and weight; the regular "DejaVu Sans" when the family is not there.
NHOST_API const TFontMetrics& FindFontMetrics(const std::string& AFamily, bool ABold);

// The fitting steps of TTextFitter with widths from the tables. Avail and the widths it returns
// are Pango units (1/1024 point), as there.
class NHOST_API TMetricsFitter {
 public:
  std::vector<TFittedLine> Fit(const TTextRequest& ARequest, std::size_t* APieces = nullptr) const;
  // Width of AText on one line in AFont, Pango units.
  static int Width(const TFontDef& AFont, const std::string& AText);
  static int LineHeight(const TFontDef& AFont);
  // The same in millimetres.
  static double LineHeightMm(const TFontDef& AFont);
};

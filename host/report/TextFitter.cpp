// Text fitting with Pango. The cut is computed here rather than left to Pango's own ellipsizing so
// that the page model can report the text as it is printed, character for character.
#include "TextFitter.h"
#include <cmath>
#include <map>
#include <pango/pangocairo.h>

namespace {


constexpr double MmPerPoint = 25.4 / 72.0;

double ToMm(int APangoUnits) { return static_cast<double>(APangoUnits) / PANGO_SCALE * MmPerPoint; }
int ToPango(double AMm) { return static_cast<int>(std::floor(AMm / MmPerPoint * PANGO_SCALE)); }

std::string RightTrimmed(std::string_view AText) {
  std::size_t End = AText.size();
  while (End > 0 && (AText[End - 1] == ' ' || AText[End - 1] == '\n' || AText[End - 1] == '\r' ||
                     AText[End - 1] == '\t')) {
    --End;
  }
  return std::string(AText.substr(0, End));
}

std::string OneLine(std::string_view AText) {
  std::string Result(AText);
  for (char& C : Result) {
    if (C == '\n' || C == '\r' || C == '\t') C = ' ';
  }
  return Result;
}

}  // namespace

struct TTextFitter::TImpl {
  PangoContext* Context = nullptr;
  struct TFontLayout {
    PangoLayout* Layout = nullptr;
    int LineHeight = 0;      // Pango units
    int EllipsisWidth = -1;  // Pango units; measured at the first cut
  };
  std::map<std::string, TFontLayout> Layouts;

  ~TImpl() {
    for (auto& [Key, Entry] : Layouts) g_object_unref(Entry.Layout);
    if (Context != nullptr) g_object_unref(Context);
  }

  TFontLayout& Layout(const TFontDef& AFont) {
    std::string Key = AFont.Family + '|' + std::to_string(AFont.Size) + (AFont.Bold ? "|b" : "|n");
    auto It = Layouts.find(Key);
    if (It != Layouts.end()) return It->second;
    PangoLayout* L = pango_layout_new(Context);
    PangoFontDescription* Desc = pango_font_description_new();
    pango_font_description_set_family(Desc, AFont.Family.c_str());
    pango_font_description_set_weight(Desc, AFont.Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(Desc, AFont.Size * PANGO_SCALE);
    pango_layout_set_font_description(L, Desc);
    pango_font_description_free(Desc);
    pango_layout_set_single_paragraph_mode(L, TRUE);
    TFontLayout Entry{L, 0, -1};
    int W = 0;
    Measure(L, "Ag", W, Entry.LineHeight);
    return Layouts.emplace(std::move(Key), Entry).first->second;
  }

  void Measure(PangoLayout* ALayout, const std::string& AText, int& AWidth, int& AHeight) {
    pango_layout_set_text(ALayout, AText.data(), static_cast<int>(AText.size()));
    pango_layout_get_size(ALayout, &AWidth, &AHeight);
  }

  // The longest start of AText that fits in AAvail with the ellipsis; leaves it in the layout.
  // The layout holds AText on entry: the cut point is read from its glyph positions, so a cut
  // costs one more shaping in the usual case instead of a search.
  bool Cut(TFontLayout& AFont, const std::string& AText, int AAvail, std::string& AResult, int& AWidth, int& AHeight) {
    PangoLayout* L = AFont.Layout;
    if (AFont.EllipsisWidth < 0) {
      int H = 0;
      Measure(L, Ellipsis, AFont.EllipsisWidth, H);
      Measure(L, AText, AWidth, H);
    }
    if (AFont.EllipsisWidth > AAvail) return false;
    int Full = 0, H = 0;
    pango_layout_get_size(L, &Full, &H);
    std::size_t Keep = AText.size();
    if (Full + AFont.EllipsisWidth > AAvail) {
      int Index = 0, Trailing = 0;
      pango_layout_line_x_to_index(pango_layout_get_line_readonly(L, 0), AAvail - AFont.EllipsisWidth, &Index, &Trailing);
      Keep = std::min(static_cast<std::size_t>(std::max(Index, 0)), AText.size());
    }
    for (;;) {
      AResult = RightTrimmed(std::string_view(AText).substr(0, Keep)) + Ellipsis;
      Measure(L, AResult, AWidth, AHeight);
      if (AWidth <= AAvail || Keep == 0) break;
      // Kerning or shaping across the cut can make the new text a little wider: one character less.
      do {
        --Keep;
      } while (Keep > 0 && (static_cast<unsigned char>(AText[Keep]) & 0xC0) == 0x80);
    }
    return AWidth <= AAvail;
  }
};

TTextFitter::TTextFitter(_PangoContext* AContext) : FImpl(std::make_unique<TImpl>()) {
  if (AContext != nullptr) {
    FImpl->Context = AContext;
    g_object_ref(AContext);
  } else {
    FImpl->Context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    cairo_font_options_t* Options = cairo_font_options_create();
    cairo_font_options_set_hint_style(Options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(Options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(FImpl->Context, Options);
    cairo_font_options_destroy(Options);
    pango_cairo_context_set_resolution(FImpl->Context, 72.0);
  }
  pango_context_set_round_glyph_positions(FImpl->Context, FALSE);
}

TTextFitter::~TTextFitter() = default;

_PangoLayout* TTextFitter::LayoutFor(const TFontDef& AFont) { return FImpl->Layout(AFont).Layout; }

std::vector<TFittedLine> TTextFitter::Fit(const TTextRequest& ARequest) {
  std::vector<TFittedLine> Lines;
  if (ARequest.Text.empty()) return Lines;
  const int Avail = ToPango(ARequest.W - 2 * Padding);
  if (Avail <= 0) return Lines;
  auto& Entry = FImpl->Layout(ARequest.Font);
  PangoLayout* L = Entry.Layout;
  const int LineHeight = Entry.LineHeight;

  std::vector<std::string> Pieces;  // the texts of the lines, before cutting the last one
  bool More = false;                // text left over after the last line
  int MaxLines = ARequest.MaxLines;
  if (MaxLines > 1 && LineHeight > 0) {
    int ByHeight = static_cast<int>(ARequest.H / ToMm(LineHeight));
    MaxLines = std::max(1, std::min(MaxLines, ByHeight));
  }
  if (MaxLines <= 1) {
    Pieces.push_back(OneLine(ARequest.Text));
  } else {
    pango_layout_set_width(L, Avail);
    pango_layout_set_wrap(L, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_single_paragraph_mode(L, FALSE);
    pango_layout_set_text(L, ARequest.Text.data(), static_cast<int>(ARequest.Text.size()));
    const int Count = pango_layout_get_line_count(L);
    for (int I = 0; I < Count && I < MaxLines; ++I) {
      PangoLayoutLine* Line = pango_layout_get_line_readonly(L, I);
      std::size_t Start = static_cast<std::size_t>(Line->start_index);
      std::size_t Length = I + 1 == MaxLines && Count > MaxLines ? std::string::npos
                                                                 : static_cast<std::size_t>(Line->length);
      Pieces.push_back(OneLine(RightTrimmed(std::string_view(ARequest.Text).substr(Start, Length))));
    }
    More = Count > MaxLines;
    pango_layout_set_width(L, -1);
    pango_layout_set_single_paragraph_mode(L, TRUE);
  }

  const double LineH = ToMm(LineHeight);
  const double Top = ARequest.Y + std::max(0.0, (ARequest.H - LineH * static_cast<double>(Pieces.size())) / 2);
  for (std::size_t I = 0; I < Pieces.size(); ++I) {
    TFittedLine Out;
    int W = 0, H = 0;
    FImpl->Measure(L, Pieces[I], W, H);
    const bool Last = I + 1 == Pieces.size();
    if (W > Avail || (Last && More)) {
      if (!FImpl->Cut(Entry, Pieces[I], Avail, Out.Text, W, H)) break;
      Out.Cut = true;
    } else {
      Out.Text = Pieces[I];
    }
    if (Out.Text.empty()) continue;
    Out.W = ToMm(W);
    Out.H = ToMm(H);
    switch (ARequest.Alignment) {
      case TAlignment::Left: Out.X = ARequest.X + Padding; break;
      case TAlignment::Center: Out.X = ARequest.X + (ARequest.W - Out.W) / 2; break;
      case TAlignment::Right: Out.X = ARequest.X + ARequest.W - Padding - Out.W; break;
    }
    Out.Y = Top + LineH * static_cast<double>(I);
    Lines.push_back(std::move(Out));
  }
  return Lines;
}

// Text fitting from width tables. The steps follow TextFitter.cpp (Pango) one for one: the same
// available width, the same cut search from the position of the ellipsis, the same trimming; the
// wrapping reproduces Pango's for Latin text (see Wrap), which engine_metrics_test checks.
#include "FontMetrics.h"
#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

const std::vector<TFontMetrics>& Tables() {
  static const std::vector<TFontMetrics> LTables = {
#include "FontMetricsData.inc"
  };
  return LTables;
}

constexpr double MmPerPoint = 25.4 / 72.0;
constexpr int PangoScale = 1024;
double ToMm(int APangoUnits) { return static_cast<double>(APangoUnits) / PangoScale * MmPerPoint; }
int ToPango(double AMm) { return static_cast<int>(std::floor(AMm / MmPerPoint * PangoScale)); }

// Code points with the byte offset each starts at; malformed bytes count as U+FFFD, one each.
struct TChars {
  std::vector<char32_t> Cps;
  std::vector<std::size_t> Offsets;  // one more than Cps: the end
};

TChars Decode(std::string_view S) {
  TChars R;
  std::size_t I = 0;
  while (I < S.size()) {
    R.Offsets.push_back(I);
    const unsigned char C = static_cast<unsigned char>(S[I]);
    int Len = C < 0x80 ? 1 : (C >> 5) == 6 ? 2 : (C >> 4) == 14 ? 3 : (C >> 3) == 30 ? 4 : 0;
    char32_t Cp = Len == 1 ? C : Len == 2 ? (C & 0x1F) : Len == 3 ? (C & 0x0F) : (C & 0x07);
    bool Ok = Len > 0 && I + static_cast<std::size_t>(Len) <= S.size();
    for (int K = 1; Ok && K < Len; ++K) {
      const unsigned char N = static_cast<unsigned char>(S[I + K]);
      if ((N & 0xC0) != 0x80) Ok = false;
      Cp = (Cp << 6) | (N & 0x3F);
    }
    if (!Ok) {
      R.Cps.push_back(0xFFFD);
      I += 1;
    } else {
      R.Cps.push_back(Cp);
      I += static_cast<std::size_t>(Len);
    }
  }
  R.Offsets.push_back(S.size());
  return R;
}

using textfit::OneLine;
using textfit::RightTrimmed;

bool IsSpace(char32_t C) { return C == ' ' || C == '\t'; }
bool IsDigit(char32_t C) { return C >= '0' && C <= '9'; }
// A line broken inside a word, right after a letter of the Latin script and the like, ends in a
// hyphen, as Pango draws it; at the end of a word, after digits, punctuation and blanks, none.
bool IsLetter(char32_t C) {
  if (C < 0x80) return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
  if (C < 0x100) return C == 0xAA || C == 0xB5 || C == 0xBA || (C >= 0xC0 && C != 0xD7 && C != 0xF7);
  return C < 0x2000 || C > 0x2BFF;
}
bool InsideWord(char32_t APrev, char32_t ANext) { return IsLetter(APrev) && (IsLetter(ANext) || IsDigit(ANext)); }

// Running widths at a size: Ends[i] is where character i ends.
struct TRun {
  const TFontMetrics& M;
  double Size;
  int Scaled(long long AUnits) const {
    // Halves round up, negative kerning included, as the shaper's scaling does.
    return static_cast<int>(std::floor(static_cast<double>(AUnits) * Size / TFontMetrics::MetricsSize + 0.5));
  }
  std::vector<int> Ends(const std::vector<char32_t>& ACps, std::size_t AFrom, std::size_t ATo,
                        bool AKernOnFirst = false) const {
    // Each glyph's advance is rounded to whole units before adding up, as the shaper does. A pair's
    // kerning counts with its second character where Pango measures lines for breaking, with its
    // first where it finds the character under a position (AKernOnFirst).
    std::vector<int> R;
    int Sum = 0;
    for (std::size_t I = AFrom; I < ATo; ++I) {
      if (ACps[I] == '\t') {
        // A tab goes to the next stop, every eight blanks from the start of the line.
        const int Stop = 8 * Scaled(M.Advance(' '));
        Sum = Stop > 0 ? (Sum / Stop + 1) * Stop : Sum;
      } else {
        Sum += Scaled(M.Advance(ACps[I]));
        if (AKernOnFirst && I + 1 < ATo && ACps[I + 1] != '\t') Sum += Scaled(M.Kern(ACps[I], ACps[I + 1]));
        if (!AKernOnFirst && I > AFrom && ACps[I - 1] != '\t') Sum += Scaled(M.Kern(ACps[I - 1], ACps[I]));
      }
      R.push_back(Sum);
    }
    return R;
  }
  int Width(std::string_view AText) const {
    const TChars C = Decode(AText);
    const std::vector<int> E = Ends(C.Cps, 0, C.Cps.size());
    return E.empty() ? 0 : E.back();
  }
};

struct TLineOut {
  std::string Text;
  int Width = 0;
  bool Cut = false;
};

// The longest start of AText that fits in AAvail with the ellipsis.
bool Cut(const TRun& ARun, const std::string& AText, int AAvail, TLineOut& AOut) {
  const int EllipsisWidth = ARun.Width(TTextFitter::Ellipsis);
  if (EllipsisWidth > AAvail) return false;
  const TChars C = Decode(AText);
  const std::vector<int> Ends = ARun.Ends(C.Cps, 0, C.Cps.size(), true);
  std::size_t Keep = AText.size();
  if ((Ends.empty() ? 0 : Ends.back()) + EllipsisWidth > AAvail) {
    // The character under the position where the ellipsis must start, as Pango's x-to-index finds it.
    const int X = AAvail - EllipsisWidth;
    std::size_t Index = 0;
    while (Index < Ends.size() && Ends[Index] <= X) ++Index;
    Keep = C.Offsets[std::min(Index, C.Cps.size())];
  }
  for (;;) {
    AOut.Text = RightTrimmed(std::string_view(AText).substr(0, Keep)) + TTextFitter::Ellipsis;
    AOut.Width = ARun.Width(AOut.Text);
    if (AOut.Width <= AAvail || Keep == 0) break;
    do {
      --Keep;
    } while (Keep > 0 && (static_cast<unsigned char>(AText[Keep]) & 0xC0) == 0x80);
  }
  return AOut.Width <= AAvail;
}

// Wrapping at AAvail as Pango does it: each line ends at the last break that fits, a word break
// if one does, else between any two characters. A line is measured up to its break, less the one
// blank right before it (only that one hangs past the edge), plus the hyphen a break inside a word
// draws. Lines as [start, end) byte ranges of AText.
std::vector<std::pair<std::size_t, std::size_t>> Wrap(const TRun& ARun, const std::string& AText, int AAvail) {
  std::vector<std::pair<std::size_t, std::size_t>> Lines;
  const TChars C = Decode(AText);
  const std::size_t N = C.Cps.size();
  const int Hyphen = ARun.Width("\xE2\x80\x90");
  std::size_t Start = 0;
  while (Start < N || (Start == N && Lines.empty())) {
    // The paragraph ends at a line feed, a carriage return or both.
    std::size_t ParEnd = Start;
    while (ParEnd < N && C.Cps[ParEnd] != '\n' && C.Cps[ParEnd] != '\r') ++ParEnd;
    // Widths only as far as a line could reach: past a point wider than the field by a margin no
    // break can fit (kerning takes back less than its characters give), and measuring the whole
    // paragraph for each of its lines would cost the square of its length.
    const int Reach = AAvail + Hyphen + 4 * ARun.Scaled(ARun.M.LineHeight);
    std::size_t Limit = std::min(ParEnd, Start + 256);
    std::vector<int> Ends = ARun.Ends(C.Cps, Start, Limit);
    while (Limit < ParEnd && !Ends.empty() && Ends.back() <= Reach) {
      Limit = std::min(ParEnd, Start + 2 * (Limit - Start));
      Ends = ARun.Ends(C.Cps, Start, Limit);
    }
    // The width of the line that would end before character B (Start < B <= ParEnd).
    auto WidthAt = [&](std::size_t B) {
      int W = Ends[B - 1 - Start];
      // A blank before a line break of the text itself does not hang; one before the text's end does.
      if (IsSpace(C.Cps[B - 1]) && (B < ParEnd || ParEnd == N)) W = B - 1 > Start ? Ends[B - 2 - Start] : 0;
      if (B < ParEnd && InsideWord(C.Cps[B - 1], C.Cps[B])) W += Hyphen;
      return W;
    };
    // Word breaks, as the Unicode line breaking rules place them in such texts: the paragraph's
    // end; never before a blank, a closing mark or a slash; after a run of blanks; after a hyphen
    // or a slash unless a digit or another hyphen follows.
    auto WordBreak = [&](std::size_t B) {
      if (B == ParEnd) return true;
      const char32_t Before = C.Cps[B - 1], After = C.Cps[B];
      if (IsSpace(After) || std::u32string_view(U")]}!?,.:;/").find(After) != std::u32string_view::npos) return false;
      if (IsSpace(Before)) return true;
      return (Before == '-' || Before == '/') && !IsDigit(After) && After != '-';
    };
    std::size_t End = 0;
    for (std::size_t B = Limit; B > Start && End == 0; --B)
      if (WordBreak(B) && WidthAt(B) <= AAvail) End = B;
    for (std::size_t B = Limit; B > Start && End == 0; --B)
      if (WidthAt(B) <= AAvail) End = B;
    if (End == 0) End = std::min(Start + 1, ParEnd);  // at least one character a line
    Lines.emplace_back(C.Offsets[Start], C.Offsets[End]);
    Start = End;
    if (Start == ParEnd && ParEnd < N) {
      Start += C.Cps[ParEnd] == '\r' && ParEnd + 1 < N && C.Cps[ParEnd + 1] == '\n' ? 2 : 1;
    } else if (Start == ParEnd) {
      break;
    }
  }
  return Lines;
}

}  // namespace

int TFontMetrics::Advance(char32_t AChar) const {
  auto It = std::lower_bound(Advances.begin(), Advances.end(), AChar,
                             [](const TAdvance& A, char32_t C) { return A.Char < C; });
  if (It != Advances.end() && It->Char == AChar) return It->Width;
  return AChar == 'n' ? 0 : Advance('n');
}

int TFontMetrics::Kern(char32_t AFirst, char32_t ASecond) const {
  auto It = std::lower_bound(
      Kerning.begin(), Kerning.end(), std::make_pair(AFirst, ASecond),
      [](const TKern& K, const std::pair<char32_t, char32_t>& P) { return std::make_pair(K.First, K.Second) < P; });
  if (It != Kerning.end() && It->First == AFirst && It->Second == ASecond) return It->Adjust;
  return 0;
}

const TFontMetrics& FindFontMetrics(const std::string& AFamily, bool ABold) {
  const TFontMetrics* Fallback = nullptr;
  for (const TFontMetrics& M : Tables()) {
    if (M.Bold != ABold) continue;
    if (AFamily == M.Family) return M;
    if (Fallback == nullptr) Fallback = &M;
  }
  return Fallback != nullptr ? *Fallback : Tables().front();
}

int TMetricsFitter::Width(const TFontDef& AFont, const std::string& AText) {
  return TRun{FindFontMetrics(AFont.Family, AFont.Bold), AFont.Size}.Width(AText);
}

int TMetricsFitter::LineHeight(const TFontDef& AFont) {
  const TRun Run{FindFontMetrics(AFont.Family, AFont.Bold), AFont.Size};
  return Run.Scaled(Run.M.LineHeight);
}

double TMetricsFitter::LineHeightMm(const TFontDef& AFont) { return ToMm(LineHeight(AFont)); }

std::vector<TFittedLine> TMetricsFitter::Fit(const TTextRequest& ARequest, std::size_t* APieces) const {
  std::vector<TFittedLine> Lines;
  if (APieces != nullptr) *APieces = 0;
  if (ARequest.Text.empty()) return Lines;
  const int Avail = ToPango(ARequest.W - 2 * TTextFitter::Padding);
  if (Avail <= 0) return Lines;
  const TRun Run{FindFontMetrics(ARequest.Font.Family, ARequest.Font.Bold), ARequest.Font.Size};
  const int LineHeight = Run.Scaled(Run.M.LineHeight);

  int MaxLines = ARequest.Grow ? ARequest.GrowLines : ARequest.MaxLines;
  if (!ARequest.Grow && MaxLines > 1 && LineHeight > 0) {
    int ByHeight = static_cast<int>(ARequest.H / ToMm(LineHeight));
    MaxLines = std::max(1, std::min(MaxLines, ByHeight));
  }
  MaxLines = std::max(MaxLines, 1);

  std::vector<std::string> Pieces;
  bool More = false;
  if (MaxLines <= 1) {
    Pieces.push_back(OneLine(ARequest.Text));
  } else {
    const auto Wrapped = Wrap(Run, ARequest.Text, Avail);
    const int Count = static_cast<int>(Wrapped.size());
    for (int I = 0; I < Count && I < MaxLines; ++I) {
      const std::size_t Start = Wrapped[I].first;
      const std::size_t Length = I + 1 == MaxLines && Count > MaxLines ? std::string::npos : Wrapped[I].second - Start;
      Pieces.push_back(OneLine(RightTrimmed(std::string_view(ARequest.Text).substr(Start, Length))));
    }
    More = Count > MaxLines;
  }

  if (APieces != nullptr) *APieces = Pieces.size();
  const double LineH = ToMm(LineHeight);
  const double Top = ARequest.Y + std::max(0.0, (ARequest.H - LineH * static_cast<double>(Pieces.size())) / 2);
  for (std::size_t I = 0; I < Pieces.size(); ++I) {
    TLineOut Out;
    Out.Width = Run.Width(Pieces[I]);
    const bool Last = I + 1 == Pieces.size();
    if (Out.Width > Avail || (Last && More)) {
      if (!Cut(Run, Pieces[I], Avail, Out)) break;
      Out.Cut = true;
    } else {
      Out.Text = std::move(Pieces[I]);
    }
    if (Out.Text.empty()) continue;
    TFittedLine L;
    L.Text = std::move(Out.Text);
    L.Cut = Out.Cut;
    L.W = ToMm(Out.Width);
    L.H = LineH;
    switch (ARequest.Alignment) {
      case TAlignment::Left: L.X = ARequest.X + TTextFitter::Padding; break;
      case TAlignment::Center: L.X = ARequest.X + (ARequest.W - L.W) / 2; break;
      case TAlignment::Right: L.X = ARequest.X + ARequest.W - TTextFitter::Padding - L.W; break;
    }
    L.Y = Top + LineH * static_cast<double>(I);
    Lines.push_back(std::move(L));
  }
  return Lines;
}

// Number texts: pattern formatting (sections, digit placeholders, grouping, literals) and the
// general 15-digit text. Rounding is decimal, on the 15 significant digits a double holds.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "SysUtils.h"

namespace {

// A non-negative decimal: Digits without leading zeros (empty means zero), the point after
// IntLen of them (IntLen may be zero or negative).
struct TDecimal {
  std::string Digits;
  int IntLen = 0;
  bool IsZero() const { return Digits.empty(); }
};

// Fifteen significant digits: the binary noise below them (1.005 is 1.00499999999999989...)
// must not decide the rounding a person expects.
// The cut at the fifteenth digit rounds half away from zero, as the class library does; printf's
// own rounding would send an exact tie to the even digit.
void RoundTo(TDecimal& D, int ADecimals);
TDecimal ToDecimal(double AAbsolute) {
  TDecimal R;
  if (AAbsolute == 0) return R;
  // As printf's "%.24e" writes it, a good deal faster.
  char Buf[64];
  const std::to_chars_result Written =
      std::to_chars(Buf, Buf + sizeof Buf, AAbsolute, std::chars_format::scientific, 24);
  std::string S(Buf, Written.ptr);
  std::size_t E = S.find('e');
  for (std::size_t I = 0; I < E; ++I)
    if (S[I] != '.') R.Digits += S[I];
  R.IntLen = std::atoi(S.c_str() + E + 1) + 1;
  RoundTo(R, 15 - R.IntLen);
  return R;
}

// Half away from zero at ADecimals places after the point.
void RoundTo(TDecimal& D, int ADecimals) {
  if (D.IsZero()) return;
  long Keep = static_cast<long>(D.IntLen) + ADecimals;
  if (Keep < 0) {
    D.Digits.clear();
    return;
  }
  if (Keep >= static_cast<long>(D.Digits.size())) return;
  bool Up = D.Digits[static_cast<std::size_t>(Keep)] >= '5';
  D.Digits.resize(static_cast<std::size_t>(Keep));
  if (Up) {
    std::size_t I = D.Digits.size();
    while (I > 0 && D.Digits[I - 1] == '9') {
      D.Digits[I - 1] = '0';
      --I;
    }
    if (I == 0) {
      D.Digits.insert(D.Digits.begin(), '1');
      ++D.IntLen;
    } else {
      ++D.Digits[I - 1];
    }
  }
  while (!D.Digits.empty() && D.Digits.back() == '0') D.Digits.pop_back();
}

std::vector<std::string> SplitSections(std::string_view AFormat) {
  std::vector<std::string> R(1);
  char Quote = 0;
  for (char C : AFormat) {
    if (Quote) {
      if (C == Quote) Quote = 0;
    } else if (C == '"' || C == '\'') {
      Quote = C;
    } else if (C == ';') {
      R.emplace_back();
      continue;
    }
    R.back() += C;
  }
  return R;
}

struct TLayout {
  int IntPlaces = 0;     // '0' and '#' before the point
  int MinIntDigits = 0;  // placeholders from the first '0' before the point on
  int DecPlaces = 0;     // placeholders after the point
  int MinDecDigits = 0;  // up to the last '0' after the point
  bool Grouping = false;
  bool HasPlaceholder = false;
};

TLayout ScanSection(const std::string& S) {
  TLayout L;
  bool AfterPoint = false;
  bool SeenIntZero = false;
  char Quote = 0;
  for (char C : S) {
    if (Quote) {
      if (C == Quote) Quote = 0;
      continue;
    }
    switch (C) {
      case '"':
      case '\'': Quote = C; break;
      case '0':
      case '#':
        L.HasPlaceholder = true;
        if (AfterPoint) {
          ++L.DecPlaces;
          if (C == '0') L.MinDecDigits = L.DecPlaces;
        } else {
          ++L.IntPlaces;
          if (C == '0') SeenIntZero = true;
          if (SeenIntZero) ++L.MinIntDigits;
        }
        break;
      case '.': AfterPoint = true; break;
      case ',':
        if (!AfterPoint) L.Grouping = true;
        break;
      default: break;
    }
  }
  return L;
}

std::string Render(const std::string& ASection, const TLayout& L, const TDecimal& D, bool AMinus) {
  const TFormatSettings& FS = FormatSettings();
  std::string IntDigits;
  for (int I = 0; I < D.IntLen; ++I)
    IntDigits += (static_cast<std::size_t>(I) < D.Digits.size()) ? D.Digits[static_cast<std::size_t>(I)] : '0';
  if (static_cast<int>(IntDigits.size()) < L.MinIntDigits)
    IntDigits.insert(0, static_cast<std::size_t>(L.MinIntDigits) - IntDigits.size(), '0');
  std::string Frac;
  for (int J = 0; J < L.DecPlaces; ++J) {
    long Pos = static_cast<long>(D.IntLen) + J;
    Frac += (Pos >= 0 && Pos < static_cast<long>(D.Digits.size())) ? D.Digits[static_cast<std::size_t>(Pos)] : '0';
  }
  while (static_cast<int>(Frac.size()) > L.MinDecDigits && Frac.back() == '0') Frac.pop_back();

  const int NInt = static_cast<int>(IntDigits.size());
  std::string Out;
  if (AMinus) Out += '-';
  // Digit at distance Q from the units; the separator follows it when a group of three starts.
  auto EmitDigit = [&](int Q) {
    Out += IntDigits[static_cast<std::size_t>(NInt - 1 - Q)];
    if (L.Grouping && Q > 0 && Q % 3 == 0) Out += FS.ThousandSeparator;
  };
  int IntSeen = 0;
  int DecSeen = 0;
  bool AfterPoint = false;
  char Quote = 0;
  for (char C : ASection) {
    if (Quote) {
      if (C == Quote)
        Quote = 0;
      else
        Out += C;
      continue;
    }
    switch (C) {
      case '"':
      case '\'': Quote = C; break;
      case '0':
      case '#':
        if (AfterPoint) {
          if (DecSeen < static_cast<int>(Frac.size())) Out += Frac[static_cast<std::size_t>(DecSeen)];
          ++DecSeen;
        } else {
          int Q = L.IntPlaces - 1 - IntSeen;  // the digit position this placeholder stands for
          if (IntSeen == 0) {
            for (int P = NInt - 1; P >= Q && P >= 0; --P) EmitDigit(P);
          } else if (Q < NInt) {
            EmitDigit(Q);
          }
          ++IntSeen;
        }
        break;
      case '.':
        if (!AfterPoint) {
          AfterPoint = true;
          if (IntSeen == 0) {  // ".00": the integer digits, if any, stand before the point
            for (int P = NInt - 1; P >= 0; --P) EmitDigit(P);
          }
          if (!Frac.empty()) Out += FS.DecimalSeparator;
        }
        break;
      case ',': break;
      default: Out += C; break;
    }
  }
  return Out;
}

}  // namespace

std::string FormatFloat(std::string_view AFormat, double AValue) {
  if (std::isnan(AValue)) return "NAN";
  if (std::isinf(AValue)) return AValue < 0 ? "-INF" : "INF";
  if (AFormat.empty()) return FloatToStr(AValue);
  std::vector<std::string> Sections = SplitSections(AFormat);
  const bool Negative = AValue < 0;
  std::size_t Index = 0;
  bool Minus = Negative;
  if (Negative && Sections.size() >= 2 && !Sections[1].empty()) {
    Index = 1;
    Minus = false;
  }
  TLayout L = ScanSection(Sections[Index]);
  TDecimal D = ToDecimal(std::fabs(AValue));
  RoundTo(D, L.DecPlaces);
  if (D.IsZero()) {
    Minus = false;
    Index = (Sections.size() >= 3 && !Sections[2].empty()) ? 2 : 0;
    L = ScanSection(Sections[Index]);
  }
  if (!L.HasPlaceholder) return Render(Sections[Index], L, TDecimal{}, false);
  return Render(Sections[Index], L, D, Minus);
}

std::string FloatToStr(double AValue) {
  if (std::isnan(AValue)) return "NAN";
  if (std::isinf(AValue)) return AValue < 0 ? "-INF" : "INF";
  TDecimal D = ToDecimal(std::fabs(AValue));
  if (D.IsZero()) return "0";
  const char Dec = FormatSettings().DecimalSeparator;
  std::string Out = AValue < 0 ? "-" : "";
  const int N = static_cast<int>(D.Digits.size());
  // Positional up to 15 integer digits and down to 0.00001, scientific beyond, as the library does.
  if (D.IntLen > 15 || D.IntLen < -4) {
    Out += D.Digits[0];
    if (N > 1) {
      Out += Dec;
      Out += D.Digits.substr(1);
    }
    Out += 'E';
    Out += std::to_string(D.IntLen - 1);
    return Out;
  }
  if (D.IntLen <= 0) {
    Out += '0';
    Out += Dec;
    Out.append(static_cast<std::size_t>(-D.IntLen), '0');
    Out += D.Digits;
    return Out;
  }
  for (int I = 0; I < D.IntLen; ++I) Out += I < N ? D.Digits[static_cast<std::size_t>(I)] : '0';
  if (N > D.IntLen) {
    Out += Dec;
    Out += D.Digits.substr(static_cast<std::size_t>(D.IntLen));
  }
  return Out;
}

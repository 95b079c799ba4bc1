// nFormatStr: formats a value with a mask of items separated by ";" (the language is described in
// nFormatStr.md beside this file). A mask is checked whole before the value is looked at, so a bad
// mask fails the same way for every value, null included.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "../rtl/DateUtils.h"
#include "../rtl/SysUtils.h"
#include "Rotinas.h"

namespace {

enum class TTipo { None, Real, HourMinute, Data };

struct TMask {
  TTipo Tipo = TTipo::None;
  int Integers = -1;  // TR(i,d)
  int Decimals = -1;
  bool Edited = true;  // ED (default) maps picture separators to the locale; EL writes them as they stand
  std::optional<std::string> Figure;
  std::optional<std::string> DateSeparator;  // CDT=
};

[[noreturn]] void Fail(std::string_view AMask, std::string_view AItem, std::string_view AReason) {
  throw EConvertError("Máscara de formatação inválida \"" + std::string(AMask) + "\": item \"" + std::string(AItem) +
                      "\" (" + std::string(AReason) + ")");
}

bool Blank(char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n'; }

std::string_view Trimmed(std::string_view S) {
  while (!S.empty() && Blank(S.front())) S.remove_prefix(1);
  while (!S.empty() && Blank(S.back())) S.remove_suffix(1);
  return S;
}

// ";" inside a picture's parentheses does not end an item.
std::vector<std::string_view> Items(std::string_view AMask) {
  std::vector<std::string_view> R;
  int Level = 0;
  std::size_t Start = 0;
  for (std::size_t I = 0; I <= AMask.size(); ++I) {
    if (I == AMask.size() || (AMask[I] == ';' && Level == 0)) {
      std::string_view Item = Trimmed(AMask.substr(Start, I - Start));
      if (!Item.empty()) R.push_back(Item);
      Start = I + 1;
    } else if (AMask[I] == '(') {
      ++Level;
    } else if (AMask[I] == ')' && Level > 0) {
      --Level;
    }
  }
  return R;
}

bool ReadInteger(std::string_view S, int& AValue) {
  S = Trimmed(S);
  if (S.empty() || S.size() > 2) return false;
  auto [P, Erro] = std::from_chars(S.data(), S.data() + S.size(), AValue);
  return Erro == std::errc() && P == S.data() + S.size();
}

// Flags are layout hints (justification, sign placement, padding): the text is never padded and a
// negative always gets a leading "-", but an unknown flag is a typo worth reporting.
bool KnownFlag(std::string_view F) {
  static constexpr std::string_view KnownOnes[] = {"SM", "SL", "JD", "JT", "PL"};
  for (auto C : KnownOnes)
    if (F == C) return true;
  return false;
}

TMask Parse(std::string_view AMask) {
  TMask M;
  for (std::string_view Item : Items(AMask)) {
    if (Item.starts_with("MP(")) {
      if (!Item.ends_with(")")) Fail(AMask, Item, "falta \")\"");
      if (M.Figure) Fail(AMask, Item, "figura repetida");
      M.Figure = std::string(Item.substr(3, Item.size() - 4));
      if (M.Figure->empty()) Fail(AMask, Item, "figura vazia");
    } else if (Item.starts_with("CDT=")) {
      M.DateSeparator = std::string(Item.substr(4));
    } else if (Item.front() == 'T') {
      if (M.Tipo != TTipo::None) Fail(AMask, Item, "tipo repetido");
      if (Item == "THM") {
        M.Tipo = TTipo::HourMinute;
      } else if (Item == "TD") {
        M.Tipo = TTipo::Data;
      } else if (Item.starts_with("TR(") && Item.ends_with(")")) {
        std::string_view Args = Item.substr(3, Item.size() - 4);
        std::size_t V = Args.find(',');
        if (V == std::string_view::npos || !ReadInteger(Args.substr(0, V), M.Integers) ||
            !ReadInteger(Args.substr(V + 1), M.Decimals) || M.Integers < 1 || M.Decimals < 0)
          Fail(AMask, Item, "esperado TR(inteiros,decimais)");
        M.Tipo = TTipo::Real;
      } else {
        Fail(AMask, Item, "tipo desconhecido");
      }
    } else if (Item.front() == 'A') {
      if (Item != "AL" && Item != "AR" && Item != "AC") Fail(AMask, Item, "alinhamento desconhecido");
    } else if (Item.front() == 'E') {
      if (Item == "ED")
        M.Edited = true;
      else if (Item == "EL")
        M.Edited = false;
      else
        Fail(AMask, Item, "edição desconhecida");
    } else if (Item.front() == 'F') {
      std::string_view Rest = Item.substr(1);
      while (true) {
        std::size_t V = Rest.find(',');
        std::string_view F = Trimmed(Rest.substr(0, V));
        if (!KnownFlag(F)) Fail(AMask, Item, "indicador desconhecido \"" + std::string(F) + "\"");
        if (V == std::string_view::npos) break;
        Rest = Rest.substr(V + 1);
      }
    } else {
      Fail(AMask, Item, "item desconhecido");
    }
  }
  if (M.Tipo == TTipo::None) Fail(AMask, AMask, "falta o tipo (TR, THM ou TD)");
  if (M.DateSeparator && M.Tipo != TTipo::Data) Fail(AMask, "CDT=" + *M.DateSeparator, "só vale para datas");
  return M;
}

// The decimal digits of |AValue| rounded half away from zero to ADecimals places. Rounds the
// shortest text that reads back as the same double, so 1.005 or 0.1+0.2 round as a person expects.
struct TDecimal {
  bool Negative = false;
  std::string Integer;   // no leading zeros; "0" for zero
  std::string Fraction;  // exactly ADecimals digits
};

TDecimal Round(double AValue, int ADecimals) {
  if (!std::isfinite(AValue)) throw EConvertError("Valor não numérico para a máscara: " + FloatToStr(AValue));
  char Buf[400];
  auto [End, Erro] = std::to_chars(Buf, Buf + sizeof Buf, std::fabs(AValue), std::chars_format::fixed);
  if (Erro != std::errc()) throw EConvertError("Valor fora do alcance da máscara");
  std::string_view T(Buf, static_cast<std::size_t>(End - Buf));
  std::size_t Point = T.find('.');
  std::string Int(T.substr(0, Point));
  std::string Fr = Point == std::string_view::npos ? std::string() : std::string(T.substr(Point + 1));
  bool RoundsUp = Fr.size() > static_cast<std::size_t>(ADecimals) && Fr[static_cast<std::size_t>(ADecimals)] >= '5';
  Fr.resize(static_cast<std::size_t>(ADecimals), '0');
  std::string Digits = Int + Fr;
  if (RoundsUp) {
    int I = static_cast<int>(Digits.size()) - 1;
    while (I >= 0 && Digits[static_cast<std::size_t>(I)] == '9') Digits[static_cast<std::size_t>(I--)] = '0';
    if (I < 0)
      Digits.insert(Digits.begin(), '1');
    else
      ++Digits[static_cast<std::size_t>(I)];
  }
  TDecimal R;
  R.Fraction = Digits.substr(Digits.size() - static_cast<std::size_t>(ADecimals));
  R.Integer = Digits.substr(0, Digits.size() - static_cast<std::size_t>(ADecimals));
  std::size_t Zeros = R.Integer.find_first_not_of('0');
  R.Integer = Zeros == std::string::npos ? "0" : R.Integer.substr(Zeros);
  R.Negative = AValue < 0 && Digits.find_first_not_of('0') != std::string::npos;
  return R;
}

// A numeric picture split at its decimal separator; slots are '9', 'Z' and '.'.
struct TFigureNumber {
  std::string Integer, Fraction;
  int IntegerDigits = 0, DecimalDigits = 0;
  int MinimumIntegers = 0;  // digits kept even when leading zeros: from the leftmost Z
  bool Thousands = false;
};

TFigureNumber FigureNumber(std::string_view AMask, const std::string& AFigure) {
  TFigureNumber F;
  std::size_t Comma = AFigure.find(',');
  if (Comma != std::string::npos && AFigure.find(',', Comma + 1) != std::string::npos)
    Fail(AMask, "MP(" + AFigure + ")", "mais de um separador decimal");
  F.Integer = AFigure.substr(0, Comma);
  F.Fraction = Comma == std::string::npos ? std::string() : AFigure.substr(Comma + 1);
  for (char C : F.Fraction)
    if (C != '9' && C != 'Z') Fail(AMask, "MP(" + AFigure + ")", "só 9 e Z depois da vírgula");
  F.DecimalDigits = static_cast<int>(F.Fraction.size());
  int FromRight = 0;
  for (std::size_t I = F.Integer.size(); I-- > 0;) {
    char C = F.Integer[I];
    if (C == '9' || C == 'Z') {
      ++FromRight;
      if (C == 'Z') F.MinimumIntegers = FromRight;
    } else if (C == '.') {
      F.Thousands = true;
    } else {
      Fail(AMask, "MP(" + AFigure + ")", std::string("caractere \"") + C + "\" numa figura numérica");
    }
  }
  F.IntegerDigits = FromRight;
  if (F.IntegerDigits == 0 && F.DecimalDigits == 0) Fail(AMask, "MP(" + AFigure + ")", "nenhum dígito");
  return F;
}

std::string FormatReal(std::string_view AMask, const TMask& M, double AValue) {
  std::string Figure;
  if (M.Figure) {
    Figure = *M.Figure;
  } else {
    // Without a picture TR(i,d) stands for i grouped digits, the units always shown, d decimals.
    for (int I = M.Integers; I > 0; --I) {
      Figure += I == 1 ? 'Z' : '9';
      if (I > 1 && (I - 1) % 3 == 0) Figure += '.';
    }
    if (M.Decimals > 0) Figure += ',' + std::string(static_cast<std::size_t>(M.Decimals), 'Z');
  }
  TFigureNumber F = FigureNumber(AMask, Figure);
  if (M.Figure && (F.IntegerDigits != M.Integers || F.DecimalDigits != M.Decimals))
    Fail(AMask, "MP(" + Figure + ")",
         "não confere com TR(" + std::to_string(M.Integers) + "," + std::to_string(M.Decimals) + ")");
  const char Thousand = M.Edited ? FormatSettings().ThousandSeparator : '.';
  const char Decimal = M.Edited ? FormatSettings().DecimalSeparator : ',';

  TDecimal D = Round(AValue, F.DecimalDigits);
  std::string Digits = D.Integer == "0" ? std::string() : D.Integer;
  if (static_cast<int>(Digits.size()) < F.MinimumIntegers)
    Digits.insert(0, static_cast<std::size_t>(F.MinimumIntegers) - Digits.size(), '0');

  std::string Text;
  if (static_cast<int>(Digits.size()) > F.IntegerDigits) {
    // The picture has no room for every digit: all are written, grouped by three when the picture
    // groups thousands, so a value is never cut short.
    const std::size_t N = Digits.size();
    for (std::size_t I = 0; I < N; ++I) {
      if (F.Thousands && I > 0 && (N - I) % 3 == 0) Text += Thousand;
      Text += Digits[I];
    }
  } else {
    // Right to left through the picture; a separator is written only with a digit to its left.
    std::string Inv;
    std::size_t Remains = Digits.size();
    for (std::size_t I = F.Integer.size(); I-- > 0 && Remains > 0;) {
      if (F.Integer[I] == '.')
        Inv += Thousand;
      else
        Inv += Digits[--Remains];
    }
    Text.assign(Inv.rbegin(), Inv.rend());
  }
  // Decimals: a 9 drops a trailing zero, a Z always shows.
  std::string Fr = D.Fraction;
  std::size_t Keep = Fr.size();
  while (Keep > 0 && F.Fraction[Keep - 1] == '9' && Fr[Keep - 1] == '0') --Keep;
  Fr.resize(Keep);
  if (!Fr.empty()) Text += Decimal + Fr;
  if (Text.empty()) Text = "0";
  return (D.Negative ? "-" : "") + Text;
}

// Hours times 60 on the decimal amount the value stands for (32.925 h is 1975.5 min, rounded up),
// not on the binary product (1975.4999...), as the number masks round on the decimal amount.
TDecimal DecimalMinutes(double AHours) {
  if (!std::isfinite(AHours)) throw EConvertError("Valor não numérico para a máscara: " + FloatToStr(AHours));
  char Buf[400];
  auto [End, Erro] = std::to_chars(Buf, Buf + sizeof Buf, std::fabs(AHours), std::chars_format::fixed);
  if (Erro != std::errc()) throw EConvertError("Valor fora do alcance da máscara");
  std::string_view T(Buf, static_cast<std::size_t>(End - Buf));
  const std::size_t Point = T.find('.');
  std::string Digits(T.substr(0, Point));
  std::size_t DecimalPlaces = 0;
  if (Point != std::string_view::npos) {
    Digits += T.substr(Point + 1);
    DecimalPlaces = T.size() - Point - 1;
  }
  // Digitos * 60, right to left.
  std::string Product;
  int Carry = 0;
  for (std::size_t I = Digits.size(); I-- > 0;) {
    const int V = (Digits[I] - '0') * 60 + Carry;
    Product.insert(Product.begin(), static_cast<char>('0' + V % 10));
    Carry = V / 10;
  }
  for (; Carry > 0; Carry /= 10) Product.insert(Product.begin(), static_cast<char>('0' + Carry % 10));
  if (Product.size() <= DecimalPlaces) Product.insert(0, DecimalPlaces - Product.size() + 1, '0');
  std::string Integer = Product.substr(0, Product.size() - DecimalPlaces);
  if (DecimalPlaces > 0 && Product[Product.size() - DecimalPlaces] >= '5') {
    std::size_t I = Integer.size();
    while (I > 0 && Integer[I - 1] == '9') Integer[--I] = '0';
    if (I == 0)
      Integer.insert(Integer.begin(), '1');
    else
      ++Integer[I - 1];
  }
  TDecimal R;
  const std::size_t Zeros = Integer.find_first_not_of('0');
  R.Integer = Zeros == std::string::npos ? "0" : Integer.substr(Zeros);
  R.Negative = AHours < 0 && R.Integer != "0";
  return R;
}

bool IsLiteral(char C) { return !((C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9')); }

std::string FormatHours(std::string_view AMask, const TMask& M, double AHours) {
  const std::string Figure = M.Figure.value_or("HH:NN");
  const std::string Item = "MP(" + Figure + ")";
  std::size_t H0 = Figure.find('H');
  std::size_t H1 = Figure.find_first_not_of('H', H0);
  std::size_t N0 = Figure.find('N');
  std::size_t N1 = Figure.find_first_not_of('N', N0);
  if (H0 == std::string::npos || Figure.find('H', H1) != std::string::npos || N0 == std::string::npos ||
      Figure.find('N', N1) != std::string::npos || (N1 == std::string::npos ? Figure.size() : N1) - N0 != 2)
    Fail(AMask, Item, "esperado um grupo de H e um NN");
  for (char C : Figure)
    if (C != 'H' && C != 'N' && !IsLiteral(C)) Fail(AMask, Item, std::string("caractere \"") + C + "\"");

  TDecimal Minutes = DecimalMinutes(AHours);
  // Minutes of any realistic workload fit easily; the text length guards absurd values.
  if (Minutes.Integer.size() > 15) throw EConvertError("Horas fora do alcance da máscara: " + FloatToStr(AHours));
  std::int64_t Total = 0;
  for (char C : Minutes.Integer) Total = Total * 10 + (C - '0');
  std::string Horas = std::to_string(Total / 60);
  std::size_t Width = std::min<std::size_t>(2, (H1 == std::string::npos ? Figure.size() : H1) - H0);
  if (Horas.size() < Width) Horas.insert(0, Width - Horas.size(), '0');
  std::string Min = std::to_string(Total % 60);
  if (Min.size() < 2) Min.insert(0, 1, '0');

  std::string Text = Minutes.Negative ? "-" : "";
  for (std::size_t I = 0; I < Figure.size(); ++I) {
    if (I == H0)
      Text += Horas;
    else if (I == N0)
      Text += Min;
    else if (Figure[I] == 'H' || Figure[I] == 'N')
      continue;
    else if (Figure[I] == ':' && M.Edited)
      Text += FormatSettings().TimeSeparator;
    else
      Text += Figure[I];
  }
  return Text;
}

std::string Digits(int AValue, std::size_t AWidth) {
  std::string S = std::to_string(AValue);
  if (S.size() < AWidth) S.insert(0, AWidth - S.size(), '0');
  return S;
}

std::string FormatDate(std::string_view AMask, const TMask& M, TDateTime AData) {
  const std::string Figure = M.Figure.value_or("DD/MM/CCYY");
  std::string Separator =
      M.DateSeparator.value_or(M.Edited ? std::string(1, FormatSettings().DateSeparator) : std::string("/"));
  int Year = 0, Month = 0, Dia = 0;
  DecodeDate(AData, Year, Month, Dia);
  std::string Text;
  std::string_view F = Figure;
  while (!F.empty()) {
    if (F.starts_with("CCYY")) {
      Text += Digits(Year, 4);
      F.remove_prefix(4);
    } else if (F.starts_with("YY")) {
      Text += Digits(Year % 100, 2);
      F.remove_prefix(2);
    } else if (F.starts_with("MM")) {
      Text += Digits(Month, 2);
      F.remove_prefix(2);
    } else if (F.starts_with("DD")) {
      Text += Digits(Dia, 2);
      F.remove_prefix(2);
    } else if (F.front() == '/') {
      Text += Separator;
      F.remove_prefix(1);
    } else if (IsLiteral(F.front())) {
      Text += F.front();
      F.remove_prefix(1);
    } else {
      Fail(AMask, "MP(" + Figure + ")", "esperado DD, MM, CCYY ou YY");
    }
  }
  return Text;
}

}  // namespace

std::string nFormatStr(std::string_view AMask, const Variant& AValue) {
  const TMask M = Parse(AMask);
  // Validate the picture even for a null value, so a bad mask never hides behind empty data.
  switch (M.Tipo) {
    case TTipo::Real:
      if (AValue.IsNull()) {
        FormatReal(AMask, M, 0.0);
        return std::string();
      }
      return FormatReal(AMask, M, AValue.AsFloat());
    case TTipo::HourMinute:
      if (AValue.IsNull()) {
        FormatHours(AMask, M, 0.0);
        return std::string();
      }
      // A time of day counts in days; the hours mask works in hours.
      if (AValue.Kind() == Variant::TKind::DateTime) return FormatHours(AMask, M, AValue.AsDateTime() * 24.0);
      return FormatHours(AMask, M, AValue.AsFloat());
    case TTipo::Data:
      if (AValue.IsNull()) {
        FormatDate(AMask, M, 0.0);
        return std::string();
      }
      return FormatDate(AMask, M, AValue.AsDateTime());
    case TTipo::None: break;
  }
  return std::string();
}

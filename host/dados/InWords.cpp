// ValorPorExtenso: an amount of money in Brazilian Portuguese words, as a cheque or a receipt
// writes it ("mil quatrocentos e noventa e dois reais e dez centavos").
//
// Choices of this writer:
//  - no commas: groups are joined by a blank, or by " e " before the last group when that group
//    is under a hundred or a round hundred ("mil e cem", "dois milhões e quinhentos mil",
//    "um milhão duzentos mil e trezentos");
//  - "de" before the currency when the whole part ends on millions or more ("um milhão de reais");
//  - zero is "zero reais"; a negative amount is "menos " and the words of its magnitude;
//  - the amount is rounded half away from zero to cents from its shortest decimal text, so float
//    noise (0.1 + 0.2) never loses or adds a cent; the words are masculine, as the currency is;
//  - up to 999 trilhões; a larger amount, an infinity or NaN raises EConvertError.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include "../rtl/SysUtils.h"
#include "Rotinas.h"

namespace {

constexpr std::array<std::string_view, 20> Units = {
    "zero", "um",   "dois", "três",  "quatro",   "cinco",  "seis",      "sete",      "oito",    "nove",
    "dez",  "onze", "doze", "treze", "quatorze", "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
constexpr std::array<std::string_view, 10> Tens = {"",          "",         "vinte",   "trinta",  "quarenta",
                                                   "cinquenta", "sessenta", "setenta", "oitenta", "noventa"};
constexpr std::array<std::string_view, 10> Hundreds = {
    "",           "cento",      "duzentos",   "trezentos",  "quatrocentos",
    "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};

struct TSchedule {
  std::string_view Singular, Plural;
};
// Index = power of a thousand; 1 is "mil", which never takes "um" nor a plural.
constexpr std::array<TSchedule, 5> Escalas = {
    {{"", ""}, {"mil", "mil"}, {"milhão", "milhões"}, {"bilhão", "bilhões"}, {"trilhão", "trilhões"}}};

// 1..999
std::string Group(int N) {
  if (N == 100) return "cem";
  std::string R;
  if (N >= 100) {
    R = Hundreds[static_cast<std::size_t>(N / 100)];
    N %= 100;
    if (N == 0) return R;
    R += " e ";
  }
  if (N < 20) return R + std::string(Units[static_cast<std::size_t>(N)]);
  R += Tens[static_cast<std::size_t>(N / 10)];
  if (N % 10 != 0) R += " e " + std::string(Units[static_cast<std::size_t>(N % 10)]);
  return R;
}

// 1 .. 10^15 - 1
std::string InWordsOf(std::int64_t N) {
  int Groups[Escalas.size()] = {};
  for (std::size_t I = 0; I < Escalas.size(); ++I, N /= 1000) Groups[I] = static_cast<int>(N % 1000);
  int Ultimo = 0;  // lowest group that is not zero
  while (Groups[Ultimo] == 0) ++Ultimo;
  std::string R;
  for (int I = static_cast<int>(Escalas.size()) - 1; I >= 0; --I) {
    const int G = Groups[I];
    if (G == 0) continue;
    if (!R.empty()) R += I == Ultimo && (G < 100 || G % 100 == 0) ? " e " : " ";
    if (I == 1 && G == 1) {
      R += "mil";
      continue;
    }
    R += Group(G);
    if (I > 0)
      R += " " + std::string(G == 1 ? Escalas[static_cast<std::size_t>(I)].Singular
                                    : Escalas[static_cast<std::size_t>(I)].Plural);
  }
  return R;
}

// |AValue| in cents, rounded half away from zero from the shortest text that reads back as AValue.
std::int64_t Cents(double AValue) {
  if (!std::isfinite(AValue) || std::fabs(AValue) >= 1e15)
    throw EConvertError("Valor fora do alcance do extenso: " + FloatToStr(AValue));
  char Buf[64];
  auto [End, Erro] = std::to_chars(Buf, Buf + sizeof Buf, std::fabs(AValue), std::chars_format::fixed);
  if (Erro != std::errc()) throw EConvertError("Valor fora do alcance do extenso: " + FloatToStr(AValue));
  std::string_view T(Buf, static_cast<std::size_t>(End - Buf));
  std::size_t Point = T.find('.');
  std::int64_t Integer = 0;
  std::from_chars(T.data(), T.data() + (Point == std::string_view::npos ? T.size() : Point), Integer);
  std::string Fraction = Point == std::string_view::npos ? std::string() : std::string(T.substr(Point + 1));
  Fraction.resize(3, '0');
  std::int64_t C = Integer * 100 + (Fraction[0] - '0') * 10 + (Fraction[1] - '0');
  if (Fraction[2] >= '5') ++C;
  return C;
}

}  // namespace

std::string ValorPorExtenso(double AValue, std::string_view ACurrencySingular, std::string_view ACurrencyPlural) {
  const std::int64_t Total = Cents(AValue);
  if (Total >= 100'000'000'000'000'000LL)
    throw EConvertError("Valor fora do alcance do extenso: " + FloatToStr(AValue));
  const std::int64_t Integer = Total / 100;
  const int Cent = static_cast<int>(Total % 100);
  if (Total == 0) return "zero " + std::string(ACurrencyPlural);

  std::string R = AValue < 0 ? "menos " : "";
  if (Integer > 0) {
    R += InWordsOf(Integer);
    if (Integer == 1)
      R += " " + std::string(ACurrencySingular);
    else if (Integer % 1'000'000 == 0)
      R += " de " + std::string(ACurrencyPlural);
    else
      R += " " + std::string(ACurrencyPlural);
  }
  if (Cent > 0) {
    if (Integer > 0) R += " e ";
    R += Group(Cent) + (Cent == 1 ? " centavo" : " centavos");
  }
  return R;
}

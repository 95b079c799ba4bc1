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

constexpr std::array<std::string_view, 20> Unidades = {
    "zero", "um", "dois", "três", "quatro", "cinco", "seis", "sete", "oito", "nove", "dez",
    "onze", "doze", "treze", "quatorze", "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
constexpr std::array<std::string_view, 10> Dezenas = {
    "", "", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta", "oitenta", "noventa"};
constexpr std::array<std::string_view, 10> Centenas = {
    "", "cento", "duzentos", "trezentos", "quatrocentos", "quinhentos", "seiscentos", "setecentos",
    "oitocentos", "novecentos"};

struct TEscala {
  std::string_view Singular, Plural;
};
// Index = power of a thousand; 1 is "mil", which never takes "um" nor a plural.
constexpr std::array<TEscala, 5> Escalas = {{{"", ""},
                                             {"mil", "mil"},
                                             {"milhão", "milhões"},
                                             {"bilhão", "bilhões"},
                                             {"trilhão", "trilhões"}}};

// 1..999
std::string Grupo(int N) {
  if (N == 100) return "cem";
  std::string R;
  if (N >= 100) {
    R = Centenas[static_cast<std::size_t>(N / 100)];
    N %= 100;
    if (N == 0) return R;
    R += " e ";
  }
  if (N < 20) return R + std::string(Unidades[static_cast<std::size_t>(N)]);
  R += Dezenas[static_cast<std::size_t>(N / 10)];
  if (N % 10 != 0) R += " e " + std::string(Unidades[static_cast<std::size_t>(N % 10)]);
  return R;
}

// 1 .. 10^15 - 1
std::string PorExtenso(std::int64_t N) {
  int Grupos[Escalas.size()] = {};
  for (std::size_t I = 0; I < Escalas.size(); ++I, N /= 1000) Grupos[I] = static_cast<int>(N % 1000);
  int Ultimo = 0;  // lowest group that is not zero
  while (Grupos[Ultimo] == 0) ++Ultimo;
  std::string R;
  for (int I = static_cast<int>(Escalas.size()) - 1; I >= 0; --I) {
    const int G = Grupos[I];
    if (G == 0) continue;
    if (!R.empty()) R += I == Ultimo && (G < 100 || G % 100 == 0) ? " e " : " ";
    if (I == 1 && G == 1) {
      R += "mil";
      continue;
    }
    R += Grupo(G);
    if (I > 0) R += " " + std::string(G == 1 ? Escalas[static_cast<std::size_t>(I)].Singular
                                             : Escalas[static_cast<std::size_t>(I)].Plural);
  }
  return R;
}

// |AValor| in cents, rounded half away from zero from the shortest text that reads back as AValor.
std::int64_t Centavos(double AValor) {
  if (!std::isfinite(AValor) || std::fabs(AValor) >= 1e15)
    throw EConvertError("Valor fora do alcance do extenso: " + FloatToStr(AValor));
  char Buf[64];
  auto [Fim, Erro] = std::to_chars(Buf, Buf + sizeof Buf, std::fabs(AValor), std::chars_format::fixed);
  if (Erro != std::errc()) throw EConvertError("Valor fora do alcance do extenso: " + FloatToStr(AValor));
  std::string_view T(Buf, static_cast<std::size_t>(Fim - Buf));
  std::size_t Ponto = T.find('.');
  std::int64_t Inteiro = 0;
  std::from_chars(T.data(), T.data() + (Ponto == std::string_view::npos ? T.size() : Ponto), Inteiro);
  std::string Fracao = Ponto == std::string_view::npos ? std::string() : std::string(T.substr(Ponto + 1));
  Fracao.resize(3, '0');
  std::int64_t C = Inteiro * 100 + (Fracao[0] - '0') * 10 + (Fracao[1] - '0');
  if (Fracao[2] >= '5') ++C;
  return C;
}

}  // namespace

std::string ValorPorExtenso(double AValor, std::string_view AMoedaSingular, std::string_view AMoedaPlural) {
  const std::int64_t Total = Centavos(AValor);
  if (Total >= 100'000'000'000'000'000LL)
    throw EConvertError("Valor fora do alcance do extenso: " + FloatToStr(AValor));
  const std::int64_t Inteiro = Total / 100;
  const int Cent = static_cast<int>(Total % 100);
  if (Total == 0) return "zero " + std::string(AMoedaPlural);

  std::string R = AValor < 0 ? "menos " : "";
  if (Inteiro > 0) {
    R += PorExtenso(Inteiro);
    if (Inteiro == 1) R += " " + std::string(AMoedaSingular);
    else if (Inteiro % 1'000'000 == 0) R += " de " + std::string(AMoedaPlural);
    else R += " " + std::string(AMoedaPlural);
  }
  if (Cent > 0) {
    if (Inteiro > 0) R += " e ";
    R += Grupo(Cent) + (Cent == 1 ? " centavo" : " centavos");
  }
  return R;
}

// Hours texts from minutes and whole-interval differences of date-times, as payroll counts them:
// ages and lengths of service in whole calendar years, months or quarters, the rest by the clock.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include "../rtl/DateUtils.h"
#include "../rtl/SysUtils.h"
#include "Rotinas.h"

namespace {

std::string ComZeros(std::int64_t AValor, std::size_t ALargura) {
  std::string S = std::to_string(AValor);
  if (S.size() < ALargura) S.insert(0, ALargura - S.size(), '0');
  return S;
}

// Whole milliseconds between two date-times: the resolution date-times are kept in, so that
// 6 ms stored as a fraction of a day is not read as 5.999.
std::int64_t Milissegundos(TDateTime ADe, TDateTime AAte) {
  const double Ms = std::round((AAte - ADe) * 86'400'000.0);
  if (!std::isfinite(Ms) || std::fabs(Ms) > 9.0e18) throw EConvertError("Intervalo de datas fora do alcance");
  return static_cast<std::int64_t>(Ms);
}

std::int64_t DiasDoMes(int AAno, int AMes) {
  static constexpr int Dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool Bissexto = (AAno % 4 == 0 && AAno % 100 != 0) || AAno % 400 == 0;
  return AMes == 2 && Bissexto ? 29 : Dias[AMes - 1];
}

// The date-time AMeses months after ADe. A day the target month lacks (31 Jan + 1 month, 29 Feb
// + 1 year) falls on the first day of the next month, as the civil code counts periods of months
// and years ("no imediato, se faltar exata correspondência"): a 29 February birthday is reached
// on 1 March in common years.
TDateTime Aniversario(TDateTime ADe, std::int64_t AMeses) {
  int Ano = 0, Mes = 0, Dia = 0;
  DecodeDate(ADe, Ano, Mes, Dia);
  const TDateTime Hora = ADe - DateOf(ADe);
  std::int64_t M = static_cast<std::int64_t>(Ano) * 12 + (Mes - 1) + AMeses;
  int A = static_cast<int>(M / 12);
  int Me = static_cast<int>(M % 12) + 1;
  if (Dia > DiasDoMes(A, Me)) {
    Dia = 1;
    if (++Me > 12) {
      Me = 1;
      ++A;
    }
  }
  return EncodeDate(A, Me, Dia) + Hora;
}

// Whole calendar months from ADe to AAte, ADe <= AAte.
std::int64_t Meses(TDateTime ADe, TDateTime AAte) {
  int A1 = 0, M1 = 0, D1 = 0, A2 = 0, M2 = 0, D2 = 0;
  DecodeDate(ADe, A1, M1, D1);
  DecodeDate(AAte, A2, M2, D2);
  std::int64_t N = (static_cast<std::int64_t>(A2) - A1) * 12 + (M2 - M1);
  while (N > 0 && Aniversario(ADe, N) > AAte) --N;
  return N;
}

}  // namespace

// AZeroVazio: a zero leaves the text empty (a blank cell instead of "00:00"). ASinal: a negative
// is written with a leading "-"; without it only the magnitude is written, as the columns that
// show durations expect.
std::string ConverteMinutoEmHoraStr(int AMinutos, bool AZeroVazio, std::string_view AFormato, bool ASinal) {
  if (AMinutos == 0 && AZeroVazio) return std::string();
  const std::int64_t Total = std::llabs(static_cast<std::int64_t>(AMinutos));
  const bool TemHoras = AFormato.find("%hh") != std::string_view::npos;
  std::string R = AMinutos < 0 && ASinal ? "-" : "";
  for (std::size_t I = 0; I < AFormato.size();) {
    std::string_view Resto = AFormato.substr(I);
    if (Resto.starts_with("%hh")) {
      R += ComZeros(Total / 60, 2);
      I += 3;
    } else if (Resto.starts_with("%mm")) {
      // Without an hours field the minutes are the whole amount, so nothing is lost.
      R += ComZeros(TemHoras ? Total % 60 : Total, 2);
      I += 3;
    } else {
      R += AFormato[I++];
    }
  }
  return R;
}

std::int64_t TimeStampDiff(int AIntervalo, TDateTime ADe, TDateTime AAte) {
  if (AIntervalo >= 6 && AIntervalo <= 8) {
    if (AAte < ADe) return -TimeStampDiff(AIntervalo, AAte, ADe);
    const std::int64_t M = Meses(ADe, AAte);
    return AIntervalo == 6 ? M : AIntervalo == 7 ? M / 3 : M / 12;
  }
  static constexpr std::int64_t Unidade[] = {1, 1'000, 60'000, 3'600'000, 86'400'000, 604'800'000};
  if (AIntervalo < 0 || AIntervalo > 5)
    throw EConvertError("Intervalo desconhecido para TimeStampDiff: " + std::to_string(AIntervalo));
  return Milissegundos(ADe, AAte) / Unidade[AIntervalo];
}

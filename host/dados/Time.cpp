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

std::string WithZeros(std::int64_t AValue, std::size_t AWidth) {
  std::string S = std::to_string(AValue);
  if (S.size() < AWidth) S.insert(0, AWidth - S.size(), '0');
  return S;
}

// Whole milliseconds between two date-times: the resolution date-times are kept in, so that
// 6 ms stored as a fraction of a day is not read as 5.999.
std::int64_t Milliseconds(TDateTime AFrom, TDateTime ATo) {
  const double Ms = std::round((ATo - AFrom) * 86'400'000.0);
  if (!std::isfinite(Ms) || std::fabs(Ms) > 9.0e18) throw EConvertError("Intervalo de datas fora do alcance");
  return static_cast<std::int64_t>(Ms);
}

std::int64_t DaysOfMonth(int AYear, int AMonth) {
  static constexpr int Dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool Leap = (AYear % 4 == 0 && AYear % 100 != 0) || AYear % 400 == 0;
  return AMonth == 2 && Leap ? 29 : Dias[AMonth - 1];
}

// The date-time AMonths months after AFrom. A day the target month lacks (31 Jan + 1 month, 29 Feb
// + 1 year) falls on the first day of the next month, as the civil code counts periods of months
// and years ("no imediato, se faltar exata correspondência"): a 29 February birthday is reached
// on 1 March in common years.
TDateTime Birthday(TDateTime AFrom, std::int64_t AMonths) {
  int Year = 0, Month = 0, Dia = 0;
  DecodeDate(AFrom, Year, Month, Dia);
  const TDateTime Hora = AFrom - DateOf(AFrom);
  std::int64_t M = static_cast<std::int64_t>(Year) * 12 + (Month - 1) + AMonths;
  int A = static_cast<int>(M / 12);
  int Me = static_cast<int>(M % 12) + 1;
  if (Dia > DaysOfMonth(A, Me)) {
    Dia = 1;
    if (++Me > 12) {
      Me = 1;
      ++A;
    }
  }
  return EncodeDate(A, Me, Dia) + Hora;
}

// Whole calendar months from AFrom to ATo, AFrom <= ATo.
std::int64_t Months(TDateTime AFrom, TDateTime ATo) {
  int A1 = 0, M1 = 0, D1 = 0, A2 = 0, M2 = 0, D2 = 0;
  DecodeDate(AFrom, A1, M1, D1);
  DecodeDate(ATo, A2, M2, D2);
  std::int64_t N = (static_cast<std::int64_t>(A2) - A1) * 12 + (M2 - M1);
  while (N > 0 && Birthday(AFrom, N) > ATo) --N;
  return N;
}

}  // namespace

// AZeroEmpty: a zero leaves the text empty (a blank cell instead of "00:00"). ASignal: a negative
// is written with a leading "-"; without it only the magnitude is written, as the columns that
// show durations expect.
std::string ConverteMinutoEmHoraStr(int AMinutes, bool AZeroEmpty, std::string_view AFormat, bool ASignal) {
  if (AMinutes == 0 && AZeroEmpty) return std::string();
  const std::int64_t Total = std::llabs(static_cast<std::int64_t>(AMinutes));
  const bool HasHours = AFormat.find("%hh") != std::string_view::npos;
  std::string R = AMinutes < 0 && ASignal ? "-" : "";
  for (std::size_t I = 0; I < AFormat.size();) {
    std::string_view Rest = AFormat.substr(I);
    if (Rest.starts_with("%hh")) {
      R += WithZeros(Total / 60, 2);
      I += 3;
    } else if (Rest.starts_with("%mm")) {
      // Without an hours field the minutes are the whole amount, so nothing is lost.
      R += WithZeros(HasHours ? Total % 60 : Total, 2);
      I += 3;
    } else {
      R += AFormat[I++];
    }
  }
  return R;
}

std::int64_t TimeStampDiff(int AInterval, TDateTime AFrom, TDateTime ATo) {
  if (AInterval >= 6 && AInterval <= 8) {
    if (ATo < AFrom) return -TimeStampDiff(AInterval, ATo, AFrom);
    const std::int64_t M = Months(AFrom, ATo);
    return AInterval == 6 ? M : AInterval == 7 ? M / 3 : M / 12;
  }
  static constexpr std::int64_t Unit[] = {1, 1'000, 60'000, 3'600'000, 86'400'000, 604'800'000};
  if (AInterval < 0 || AInterval > 5)
    throw EConvertError("Intervalo desconhecido para TimeStampDiff: " + std::to_string(AInterval));
  return Milliseconds(AFrom, ATo) / Unit[AInterval];
}

// Calendar arithmetic on TDateTime (days since 30/12/1899), date patterns and the texts the
// database and the locale use for dates.
#include "DateUtils.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "Platform.h"
#include "SysUtils.h"

namespace {

// Reads and writes a date by first cutting the double into a whole day and a millisecond of the
// day in Split, so formatting, decoding and weekday lookup round the same way. The day number then
// goes through a count based on 1970 to reach year, month and day; encoding runs the same route
// backwards after checking ranges. AppendFormatted walks a pattern run by run and calls itself for
// the locale's own patterns, while the parsers share ParseNumber and move one index through the
// text. Separators and default patterns come from FormatSettings. The Try functions write their
// result only on success; the encoders and Split throw EConvertError.
constexpr std::int64_t MSecsPerDay = 86400000;

// Days from 1970-01-01 of a proleptic Gregorian date (exact for any year in range).
std::int64_t DaysFromCivil(std::int64_t Y, unsigned M, unsigned D) {
  // The year is counted from March, so January and February belong to the year before and the leap
  // day falls last, where it shifts no other month.
  Y -= M <= 2;
  const std::int64_t Era = (Y >= 0 ? Y : Y - 399) / 400;
  const unsigned Yoe = static_cast<unsigned>(Y - Era * 400);
  // (153 * m + 2) / 5 gives the days before month m counted from March. For 30/12/1899, m is 9,
  // which gives 275, and Doy is 304; the function ends at -25569.
  const unsigned Doy = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
  const unsigned Doe = Yoe * 365 + Yoe / 4 - Yoe / 100 + Doy;
  return Era * 146097 + static_cast<std::int64_t>(Doe) - 719468;
}

// The inverse of DaysFromCivil, with the same March-based year and 400-year eras of 146097 days.
void CivilFromDays(std::int64_t Z, int& Y, int& M, int& D) {
  Z += 719468;
  // Division truncates towards zero, so a negative Z is shifted first to make Era round down; Doe
  // then stays within 0 to 146096.
  const std::int64_t Era = (Z >= 0 ? Z : Z - 146096) / 146097;
  const unsigned Doe = static_cast<unsigned>(Z - Era * 146097);
  // Takes out the leap days gathered so far, so that dividing by 365 gives the year of the era
  // even on the last day of a leap year.
  const unsigned Yoe = (Doe - Doe / 1460 + Doe / 36524 - Doe / 146096) / 365;
  const unsigned Doy = Doe - (365 * Yoe + Yoe / 4 - Yoe / 100);
  const unsigned Mp = (5 * Doy + 2) / 153;
  D = static_cast<int>(Doy - (153 * Mp + 2) / 5 + 1);
  M = static_cast<int>(Mp < 10 ? Mp + 3 : Mp - 9);
  Y = static_cast<int>(Era * 400 + Yoe + (M <= 2));
}

// Comes to -25569. Adding it turns a TDateTime day into a day counted from 1970; subtracting it
// goes the other way.
const std::int64_t EpochOffset = DaysFromCivil(1899, 12, 30);

bool IsLeap(int Y) { return (Y % 4 == 0 && Y % 100 != 0) || Y % 400 == 0; }

// M must be 1 to 12, since it indexes the table directly.
int DaysInMonth(int Y, int M) {
  static const int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return (M == 2 && IsLeap(Y)) ? 29 : Days[M - 1];
}

// Splits into whole days and milliseconds of the day. Before the zero date the class library
// counts the fraction as time forwards from the day's start (-1.25 is 29/12/1899 06:00).
void Split(TDateTime AValue, std::int64_t& ADays, std::int64_t& AMs) {
  // Also stops NaN and infinity, and keeps the millisecond product and the year well inside their
  // integer types.
  if (!std::isfinite(AValue) || std::fabs(AValue) > 3.0e6)
    throw EConvertError("Valor de data inválido: " + FloatToStr(AValue));
  if (AValue >= 0) {
    // Rounds the whole value rather than the fraction, so a time within half a millisecond of
    // midnight carries into the next day: 1.9999999999 becomes day 2 at 0 ms.
    const std::int64_t Total = std::llround(AValue * static_cast<double>(MSecsPerDay));
    ADays = Total / MSecsPerDay;
    AMs = Total % MSecsPerDay;
    return;
  }
  // Truncation goes towards zero: -1.25 gives day -1 and 0.25 of a day, 21600000 ms. Values
  // between -1 and 0 fall on day 0.
  double Whole = std::trunc(AValue);
  std::int64_t Ms = std::llround(std::fabs(AValue - Whole) * static_cast<double>(MSecsPerDay));
  if (Ms >= MSecsPerDay) {
    Whole -= 1;
    Ms -= MSecsPerDay;
  }
  ADays = static_cast<std::int64_t>(Whole);
  AMs = Ms;
}

// Dates and times print several of these per field: digits by hand rather than through printf.
std::string Pad(int AValue, int AWidth) {
  // Here the sign counts towards the width: -5 at width 4 is "-005".
  if (AValue < 0) {
    char Buf[16];
    std::snprintf(Buf, sizeof Buf, "%0*d", AWidth, AValue);
    return Buf;
  }
  // Digits are written backwards from the end of the buffer. The do loop gives zero its one digit,
  // and a value wider than AWidth is kept whole.
  char Buf[16];
  char* End = Buf + sizeof Buf;
  char* P = End;
  do {
    *--P = static_cast<char>('0' + AValue % 10);
    AValue /= 10;
  } while (AValue != 0 && P > Buf);
  while (End - P < AWidth && P > Buf) *--P = '0';
  return std::string(P, End);
}

const char* const ShortDayNames[7] = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
const char* const LongDayNames[7] = {"domingo",      "segunda-feira", "terça-feira", "quarta-feira",
                                     "quinta-feira", "sexta-feira",   "sábado"};
const char* const ShortMonthNames[12] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                         "jul", "ago", "set", "out", "nov", "dez"};
const char* const LongMonthNames[12] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                        "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};

char Lower(char C) { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C; }

std::size_t RunLength(std::string_view S, std::size_t I) {
  std::size_t N = 1;
  while (I + N < S.size() && Lower(S[I + N]) == Lower(S[I])) ++N;
  return N;
}

void AppendFormatted(std::string& Out, std::string_view F, TDateTime ADate, int ADepth);

}  // namespace

bool TryEncodeDate(int AYear, int AMonth, int ADay, TDateTime& ADate) {
  // The month is tested before DaysInMonth is called, because that call uses it as an index.
  if (AYear < 1 || AYear > 9999 || AMonth < 1 || AMonth > 12 || ADay < 1 || ADay > DaysInMonth(AYear, AMonth))
    return false;
  ADate = static_cast<double>(DaysFromCivil(AYear, static_cast<unsigned>(AMonth), static_cast<unsigned>(ADay)) -
                              EpochOffset);
  return true;
}

TDateTime EncodeDate(int AYear, int AMonth, int ADay) {
  TDateTime R = 0;
  if (!TryEncodeDate(AYear, AMonth, ADay, R))
    throw EConvertError("Data inválida: dia " + std::to_string(ADay) + ", mês " + std::to_string(AMonth) + ", ano " +
                        std::to_string(AYear));
  return R;
}

TDateTime EncodeTime(int AHour, int AMin, int ASec, int AMSec) {
  if (AHour < 0 || AHour > 23 || AMin < 0 || AMin > 59 || ASec < 0 || ASec > 59 || AMSec < 0 || AMSec > 999)
    throw EConvertError("Hora inválida: " + std::to_string(AHour) + ":" + std::to_string(AMin) + ":" +
                        std::to_string(ASec) + "." + std::to_string(AMSec));
  // The integer sum peaks at 86399999, so it fits an int and the result stays below 1. 14:30 is
  // 52200000 ms, about 0.604167.
  return static_cast<double>(((AHour * 60 + AMin) * 60 + ASec) * 1000 + AMSec) / static_cast<double>(MSecsPerDay);
}

void DecodeDate(TDateTime ADate, int& AYear, int& AMonth, int& ADay) {
  std::int64_t Days = 0, Ms = 0;
  // DecodeTime splits the same way, so a value rounded up to midnight gives the new day here and
  // 00:00 there.
  Split(ADate, Days, Ms);
  CivilFromDays(Days + EpochOffset, AYear, AMonth, ADay);
}

void DecodeTime(TDateTime ATime, int& AHour, int& AMin, int& ASec, int& AMSec) {
  std::int64_t Days = 0, Ms = 0;
  Split(ATime, Days, Ms);
  AMSec = static_cast<int>(Ms % 1000);
  ASec = static_cast<int>(Ms / 1000 % 60);
  AMin = static_cast<int>(Ms / 60000 % 60);
  AHour = static_cast<int>(Ms / 3600000);
}

TDateTime IncDay(TDateTime ADate, int ADays) { return ADate + ADays; }

TDateTime StartOfTheMonth(TDateTime ADate) {
  int Y = 0, M = 0, D = 0;
  DecodeDate(ADate, Y, M, D);
  return EncodeDate(Y, M, 1);
}

TDateTime IncMonth(TDateTime ADate, int AMonths) {
  int Y = 0, M = 0, D = 0;
  DecodeDate(ADate, Y, M, D);
  // Months are numbered in one sequence so the year carries by itself: January 2021 minus one is
  // 24252 - 1 = 24251, which divides back into 2020 and month 12.
  const int Index = Y * 12 + (M - 1) + AMonths;
  Y = Index / 12;
  M = Index % 12 + 1;
  // The time of day kept, counted forwards from the day's start as the class library does.
  const double Hora = std::fabs(ADate - std::trunc(ADate));
  const TDateTime Dia = EncodeDate(Y, M, D < DaysInMonth(Y, M) ? D : DaysInMonth(Y, M));
  // On a negative day the time must be subtracted. Day -32 at 06:00 is -32.25; adding would give
  // -31.75, which Split reads as day -31 at 18:00.
  return Dia >= 0 ? Dia + Hora : Dia - Hora;
}

// The remainder is negative before the zero date, so 7 is added before the final modulo. Day 1
// gives (1 + 13) % 7 = 0 and returns 1, Sunday; day -1 gives 5 and returns 6, Friday.
int DayOfWeek(TDateTime ADate) {
  std::int64_t Days = 0, Ms = 0;
  Split(ADate, Days, Ms);
  // Day 0 (30/12/1899) was a Saturday.
  return static_cast<int>(((Days % 7) + 7 + 6) % 7) + 1;
}

TDateTime DateOf(TDateTime ADate) {
  std::int64_t Days = 0, Ms = 0;
  Split(ADate, Days, Ms);
  return static_cast<double>(Days);
}

TDateTime Now() {
  // Seconds and milliseconds both come from this one reading; two readings could straddle a
  // second.
  const auto Clock = std::chrono::system_clock::now();
  const std::time_t Seconds = std::chrono::system_clock::to_time_t(Clock);
  const auto Ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock.time_since_epoch()).count() % 1000;
  const std::tm Tm = LocalTime(Seconds);
  // A leap second may arrive as 60, which EncodeTime would reject, so it is held at 59.
  return EncodeDate(Tm.tm_year + 1900, Tm.tm_mon + 1, Tm.tm_mday) +
         EncodeTime(Tm.tm_hour, Tm.tm_min, Tm.tm_sec > 59 ? 59 : Tm.tm_sec, static_cast<int>(Ms < 0 ? Ms + 1000 : Ms));
}

TDateTime Date() { return DateOf(Now()); }

namespace {

// ADepth is 0 for the caller's pattern and 1 for a locale pattern expanded from it. "c" and
// "ddddd" expand only at 0, so a locale pattern containing them cannot recurse without end.
void AppendFormatted(std::string& Out, std::string_view F, TDateTime ADate, int ADepth) {
  const TFormatSettings& FS = FormatSettings();
  std::int64_t Days = 0, Ms = 0;
  Split(ADate, Days, Ms);
  int Y = 0, Mo = 0, D = 0;
  CivilFromDays(Days + EpochOffset, Y, Mo, D);
  const int H = static_cast<int>(Ms / 3600000), Mi = static_cast<int>(Ms / 60000 % 60),
            S = static_cast<int>(Ms / 1000 % 60), Z = static_cast<int>(Ms % 1000);
  const int Dow = static_cast<int>(((Days % 7) + 7 + 6) % 7);  // 0 is Sunday
  bool AfterHour = false;                                      // "m" right after an hour means minutes
  std::size_t I = 0;
  while (I < F.size()) {
    const char C = F[I];
    const char L = Lower(C);
    if (C == '"' || C == '\'') {
      std::size_t End = F.find(C, I + 1);
      // An unclosed quote takes the rest of the pattern as literal text.
      if (End == std::string_view::npos) End = F.size();
      Out.append(F.substr(I + 1, End - I - 1));
      I = End + 1;
      // Skips the AfterHour update below, so in "hh'h'mm" the "mm" still means minutes.
      continue;
    }
    std::size_t N = RunLength(F, I);
    switch (L) {
      case 'd':
        if (N == 1)
          Out += std::to_string(D);
        else if (N == 2)
          Out += Pad(D, 2);
        else if (N == 3)
          Out += ShortDayNames[Dow];
        else if (N == 4)
          Out += LongDayNames[Dow];
        else if (ADepth == 0)
          AppendFormatted(Out, FS.ShortDateFormat, ADate, 1);
        break;
      case 'm':
        // "hh:mm" prints minutes and "mm/yyyy" the month; three or more letters give the month's
        // name even after an hour.
        if (AfterHour && N <= 2) {
          Out += N == 1 ? std::to_string(Mi) : Pad(Mi, 2);
        } else if (N == 1) {
          Out += std::to_string(Mo);
        } else if (N == 2) {
          Out += Pad(Mo, 2);
        } else if (N == 3) {
          Out += ShortMonthNames[Mo - 1];
        } else {
          Out += LongMonthNames[Mo - 1];
        }
        break;
      case 'y': Out += N <= 2 ? Pad(Y % 100, 2) : Pad(Y, 4); break;
      case 'h': Out += N == 1 ? std::to_string(H) : Pad(H, 2); break;
      case 'n': Out += N == 1 ? std::to_string(Mi) : Pad(Mi, 2); break;
      case 's': Out += N == 1 ? std::to_string(S) : Pad(S, 2); break;
      // "z" is unpadded: 5 ms prints "5", and "zzz" prints "005".
      case 'z': Out += N >= 3 ? Pad(Z, 3) : std::to_string(Z); break;
      case 'c':
        if (ADepth == 0) {
          AppendFormatted(Out, FS.ShortDateFormat, ADate, 1);
          if (Ms != 0) {
            Out += ' ';
            AppendFormatted(Out, FS.LongTimeFormat, ADate, 1);
          }
        }
        break;
      case '/': Out.append(N, FS.DateSeparator); break;
      case ':': Out.append(N, FS.TimeSeparator); break;
      // Unknown characters are copied as they stand, in their original case.
      default: Out.append(F.substr(I, N)); break;
    }
    // Colons, spaces and slashes keep the flag set; any other run clears it, including the minutes
    // themselves.
    if (L == 'h')
      AfterHour = true;
    else if (L != ':' && L != ' ' && L != '/')
      AfterHour = false;
    I += N;
  }
}

// Before the zero date the time counts away from zero, as Split reads it.
TDateTime WithTime(TDateTime ADay, TDateTime ATime) { return ADay < 0 ? ADay - ATime : ADay + ATime; }

// "12/05/2021", "1/5/21", with an optional " 14:30" or " 14:30:15" after it.
bool ParseNumber(std::string_view S, std::size_t& I, int AMaxDigits, int& AValue, int& ADigits) {
  AValue = 0;
  ADigits = 0;
  while (I < S.size() && S[I] >= '0' && S[I] <= '9' && ADigits < AMaxDigits) {
    AValue = AValue * 10 + (S[I] - '0');
    ++I;
    ++ADigits;
  }
  return ADigits > 0;
}

}  // namespace

std::string FormatDateTime(std::string_view AFormat, TDateTime ADate) {
  std::string Out;
  AppendFormatted(Out, AFormat.empty() ? std::string_view("c") : AFormat, ADate, 0);
  return Out;
}

std::string DateToStr(TDateTime ADate) { return FormatDateTime(FormatSettings().ShortDateFormat, ADate); }

// The "c" format: midnight exactly is a day, not a moment, so it prints the date alone.
std::string DateTimeToStr(TDateTime ADate) { return FormatDateTime("c", ADate); }

bool TryIsoToDateTime(std::string_view S, TDateTime& ADate) {
  std::size_t I = 0;
  int Y = 0, M = 0, D = 0, N = 0;
  // The length test must come before S[I++], which reads the separator and steps past it.
  if (!ParseNumber(S, I, 4, Y, N) || N != 4 || I >= S.size() || S[I++] != '-') return false;
  if (!ParseNumber(S, I, 2, M, N) || N != 2 || I >= S.size() || S[I++] != '-') return false;
  if (!ParseNumber(S, I, 2, D, N) || N != 2) return false;
  TDateTime R = 0;
  if (!TryEncodeDate(Y, M, D, R)) return false;
  if (I < S.size()) {
    if (S[I] != ' ' && S[I] != 'T') return false;
    ++I;
    int H = 0, Mi = 0, Sec = 0, Ms = 0;
    if (!ParseNumber(S, I, 2, H, N) || N != 2 || I >= S.size() || S[I++] != ':') return false;
    if (!ParseNumber(S, I, 2, Mi, N) || N != 2) return false;
    if (I < S.size() && S[I] == ':') {
      ++I;
      if (!ParseNumber(S, I, 2, Sec, N) || N != 2) return false;
      if (I < S.size() && S[I] == '.') {
        ++I;
        int Frac = 0;
        if (!ParseNumber(S, I, 3, Frac, N)) return false;
        // Scales a short fraction to milliseconds: ".5" is read as 5 with one digit and becomes
        // 500. Digits past the third are dropped, not rounded.
        while (N < 3) {
          Frac *= 10;
          ++N;
        }
        Ms = Frac;
        while (I < S.size() && S[I] >= '0' && S[I] <= '9') ++I;  // finer than milliseconds
      }
    }
    // Refuses trailing text such as a zone suffix, and keeps EncodeTime from throwing out of a
    // function that reports failure by its result.
    if (I != S.size() || H > 23 || Mi > 59 || Sec > 59) return false;
    R = WithTime(R, EncodeTime(H, Mi, Sec, Ms));
  }
  ADate = R;
  return true;
}

std::string DateTimeToIso(TDateTime ADate, bool AWithTime) {
  std::int64_t Days = 0, Ms = 0;
  Split(ADate, Days, Ms);
  int Y = 0, M = 0, D = 0;
  CivilFromDays(Days + EpochOffset, Y, M, D);
  std::string R = Pad(Y, 4) + "-" + Pad(M, 2) + "-" + Pad(D, 2);
  if (AWithTime) {
    R += " " + Pad(static_cast<int>(Ms / 3600000), 2) + ":" + Pad(static_cast<int>(Ms / 60000 % 60), 2) + ":" +
         Pad(static_cast<int>(Ms / 1000 % 60), 2);
    // Milliseconds appear only when present, in three digits, a form TryIsoToDateTime reads back.
    if (Ms % 1000 != 0) R += "." + Pad(static_cast<int>(Ms % 1000), 3);
  }
  return R;
}

bool TryStrToDateTime(std::string_view AText, TDateTime& ADate) {
  const TFormatSettings& FS = FormatSettings();
  // S is a view into T, so the trimmed copy has to live as long as the parsing.
  std::string T = Trim(AText);
  std::string_view S(T);
  std::size_t I = 0;
  int D = 0, M = 0, Y = 0, N = 0;
  // The order is day, month, year whatever ShortDateFormat says; only the separators follow the
  // locale. Day and month may have one digit.
  if (!ParseNumber(S, I, 2, D, N) || I >= S.size() || S[I++] != FS.DateSeparator) return false;
  if (!ParseNumber(S, I, 2, M, N) || I >= S.size() || S[I++] != FS.DateSeparator) return false;
  if (!ParseNumber(S, I, 4, Y, N) || (N != 2 && N != 4)) return false;
  // Two-digit years pivot at 50: 49 is 2049 and 50 is 1950. This tests the digit count, so "0021"
  // stays year 21.
  if (N == 2) Y += Y < 50 ? 2000 : 1900;
  TDateTime R = 0;
  if (!TryEncodeDate(Y, M, D, R)) return false;
  if (I < S.size()) {
    if (S[I] != ' ') return false;
    while (I < S.size() && S[I] == ' ') ++I;
    int H = 0, Mi = 0, Sec = 0;
    if (!ParseNumber(S, I, 2, H, N) || I >= S.size() || S[I++] != FS.TimeSeparator) return false;
    if (!ParseNumber(S, I, 2, Mi, N) || N != 2) return false;
    if (I < S.size() && S[I] == FS.TimeSeparator) {
      ++I;
      if (!ParseNumber(S, I, 2, Sec, N) || N != 2) return false;
    }
    // As in the ISO reader, the ranges are checked first so that EncodeTime does not throw.
    if (I != S.size() || H > 23 || Mi > 59 || Sec > 59) return false;
    R = WithTime(R, EncodeTime(H, Mi, Sec, 0));
  }
  ADate = R;
  return true;
}

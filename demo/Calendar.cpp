/*
 * Converts between calendar dates and whole day numbers, and finds the nearest day on which work
 * is done. DayOf and Civil are the two directions of the conversion, and since the rest works on
 * day numbers, moving by a day is plain integer addition. WorkingDay joins the weekday test with
 * NationalHoliday, which works out Easter for the day's own year. Nothing is kept between calls.
 */
#include "Calendar.h"

#include <cmath>

#include "host/rtl/DateUtils.h"

namespace demo {

int DayOf(int AYear, int AMonth, int ADay) { return static_cast<int>(EncodeDate(AYear, AMonth, ADay)); }

TCivil Civil(int ADay) {
  TCivil L{};
  DecodeDate(ADay, L.Year, L.Month, L.Dia);
  return L;
}

int AddMonths(int ADay, int AMonths) { return static_cast<int>(IncMonth(ADay, AMonths)); }
int FirstOfMonth(int ADay) { return static_cast<int>(StartOfTheMonth(ADay)); }
int WeekdayOf(int ADay) { return DayOfWeek(ADay); }

int YearsBetween(int AFrom, int ATo) {
  const TCivil A = Civil(AFrom), B = Civil(ATo);
  int LYears = B.Year - A.Year;
  // A year counts only once its anniversary is reached: from 15/6/2000 to 14/6/2024 is 23, one day
  // later 24.
  if (B.Month < A.Month || (B.Month == A.Month && B.Dia < A.Dia)) --LYears;
  return LYears;
}

std::string Iso(int ADay) { return DateTimeToIso(ADay, false); }

std::string IsoTime(int ADay, int AHour, int AMinute, int ASecond) {
  return DateTimeToIso(ADay + EncodeTime(AHour, AMinute, ASecond, 0), true).substr(0, 19);
}

namespace {

// Easter Sunday (the Gregorian computus of Meeus, Jones and Butcher).
int Easter(int A) {
  const int a = A % 19, b = A / 100, c = A % 100, d = b / 4, e = b % 4, f = (b + 8) / 25, g = (b - f + 1) / 3;
  const int h = (19 * a + b - d - g + 15) % 30, i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
  const int m = (a + 11 * h + 22 * l) / 451;
  const int LMonth = (h + l - 7 * m + 114) / 31, LDay = (h + l - 7 * m + 114) % 31 + 1;
  return DayOf(A, LMonth, LDay);
}

}  // namespace

// National holidays: Lei nº 662/1949 with Lei nº 10.607/2002 (1/1, 21/4, 1/5, 7/9, 2/11, 15/11,
// 25/12), Lei nº 6.802/1980 (12/10), Lei nº 14.759/2023 (20/11, from 2024); Good Friday, which
// Lei nº 9.093/1995 leaves to the municipalities and every capital keeps.
bool NationalHoliday(int ADay) {
  const TCivil C = Civil(ADay);
  // Month and day become one number, so 20 November is 1120.
  const int LMd = C.Month * 100 + C.Dia;
  switch (LMd) {
    case 101:
    case 421:
    case 501:
    case 907:
    case 1012:
    case 1102:
    case 1115:
    case 1225: return true;
    case 1120: return C.Year >= 2024;
    default: break;
  }
  // For 2024 Easter is 31 March, which makes 29 March the holiday.
  return ADay == Easter(C.Year) - 2;
}

bool WorkingDay(int ADay) {
  const int S = WeekdayOf(ADay);
  return S != 1 && S != 7 && !NationalHoliday(ADay);
}

// From Friday 29/3/2024, a holiday, it passes the weekend and returns Monday 1 April.
int NextWorkingDay(int ADay) {
  while (!WorkingDay(ADay)) ++ADay;
  return ADay;
}

int PreviousWorkingDay(int ADay) {
  while (!WorkingDay(ADay)) --ADay;
  return ADay;
}

}  // namespace demo

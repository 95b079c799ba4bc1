// Dates as the class library counts them: days since 30/12/1899 in a double, the fraction being
// the time of day. The zero date is that day; differences of dates are differences of the numbers.
#pragma once
#include <string>
#include <string_view>
#include "nhost_export.h"

using TDateTime = double;

NHOST_API TDateTime EncodeDate(int AYear, int AMonth, int ADay);  // EConvertError on an invalid date
NHOST_API bool TryEncodeDate(int AYear, int AMonth, int ADay, TDateTime& ADate);
NHOST_API TDateTime EncodeTime(int AHour, int AMin, int ASec, int AMSec);
NHOST_API void DecodeDate(TDateTime ADate, int& AYear, int& AMonth, int& ADay);
NHOST_API void DecodeTime(TDateTime ATime, int& AHour, int& AMin, int& ASec, int& AMSec);
NHOST_API TDateTime IncDay(TDateTime ADate, int ADays = 1);
NHOST_API TDateTime StartOfTheMonth(TDateTime ADate);
// Whole months on, the day kept or cut to the month's last (31/01 plus one month is 28/02 or 29/02).
NHOST_API TDateTime IncMonth(TDateTime ADate, int AMonths = 1);
NHOST_API int DayOfWeek(TDateTime ADate);  // 1 is Sunday, 7 is Saturday
NHOST_API TDateTime DateOf(TDateTime ADate);
NHOST_API TDateTime Date();  // today, local time
NHOST_API TDateTime Now();

// Patterns: d dd m mm yy yyyy h hh n nn s ss, case-insensitive ("MM/YYYY" as "mm/yyyy");
// "/" and ":" are the locale's separators; quoted text is literal.
NHOST_API std::string FormatDateTime(std::string_view AFormat, TDateTime ADate);
NHOST_API std::string DateToStr(TDateTime ADate);      // short date
NHOST_API std::string DateTimeToStr(TDateTime ADate);  // short date, and the long time unless midnight
// ISO texts as the database stores them: "YYYY-MM-DD" and "YYYY-MM-DD HH:MM:SS[.fff]".
NHOST_API bool TryIsoToDateTime(std::string_view S, TDateTime& ADate);
NHOST_API std::string DateTimeToIso(TDateTime ADate, bool AWithTime);
// "dd/mm/yyyy" with an optional time, as the locale writes it.
NHOST_API bool TryStrToDateTime(std::string_view S, TDateTime& ADate);

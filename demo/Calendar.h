// Dates of the demo as whole day numbers of the class library's TDateTime (days since 30/12/1899),
// so that every calendar rule is the runtime's own; and the national holidays that decide which
// days a contract may start or end on.
#pragma once
#include <string>

namespace demo {

struct TCivil {
  int Year, Month, Dia;
};

int DayOf(int AYear, int AMonth, int ADay);
TCivil Civil(int ADay);
int AddMonths(int ADay, int AMonths);
int FirstOfMonth(int ADay);
int WeekdayOf(int ADay);  // 1 Sunday .. 7 Saturday
// Whole years from AFrom to ATo (an age, or years of service).
int YearsBetween(int AFrom, int ATo);
std::string Iso(int ADay);
std::string IsoTime(int ADay, int AHour, int AMinute, int ASecond = 0);

bool NationalHoliday(int ADay);
// Monday to Friday and no national holiday.
bool WorkingDay(int ADay);
int NextWorkingDay(int ADay);      // ADay itself when it is a working day
int PreviousWorkingDay(int ADay);  // ADay itself when it is a working day

}  // namespace demo

// Date arithmetic, date patterns and the database and locale date texts.
#include <gtest/gtest.h>
#include "support/CaseName.h"

#include "host/rtl/DateUtils.h"
#include "host/rtl/SysUtils.h"

namespace {

// Checks a date model in which a TDateTime counts whole days from 30/12/1899 and keeps the time of
// day in its fraction. The first tests fix encoding, decoding and arithmetic; the later ones build
// moments with EncodeDate plus EncodeTime and compare patterns, locale texts and ISO texts with
// them. Expected locale texts rely on the shared format settings being day first, with slashes and
// Portuguese names, so the test that changes the separator must put it back.
TEST(DatesTest, SerialNumbersCountFromTheZeroDate) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDate(1899, 12, 29), -1);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
  EXPECT_EQ(EncodeDate(2000, 1, 1), 36526);
  EXPECT_EQ(EncodeDate(2024, 3, 4) - EncodeDate(2024, 2, 28), 5);  // leap year
}

TEST(DatesTest, DecodeIsTheInverseOfEncode) {
  // 1900 has no 29 February and 2000 has one, so both century rules are covered, along with dates
  // before the zero date and the years 1 and 9999.
  const int Dates[][3] = {{1899, 12, 30}, {1900, 2, 28}, {1900, 3, 1},   {2000, 2, 29},
                          {2024, 12, 31}, {1600, 3, 1},  {9999, 12, 31}, {1, 1, 1}};
  for (const auto& D : Dates) {
    int Y = 0, M = 0, Dd = 0;
    const TDateTime Day = EncodeDate(D[0], D[1], D[2]);
    // The 0.75 must not change the whole part. For 1/3/1600 the serial is negative, and adding
    // 0.75 instead of subtracting it would truncate to the following day.
    DecodeDate(Day < 0 ? Day - 0.75 : Day + 0.75, Y, M, Dd);  // time counts away from zero
    EXPECT_EQ(Y, D[0]);
    EXPECT_EQ(M, D[1]);
    EXPECT_EQ(Dd, D[2]);
  }
}

TEST(DatesTest, InvalidDatesRaise) {
  const int Bad[][3] = {{2023, 2, 29}, {2024, 13, 1}, {2024, 0, 1}, {2024, 4, 31}, {0, 1, 1}, {2024, 1, 0}};
  for (const auto& D : Bad) {
    EXPECT_THROW(EncodeDate(D[0], D[1], D[2]), EConvertError) << D[0] << "-" << D[1] << "-" << D[2];
    // The 123 is a marker: a refused date must leave the caller's variable as it was.
    TDateTime Out = 123;
    EXPECT_FALSE(TryEncodeDate(D[0], D[1], D[2], Out));
    EXPECT_EQ(Out, 123);
  }
  // Hours end at 23; 24:00 is refused, not carried into the next day.
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
}

TEST(DatesTest, DayArithmetic) {
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 4)), 2);  // Monday
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 3)), 1);  // Sunday
  // 9 March 2024 is a Saturday, and 0.9 of a day must not round it up to Sunday.
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 9) + 0.9), 7);
  EXPECT_EQ(DayOfWeek(0), 7);
  // Serial 0 is a Saturday, so -1 has to wrap back to Friday, 6, rather than yield zero or a
  // negative remainder.
  EXPECT_EQ(DayOfWeek(-1), 6);
  EXPECT_EQ(IncDay(EncodeDate(2024, 2, 28), 2), EncodeDate(2024, 3, 1));
  EXPECT_EQ(IncDay(EncodeDate(2024, 1, 1), -1), EncodeDate(2023, 12, 31));
  EXPECT_EQ(IncDay(EncodeDate(2024, 1, 1)), EncodeDate(2024, 1, 2));
  EXPECT_EQ(StartOfTheMonth(EncodeDate(2024, 3, 17) + 0.5), EncodeDate(2024, 3, 1));
  EXPECT_EQ(StartOfTheMonth(EncodeDate(2024, 2, 29)), EncodeDate(2024, 2, 1));
  // Months on and back, the day cut to the month's last.
  EXPECT_EQ(IncMonth(EncodeDate(2024, 1, 31)), EncodeDate(2024, 2, 29));
  EXPECT_EQ(IncMonth(EncodeDate(2023, 1, 31)), EncodeDate(2023, 2, 28));
  // Fourteen months from November 2024 cross two year ends: one month reaches December, the other
  // thirteen January 2026.
  EXPECT_EQ(IncMonth(EncodeDate(2024, 11, 15), 14), EncodeDate(2026, 1, 15));
  EXPECT_EQ(IncMonth(EncodeDate(2024, 3, 31), -13), EncodeDate(2023, 2, 28));
  // The time of day travels with the date. A quarter of a day is exact in binary, so plain
  // equality holds.
  EXPECT_EQ(IncMonth(EncodeDate(2024, 5, 10) + 0.25, 1), EncodeDate(2024, 6, 10) + 0.25);
  EXPECT_EQ(DateOf(EncodeDate(2024, 3, 17) + 0.5), EncodeDate(2024, 3, 17));
}

TEST(DatesTest, TimeOfDay) {
  const TDateTime T = EncodeDate(2021, 3, 5) + EncodeTime(14, 30, 7, 250);
  int H = 0, M = 0, S = 0, Ms = 0;
  // Most times have no exact binary fraction, so the decoder must round to the millisecond; plain
  // truncation could give 249 here.
  DecodeTime(T, H, M, S, Ms);
  EXPECT_EQ(H, 14);
  EXPECT_EQ(M, 30);
  EXPECT_EQ(S, 7);
  EXPECT_EQ(Ms, 250);
  // Before the zero date the fraction still counts the hours of that day.
  int Y = 0, Mo = 0, D = 0;
  // The whole part -1 is 29/12/1899 and 0.25 of 24 hours is 06:00. Read as a point on a continuous
  // line, the same number would be 18:00 of the day before.
  DecodeDate(-1.25, Y, Mo, D);
  DecodeTime(-1.25, H, M, S, Ms);
  EXPECT_EQ(D, 29);
  EXPECT_EQ(H, 6);
}

struct DateCase {
  const char* Pattern;
  const char* Expected;
};

class FormatDateTimeTable : public ::testing::TestWithParam<DateCase> {};

TEST_P(FormatDateTimeTable, Patterns) {
  const TDateTime T = EncodeDate(2021, 3, 5) + EncodeTime(14, 30, 7, 0);
  EXPECT_EQ(FormatDateTime(GetParam().Pattern, T), GetParam().Expected) << GetParam().Pattern;
}

// The same letters mm print the month in yyyy-mm-dd but the minutes after hh, so "hh:mm" gives
// 14:30 and not 14:03. Quoted text is copied as it stands, letter case does not matter, and an
// empty pattern gives date and time.
INSTANTIATE_TEST_SUITE_P(Record, FormatDateTimeTable,
                         ::testing::Values(DateCase{"dd/mm/yyyy", "05/03/2021"}, DateCase{"DD/MM/YYYY", "05/03/2021"},
                                           DateCase{"MM/YYYY", "03/2021"}, DateCase{"d/m/yy", "5/3/21"},
                                           DateCase{"hh:nn:ss", "14:30:07"}, DateCase{"h:n:s", "14:30:7"},
                                           DateCase{"hh:mm", "14:30"}, DateCase{"yyyy-mm-dd", "2021-03-05"},
                                           DateCase{"'dia' dd", "dia 05"}, DateCase{"\"mm\" mm", "mm 03"},
                                           DateCase{"dddd", "sexta-feira"}, DateCase{"ddd", "sex"},
                                           DateCase{"mmmm", "março"}, DateCase{"mmm/yy", "mar/21"},
                                           DateCase{"", "05/03/2021 14:30:07"}),
                         [](const auto& I) { return CaseName(I, I.param.Pattern); });

struct DateTimeTextCase {
  // Used as the test name's suffix, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* Name;
  TDateTime Value;
  const char* Expected;
};

class DateTimeTextTable : public ::testing::TestWithParam<DateTimeTextCase> {};

// DateTimeToStr, the "c" format and a date-time field's text agree: the time is left out at
// midnight exactly, and only then.
TEST_P(DateTimeTextTable, MatchesTheClassLibrary) {
  const DateTimeTextCase& C = GetParam();
  EXPECT_EQ(DateTimeToStr(C.Value), C.Expected);
  EXPECT_EQ(FormatDateTime("c", C.Value), C.Expected);
}

// The row one millisecond past midnight shows that the value decides, not the printed digits: the
// time appears although it reads 00:00:00.
INSTANTIATE_TEST_SUITE_P(
    Record, DateTimeTextTable,
    ::testing::Values(
        DateTimeTextCase{"Midnight", EncodeDate(2003, 12, 4), "04/12/2003"},
        DateTimeTextCase{"Afternoon", EncodeDate(2021, 3, 5) + EncodeTime(14, 30, 0, 0), "05/03/2021 14:30:00"},
        DateTimeTextCase{"OneSecondPast", EncodeDate(2003, 12, 4) + EncodeTime(0, 0, 1, 0), "04/12/2003 00:00:01"},
        DateTimeTextCase{"OneMillisecondPast", EncodeDate(2003, 12, 4) + EncodeTime(0, 0, 0, 1), "04/12/2003 00:00:00"},
        DateTimeTextCase{"JustBeforeMidnight", EncodeDate(2003, 12, 4) + EncodeTime(23, 59, 59, 0),
                         "04/12/2003 23:59:59"},
        DateTimeTextCase{"ZeroDate", 0, "30/12/1899"},
        DateTimeTextCase{"BeforeTheZeroDateAtNoon", -1.5, "29/12/1899 12:00:00"}),
    [](const auto& I) { return std::string(I.param.Name); });

TEST(DatesTest, SlashPrintsTheLocaleSeparator) {
  // A copy, since FormatSettings() gives access to the shared object that the next statement
  // changes.
  TFormatSettings Saved = FormatSettings();
  FormatSettings().DateSeparator = '-';
  const std::string S = FormatDateTime("dd/mm/yyyy", EncodeDate(2021, 3, 5));
  // Restored before the check, so the result cannot affect what later tests in this process see.
  FormatSettings() = Saved;
  EXPECT_EQ(S, "05-03-2021");
}

TEST(DatesTest, LocaleTexts) {
  const TDateTime D = EncodeDate(2021, 3, 5);
  EXPECT_EQ(DateToStr(D), "05/03/2021");
  EXPECT_EQ(DateTimeToStr(D + EncodeTime(14, 30, 0, 0)), "05/03/2021 14:30:00");
  TDateTime R = 0;
  ASSERT_TRUE(TryStrToDateTime("05/03/2021", R));
  EXPECT_EQ(R, D);
  // A two-digit year 21 is read as 2021, and day, month and seconds may be shortened or left out.
  ASSERT_TRUE(TryStrToDateTime("5/3/21 14:30", R));
  // Whole days compare exactly, but a parsed time may differ in its last bits, hence the tolerant
  // comparison.
  EXPECT_DOUBLE_EQ(R, D + EncodeTime(14, 30, 0, 0));
  ASSERT_TRUE(TryStrToDateTime(" 05/03/2021 14:30:15 ", R));
  EXPECT_DOUBLE_EQ(R, D + EncodeTime(14, 30, 15, 0));
  for (const char* Bad : {"", "31/02/2021", "05-03-2021", "05/03/2021 25:00", "05/03/2021x", "abc"})
    EXPECT_FALSE(TryStrToDateTime(Bad, R)) << Bad;
}

TEST(DatesTest, IsoTexts) {
  const TDateTime D = EncodeDate(2021, 3, 5);
  const TDateTime T = D + EncodeTime(14, 30, 7, 0);
  EXPECT_EQ(DateTimeToIso(T, false), "2021-03-05");
  EXPECT_EQ(DateTimeToIso(T, true), "2021-03-05 14:30:07");
  // Milliseconds are printed only when they are not zero; the line above has none.
  EXPECT_EQ(DateTimeToIso(T + EncodeTime(0, 0, 0, 250), true), "2021-03-05 14:30:07.250");
  // This is about nine microseconds short of midnight. Rounding to the millisecond reaches 24:00,
  // which must carry into the date and not print as 24:00:00 or stay on the 5th.
  EXPECT_EQ(DateTimeToIso(D + 0.9999999999, true), "2021-03-06 00:00:00");
  TDateTime R = 0;
  ASSERT_TRUE(TryIsoToDateTime("2021-03-05", R));
  EXPECT_EQ(R, D);
  ASSERT_TRUE(TryIsoToDateTime("2021-03-05 14:30:07", R));
  EXPECT_DOUBLE_EQ(R, T);
  // The digits after the point are a decimal fraction, so .25 means 250 milliseconds, not 25. A T
  // may stand in place of the blank.
  ASSERT_TRUE(TryIsoToDateTime("2021-03-05T14:30:07.25", R));
  EXPECT_EQ(DateTimeToIso(R, true), "2021-03-05 14:30:07.250");
  // Unlike the locale texts, this form needs two-digit months and days, and an hour without
  // minutes is refused.
  for (const char* Bad : {"", "2021-02-30", "abc", "2021-3-5", "2021-03-05 14", "2021-03-05 14:30:07x"})
    EXPECT_FALSE(TryIsoToDateTime(Bad, R)) << Bad;
}

}  // namespace

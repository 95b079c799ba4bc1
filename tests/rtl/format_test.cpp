// Number patterns and the general number text, with the patterns the registration record uses.
#include <gtest/gtest.h>
#include "support/CaseName.h"

#include "host/rtl/SysUtils.h"

namespace {

// Runs tables of pattern, value and expected text through FormatFloat and FloatToStr and compares
// the results exactly. Each table feeds a parameterized suite, so a row becomes a test of its own,
// named by CaseName from its pattern and expected text or from the expected text alone. The
// expected strings use a comma for decimals and a dot for thousands, so they hold only while the
// shared FormatSettings object keeps its defaults. The last two tests change that object for a
// moment and check the defaults themselves.
struct FormatCase {
  const char* Pattern;
  double Value;
  const char* Expected;
};

class FormatFloatTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatFloatTable, MatchesTheClassLibrary) {
  const FormatCase& C = GetParam();
  EXPECT_EQ(FormatFloat(C.Pattern, C.Value), C.Expected) << C.Pattern << " with " << C.Value;
}

// Rounding follows the decimal value as written, with ties away from zero: 1.005 is stored
// slightly below the tie and must still give 1,01. A result that rounds to zero loses its sign, so
// -0.004 gives 0,00 while -0.5 gives -0,50. Placeholders set a minimum of integer digits, so 12345
// through 0000 stays whole. A comma between placeholders turns on grouping by three wherever it
// stands, and the minus goes before a literal prefix, as in -R$ 1.234,50.
INSTANTIATE_TEST_SUITE_P(
    RecordPatterns, FormatFloatTable,
    ::testing::Values(
        FormatCase{"##0.00 %", 20, "20,00 %"}, FormatCase{"##0.00 %", 0, "0,00 %"},
        FormatCase{"##0.00 %", -3.456, "-3,46 %"}, FormatCase{"##0.00 %", 0.005, "0,01 %"},
        FormatCase{"##0.00 %", -0.004, "0,00 %"}, FormatCase{"##0.00 %", 1234.5, "1234,50 %"},
        FormatCase{"#,###0.00", 1234.5, "1.234,50"}, FormatCase{"#,###0.00", -1234.5, "-1.234,50"},
        FormatCase{"#,###0.00", 0, "0,00"}, FormatCase{"#,###0.00", 1234567.891, "1.234.567,89"},
        FormatCase{"#,###0.00", 999.995, "1.000,00"}, FormatCase{"#,###0.00", 1.005, "1,01"},
        FormatCase{"#,###0.00", 2.675, "2,68"}, FormatCase{"0", 100000000000000.5, "100000000000001"},
        FormatCase{"0.0", 10000000000000.25, "10000000000000,3"}, FormatCase{"#,###0.00", 0.125, "0,13"},
        FormatCase{"#,###0.00", 999, "999,00"}, FormatCase{"##,###,###,##0.00", 12345678.9, "12.345.678,90"},
        FormatCase{"##,###,###,##0.00", 1234567890.12, "1.234.567.890,12"},
        FormatCase{"##,###,###,##0.00", -0.5, "-0,50"}, FormatCase{"##,###,###,##0.00", 100, "100,00"},
        FormatCase{"R$ ##,###,###,##0.00", 1234.5, "R$ 1.234,50"}, FormatCase{"R$ ##,###,###,##0.00", 0, "R$ 0,00"},
        FormatCase{"R$ ##,###,###,##0.00", -1234.5, "-R$ 1.234,50"},
        FormatCase{"R$ ##,###,###,##0.00", 1000000, "R$ 1.000.000,00"}, FormatCase{"##0.00", 7.5, "7,50"},
        FormatCase{"##0.00", 1234.5, "1234,50"}, FormatCase{"##0.00", -7.5, "-7,50"},
        FormatCase{"##0.00", 0.994, "0,99"}, FormatCase{"##0.00", 0.995, "1,00"},
        FormatCase{"##0.00", 1e6, "1000000,00"}, FormatCase{"##0.00", -0.001, "0,00"}, FormatCase{"0000", 12, "0012"},
        FormatCase{"0000", 12345, "12345"}, FormatCase{"0000", 0, "0000"}, FormatCase{"0000", -12, "-0012"},
        FormatCase{"0000", 12.5, "0013"}, FormatCase{"00", 5, "05"}, FormatCase{"00", 123, "123"},
        FormatCase{"00", 4.5, "05"}, FormatCase{"00", -0.4, "00"}, FormatCase{"00", -4.5, "-05"}),
    [](const auto& I) { return CaseName(I, std::string(I.param.Pattern) + "_" + I.param.Expected); });

// Semicolons split a pattern into positive, negative and zero sections. The negative section
// replaces the minus, so -5 gives (5,00), but an empty one falls back to the first section with
// the minus kept. The section follows the rounded value: -0.001 counts as zero and takes the third
// section, or the first when there is no third. A semicolon inside quotes is literal and does not
// split.
INSTANTIATE_TEST_SUITE_P(
    SectionsAndLiterals, FormatFloatTable,
    ::testing::Values(FormatCase{"0.00;(0.00);zero", 5, "5,00"}, FormatCase{"0.00;(0.00);zero", -5, "(5,00)"},
                      FormatCase{"0.00;(0.00);zero", 0, "zero"}, FormatCase{"0.00;(0.00);zero", 0.001, "zero"},
                      FormatCase{"0.00;(0.00);zero", -0.001, "zero"}, FormatCase{"0.00;;zero", -5, "-5,00"},
                      FormatCase{"0.00;(0.00)", -0.001, "0,00"}, FormatCase{"'Total: '0.00", 5, "Total: 5,00"},
                      FormatCase{"\"#\"0", 5, "#5"}, FormatCase{"'a;b' 0", 7, "a;b 7"}, FormatCase{"#.##", 0.5, ",5"},
                      FormatCase{"#.##", 5, "5"}, FormatCase{"0.0#", 1.5, "1,5"}, FormatCase{"0.0#", 1.257, "1,26"},
                      FormatCase{"000-000", 123456, "123-456"}, FormatCase{"#,##0", 1234567, "1.234.567"},
                      FormatCase{"#,##0", 999.5, "1.000"}, FormatCase{"#,##0.00;(#,##0.00)", -1234.5, "(1.234,50)"},
                      FormatCase{"0.00", 1e20, "100000000000000000000,00"}, FormatCase{"0.00", 1e-20, "0,00"},
                      FormatCase{"", 1234.5, "1234,5"}, FormatCase{"sem", -5, "sem"}),
    [](const auto& I) { return CaseName(I, std::string(I.param.Pattern) + "_" + I.param.Expected); });

struct GeneralCase {
  double Value;
  const char* Expected;
};

class FloatToStrTable : public ::testing::TestWithParam<GeneralCase> {};

TEST_P(FloatToStrTable, FifteenSignificantDigits) { EXPECT_EQ(FloatToStr(GetParam().Value), GetParam().Expected); }

// Fifteen digits hide binary noise, so 0.1 + 0.2 gives 0,3. The exponent form starts at 1E15 and
// again below 0,00001, while fifteen integer digits still print in full. The 2.5e-15 term vanishes
// in the addition itself, because doubles near 1e14 lie about 0.016 apart.
INSTANTIATE_TEST_SUITE_P(
    General, FloatToStrTable,
    ::testing::Values(GeneralCase{15, "15"}, GeneralCase{1234.5, "1234,5"}, GeneralCase{0.1 + 0.2, "0,3"},
                      GeneralCase{-2.5, "-2,5"}, GeneralCase{0, "0"}, GeneralCase{1e15, "1E15"},
                      GeneralCase{0.00001, "0,00001"}, GeneralCase{1e-6, "1E-6"}, GeneralCase{-1.5e-7, "-1,5E-7"},
                      GeneralCase{123456789012345, "123456789012345"},
                      // An exact tie at the 16th digit goes away from zero.
                      GeneralCase{100000000000000.5, "100000000000001"},
                      GeneralCase{-100000000000000.5, "-100000000000001"},
                      GeneralCase{2.5e-15 + 100000000000000.0, "100000000000000"},
                      GeneralCase{1.0 / 3, "0,333333333333333"}, GeneralCase{2.0 / 3, "0,666666666666667"}),
    [](const auto& I) { return CaseName(I, I.param.Expected); });

// Formatters read the separators from the one settings object.
TEST(FormatSettingsTest, FormattersFollowTheSettings) {
  // A copy, not a reference: FormatSettings() hands out the shared object that the next lines
  // overwrite.
  TFormatSettings Saved = FormatSettings();
  FormatSettings().DecimalSeparator = '.';
  FormatSettings().ThousandSeparator = ',';
  const std::string Pattern = FormatFloat("#,###0.00", 1234.5);
  const std::string General = FloatToStr(1234.5);
  // Restored before the checks, so the last one can show the same call returning to 1.234,50.
  FormatSettings() = Saved;
  EXPECT_EQ(Pattern, "1,234.50");
  EXPECT_EQ(General, "1234.5");
  EXPECT_EQ(FormatFloat("#,###0.00", 1234.5), "1.234,50");
}

// Also fails when an earlier test in the process leaves the settings changed.
TEST(FormatSettingsTest, DefaultsAreBrazilianPortuguese) {
  const TFormatSettings& FS = FormatSettings();
  EXPECT_EQ(FS.DecimalSeparator, ',');
  EXPECT_EQ(FS.ThousandSeparator, '.');
  EXPECT_EQ(FS.DateSeparator, '/');
  EXPECT_EQ(FS.ShortDateFormat, "dd/mm/yyyy");
}

}  // namespace

// The pure payroll routines: the masks of nFormatStr, amounts in words, hours texts from minutes
// and whole-interval differences of dates.
#include <gtest/gtest.h>
#include "support/CaseName.h"
#include <climits>
#include <limits>
#include <ostream>
#include <string>
#include "host/dados/Rotinas.h"
#include "host/rtl/DateUtils.h"
#include "host/rtl/SysUtils.h"

namespace {

// The comma and point of this picture are place marks. Since the mask has no EL, what gets printed
// depends on FormatSettings, and the table below holds only while decimals use a comma and
// thousands a point.
const char* const MascaraValor = "TR(11,2);AR;ED;FSM,JD;MP(99.999.999.99Z,ZZ)";
// The three whole digits of the picture do not limit the amount: 1234.567 comes out as 1234,57,
// ungrouped because the picture has no thousand mark.
const char* const MascaraPercentual = "TR(3,2);AR;ED;FJD,SL,SM;MP(99Z,ZZ)";
// A number is taken as hours and its fraction as part of an hour, so 7.5 is 07:30. EL keeps the
// colon under other local settings.
const char* const MascaraHoras = "THM;AL;EL;MP(HHH:NN)";
// The day is dropped by the picture, so 15 March 2024 gives 03/2024; CDT=/ keeps the slash under
// other local settings.
const char* const MascaraMesAno = "TD;FJT,SL,PL;MP(MM/CCYY);CDT=/";

// Rows are brace-initialized in this field order. An int, a double or a date-time converts to the
// Variant, and nFormatStr must handle each: 5 gives 5,00 just as 5.0 would.
struct MaskCase {
  const char* Mask;
  Variant Valor;
  const char* Expected;
};

// Called by GoogleTest when it describes a parameter. It must share the namespace of MaskCase to
// be found.
void PrintTo(const MaskCase& C, std::ostream* AOut) { *AOut << C.Mask << " -> " << C.Expected; }

class Masks : public ::testing::TestWithParam<MaskCase> {};

// The texts are compared whole, so padding, sign and separators all count.
TEST_P(Masks, Formats) {
  const MaskCase& C = GetParam();
  EXPECT_EQ(nFormatStr(C.Mask, C.Valor), C.Expected) << C.Mask << " " << C.Valor.AsString();
}

// A few rows traced: 32.925 hours are 1975.5 minutes, rounded to 1976 = 32 * 60 + 56; the negative
// amount mirrors it, with one minus before the hours. 7.3333 hours are 439.998 minutes, so 440,
// 07:20. 12345.6 under TR(5,0), which has no picture, is rounded and still grouped: 12.346. In
// 99Z,9 the last place is optional, so 2.0 loses its decimals and the comma with them.
INSTANTIATE_TEST_SUITE_P(
    OfTheRun, Masks,
    ::testing::Values(MaskCase{MascaraValor, 1234.5, "1.234,50"}, MaskCase{MascaraValor, 0.0, "0,00"},
                      MaskCase{MascaraValor, 12345678.9, "12.345.678,90"}, MaskCase{MascaraValor, 0.005, "0,01"},
                      MaskCase{MascaraValor, 1.005, "1,01"}, MaskCase{MascaraValor, 0.1 + 0.2, "0,30"},
                      MaskCase{MascaraValor, -1234.5, "-1.234,50"}, MaskCase{MascaraValor, -0.001, "0,00"},
                      MaskCase{MascaraValor, 999.999, "1.000,00"}, MaskCase{MascaraValor, 5, "5,00"},
                      MaskCase{MascaraValor, 99999999999.99, "99.999.999.999,99"},
                      // More digits than the picture holds: all shown, grouped like the rest.
                      MaskCase{MascaraValor, 123456789012.5, "123.456.789.012,50"},
                      MaskCase{MascaraPercentual, 10.0, "10,00"}, MaskCase{MascaraPercentual, -10.0, "-10,00"},
                      MaskCase{MascaraPercentual, 0.0, "0,00"}, MaskCase{MascaraPercentual, 2.5, "2,50"},
                      MaskCase{MascaraPercentual, 0.125, "0,13"}, MaskCase{MascaraPercentual, 1234.567, "1234,57"},
                      MaskCase{MascaraHoras, 220.0, "220:00"}, MaskCase{MascaraHoras, 7.5, "07:30"},
                      MaskCase{MascaraHoras, 8.0, "08:00"}, MaskCase{MascaraHoras, 7.3333, "07:20"},
                      MaskCase{MascaraHoras, 0.0, "00:00"}, MaskCase{MascaraHoras, 0.25, "00:15"},
                      MaskCase{MascaraHoras, 7.99999, "08:00"}, MaskCase{MascaraHoras, 1234.5, "1234:30"},
                      MaskCase{MascaraHoras, -1.5, "-01:30"}, MaskCase{MascaraHoras, 44, "44:00"},
                      // Half a minute is rounded up on the decimal amount, whatever the binary product says.
                      MaskCase{MascaraHoras, 32.925, "32:56"}, MaskCase{MascaraHoras, -32.925, "-32:56"},
                      MaskCase{MascaraHoras, 0.1, "00:06"},
                      // A time of day arrives as a fraction of a day.
                      MaskCase{MascaraHoras, Variant::FromDateTime(0.5 + 1.0 / 96), "12:15"},
                      MaskCase{MascaraMesAno, Variant::FromDateTime(EncodeDate(2024, 3, 15)), "03/2024"},
                      MaskCase{MascaraMesAno, Variant::FromDateTime(EncodeDate(1999, 12, 31)), "12/1999"},
                      MaskCase{"TD", Variant::FromDateTime(EncodeDate(2024, 3, 5)), "05/03/2024"},
                      MaskCase{"TD;MP(DD/MM/YY);CDT=-", Variant::FromDateTime(EncodeDate(2024, 3, 5)), "05-03-24"},
                      MaskCase{"TR(5,0)", 12345.6, "12.346"}, MaskCase{"TR(5,2)", 0.5, "0,50"},
                      MaskCase{"TR(3,1);MP(99Z,9)", 2.0, "2"}, MaskCase{"TR(3,1);MP(99Z,9)", 2.5, "2,5"},
                      MaskCase{"TR(3,2);MP(999,ZZ)", 0.5, ",50"}, MaskCase{"THM;MP([HH-NN])", 1.75, "[01-45]"}),
    [](const auto& I) { return CaseName(I, std::string(I.param.Mask) + "_" + I.param.Expected); });

// The four masks are valid, so the empty text comes from the null value alone; BadMasks shows that
// null does not excuse a bad mask.
TEST(Masks, NullGivesEmptyText) {
  for (const char* M : {MascaraValor, MascaraPercentual, MascaraHoras, MascaraMesAno})
    EXPECT_EQ(nFormatStr(M, Variant::Null()), "") << M;
}

TEST(Masks, SeparatorsComeFromTheLocaleSaveForEAndL) {
  // Kept by value so that the last line can put back what the four assignments overwrite.
  TFormatSettings Before = FormatSettings();
  FormatSettings().DecimalSeparator = '.';
  FormatSettings().ThousandSeparator = ',';
  FormatSettings().DateSeparator = '-';
  FormatSettings().TimeSeparator = 'h';
  // Both separators change places compared with the table above, though the mask is the same.
  EXPECT_EQ(nFormatStr(MascaraValor, 1234.5), "1,234.50");
  EXPECT_EQ(nFormatStr("TR(4,2);EL;MP(9.99Z,ZZ)", 1234.5), "1.234,50");
  // The colon in the picture is replaced by TimeSeparator, here the letter h, because this mask
  // has ED and no EL.
  EXPECT_EQ(nFormatStr("THM;ED;MP(HH:NN)", 7.5), "07h30");
  EXPECT_EQ(nFormatStr(MascaraHoras, 7.5), "07:30");
  EXPECT_EQ(nFormatStr("TD;MP(MM/CCYY)", Variant::FromDateTime(EncodeDate(2024, 3, 1))), "03-2024");
  EXPECT_EQ(nFormatStr(MascaraMesAno, Variant::FromDateTime(EncodeDate(2024, 3, 1))), "03/2024");
  // The settings outlive this test, so leaving them changed would break the expectations of the
  // tests that run after it. New checks above should stay EXPECT, which does not return on
  // failure.
  FormatSettings() = Before;
}

// Item is searched as a part of the message, so the rest of the wording may change freely.
struct BadMaskCase {
  const char* Mask;
  const char* Item;  // what the message must name
};

class BadMasks : public ::testing::TestWithParam<BadMaskCase> {};

TEST_P(BadMasks, RaiseEConvertErrorNamingTheItem) {
  const BadMaskCase& C = GetParam();
  // 1.0 is not a date either, so for the TD masks the search for Item is what proves that the mask
  // and not the value was refused.
  for (const Variant& V : {Variant(1.0), Variant::Null()}) {
    try {
      nFormatStr(C.Mask, V);
      // EXPECT_THROW would not give access to the message, hence the explicit try with a failure
      // recorded when the call returns.
      ADD_FAILURE() << "sem erro para " << C.Mask;
    } catch (const EConvertError& E) {
      EXPECT_NE(E.Message().find(C.Item), std::string::npos) << E.Message();
    }
  }
}

// A picture is reported whole even when one character is wrong, as in MP(9A9,ZZ), but a bad flag
// is reported alone: XX out of FJD,XX. The missing parenthesis in TR(3,2);MP(99Z,ZZ must raise and
// not be closed silently. Minutes need both letters (HH:N is refused), and a picture may hold
// hours only once.
INSTANTIATE_TEST_SUITE_P(
    AllSessions, BadMasks,
    ::testing::Values(BadMaskCase{"TX;MP(99)", "\"TX\""}, BadMaskCase{"TR(11,2);MP(99.999,ZZ)", "MP(99.999,ZZ)"},
                      BadMaskCase{"TR(3,2);FJD,XX;MP(99Z,ZZ)", "XX"}, BadMaskCase{"AR;MP(99Z)", "tipo"},
                      BadMaskCase{"TR(3,2);MP(99Z,ZZ", "MP(99Z,ZZ"}, BadMaskCase{"TR(3,2);MP(9A9,ZZ)", "MP(9A9,ZZ)"},
                      BadMaskCase{"TR(3,2);MP(9,9,9)", "MP(9,9,9)"}, BadMaskCase{"TR(a,2)", "TR(a,2)"},
                      BadMaskCase{"THM;MP(HH:N)", "MP(HH:N)"}, BadMaskCase{"THM;MP(HH:NN:HH)", "MP(HH:NN:HH)"},
                      BadMaskCase{"TD;MP(QQ/CCYY)", "MP(QQ/CCYY)"}, BadMaskCase{"TD;EX", "EX"},
                      BadMaskCase{"TD;AX", "AX"}, BadMaskCase{"TR(3,2);CDT=-", "CDT=-"}, BadMaskCase{"THM;TD", "TD"},
                      BadMaskCase{"TD;QQ", "QQ"}),
    [](const auto& I) { return CaseName(I, I.param.Mask); });

// The mask is valid here, so the error has to come from the check of the value.
TEST(Masks, ValueThatIsNotANumberRaises) {
  EXPECT_THROW(nFormatStr(MascaraValor, std::numeric_limits<double>::infinity()), EConvertError);
  EXPECT_THROW(nFormatStr(MascaraValor, Variant("doze")), EConvertError);
}

struct InWordsCase {
  double Valor;
  const char* Expected;
};

// GoogleTest builds a new fixture for each row, so no state passes from one amount to the next.
class InWords : public ::testing::TestWithParam<InWordsCase> {};

TEST_P(InWords, Writes) {
  EXPECT_EQ(ValorPorExtenso(GetParam().Valor, "real", "reais"), GetParam().Expected) << GetParam().Valor;
}

// One thousand is mil, without um, while one million is um milhão. Exactly 100 is cem, and 101 is
// cento e um. In 2345678901.23 the last group is 901, neither below 101 nor a whole hundred, so it
// follows "mil" without "e"; in 1200300 it is 300 and takes the "e". The minus becomes the word
// menos, dropped when the amount rounds to zero.
INSTANTIATE_TEST_SUITE_P(
    Table, InWords,
    ::testing::Values(
        InWordsCase{0.01, "um centavo"}, InWordsCase{0.3, "trinta centavos"}, InWordsCase{0.1 + 0.2, "trinta centavos"},
        InWordsCase{1, "um real"}, InWordsCase{1.5, "um real e cinquenta centavos"},
        InWordsCase{1.005, "um real e um centavo"}, InWordsCase{0.995, "um real"}, InWordsCase{14, "quatorze reais"},
        InWordsCase{21, "vinte e um reais"}, InWordsCase{100, "cem reais"}, InWordsCase{101, "cento e um reais"},
        InWordsCase{200, "duzentos reais"}, InWordsCase{110.10, "cento e dez reais e dez centavos"},
        InWordsCase{999.99, "novecentos e noventa e nove reais e noventa e nove centavos"},
        InWordsCase{1000, "mil reais"}, InWordsCase{1001, "mil e um reais"}, InWordsCase{1100, "mil e cem reais"},
        InWordsCase{1101, "mil cento e um reais"}, InWordsCase{1492, "mil quatrocentos e noventa e dois reais"},
        InWordsCase{2000.02, "dois mil reais e dois centavos"}, InWordsCase{100000, "cem mil reais"},
        InWordsCase{101000, "cento e um mil reais"}, InWordsCase{1e6, "um milhão de reais"},
        InWordsCase{2e6, "dois milhões de reais"}, InWordsCase{1000011, "um milhão e onze reais"},
        InWordsCase{1000000.45, "um milhão de reais e quarenta e cinco centavos"},
        InWordsCase{1001000, "um milhão e mil reais"}, InWordsCase{1100000, "um milhão e cem mil reais"},
        InWordsCase{2500000, "dois milhões e quinhentos mil reais"},
        InWordsCase{1200300, "um milhão duzentos mil e trezentos reais"}, InWordsCase{1e9, "um bilhão de reais"},
        InWordsCase{1500000000, "um bilhão e quinhentos milhões de reais"},
        InWordsCase{1000000001, "um bilhão e um reais"},
        InWordsCase{2345678901.23,
                    "dois bilhões trezentos e quarenta e cinco milhões seiscentos e setenta e oito mil novecentos "
                    "e um reais e vinte e três centavos"},
        InWordsCase{1e12, "um trilhão de reais"}, InWordsCase{0, "zero reais"}, InWordsCase{-0.001, "zero reais"},
        InWordsCase{-5.5, "menos cinco reais e cinquenta centavos"}, InWordsCase{-1, "menos um real"}),
    [](const auto& I) { return CaseName(I, I.param.Expected); });

// The caller gives both forms: exactly one takes the singular, three million the plural with "de"
// before it.
TEST(InWords, UsesTheGivenCurrencies) {
  EXPECT_EQ(ValorPorExtenso(1, "dólar", "dólares"), "um dólar");
  EXPECT_EQ(ValorPorExtenso(3e6, "dólar", "dólares"), "três milhões de dólares");
}

// NaN is tested beside the upper limit because it fails both "less than" and "greater than", so a
// range check must be written to refuse it.
TEST(InWords, OutOfRangeRaises) {
  EXPECT_THROW(ValorPorExtenso(1e15, "real", "reais"), EConvertError);
  EXPECT_THROW(ValorPorExtenso(std::numeric_limits<double>::quiet_NaN(), "real", "reais"), EConvertError);
}

// Minutes may be negative; Signal only decides whether the minus is shown, and ZeroEmpty matters
// only for a count of zero.
struct MinutesCase {
  int Minutes;
  bool ZeroEmpty;
  const char* Format;
  bool Signal;
  const char* Expected;
};

class Minutes : public ::testing::TestWithParam<MinutesCase> {};

TEST_P(Minutes, Writes) {
  const MinutesCase& C = GetParam();
  EXPECT_EQ(ConverteMinutoEmHoraStr(C.Minutes, C.ZeroEmpty, C.Format, C.Signal), C.Expected) << C.Minutes;
}

// Hours are not cut at a day or at two places: 6000 minutes are 100:00. For 125 the split is 2
// hours and 5 minutes, each padded to two places, but a format with %mm alone gets all 125. The
// INT_MIN row guards against negating in int, which overflows.
INSTANTIATE_TEST_SUITE_P(
    Table, Minutes,
    ::testing::Values(
        MinutesCase{2400, false, "%hh:%mm", false, "40:00"}, MinutesCase{90, false, "%hh:%mm", false, "01:30"},
        MinutesCase{59, false, "%hh:%mm", false, "00:59"}, MinutesCase{6000, false, "%hh:%mm", false, "100:00"},
        MinutesCase{0, false, "%hh:%mm", false, "00:00"}, MinutesCase{0, true, "%hh:%mm", false, ""},
        MinutesCase{-90, false, "%hh:%mm", true, "-01:30"}, MinutesCase{-90, false, "%hh:%mm", false, "01:30"},
        MinutesCase{125, false, "%hhh%mmmin", false, "02h05min"}, MinutesCase{125, false, "%mm", false, "125"},
        MinutesCase{INT_MIN, false, "%hh:%mm", true, "-35791394:08"}),
    [](const auto& I) { return CaseName(I, std::string(I.param.Format) + "_" + I.param.Expected); });

// Expected is signed: a To earlier than From gives a negative count, as in -29 years or -2 months.
struct DiffCase {
  int Interval;
  TDateTime From, To;
  std::int64_t Expected;
};

class Differences : public ::testing::TestWithParam<DiffCase> {};

TEST_P(Differences, Count) {
  const DiffCase& C = GetParam();
  EXPECT_EQ(TimeStampDiff(C.Interval, C.From, C.To), C.Expected)
      << C.Interval << " " << DateTimeToStr(C.From) << " " << DateTimeToStr(C.To);
}

// Both ends of a row start at midnight, so the fractions in the table state the time directly:
// 90.0 / 1440 is an hour and a half.
TDateTime D(int A, int M, int Dia) { return EncodeDate(A, M, Dia); }

// A month is complete when its day of the month is reached: 31 January to 29 February is 0, and 1
// March makes it 1. Days come from elapsed time and not from the calendar: 1.5 days count as 1.
// From 1 January to 1 March 2024 there are 31 + 29 = 60 days. 1.25 days are 30 hours.
INSTANTIATE_TEST_SUITE_P(
    Table, Differences,
    ::testing::Values(DiffCase{8, D(1990, 5, 15), D(2020, 5, 14), 29}, DiffCase{8, D(1990, 5, 15), D(2020, 5, 15), 30},
                      DiffCase{8, D(1990, 5, 15), D(2020, 12, 31), 30}, DiffCase{8, D(1990, 5, 15), D(1990, 5, 15), 0},
                      DiffCase{8, D(2020, 5, 14), D(1990, 5, 15), -29}, DiffCase{8, D(2003, 2, 28), D(2004, 2, 28), 1},
                      // A 29 February birthday is reached on 1 March in common years.
                      DiffCase{8, D(2000, 2, 29), D(2001, 2, 28), 0}, DiffCase{8, D(2000, 2, 29), D(2001, 3, 1), 1},
                      DiffCase{8, D(2000, 2, 29), D(2004, 2, 29), 4}, DiffCase{8, D(2000, 2, 29), D(2004, 2, 28), 3},
                      DiffCase{8, D(1999, 12, 31), D(2000, 1, 1), 0},
                      // Only the date matters to a birthday: a later hour on the same date still counts.
                      DiffCase{8, D(1990, 5, 15), D(2020, 5, 15) + 0.75, 30},
                      DiffCase{6, D(2024, 1, 31), D(2024, 2, 29), 0}, DiffCase{6, D(2024, 1, 31), D(2024, 3, 1), 1},
                      DiffCase{6, D(2024, 1, 15), D(2024, 3, 14), 1}, DiffCase{6, D(2024, 1, 15), D(2024, 3, 15), 2},
                      DiffCase{6, D(2024, 3, 15), D(2024, 1, 15), -2}, DiffCase{7, D(2024, 1, 15), D(2024, 10, 14), 2},
                      DiffCase{7, D(2024, 1, 15), D(2024, 10, 15), 3}, DiffCase{5, D(2024, 1, 1), D(2024, 1, 15), 2},
                      DiffCase{4, D(2024, 1, 1), D(2024, 3, 1), 60}, DiffCase{4, D(2024, 1, 1) + 0.5, D(2024, 1, 3), 1},
                      DiffCase{4, D(2024, 1, 3), D(2024, 1, 1) + 0.5, -1},
                      DiffCase{3, D(2024, 1, 1), D(2024, 1, 2) + 0.25, 30},
                      DiffCase{2, D(2024, 1, 1), D(2024, 1, 1) + 90.0 / 1440, 90},
                      DiffCase{1, D(2024, 1, 1), D(2024, 1, 1) + 61.0 / 86400, 61},
                      DiffCase{0, D(2024, 1, 1), D(2024, 1, 1) + 6.0 / 86400000, 6}),
    [](const auto& I) {
      // Several rows yield the same text, for instance interval 8 with 30, while GoogleTest
      // requires unique names, so the case info is handed to CaseName along with the text.
      return CaseName(I, "intervalo" + std::to_string(I.param.Interval) + "_da" + std::to_string(I.param.Expected));
    });

// An unknown code raises and does not return 0, which would read as "no whole interval yet".
TEST(Differences, UnknownIntervalRaises) {
  EXPECT_THROW(TimeStampDiff(9, 0, 1), EConvertError);
  EXPECT_THROW(TimeStampDiff(-1, 0, 1), EConvertError);
}

}  // namespace

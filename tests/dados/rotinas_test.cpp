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

// No EL item here, so the separators come from FormatSettings: 1234.5 as 1.234,50 needs a comma
// and a point set there. The picture holds eleven whole digits, as many as TR declares, yet a
// longer amount must still come out complete.
const char* const MascaraValor = "TR(11,2);AR;ED;FSM,JD;MP(99.999.999.99Z,ZZ)";
// The picture has no thousand mark, so 1234.567 becomes 1234,57. In these pictures Z keeps its
// place for a zero and 9 lets it go: 99Z,ZZ shows 0 as 0,00, while 999,ZZ shows 0.5 as ,50.
const char* const MascaraPercentual = "TR(3,2);AR;ED;FJD,SL,SM;MP(99Z,ZZ)";
// EL pins the colon whatever TimeSeparator says. Hours are padded to two places, not to the three
// of HHH, and may outgrow the picture: 7.5 gives 07:30 and 1234.5 gives 1234:30.
const char* const MascaraHoras = "THM;AL;EL;MP(HHH:NN)";
// CDT=/ pins the slash; the same picture without it follows DateSeparator.
const char* const MascaraMesAno = "TD;FJT,SL,PL;MP(MM/CCYY);CDT=/";

struct CasoMascara {
  const char* Mascara;
  Variant Valor;
  const char* Esperado;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CasoMascara; without it a failing case would be shown as raw bytes.
void PrintTo(const CasoMascara& C, std::ostream* AOut) { *AOut << C.Mascara << " -> " << C.Esperado; }

// Cases of this fixture run under the name DaExecucao/Mascaras, apart from the plain
// TEST(Mascaras, ...) ones, so a filter of Mascaras.* picks only the latter.
class Mascaras : public ::testing::TestWithParam<CasoMascara> {};

TEST_P(Mascaras, Formata) {
  const CasoMascara& C = GetParam();
  EXPECT_EQ(nFormatStr(C.Mascara, C.Valor), C.Esperado) << C.Mascara << " " << C.Valor.AsString();
}

// Rounding is half up on the decimal amount, away from zero. 1.005 is stored slightly below its
// decimal value and must still give 1,01. A carry runs through the groups (999.999 gives
// 1.000,00), and an amount that rounds to zero loses its minus (-0.001 gives 0,00). Hours round to
// the minute before they are split: 7.99999 * 60 = 479.9994 becomes 480 minutes, 08:00, never
// 07:60.
INSTANTIATE_TEST_SUITE_P(
    DaExecucao, Mascaras,
    ::testing::Values(
        CasoMascara{MascaraValor, 1234.5, "1.234,50"}, CasoMascara{MascaraValor, 0.0, "0,00"},
        CasoMascara{MascaraValor, 12345678.9, "12.345.678,90"}, CasoMascara{MascaraValor, 0.005, "0,01"},
        CasoMascara{MascaraValor, 1.005, "1,01"}, CasoMascara{MascaraValor, 0.1 + 0.2, "0,30"},
        CasoMascara{MascaraValor, -1234.5, "-1.234,50"}, CasoMascara{MascaraValor, -0.001, "0,00"},
        CasoMascara{MascaraValor, 999.999, "1.000,00"}, CasoMascara{MascaraValor, 5, "5,00"},
        CasoMascara{MascaraValor, 99999999999.99, "99.999.999.999,99"},
        // More digits than the picture holds: all shown, grouped like the rest.
        CasoMascara{MascaraValor, 123456789012.5, "123.456.789.012,50"},
        CasoMascara{MascaraPercentual, 10.0, "10,00"}, CasoMascara{MascaraPercentual, -10.0, "-10,00"},
        CasoMascara{MascaraPercentual, 0.0, "0,00"}, CasoMascara{MascaraPercentual, 2.5, "2,50"},
        CasoMascara{MascaraPercentual, 0.125, "0,13"}, CasoMascara{MascaraPercentual, 1234.567, "1234,57"},
        CasoMascara{MascaraHoras, 220.0, "220:00"}, CasoMascara{MascaraHoras, 7.5, "07:30"},
        CasoMascara{MascaraHoras, 8.0, "08:00"}, CasoMascara{MascaraHoras, 7.3333, "07:20"},
        CasoMascara{MascaraHoras, 0.0, "00:00"}, CasoMascara{MascaraHoras, 0.25, "00:15"},
        CasoMascara{MascaraHoras, 7.99999, "08:00"}, CasoMascara{MascaraHoras, 1234.5, "1234:30"},
        CasoMascara{MascaraHoras, -1.5, "-01:30"}, CasoMascara{MascaraHoras, 44, "44:00"},
        // Half a minute is rounded up on the decimal amount, whatever the binary product says.
        CasoMascara{MascaraHoras, 32.925, "32:56"}, CasoMascara{MascaraHoras, -32.925, "-32:56"},
        CasoMascara{MascaraHoras, 0.1, "00:06"},
        // A time of day arrives as a fraction of a day.
        CasoMascara{MascaraHoras, Variant::FromDateTime(0.5 + 1.0 / 96), "12:15"},
        CasoMascara{MascaraMesAno, Variant::FromDateTime(EncodeDate(2024, 3, 15)), "03/2024"},
        CasoMascara{MascaraMesAno, Variant::FromDateTime(EncodeDate(1999, 12, 31)), "12/1999"},
        CasoMascara{"TD", Variant::FromDateTime(EncodeDate(2024, 3, 5)), "05/03/2024"},
        CasoMascara{"TD;MP(DD/MM/YY);CDT=-", Variant::FromDateTime(EncodeDate(2024, 3, 5)), "05-03-24"},
        CasoMascara{"TR(5,0)", 12345.6, "12.346"}, CasoMascara{"TR(5,2)", 0.5, "0,50"},
        CasoMascara{"TR(3,1);MP(99Z,9)", 2.0, "2"}, CasoMascara{"TR(3,1);MP(99Z,9)", 2.5, "2,5"},
        CasoMascara{"TR(3,2);MP(999,ZZ)", 0.5, ",50"}, CasoMascara{"THM;MP([HH-NN])", 1.75, "[01-45]"}),
                         [](const auto& I) { return CaseName(I, std::string(I.param.Mascara) + "_" + I.param.Esperado); });

// Null is kept apart from zero: 0.0 gives 0,00 or 00:00 under the amount and hours masks, null
// gives no text at all.
TEST(Mascaras, NuloDaTextoVazio) {
  for (const char* M : {MascaraValor, MascaraPercentual, MascaraHoras, MascaraMesAno})
    EXPECT_EQ(nFormatStr(M, Variant::Null()), "") << M;
}

TEST(Mascaras, SeparadoresVemDoLocalSalvoEmEL) {
  // This has to be a copy: the writes below go through FormatSettings() into the shared settings
  // that nFormatStr reads, so a reference would have nothing to restore.
  TFormatSettings Antes = FormatSettings();
  FormatSettings().DecimalSeparator = '.';
  FormatSettings().ThousandSeparator = ',';
  FormatSettings().DateSeparator = '-';
  FormatSettings().TimeSeparator = 'h';
  // The point and comma of the picture only mark places. The characters printed come from the
  // settings, here swapped on purpose.
  EXPECT_EQ(nFormatStr(MascaraValor, 1234.5), "1,234.50");
  // EL brings back comma for decimals and point for thousands under the same swapped settings.
  EXPECT_EQ(nFormatStr("TR(4,2);EL;MP(9.99Z,ZZ)", 1234.5), "1.234,50");
  EXPECT_EQ(nFormatStr("THM;ED;MP(HH:NN)", 7.5), "07h30");
  EXPECT_EQ(nFormatStr(MascaraHoras, 7.5), "07:30");
  // Only CDT=/ tells the next two masks apart in their separator, hence 03-2024 against 03/2024.
  EXPECT_EQ(nFormatStr("TD;MP(MM/CCYY)", Variant::FromDateTime(EncodeDate(2024, 3, 1))), "03-2024");
  EXPECT_EQ(nFormatStr(MascaraMesAno, Variant::FromDateTime(EncodeDate(2024, 3, 1))), "03/2024");
  // Later tests in the same process expect the former separators. The checks above are EXPECT and
  // not ASSERT, because a failed ASSERT would return before this line.
  FormatSettings() = Antes;
}

struct CasoMascaraRuim {
  const char* Mascara;
  const char* Item;  // what the message must name
};

class MascarasRuins : public ::testing::TestWithParam<CasoMascaraRuim> {};

TEST_P(MascarasRuins, LevantamEConvertErrorNomeandoOItem) {
  const CasoMascaraRuim& C = GetParam();
  // Each bad mask is tried with a number and with null, so the mask has to be checked before the
  // value: returning the empty text early for null would hide the error.
  for (const Variant& V : {Variant(1.0), Variant::Null()}) {
    try {
      nFormatStr(C.Mascara, V);
      // Reached only when nothing was thrown. It records the failure and lets the loop go on to
      // the other value.
      ADD_FAILURE() << "sem erro para " << C.Mascara;
    } catch (const EConvertError& E) {
      EXPECT_NE(E.Message().find(C.Item), std::string::npos) << E.Message();
    }
  }
}

// The faults are of several kinds: unknown items (TX, XX, QQ), no type item at all (AR;MP(99Z),
// reported with the word tipo), a second type (THM;TD), items refused after a given type (CDT
// after TR), and malformed pictures. MP(99.999,ZZ) holds five whole digits where TR(11,2) declares
// eleven.
INSTANTIATE_TEST_SUITE_P(
    Todas, MascarasRuins,
    ::testing::Values(CasoMascaraRuim{"TX;MP(99)", "\"TX\""},
                      CasoMascaraRuim{"TR(11,2);MP(99.999,ZZ)", "MP(99.999,ZZ)"},
                      CasoMascaraRuim{"TR(3,2);FJD,XX;MP(99Z,ZZ)", "XX"},
                      CasoMascaraRuim{"AR;MP(99Z)", "tipo"}, CasoMascaraRuim{"TR(3,2);MP(99Z,ZZ", "MP(99Z,ZZ"},
                      CasoMascaraRuim{"TR(3,2);MP(9A9,ZZ)", "MP(9A9,ZZ)"},
                      CasoMascaraRuim{"TR(3,2);MP(9,9,9)", "MP(9,9,9)"}, CasoMascaraRuim{"TR(a,2)", "TR(a,2)"},
                      CasoMascaraRuim{"THM;MP(HH:N)", "MP(HH:N)"}, CasoMascaraRuim{"THM;MP(HH:NN:HH)", "MP(HH:NN:HH)"},
                      CasoMascaraRuim{"TD;MP(QQ/CCYY)", "MP(QQ/CCYY)"}, CasoMascaraRuim{"TD;EX", "EX"},
                      CasoMascaraRuim{"TD;AX", "AX"}, CasoMascaraRuim{"TR(3,2);CDT=-", "CDT=-"},
                      CasoMascaraRuim{"THM;TD", "TD"}, CasoMascaraRuim{"TD;QQ", "QQ"}),
                         [](const auto& I) { return CaseName(I, I.param.Mascara); });

// Neither an infinite number nor a text that spells a number may be turned into digits or zero;
// both raise.
TEST(Mascaras, ValorQueNaoENumeroLevanta) {
  EXPECT_THROW(nFormatStr(MascaraValor, std::numeric_limits<double>::infinity()), EConvertError);
  EXPECT_THROW(nFormatStr(MascaraValor, Variant("doze")), EConvertError);
}

struct CasoExtenso {
  double Valor;
  const char* Esperado;
};

class Extenso : public ::testing::TestWithParam<CasoExtenso> {};

TEST_P(Extenso, Escreve) {
  EXPECT_EQ(ValorPorExtenso(GetParam().Valor, "real", "reais"), GetParam().Esperado) << GetParam().Valor;
}

// Amounts are rounded to the cent first, so 0.995 is um real. The last group is joined by "e" when
// it is at most 100 or a whole hundred: mil e um, mil e cem, but mil cento e um. "De" comes before
// the currency only when nothing follows the millions or higher groups: um milhão de reais, but um
// milhão e mil reais.
INSTANTIATE_TEST_SUITE_P(
    Tabela, Extenso,
    ::testing::Values(
        CasoExtenso{0.01, "um centavo"}, CasoExtenso{0.3, "trinta centavos"},
        CasoExtenso{0.1 + 0.2, "trinta centavos"}, CasoExtenso{1, "um real"},
        CasoExtenso{1.5, "um real e cinquenta centavos"}, CasoExtenso{1.005, "um real e um centavo"},
        CasoExtenso{0.995, "um real"}, CasoExtenso{14, "quatorze reais"}, CasoExtenso{21, "vinte e um reais"},
        CasoExtenso{100, "cem reais"}, CasoExtenso{101, "cento e um reais"}, CasoExtenso{200, "duzentos reais"},
        CasoExtenso{110.10, "cento e dez reais e dez centavos"},
        CasoExtenso{999.99, "novecentos e noventa e nove reais e noventa e nove centavos"},
        CasoExtenso{1000, "mil reais"}, CasoExtenso{1001, "mil e um reais"}, CasoExtenso{1100, "mil e cem reais"},
        CasoExtenso{1101, "mil cento e um reais"}, CasoExtenso{1492, "mil quatrocentos e noventa e dois reais"},
        CasoExtenso{2000.02, "dois mil reais e dois centavos"}, CasoExtenso{100000, "cem mil reais"},
        CasoExtenso{101000, "cento e um mil reais"}, CasoExtenso{1e6, "um milhão de reais"},
        CasoExtenso{2e6, "dois milhões de reais"}, CasoExtenso{1000011, "um milhão e onze reais"},
        CasoExtenso{1000000.45, "um milhão de reais e quarenta e cinco centavos"},
        CasoExtenso{1001000, "um milhão e mil reais"}, CasoExtenso{1100000, "um milhão e cem mil reais"},
        CasoExtenso{2500000, "dois milhões e quinhentos mil reais"},
        CasoExtenso{1200300, "um milhão duzentos mil e trezentos reais"},
        CasoExtenso{1e9, "um bilhão de reais"}, CasoExtenso{1500000000, "um bilhão e quinhentos milhões de reais"},
        CasoExtenso{1000000001, "um bilhão e um reais"},
        CasoExtenso{2345678901.23,
                    "dois bilhões trezentos e quarenta e cinco milhões seiscentos e setenta e oito mil novecentos "
                    "e um reais e vinte e três centavos"},
        CasoExtenso{1e12, "um trilhão de reais"}, CasoExtenso{0, "zero reais"}, CasoExtenso{-0.001, "zero reais"},
        CasoExtenso{-5.5, "menos cinco reais e cinquenta centavos"}, CasoExtenso{-1, "menos um real"}),
                         [](const auto& I) { return CaseName(I, I.param.Esperado); });

TEST(Extenso, UsaAsMoedasDadas) {
  EXPECT_EQ(ValorPorExtenso(1, "dólar", "dólares"), "um dólar");
  EXPECT_EQ(ValorPorExtenso(3e6, "dólar", "dólares"), "três milhões de dólares");
}

// 1e12 is still written and 1e15 is refused. NaN needs its own care, since each ordered comparison
// with it is false and a check such as "value >= limit" lets it through.
TEST(Extenso, ForaDoAlcanceLevanta) {
  EXPECT_THROW(ValorPorExtenso(1e15, "real", "reais"), EConvertError);
  EXPECT_THROW(ValorPorExtenso(std::numeric_limits<double>::quiet_NaN(), "real", "reais"), EConvertError);
}

// ZeroVazio turns zero minutes into an empty text. Sinal decides whether a negative count shows
// its minus: -90 gives -01:30 with it and 01:30 without.
struct CasoMinutos {
  int Minutos;
  bool ZeroVazio;
  const char* Formato;
  bool Sinal;
  const char* Esperado;
};

class Minutos : public ::testing::TestWithParam<CasoMinutos> {};

TEST_P(Minutos, Escreve) {
  const CasoMinutos& C = GetParam();
  EXPECT_EQ(ConverteMinutoEmHoraStr(C.Minutos, C.ZeroVazio, C.Formato, C.Sinal), C.Esperado) << C.Minutos;
}

// Without %hh in the format, %mm takes the whole count, so 125 stays 125. In %hhh%mmmin the
// letters after each marker are literal: 02h05min. INT_MIN has no positive int, so its size must
// be taken in a wider type: 2147483648 = 35791394 * 60 + 8.
INSTANTIATE_TEST_SUITE_P(Tabela, Minutos,
                         ::testing::Values(CasoMinutos{2400, false, "%hh:%mm", false, "40:00"},
                                           CasoMinutos{90, false, "%hh:%mm", false, "01:30"},
                                           CasoMinutos{59, false, "%hh:%mm", false, "00:59"},
                                           CasoMinutos{6000, false, "%hh:%mm", false, "100:00"},
                                           CasoMinutos{0, false, "%hh:%mm", false, "00:00"},
                                           CasoMinutos{0, true, "%hh:%mm", false, ""},
                                           CasoMinutos{-90, false, "%hh:%mm", true, "-01:30"},
                                           CasoMinutos{-90, false, "%hh:%mm", false, "01:30"},
                                           CasoMinutos{125, false, "%hhh%mmmin", false, "02h05min"},
                                           CasoMinutos{125, false, "%mm", false, "125"},
                                           CasoMinutos{INT_MIN, false, "%hh:%mm", true, "-35791394:08"}),
                         [](const auto& I) { return CaseName(I, std::string(I.param.Formato) + "_" + I.param.Esperado); });

// The table fixes the meaning of Intervalo: 0 milliseconds, 1 seconds, 2 minutes, 3 hours, 4 days,
// 5 weeks, 6 months, 7 quarters, 8 years.
struct CasoDiff {
  int Intervalo;
  TDateTime De, Ate;
  std::int64_t Esperado;
};

class Diferencas : public ::testing::TestWithParam<CasoDiff> {};

TEST_P(Diferencas, Conta) {
  const CasoDiff& C = GetParam();
  EXPECT_EQ(TimeStampDiff(C.Intervalo, C.De, C.Ate), C.Esperado)
      << C.Intervalo << " " << DateTimeToStr(C.De) << " " << DateTimeToStr(C.Ate);
}

// Gives midnight of the date, so a fraction added to it is a time of day: + 0.75 is 18:00.
TDateTime D(int A, int M, int Dia) { return EncodeDate(A, M, Dia); }

// Only completed intervals count, cut toward zero in both directions: noon on 1 January to
// midnight on 3 January is 1.5 days, so 1, and -1 when reversed. Quarters are whole months divided
// by three: 15 January to 14 October is 8 months, hence 2.
INSTANTIATE_TEST_SUITE_P(
    Tabela, Diferencas,
    ::testing::Values(
        CasoDiff{8, D(1990, 5, 15), D(2020, 5, 14), 29}, CasoDiff{8, D(1990, 5, 15), D(2020, 5, 15), 30},
        CasoDiff{8, D(1990, 5, 15), D(2020, 12, 31), 30}, CasoDiff{8, D(1990, 5, 15), D(1990, 5, 15), 0},
        CasoDiff{8, D(2020, 5, 14), D(1990, 5, 15), -29}, CasoDiff{8, D(2003, 2, 28), D(2004, 2, 28), 1},
        // A 29 February birthday is reached on 1 March in common years.
        CasoDiff{8, D(2000, 2, 29), D(2001, 2, 28), 0}, CasoDiff{8, D(2000, 2, 29), D(2001, 3, 1), 1},
        CasoDiff{8, D(2000, 2, 29), D(2004, 2, 29), 4}, CasoDiff{8, D(2000, 2, 29), D(2004, 2, 28), 3},
        CasoDiff{8, D(1999, 12, 31), D(2000, 1, 1), 0},
        // Only the date matters to a birthday: a later hour on the same date still counts.
        CasoDiff{8, D(1990, 5, 15), D(2020, 5, 15) + 0.75, 30},
        CasoDiff{6, D(2024, 1, 31), D(2024, 2, 29), 0}, CasoDiff{6, D(2024, 1, 31), D(2024, 3, 1), 1},
        CasoDiff{6, D(2024, 1, 15), D(2024, 3, 14), 1}, CasoDiff{6, D(2024, 1, 15), D(2024, 3, 15), 2},
        CasoDiff{6, D(2024, 3, 15), D(2024, 1, 15), -2}, CasoDiff{7, D(2024, 1, 15), D(2024, 10, 14), 2},
        CasoDiff{7, D(2024, 1, 15), D(2024, 10, 15), 3}, CasoDiff{5, D(2024, 1, 1), D(2024, 1, 15), 2},
        CasoDiff{4, D(2024, 1, 1), D(2024, 3, 1), 60}, CasoDiff{4, D(2024, 1, 1) + 0.5, D(2024, 1, 3), 1},
        CasoDiff{4, D(2024, 1, 3), D(2024, 1, 1) + 0.5, -1}, CasoDiff{3, D(2024, 1, 1), D(2024, 1, 2) + 0.25, 30},
        CasoDiff{2, D(2024, 1, 1), D(2024, 1, 1) + 90.0 / 1440, 90},
        CasoDiff{1, D(2024, 1, 1), D(2024, 1, 1) + 61.0 / 86400, 61},
        CasoDiff{0, D(2024, 1, 1), D(2024, 1, 1) + 6.0 / 86400000, 6}),
                         [](const auto& I) { return CaseName(I, "intervalo" + std::to_string(I.param.Intervalo) + "_da" + std::to_string(I.param.Esperado)); });

// The two values lie just outside the accepted range of 0 to 8.
TEST(Diferencas, IntervaloDesconhecidoLevanta) {
  EXPECT_THROW(TimeStampDiff(9, 0, 1), EConvertError);
  EXPECT_THROW(TimeStampDiff(-1, 0, 1), EConvertError);
}

}  // namespace

// The compact history columns as the closing section shows them: the numbered fields R0 to R230
// in the params of section 9 or 10, after whole runs on a small payroll database.
#include <gtest/gtest.h>
#include "support/CaseName.h"
#include <algorithm>
#include <set>
#include <string>
#include <vector>
#include "PluginFixture.h"
#include "nfpaORFichaRegPaisagem/nfpaORFichaRegPaisagem.h"

namespace {

// R0 to R230 inclusive make 231 fields. Loops run with N < TotalFieldsR, so the last name built is
// R230; raising this number makes FieldsR and every whole-vector comparison expect more fields.
constexpr int TotalFieldsR = 231;
// A filter for SqlsColumns, matched against the whole text of each sql event. Its order plays no
// part: results keep the order of the run.
const std::vector<std::string> ScriptsColumns = {"ReciboFerias08", "ContribSind", "FuncCargo11", "FuncSalario10",
                                                 "Afastamento27"};

// "2024-07-01" as the closing section shows a date: "01/07/2024".
std::string Br(const std::string& AIso) {
  // Cuts by fixed position, so the text must be a full ten-character ISO date; one shorter than
  // eight characters makes substr throw.
  return AIso.substr(8, 2) + "/" + AIso.substr(5, 2) + "/" + AIso.substr(0, 4);
}
// The buffer holds ten characters and the terminator. The calendar is not checked, so callers pick
// days that exist in the month.
std::string Iso(int AYear, int AMonth, int ADay) {
  char B[11];
  std::snprintf(B, sizeof B, "%04d-%02d-%02d", AYear, AMonth, ADay);
  return B;
}

// Filled by position in braces, so the order of the fields is part of how the tests are written.
// Dates are ISO text; the period is the acquisition period, while Start and End are the stored
// vacation dates.
struct TPayslip {
  std::string PeriodStart, PeriodEnd;
  int Seq;
  std::string Start, End;
  int DiasFerias, DiasAbono;
  std::string Abono, AbonoEnd;  // empty: null
};

// Tests insert rows through the helpers, choose the layout with pImprimirRodape, call RunProgram
// and compare all 231 fields of a section with a vector that starts empty, so a value written to a
// wrong field fails as surely as a missing one. GoogleTest builds a new fixture object per test,
// so the counters restart at zero each time.
class TColumns : public TRecordTest {
 protected:
  void SetUp() override {
    // Must come first: the statements below need the connection, and DefineParam needs the report.
    TRecordTest::SetUp();
    // The codes the helpers rely on: Payslip writes TipoFerias 1, Contribution CODIGOSIND 1, and
    // the leaves use situations 1 and 2. Only the first insert tolerates a row that is already
    // there.
    Exec(
        "insert into TipoFerias values (1, 'Individual') on conflict do nothing;"
        "insert into SINDICATO values (1, 'Sindicato dos Comerciários');"
        "insert into Situacao values (1, 'Doença'), (2, 'Acidente de trabalho');");
    DefineParam("pTipoCons", " ");  // no detailed history: the record ends with the closing section
  }

  // Adds the acquisition period only at the first receipt for that contract and start date. A
  // second receipt of the same period reuses the row, so its own PeriodEnd is then ignored, and it
  // needs another Seq to be told apart.
  void Payslip(int AContract, const TPayslip& R) {
    if (FPeriods.insert({AContract, R.PeriodStart}).second)
      Insert("PeriodoFerias", {{"CodigoEmpresa", 1},
                               {"CodigoFuncContr", AContract},
                               {"DataInicial", R.PeriodStart},
                               {"DataFinal", R.PeriodEnd}});
    // An empty date must reach the column as NULL, not as empty text.
    auto Data = [](const std::string& S) { return S.empty() ? Variant() : Variant(S); };
    Insert("ReciboFerias", {{"CodigoEmpresa", 1},
                            {"CodigoFuncContr", AContract},
                            {"DataInicial", R.PeriodStart},
                            {"Seq", R.Seq},
                            {"DataInicialFerias", R.Start},
                            {"DataFinalFerias", R.End},
                            {"DiasFerias", R.DiasFerias},
                            {"DiasAbono", R.DiasAbono},
                            {"DataAbono", Data(R.Abono)},
                            {"DataFimAbono", Data(R.AbonoEnd)},
                            {"TipoFerias", 1}});
  }
  // Each call opens a calculation period of its own, numbered in call order. Loading the latest
  // competence first therefore gives it the lowest code, which lets a test tell ordering by
  // competence from ordering by code or by insertion.
  void Contribution(int AContract, const std::string& ACompetence, double AValue) {
    ++FCalculationPeriod;
    Insert("PERIODOCALCULO", {{"CODIGOEMPRESA", 1}, {"CODIGOPERCALCULO", FCalculationPeriod}, {"COMPET", ACompetence}});
    Insert("GRCS", {{"CODIGOEMPRESA", 1},
                    {"CODIGOFUNCCONTR", AContract},
                    {"CODIGOPERCALCULO", FCalculationPeriod},
                    {"CODIGOSIND", 1},
                    {"TIPOGRCS", 1},
                    {"VALORCONTRIB", AValue}});
  }
  // Adds a new row even for a text used before and returns its code, so a change never shares a
  // reason with another.
  int Reason(const std::string& AText) {
    Insert("Motivo", {{"CodigoMotivo", ++FReasons}, {"DescrMotivo", AText}});
    return FReasons;
  }
  void Cargo(int AContract, const std::string& AData, const std::string& ADescription, const std::string& ACbo,
             const std::string& AReason) {
    // A new code per call (C1, C2, ...) keeps positions apart even when their descriptions are
    // equal.
    const std::string Code = "C" + std::to_string(++FRoles);
    Insert("Cargo", {{"CodigoEmpresa", 1}, {"CodigoCargo", Code}, {"DescrCargo", ADescription}, {"CBO", ACbo}});
    // Reason runs while the argument list is built, so the Motivo row exists before the FuncCargo
    // row that refers to it. Salario relies on the same order.
    Insert("FuncCargo", {{"CodigoEmpresa", 1},
                         {"CodigoFuncContr", AContract},
                         {"DataInicial", AData},
                         {"CodigoCargo", Code},
                         {"CodigoMotivo", Reason(AReason)}});
  }
  void Salario(int AContract, const std::string& AData, double AValue, int AType, const std::string& AReason) {
    Insert("FuncSalario", {{"CodigoEmpresa", 1},
                           {"CodigoFuncContr", AContract},
                           {"DataInicial", AData},
                           {"ValorSal", AValue},
                           {"TipoSalario", AType},
                           {"CodigoMotivo", Reason(AReason)}});
  }
  // For closed leaves only: AEnd is bound as text, so an open leave with a NULL end has to be
  // inserted directly.
  void Afastamento(int AContract, const std::string& AStart, const std::string& AEnd, int ASit,
                   const std::string& ANote) {
    Insert("Afastamento", {{"CodigoEmpresa", 1},
                           {"CodigoFuncContr", AContract},
                           {"DataAfast", AStart},
                           {"DataTermino", AEnd},
                           {"CodigoSit", ASit},
                           {"Observ", ANote}});
  }

  // R0 to R230 as the k-th event of a section shows them; "<none>" for a field the report lacks.
  std::vector<std::string> FieldsR(int ASection, int AOrder = 0) const {
    // Reads the params recorded with the section event, hence the values at the moment of
    // printing, not those left in the report after the run.
    const nlohmann::json P = SectionParams(ASection, AOrder);
    std::vector<std::string> R;
    for (int N = 0; N < TotalFieldsR; ++N) {
      const std::string Nome = "R" + std::to_string(N);
      R.push_back(P.contains(Nome) ? P[Nome].get<std::string>() : "<none>");
    }
    return R;
  }
  // Keeps run order and repetitions, so the result shows both the sequence of the scripts and how
  // often they ran.
  std::vector<std::string> SqlsColumns() const {
    std::vector<std::string> R;
    for (const std::string& S : Sqls())
      if (std::find(ScriptsColumns.begin(), ScriptsColumns.end(), S) != ScriptsColumns.end()) R.push_back(S);
    return R;
  }

  // Expected fields: all empty, then values placed from a first field on.
  static std::vector<std::string> EmptyOnes() { return std::vector<std::string>(TotalFieldsR, ""); }
  // Overwrites consecutive entries without a bounds check: AFrom plus the number of values must
  // not exceed 231.
  static void FillFrom(std::vector<std::string>& E, int AFrom, const std::vector<std::string>& AValues) {
    for (std::size_t I = 0; I < AValues.size(); ++I) E[static_cast<std::size_t>(AFrom) + I] = AValues[I];
  }

  // Three receipts of different shapes, one per acquisition period.
  void ThreePayslips(int AContract) {
    // The shapes are 30 days without abono, an abono that opens the vacation, and an abono that
    // closes it.
    Payslip(AContract, {"2020-01-02", "2021-01-01", 1, "2021-02-01", "2021-03-02", 30, 0, "", ""});
    Payslip(AContract, {"2021-01-02", "2022-01-01", 1, "2022-07-01", "2022-07-30", 20, 10, "2022-07-01", "2022-07-10"});
    Payslip(AContract, {"2022-01-02", "2023-01-01", 1, "2023-05-02", "2023-05-31", 20, 10, "2023-05-22", "2023-05-31"});
  }
  static std::vector<std::string> ValuesThreePayslips() {
    // Six fields per receipt: period start and end, abono start and end, taken start and end. In
    // the second, the abono covers 1 to 10 July, so the 20 days taken run from the 11th to the
    // 30th. In the third it covers 22 to 31 May, leaving the 2nd to the 21st. The whole fills R0
    // to R17.
    return {"02/01/2020", "01/01/2021", "",           "",           "01/02/2021", "02/03/2021",
            "02/01/2021", "01/01/2022", "01/07/2022", "10/07/2022", "11/07/2022", "30/07/2022",
            "02/01/2022", "01/01/2023", "22/05/2023", "31/05/2023", "02/05/2023", "21/05/2023"};
  }

  // Contract and period start of the PeriodoFerias rows already inserted by Payslip.
  std::set<std::pair<int, std::string>> FPeriods;
  // The last code handed out in each table; the helpers increment before use, so codes start at 1.
  int FCalculationPeriod = 0, FReasons = 0, FRoles = 0;
};

TEST_F(TColumns, NormalArrangementPlacesEachColumnAtItsOwnFirstField) {
  InsertEmployee(1, 10);
  ThreePayslips(10);
  // 14 contributions, loaded latest first so that only the key order can put them right.
  for (int M = 14; M >= 1; --M) Contribution(10, Iso(2023 + (M - 1) / 12, (M - 1) % 12 + 1, 1), 1000.0 + M + 0.5);
  // Positions and salaries are loaded latest first, so chronological output cannot come from
  // insertion order. Two dates occur in both histories, while 2021-06-01 has a salary only.
  Cargo(10, "2020-03-01", "Analista", "212405", "Promoção");
  Cargo(10, "2019-01-01", "Assistente", "411010", "Admissão");
  Salario(10, "2021-06-01", 3500, 1, "Reajuste");
  Salario(10, "2020-03-01", 3000, 1, "Mérito");
  Salario(10, "2019-01-01", 2000, 1, "Contrato");
  Afastamento(10, "2024-03-01", "2024-03-15", 1, "não vai para as colunas normais");
  DefineParam("pImprimirRodape", "3");
  RunProgram();

  EXPECT_EQ(Sections(), (std::vector<int>{8, 9}));
  std::vector<std::string> E = EmptyOnes();
  FillFrom(E, 0, ValuesThreePayslips());  // R18 to R59 stay empty
  // Only the 11 latest of the 14 contributions are shown, three fields each: M = 4 starts at R60
  // and M = 14 at R90, ending at R92. M = 13 falls in January 2024, since 12 / 12 adds a year and
  // 12 % 12 + 1 is 1.
  for (int M = 4; M <= 14; ++M) {
    const int Year = 2023 + (M - 1) / 12, Month = (M - 1) % 12 + 1;
    char Compet[8];
    std::snprintf(Compet, sizeof Compet, "%02d/%04d", Month, Year);
    // The amount is assembled digit by digit: M = 4 was stored as 1004.5 and reads "1.004,50"; M =
    // 14 reads "1.014,50".
    FillFrom(E, 60 + (M - 4) * 3,
             {Compet, "Sindicato dos Comerciários", "1.0" + std::to_string(M / 10) + std::to_string(M % 10) + ",50"});
  }
  // Changes of the same date share one row of five fields and join their reasons with a slash,
  // position first. The salary change of June 2021 has no position of its own, so it repeats the
  // one in force, "Analista", and shows its reason alone.
  FillFrom(E, 151,
           {"01/01/2019", "Assistente", "2.000,00", "", "Admissão/Contrato",  //
            "01/03/2020", "Analista", "3.000,00", "", "Promoção/Mérito",      //
            "01/06/2021", "Analista", "3.500,00", "", "Reajuste"});
  EXPECT_EQ(FieldsR(9), E);
  // The order counts here, and so does the absence of Afastamento27: this layout does not read the
  // leaves even though the employee has one.
  EXPECT_EQ(SqlsColumns(), (std::vector<std::string>{"ReciboFerias08", "ContribSind", "FuncCargo11", "FuncSalario10"}));
}

TEST_F(TColumns, LabourMinistryArrangementWithLeavesAndTheLatestThirteenChanges) {
  InsertEmployee(1, 10);
  InsertEmployee(1, 20);
  ThreePayslips(10);
  Contribution(10, "2024-01-01", 45.9);
  Contribution(10, "2024-02-01", 1234.5);
  // Nine leaves: the oldest is cut; the last, 01/03/2024 to 15/03/2024, lasts 15 days.
  for (int M = 1; M <= 8; ++M) Afastamento(10, Iso(2023, M, 10), Iso(2023, M, 11), 2, "obs " + std::to_string(M));
  Afastamento(10, "2024-03-01", "2024-03-15", 1, "Atestado");
  // 20 changes, position and salary on the same dates; the two latest salaries are of kinds 2 and 7.
  for (int I = 0; I < 20; ++I) {
    // I = 0 gives 2020-01-01 and I = 19 gives 2021-08-01, one change a month without gaps.
    const std::string Data = Iso(2020 + I / 12, I % 12 + 1, 1);
    Cargo(10, Data, "Cargo " + std::to_string(I), "CBO" + std::to_string(I), "Motivo C" + std::to_string(I));
    Salario(10, Data, 1000.0 + 100 * I, I == 19 ? 7 : I == 18 ? 2 : 1, "Motivo S" + std::to_string(I));
  }
  Payslip(20, {"2023-03-01", "2024-02-29", 1, "2024-04-01", "2024-04-30", 30, 0, "", ""});
  DefineParam("pImprimirRodape", "4");
  RunProgram();

  EXPECT_EQ(Sections(), (std::vector<int>{8, 10, 8, 10}));
  std::vector<std::string> E = EmptyOnes();
  FillFrom(E, 0, ValuesThreePayslips());
  // Same three fields per contribution as in the normal arrangement, but starting at R72 instead
  // of R60.
  FillFrom(E, 72,
           {"01/2024", "Sindicato dos Comerciários", "45,90", "02/2024", "Sindicato dos Comerciários", "1.234,50"});
  // Five fields per leave, eight leaves at most: M = 2 starts at R111 and M = 8 at R141. Both end
  // days count, so the 10th to the 11th gives "2".
  for (int M = 2; M <= 8; ++M)
    FillFrom(E, 111 + (M - 2) * 5,
             {"Acidente de trabalho", Br(Iso(2023, M, 10)), Br(Iso(2023, M, 11)), "2", "obs " + std::to_string(M)});
  FillFrom(E, 146, {"Doença", "01/03/2024", "15/03/2024", "15", "Atestado"});
  // The 13 latest of the 20 changes remain, I = 7 to 19, filling R151 to R215.
  for (int I = 7; I < 20; ++I) {
    char Valor[16];
    // Splits the thousands by hand: I = 7 gives 1700 and "1.700,00". The padding to three digits
    // matters at I = 10, where 2000 must read "2.000,00".
    std::snprintf(Valor, sizeof Valor, "%d.%03d,00", (1000 + 100 * I) / 1000, (1000 + 100 * I) % 1000);
    // Here the five fields are date, position, CBO, salary and salary kind, with no reason. Kind 7
    // has no name and leaves its field empty without dropping the row.
    FillFrom(E, 151 + (I - 7) * 5,
             {Br(Iso(2020 + I / 12, I % 12 + 1, 1)), "Cargo " + std::to_string(I), "CBO" + std::to_string(I), Valor,
              I == 19   ? ""
              : I == 18 ? "Comissão"
                        : "Mensal"});
  }
  EXPECT_EQ(FieldsR(10, 0), E);

  // The second employee sees only its own receipt: nothing of the first one's columns remains.
  std::vector<std::string> E2 = EmptyOnes();
  FillFrom(E2, 0, {"01/03/2023", "29/02/2024", "", "", "01/04/2024", "30/04/2024"});
  EXPECT_EQ(FieldsR(10, 1), E2);
  // Five scripts for each of two employees: the scripts run even for contract 20, which has no
  // rows beyond its receipt.
  EXPECT_EQ(SqlsColumns().size(), 10U);
}

// The vacation taken, from one receipt of the period 02/01/2023 to 01/01/2024.
struct TVacationCase {
  // Becomes the test name, so it must be unique in the suite and hold only letters, digits and
  // underscores.
  const char* Nome;
  std::string Start, End;
  int DiasFerias, DiasAbono;
  std::string Abono, AbonoEnd;
  std::vector<std::string> Expected;  // R0 to R5
};

// TRecordTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class TVacationColumn : public TColumns, public ::testing::WithParamInterface<TVacationCase> {};

TEST_P(TVacationColumn, WritesThePeriodTheAbonoAndTheDaysTaken) {
  const TVacationCase& C = GetParam();
  InsertEmployee(1, 10);
  Payslip(10, {"2023-01-02", "2024-01-01", 1, C.Start, C.End, C.DiasFerias, C.DiasAbono, C.Abono, C.AbonoEnd});
  DefineParam("pImprimirRodape", "3");
  RunProgram();
  const std::vector<std::string> R = FieldsR(9);
  EXPECT_EQ(std::vector<std::string>(R.begin(), R.begin() + 6), C.Expected);
  // One receipt uses six fields; an empty R6 shows that nothing spilled into the place of a second
  // one.
  EXPECT_EQ(R[6], "");
}

// With an abono, the taken period is worked out from the days. An abono of 1 to 10 July moves the
// start to the 11th, and 20 days end on the 30th; one that closes the vacation leaves the start on
// the 1st, and 20 days end on the 20th, whatever end is stored. Zero days blank both taken dates,
// while a day count too large for a date blanks only the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, TVacationColumn,
    ::testing::Values(
        TVacationCase{"AbonoOpensThePeriod",
                      "2024-07-01",
                      "2024-07-30",
                      20,
                      10,
                      "2024-07-01",
                      "2024-07-10",
                      {"02/01/2023", "01/01/2024", "01/07/2024", "10/07/2024", "11/07/2024", "30/07/2024"}},
        TVacationCase{"AbonoClosesThePeriod",
                      "2024-07-01",
                      "2024-07-30",
                      20,
                      10,
                      "2024-07-21",
                      "2024-07-30",
                      {"02/01/2023", "01/01/2024", "21/07/2024", "30/07/2024", "01/07/2024", "20/07/2024"}},
        TVacationCase{"EndComesFromTheDaysNotTheStoredEnd",
                      "2024-07-01",
                      "2024-08-15",
                      20,
                      10,
                      "2024-07-21",
                      "2024-07-30",
                      {"02/01/2023", "01/01/2024", "21/07/2024", "30/07/2024", "01/07/2024", "20/07/2024"}},
        TVacationCase{"WithoutAbonoAsStored",
                      "2024-07-01",
                      "2024-07-30",
                      30,
                      0,
                      "",
                      "",
                      {"02/01/2023", "01/01/2024", "", "", "01/07/2024", "30/07/2024"}},
        // Days near the limit of an int: no overflow, and no date past what a date can hold.
        TVacationCase{"DaysNearTheLimitOfAnInt",
                      "2024-07-01",
                      "2024-07-30",
                      2147483647,
                      10,
                      "2024-07-01",
                      "2024-07-10",
                      {"02/01/2023", "01/01/2024", "01/07/2024", "10/07/2024", "11/07/2024", ""}},
        TVacationCase{"NoDaysTakenLeavesTheTakenPeriodEmpty",
                      "2024-07-01",
                      "2024-07-30",
                      0,
                      30,
                      "2024-07-01",
                      "2024-07-30",
                      {"02/01/2023", "01/01/2024", "01/07/2024", "30/07/2024", "", ""}}),
    [](const auto& I) { return std::string(I.param.Nome); });

// Layouts without columns empty every R field after the main section and write none.
struct TNoColumnsCase {
  const char* Modelo;
  // The main section comes first; a second entry, when present, is the closing section whose
  // fields are checked.
  std::vector<int> Sections;
  std::vector<std::string> Scripts;  // the plain layouts read the columns only to write the notes
};

class TWithoutColumns : public TColumns, public ::testing::WithParamInterface<TNoColumnsCase> {};

TEST_P(TWithoutColumns, EmptiesEveryFieldAndFillsNone) {
  const TNoColumnsCase& C = GetParam();
  InsertEmployee(1, 10);
  ThreePayslips(10);
  Contribution(10, "2024-01-01", 45.9);
  Cargo(10, "2020-03-01", "Analista", "212405", "Promoção");
  Salario(10, "2020-03-01", 3000, 1, "Mérito");
  // Seeds every field with a visible value, so that a field the run never touched cannot pass for
  // one it emptied.
  for (int N = 0; N < TotalFieldsR; ++N) DefineParam("R" + std::to_string(N), "antes");
  DefineParam("pImprimirRodape", C.Modelo);
  RunProgram();
  EXPECT_EQ(Sections(), C.Sections);
  EXPECT_EQ(FieldsR(8), std::vector<std::string>(TotalFieldsR, "antes")) << "emptied only after the main section";
  // Layout 0 prints no closing section, so there is no second entry to index; for it the emptying
  // shows only in the report's own parameters, read below.
  if (C.Sections.size() > 1) {
    EXPECT_EQ(FieldsR(C.Sections[1]), EmptyOnes());
  }
  for (int N = 0; N < TotalFieldsR; ++N) EXPECT_EQ(ReadParam("R" + std::to_string(N)), "") << N;
  EXPECT_EQ(SqlsColumns(), C.Scripts);
}

// What the section 9 layouts read, in run order; the section 10 layouts add Afastamento27 at the
// end.
const std::vector<std::string> KColumnScripts = {"ReciboFerias08", "ContribSind", "FuncCargo11", "FuncSalario10"};

INSTANTIATE_TEST_SUITE_P(Cases, TWithoutColumns,
                         ::testing::Values(TNoColumnsCase{"0", {8}, {}}, TNoColumnsCase{"1", {8, 9}, KColumnScripts},
                                           TNoColumnsCase{"2",
                                                          {8, 10},
                                                          {"ReciboFerias08", "ContribSind", "FuncCargo11",
                                                           "FuncSalario10", "Afastamento27"}}),
                         [](const auto& I) { return std::string("Modelo") + I.param.Modelo; });

// An empty grid says why: nothing of that kind, or its rows listed on the sheets that follow (or
// not listed in this print). One employee with every kind of row, one with none.
struct TNoteCase {
  const char* Modelo;
  const char* TipoCons;
  int Section;
  // Must hold four texts in the same order as the Notas array of the test, since one index walks
  // both.
  std::vector<std::string> ComLinhas;  // férias, contribuições, afastamentos, cargos e salários
};

class TGridNotes : public TColumns, public ::testing::WithParamInterface<TNoteCase> {};

TEST_P(TGridNotes, SayWhyAGridIsEmpty) {
  const TNoteCase& C = GetParam();
  InsertEmployee(1, 10);
  InsertEmployee(1, 11);
  ThreePayslips(10);
  Contribution(10, "2024-01-01", 45.9);
  Afastamento(10, "2024-01-02", "2024-01-05", 2, "Fechado");
  // No salary change is added: a position change alone is enough for the note shared by both
  // histories.
  Cargo(10, "2020-03-01", "Analista", "212405", "Promoção");
  DefineParam("pImprimirRodape", C.Modelo);
  // Replaces the blank value set in SetUp, so the detailed histories may be listed in these runs.
  DefineParam("pTipoCons", C.TipoCons);
  RunProgram();
  const char* Notas[] = {"pNotaFerias", "pNotaContribSind", "pNotaAfastamento", "pNotaCargoSalario"};
  for (int I = 0; I < 4; ++I) {
    // The last argument picks the employee: 0 is contract 10, which has rows, and 1 is contract
    // 11, which has none.
    EXPECT_EQ(SectionParam(C.Section, Notas[I], 0), C.ComLinhas[static_cast<std::size_t>(I)]) << Notas[I];
    // The labour-ministry layouts alone have a leave grid.
    EXPECT_EQ(SectionParam(C.Section, Notas[I], 1), I == 2 && C.Section == 9 ? "" : "nenhum registro") << Notas[I];
  }
}

const std::string KVer = "ver históricos nas folhas seguintes";
const std::string KNaoListado = "históricos não listados nesta impressão";

// Lists without columns (1 and 2) give a note for rows that exist. Leaving 1 and 4 out of the list
// changes only the contribution note to KNaoListado, and a blank list changes all four. Layout 4
// shows the rows in its grids, so contract 10 gets no note there.
INSTANTIATE_TEST_SUITE_P(Cases, TGridNotes,
                         ::testing::Values(TNoteCase{"1", "1;2;3;4;5", 9, {KVer, KVer, "", KVer}},
                                           TNoteCase{"2", "2;3;5", 10, {KVer, KNaoListado, KVer, KVer}},
                                           TNoteCase{
                                               "2", " ", 10, {KNaoListado, KNaoListado, KNaoListado, KNaoListado}},
                                           TNoteCase{"4", "1;2;3;4;5", 10, {"", "", "", ""}}),
                         [](const auto& I) {
                           // Keeps only the digits of the list, as semicolons and spaces are not
                           // allowed in a test name: "2;3;5" gives Modelo2Historicos235. The
                           // digits also keep the two cases of layout 2 apart.
                           std::string N = std::string("Modelo") + I.param.Modelo + "Historicos";
                           for (const char* P = I.param.TipoCons; *P; ++P)
                             if (*P >= '0' && *P <= '9') N += *P;
                           return N;
                         });

TEST_F(TColumns, ALeaveStillOpenShowsNoEndAndNoDayCount) {
  InsertEmployee(1, 10);
  Afastamento(10, "2024-01-02", "2024-01-05", 2, "Fechado");
  // Inserted directly because the Afastamento helper cannot pass a NULL end date.
  Insert("Afastamento", {{"CodigoEmpresa", 1},
                         {"CodigoFuncContr", 10},
                         {"DataAfast", "2024-03-01"},
                         {"DataTermino", Variant()},
                         {"CodigoSit", 1},
                         {"Observ", "Em curso"}});
  DefineParam("pImprimirRodape", "4");
  RunProgram();
  std::vector<std::string> E = EmptyOnes();
  FillFrom(E, 111, {"Acidente de trabalho", "02/01/2024", "05/01/2024", "4", "Fechado"});
  // Without an end there is no day count either; both fields stay empty and the note keeps its
  // fifth place, R120.
  FillFrom(E, 116, {"Doença", "01/03/2024", "", "", "Em curso"});
  EXPECT_EQ(FieldsR(10, 0), E);
}

TEST_F(TColumns, AReportDefiningOnlySomeFieldsGetsThoseAndNoError) {
  // Without R6 to R59 and R153 to R230: the second receipt and most of the position column have
  // nowhere to go.
  for (int N = 6; N < 60; ++N) RemoveParam("R" + std::to_string(N));
  // Removal comes before the DefineParam calls below, though values already set survive it for the
  // fields that remain.
  for (int N = 153; N < TotalFieldsR; ++N) RemoveParam("R" + std::to_string(N));
  InsertEmployee(1, 10);
  Payslip(10, {"2021-01-02", "2022-01-01", 1, "2022-07-01", "2022-07-30", 30, 0, "", ""});
  Payslip(10, {"2022-01-02", "2023-01-01", 1, "2023-07-01", "2023-07-30", 30, 0, "", ""});
  Contribution(10, "2024-01-01", 45.9);
  Cargo(10, "2020-03-01", "Analista", "212405", "Promoção");
  // Two different outcomes are checked: R1 must be overwritten by the end of the period, and R100,
  // where no value lands, must be emptied.
  DefineParam("R1", "antes");
  DefineParam("R100", "antes");
  DefineParam("pImprimirRodape", "3");
  RunProgram();
  std::vector<std::string> E = EmptyOnes();
  // The first receipt fits in R0 to R5. The second would start at R6, which is gone, and it must
  // neither move elsewhere nor raise an error.
  FillFrom(E, 0, {"02/01/2021", "01/01/2022", "", "", "01/07/2022", "30/07/2022"});
  for (int N = 6; N < 60; ++N) E[static_cast<std::size_t>(N)] = "<none>";
  for (int N = 153; N < TotalFieldsR; ++N) E[static_cast<std::size_t>(N)] = "<none>";
  // Missing fields do not shift the numbering: contributions still start at R60, although R6 to
  // R59 do not exist.
  FillFrom(E, 60, {"01/2024", "Sindicato dos Comerciários", "45,90"});
  // Only the date and the position have a field left; the rest of the row, from R153 on, is
  // dropped.
  FillFrom(E, 151, {"01/03/2020", "Analista"});
  EXPECT_EQ(FieldsR(9), E);
}

struct TSalaryTypeCase {
  int Code;
  const char* Text;
};

// Calls a static function directly, so it needs neither the database fixture nor a run.
class TSalaryType : public ::testing::TestWithParam<TSalaryTypeCase> {};

TEST_P(TSalaryType, NamesTheSixKindsAndNothingElse) {
  EXPECT_EQ(TnfpaORFichaRegPaisagem::DescrTipoSalario(GetParam().Code), GetParam().Text);
}

// Codes 1 to 6 have names; 0 and 7 sit just outside that range and, like the negative code, must
// give an empty text.
INSTANTIATE_TEST_SUITE_P(Cases, TSalaryType,
                         ::testing::Values(TSalaryTypeCase{1, "Mensal"}, TSalaryTypeCase{2, "Comissão"},
                                           TSalaryTypeCase{3, "Aula"}, TSalaryTypeCase{4, "Diário"},
                                           TSalaryTypeCase{5, "Hora"}, TSalaryTypeCase{6, "Tarefa"},
                                           TSalaryTypeCase{0, ""}, TSalaryTypeCase{7, ""}, TSalaryTypeCase{-1, ""}),
                         [](const auto& I) {
                           // The raw text holds characters a test name may not contain, such as
                           // the minus in "codigo-1_" and the accent in "Comissão", so it is
                           // passed through CaseName rather than returned as it is.
                           return CaseName(I, "codigo" + std::to_string(I.param.Code) + "_" + I.param.Text);
                         });

}  // namespace

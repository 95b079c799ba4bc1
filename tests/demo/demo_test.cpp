// The demo database: the same seed gives the same rows, another seed other rows; the data covers
// the cases the record must print (relationship codes, parents, professors, long careers, notice
// types, unions) and every named script runs on it. The rules of the data are in rules_test.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "dados/SchemaFixture.h"
#include "demo/Demo.h"
#include "demo/Exact.h"
#include "host/dados/SQL.h"
#include "host/rtl/SysUtils.h"

namespace {

using TDataSetPtr = TSQLDataSetPtr;

// The coverage tests below assert what this count and seed together produce. Changing either can
// lose a rare case, such as one of the 22 relationship codes, without the generator being wrong.
constexpr int KEmployees = 60;
constexpr unsigned KSeed = 7;

// The cast selects the overload with named parameters, since another one takes positional values.
// The returned raw pointer is owned by the smart pointer from here on. No connection is passed, so
// callers keep a TTestDatabase alive around the call.
TDataSetPtr RunQuery(const std::string& ASql) {
  return TDataSetPtr(ExecutarSQL(ASql, static_cast<const TParams*>(nullptr)));
}

// Reads the first column of the row the dataset opens on, which suits the aggregate queries below
// because they give exactly one row.
int Integer(const std::string& ASql) {
  TDataSetPtr L = RunQuery(ASql);
  return L->Fields(0).AsInteger();
}

std::vector<std::string> Textos(const std::string& ASql) {
  std::vector<std::string> L;
  TDataSetPtr D = RunQuery(ASql);
  for (D->First(); !D->Eof(); D->Next()) L.push_back(D->Fields(0).AsString());
  return L;
}

// Every row of every table, in table-name and insertion order.
std::string Dump() {
  std::string L;
  // The table list comes from the database itself, so a new table joins the comparison without a
  // change here. Both orderings are needed: SQL promises no row order without them, and two equal
  // databases could then give different dumps.
  for (const std::string& LTable : Textos("select name from sqlite_master where type = 'table' order by name")) {
    TDataSetPtr D = RunQuery("select * from " + LTable + " order by rowid");
    L += "#" + LTable + "\n";
    for (D->First(); !D->Eof(); D->Next()) {
      for (int C = 0; C < D->FieldCount(); ++C) L += D->Fields(C).AsString() + "|";
      L += "\n";
    }
  }
  return L;
}

std::string DigitsOnly(const std::string& A) {
  std::string L;
  for (char C : A)
    if (C >= '0' && C <= '9') L += C;
  return L;
}

// Weights from the left; the check digit is 11 minus the remainder, 0 for 10 and 11.
bool DigitsMatch(const std::string& ANumber, const std::vector<std::vector<int>>& AWeights, bool AZeroBelowTwo) {
  // Each weight list checks one digit, and the base then grows by one so that the next sum
  // includes the digit just checked. For a base of eight zeros and a 1 with the CPF weights, the
  // first sum is 2 and the digit 9; the second is 1*3 + 9*2 = 21, remainder 10, digit 1.
  const std::string D = DigitsOnly(ANumber);
  // With fewer digits than weight lists this unsigned subtraction wraps to a huge value. The
  // length test in the loop then returns false before any digit is indexed.
  std::size_t LBase = D.size() - AWeights.size();
  for (const auto& LWeights : AWeights) {
    if (LWeights.size() != LBase) return false;
    int LSum = 0;
    for (std::size_t I = 0; I < LBase; ++I) LSum += (D[I] - '0') * LWeights[I];
    const int LRest = LSum % 11;
    // Remainders 0 and 1 give 0, and a remainder of 4 gives 7.
    const int LExpected = AZeroBelowTwo ? (LRest < 2 ? 0 : 11 - LRest) : (11 - LRest >= 10 ? 0 : 11 - LRest);
    if (D[LBase] - '0' != LExpected) return false;
    ++LBase;
  }
  return true;
}

bool CpfValid(const std::string& A) {
  // The size is tested first, so the indexed separators exist. Three separators leave 11 places,
  // and the weights demand 9 + 2 digits, so a letter in a digit's place fails too.
  return A.size() == 14 && A[3] == '.' && A[7] == '.' && A[11] == '-' &&
         DigitsMatch(A, {{10, 9, 8, 7, 6, 5, 4, 3, 2}, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2}}, true);
}

bool CnpjValid(const std::string& A) {
  // Four separators leave 14 places: 12 base digits and two check digits.
  return A.size() == 18 && A[2] == '.' && A[6] == '.' && A[10] == '/' && A[15] == '-' &&
         DigitsMatch(A, {{5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}}, true);
}

bool PisValid(const std::string& A) {
  // A single weight list, because this number has ten base digits and only one check digit.
  return A.size() == 14 && A[3] == '.' && A[9] == '.' && A[12] == '-' &&
         DigitsMatch(A, {{3, 2, 9, 8, 7, 6, 5, 4, 3, 2}}, false);
}

class DemoTest : public ::testing::Test {
 protected:
  // False gives a database without the schema, which the generator creates itself. The fixture is
  // built anew for each test, so no test sees rows changed by another.
  DemoTest() : Database(false) { GenerateDemoDatabase(Database.Connection(), SchemaSql(), KEmployees, KSeed); }
  TTestDatabase Database;
};

TEST(DemoDeterminism, SameSeedSameRowsOtherSeedOtherRows) {
  // The dumps live outside the blocks so that each database is gone before the next one opens, and
  // Dump reads the one just generated.
  std::string LFirst, LSecond, LOther;
  {
    TTestDatabase B(false);
    GenerateDemoDatabase(B.Connection(), SchemaSql(), 25, 11);
    LFirst = Dump();
  }
  {
    TTestDatabase B(false);
    GenerateDemoDatabase(B.Connection(), SchemaSql(), 25, 11);
    LSecond = Dump();
  }
  {
    TTestDatabase B(false);
    GenerateDemoDatabase(B.Connection(), SchemaSql(), 25, 12);
    LOther = Dump();
  }
  // Two empty dumps would also be equal, so the size is checked before the comparison means
  // anything.
  EXPECT_GT(LFirst.size(), 10000u);
  // Compared as a boolean, because EXPECT_EQ would print both dumps in full on a mismatch.
  EXPECT_TRUE(LFirst == LSecond);
  EXPECT_FALSE(LFirst == LOther);
}

// The month the data is made up to: nothing dated after its last day, the calculation periods up to
// it, the year's raises in it; the same seed and month give the same rows, another month others.
TEST(DemoDeterminism, TheMonthDecidesHowFarTheDataGoes) {
  struct TCase {
    TDemoMonth Month;
    const char* LastDay;
    const char* Period;
  };
  std::vector<std::string> LDumps;
  for (const TCase& C : std::vector<TCase>{{{2019, 6}, "2019-06-30", "201906"},
                                           {{2024, 12}, "2024-12-31", "202412"},
                                           {{2027, 1}, "2027-01-31", "202701"},
                                           {{2027, 1}, "2027-01-31", "202701"}}) {
    TTestDatabase B(false);
    GenerateDemoDatabase(B.Connection(), SchemaSql(), 40, 11, C.Month);
    // Used twice: as the upper limit of every date, and as the end of the twelve-month window.
    // Dates compare as year-first text, where text order is date order. From 2019-06-30 the window
    // starts after 2018-06-30.
    const std::string LDay = C.LastDay;
    // The period code is the year times 100 plus the month, so June 2019 is 201906 and the largest
    // code is the latest period.
    EXPECT_EQ(Integer("select max(CODIGOPERCALCULO) from PERIODOCALCULO"), std::stoi(C.Period)) << LDay;
    EXPECT_EQ(Integer("select count(*) from (select DataInicial D from FuncSalario union all select DataAdm from "
                      "FuncContrato union all select DataResc from FuncContrato union all select DataFinalFerias "
                      "from ReciboFerias union all select DataAfast from Afastamento union all select DataTermino "
                      "from Afastamento where DataTermino is not null union all select DataInicial from "
                      "FuncContratoProf union all select DataTransf from FuncLocal union "
                      "all select DataNasc from Dependente) where D > '" +
                      LDay + "'"),
              0)
        << LDay;
    // The agreements of the last twelve months raised the salaries of who was there.
    EXPECT_GT(Integer("select count(*) from FuncSalario where CodigoMotivo = 4 and DataInicial > date('" + LDay +
                      "', '-12 months')"),
              10)
        << LDay;
    LDumps.push_back(Dump());
  }
  // The last two cases are the same month on purpose; they show that the month argument brings in
  // no variation of its own.
  EXPECT_TRUE(LDumps[2] == LDumps[3]);
  EXPECT_FALSE(LDumps[1] == LDumps[2]);
  EXPECT_FALSE(LDumps[0] == LDumps[1]);
}

TEST(DemoDeterminism, MonthsOutsideTheTablesAreRefused) {
  // The first two are refused for their year, the last two for a month that does not exist.
  for (const TDemoMonth M : {TDemoMonth{2014, 12}, TDemoMonth{2041, 1}, TDemoMonth{2024, 0}, TDemoMonth{2024, 13}}) {
    TTestDatabase B(false);
    EXPECT_THROW(GenerateDemoDatabase(B.Connection(), SchemaSql(), 5, 1, M), EDatabaseError)
        << M.Year << "-" << M.Month;
  }
  TTestDatabase B(false);
  // The first month itself is accepted, so the lower limit is inclusive.
  EXPECT_NO_THROW(GenerateDemoDatabase(B.Connection(), SchemaSql(), 5, 1, KDemoFirstMonth));
}

// Amounts go to the database as the double nearest to their decimal value, made without the
// platform's floating point; here (x86-64, SSE2) a plain division rounds correctly, so it is the oracle.
TEST(DemoExact, RatiosAreTheNearestDoubles) {
  // A step of 7 shares no factor with 100, so the loop still meets all hundred possible endings,
  // on both sides of zero.
  for (std::int64_t N = -300000; N <= 300000; N += 7) EXPECT_EQ(demo::ExactRatio(N, 100), N / 100.0) << N;
  // These stay below 2^53 = 9007199254740992, so N converts to double exactly and the expected
  // quotient is rounded only once.
  for (std::int64_t N : {std::int64_t(1), std::int64_t(99), std::int64_t(141200), std::int64_t(123456789012),
                         std::int64_t(900719925474099)})
    EXPECT_EQ(demo::ExactRatio(N, 100), N / 100.0) << N;
  // Every minute count up to 48 hours, expressed in hours; 528 minutes are 8.8.
  for (std::int64_t N = 0; N <= 48 * 60; ++N) EXPECT_EQ(demo::ExactRatio(N, 60), N / 60.0) << N;
  struct TCase {
    std::int64_t N, D;
    double Value;
  };
  for (const TCase& C : std::vector<TCase>{
           {0, 100, 0.0}, {1412, 1, 1412.0}, {528, 60, 8.8}, {1068, 60, 17.8}, {5, 100, 0.05}, {-5, 100, -0.05}})
    EXPECT_EQ(demo::ExactRatio(C.N, C.D), C.Value) << C.N << "/" << C.D;
  // A denominator of 0 or 1001 raises an exception instead of giving an approximate result; the
  // ones used above are 1, 60 and 100.
  EXPECT_THROW(demo::ExactRatio(1, 0), std::invalid_argument);
  EXPECT_THROW(demo::ExactRatio(1, 1001), std::invalid_argument);
}

TEST(DemoFailure, NothingIsLeftWhenItFails) {
  TTestDatabase B;  // the schema already exists: creating it again fails
  EXPECT_THROW(GenerateDemoDatabase(B.Connection(), SchemaSql(), 5, 1), EDatabaseError);
  // The counts can run because B brought the tables itself; zero rows show that the failed call
  // left none behind.
  EXPECT_EQ(Integer("select count(*) from Empresa"), 0);
  EXPECT_EQ(Integer("select count(*) from FuncContrato"), 0);
}

TEST_F(DemoTest, EmployeesCompaniesAndEstablishments) {
  EXPECT_EQ(Integer("select count(*) from FuncContrato"), KEmployees);
  EXPECT_GE(Integer("select count(distinct CodigoEmpresa) from FuncContrato"), 3);
  EXPECT_GE(Integer("select count(*) from Estabelecimento"), 6);
  for (const std::string& L : Textos("select InscrFederal from Estabelecimento")) EXPECT_TRUE(CnpjValid(L)) << L;
  for (const std::string& L : Textos("select CPF from FuncContrato")) EXPECT_TRUE(CpfValid(L)) << L;
  for (const std::string& L : Textos("select PIS from FuncContrato")) EXPECT_TRUE(PisValid(L)) << L;
  // Postcodes: the formatted number, or the bare mask for some employees.
  int LMasks = 0;
  for (const std::string& L : Textos("select CEP from FuncContrato")) {
    // Compared whole, blanks included, since the bare mask holds no digits and would fail the
    // format check below.
    if (L == " .   -   ") {
      ++LMasks;
      continue;
    }
    EXPECT_TRUE(L.size() == 10 && L[2] == '.' && L[6] == '-' && DigitsOnly(L).size() == 8) << L;
  }
  // At least one employee must carry the bare mask, or the blank postcode would go untested.
  EXPECT_GT(LMasks, 0);
  // For a contract with no DataResc the second comparison is null, so the row is judged by its
  // admission and birth dates alone.
  EXPECT_EQ(Integer("select count(*) from FuncContrato where DataAdm <= DataNasc or DataResc <= DataAdm"), 0);
}

TEST_F(DemoTest, DependentsCoverEveryRelationship) {
  const std::vector<std::string> LCodes = Textos("select distinct Parentesco from Dependente order by 1");
  std::vector<std::string> LExpectedOnes;
  // The codes are text, padded to two digits so that text order matches numeric order: "09" comes
  // before "10". Comparing whole lists also catches an unexpected code.
  for (int I = 1; I <= 22; ++I) LExpectedOnes.push_back((I < 10 ? "0" : "") + std::to_string(I));
  EXPECT_EQ(LCodes, LExpectedOnes);
  // Code 03 must occur with both values of Sexo.
  EXPECT_GT(Integer("select count(*) from Dependente where Parentesco = '03' and Sexo = 1"), 0);
  EXPECT_GT(Integer("select count(*) from Dependente where Parentesco = '03' and Sexo = 2"), 0);
  EXPECT_GT(Integer("select count(*) from Dependente where Parentesco = '02'"), 0);
  // More dependents than the record's nine table rows.
  EXPECT_GT(Integer("select max(n) from (select count(*) n from Dependente group by CodigoEmpresa, CodigoFuncContr)"),
            9);
}

TEST_F(DemoTest, ProfessorsWithTeachingContracts) {
  EXPECT_GT(Integer("select count(distinct CodigoFuncContr) from FuncContratoProf"), 0);
  // The subquery matches company and contract together, because the pair identifies an employee.
  EXPECT_GT(Integer("select count(*) from FuncContrato F where F.CodigoConselho > 0 and exists (select 1 from "
                    "FuncContratoProf P where P.CodigoEmpresa = F.CodigoEmpresa and P.CodigoFuncContr = "
                    "F.CodigoFuncContr)"),
            0);
  // The opposite case is needed too: contracts with no council code.
  EXPECT_GT(Integer("select count(*) from FuncContrato where CodigoConselho = 0"), 0);
}

TEST_F(DemoTest, LongCareersExceedTheCompactColumns) {
  const auto LMaximum = [](const std::string& ATable) {
    // Counts rows per employee and returns the largest count, so one long career is enough to
    // pass.
    return Integer("select max(n) from (select count(*) n from " + ATable +
                   " group by CodigoEmpresa, CodigoFuncContr)");
  };
  EXPECT_GT(LMaximum("FuncSalario"), 16);
  // Positions climb a family of a few levels: a long career has several, not a change a year.
  EXPECT_GE(LMaximum("FuncCargo"), 3);
  EXPECT_GT(LMaximum("GRCS"), 13);
  EXPECT_GT(LMaximum("ReciboFerias"), 12);
}

TEST_F(DemoTest, EveryHistoryKindHasRows) {
  // The table name is appended to each failure, so an empty table can be told from the others.
  for (const char* LTable : {"FuncSalario", "FuncCargo", "FuncEscala", "FuncLocal", "FuncEstabil", "Afastamento",
                             "PeriodoFerias", "ReciboFerias", "GRCS", "FUNCADICIONAL", "FuncAnotacao", "Rescisao",
                             "FuncContratoProf", "EscalaDia", "EscalaData"})
    EXPECT_GT(Integer(std::string("select count(*) from ") + LTable), 0) << LTable;
  // Equality with the full list fails on a missing type and on an extra one.
  EXPECT_EQ(Textos("select distinct TipoHorario from EscalaData order by 1"),
            (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_GT(Integer("select count(*) from ReciboFerias where DiasAbono > 0"), 0);
  // An absence without an end date is one still open.
  EXPECT_GT(Integer("select count(*) from Afastamento where DataTermino is null"), 0);
  EXPECT_GT(Integer("select count(*) from Escala where TotalDias = 7"), 0);
  EXPECT_GT(Integer("select count(*) from Escala where TotalDias <> 7"), 0);
}

TEST_F(DemoTest, UnionContributionsOfEveryTypeWithAndWithoutUnion) {
  EXPECT_EQ(Textos("select distinct TIPOGRCS from GRCS order by 1"),
            (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  // Contributions must occur both with and without a union, so each side is counted separately.
  EXPECT_GT(Integer("select count(*) from GRCS where CODIGOSIND is null"), 0);
  EXPECT_GT(Integer("select count(*) from GRCS where CODIGOSIND is not null"), 0);
}

TEST_F(DemoTest, TerminationsWithEveryNoticeType) {
  const std::vector<std::string> L = Textos("select distinct AvisoPrevio from Rescisao order by 1");
  const std::set<std::string> LTypes(L.begin(), L.end());
  // Tests for presence, not equality, because the data must also hold notice types outside 0 to 4,
  // as the next check demands.
  for (const char* T : {"0", "1", "2", "3", "4"}) EXPECT_TRUE(LTypes.count(T)) << T;
  EXPECT_GT(Integer("select count(*) from Rescisao where AvisoPrevio not between 0 and 4"), 0);
  // The trim lets a code stored with padding blanks match.
  EXPECT_GT(Integer("select count(*) from Rescisao where trim(TipoAfastCaged) = '32'"), 0);
  // The null test is spelled out because a comparison with null is never true in SQL, and a
  // termination whose contract has no end date would go unnoticed.
  EXPECT_EQ(Integer("select count(*) from Rescisao R join FuncContrato F on F.CodigoEmpresa = R.CodigoEmpresa and "
                    "F.CodigoFuncContr = R.CodigoFuncContr where F.DataResc is null or F.DataResc <> R.DataResc"),
            0);
}

// The contract row holds the values its histories end on.
TEST_F(DemoTest, CurrentValuesMatchTheLatestHistoryRows) {
  // Seq settles which row is last when two salaries start on the same day. An employee with no
  // salary rows would give null and not be counted here; the script test below makes sure that
  // each has some.
  EXPECT_EQ(Integer("select count(*) from FuncContrato F where F.ValorSal <> (select S.ValorSal from FuncSalario S "
                    "where S.CodigoEmpresa = F.CodigoEmpresa and S.CodigoFuncContr = F.CodigoFuncContr "
                    "order by S.DataInicial desc, S.Seq desc limit 1)"),
            0);
  EXPECT_EQ(Integer("select count(*) from FuncContrato F where F.CodigoCargo <> (select C.CodigoCargo from "
                    "FuncCargo C where C.CodigoEmpresa = F.CodigoEmpresa and C.CodigoFuncContr = F.CodigoFuncContr "
                    "order by C.DataInicial desc limit 1)"),
            0);
  EXPECT_EQ(Integer("select count(*) from FuncContrato F where F.CodigoEscala <> (select E.CodigoEscala from "
                    "FuncEscala E where E.CodigoEmpresa = F.CodigoEmpresa and E.CodigoFuncContr = F.CodigoFuncContr "
                    "order by E.DataInicial desc limit 1)"),
            0);
  // Workplaces are ordered by transfer date, as this history has DataTransf where the others have
  // DataInicial.
  EXPECT_EQ(Integer("select count(*) from FuncContrato F where F.CodigoEstab <> (select L.CodigoEstab from "
                    "FuncLocal L where L.CodigoEmpresa = F.CodigoEmpresa and L.CodigoFuncContr = F.CodigoFuncContr "
                    "order by L.DataTransf desc limit 1)"),
            0);
}

TEST_F(DemoTest, EveryScriptRunsForEveryEmployee) {
  // The ordering is appended to the script's text, so FichaRegistro must end where an "order by"
  // clause can follow.
  TDataSetPtr LFuncs = RunQuery(PegarSQL("FichaRegistro") + " order by F.CodigoEmpresa, F.CodigoFuncContr");
  // An equal count shows that the script neither drops nor repeats an employee.
  ASSERT_EQ(LFuncs->RecordCount(), KEmployees);
  TParams LParams;
  // This reference is used after the second parameter is created, so CreateParam must not move the
  // parameters it already holds.
  TParam& LCompany = LParams.CreateParam(TFieldType::ftInteger, "CodigoEmpresa");
  TParam& LContract = LParams.CreateParam(TFieldType::ftInteger, "CodigoFuncContr");
  int LLines = 0;
  for (LFuncs->First(); !LFuncs->Eof(); LFuncs->Next()) {
    const int E = LFuncs->FieldByName("CodigoEmpresa").AsInteger();
    const int K = LFuncs->FieldByName("CodigoFuncContr").AsInteger();
    // Set once per employee; every named-parameter call in this pass, including those in
    // LCounting, reads these values.
    LCompany.SetAsInteger(E);
    LContract.SetAsInteger(K);
    for (const std::string& LScript : KHistoryScripts) {
      TDataSetPtr D(ExecutarSQL(LScript, &LParams));
      LLines += D->RecordCount();
    }
    for (const std::string& LScript : KPositionalScripts) {
      // Values are bound by position, so the company must come before the contract.
      TDataSetPtr D(ExecutarSQL(LScript, VarArrayOf({E, K})));
      LLines += D->RecordCount();
    }
    // Every employee has a salary, a position, a schedule week and a workplace.
    const auto LCounting = [&](const char* AScript) {
      TDataSetPtr D(ExecutarSQL(AScript, &LParams));
      return D->RecordCount();
    };
    EXPECT_GT(LCounting("FuncSalario05"), 0) << E << "/" << K;
    EXPECT_GT(LCounting("FuncCargo06"), 0) << E << "/" << K;
    EXPECT_GT(LCounting("FuncEscala07"), 0) << E << "/" << K;
    EXPECT_GT(LCounting("FuncLocal07"), 0) << E << "/" << K;
  }
  // A single script may return nothing for an employee, so only the total is checked: more than
  // 1200 rows for 60 employees.
  EXPECT_GT(LLines, KEmployees * 20);
}

}  // namespace

// The rules a payroll department checks in the demo's data, over one generated sample: document
// check digits, salaries against the minimum wage of their day, careers and salaries agreeing,
// vacations and leaves within the law, names, addresses, education, working days.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dados/SchemaFixture.h"
#include "demo/Calendar.h"
#include "demo/Demo.h"
#include "demo/Tables.h"
#include "host/dados/SQL.h"
#include "host/rtl/DateUtils.h"

namespace {

using TDataSetPtr = TSQLDataSetPtr;
using TLine = std::vector<std::string>;

constexpr int KEmployees = 400;
// The sample runs past the last minimum wage of the table of acts into a projected year's month.
constexpr TDemoMonth KUpTo{2026, 6};
const std::string KToday = "2026-06-30";

std::vector<TLine> Lines(const std::string& ASql) {
  std::vector<TLine> L;
  TDataSetPtr D(ExecutarSQL(ASql, static_cast<const TParams*>(nullptr)));
  for (D->First(); !D->Eof(); D->Next()) {
    TLine R;
    for (int C = 0; C < D->FieldCount(); ++C) R.push_back(D->Fields(C).AsString());
    L.push_back(R);
  }
  return L;
}

int Dia(const std::string& AIso) {
  TDateTime D = 0;
  // Date columns read as the locale writes them, values computed in SQL as stored.
  if (!TryStrToDateTime(AIso.substr(0, 10), D) && !TryIsoToDateTime(AIso.substr(0, 10), D))
    ADD_FAILURE() << "not a date: " << AIso;
  return static_cast<int>(D);
}

// Amounts read as text come as the locale writes them ("1412,5").
double Num(std::string A) {
  A.erase(std::remove(A.begin(), A.end(), '.'), A.end());
  std::replace(A.begin(), A.end(), ',', '.');
  return std::stod(A);
}

std::string DigitsOnly(const std::string& A) {
  std::string L;
  for (char C : A)
    if (C >= '0' && C <= '9') L += C;
  return L;
}

// Modulo 11 with weights from the left, as the issuing bodies publish them.
int Mod11(const std::string& D, const std::vector<int>& AWeights) {
  int S = 0;
  for (std::size_t I = 0; I < AWeights.size(); ++I) S += (D[I] - '0') * AWeights[I];
  return S % 11;
}
bool CpfValid(const std::string& A) {
  const std::string D = DigitsOnly(A);
  if (A.size() != 14 || D.size() != 11) return false;
  const int R1 = Mod11(D, {10, 9, 8, 7, 6, 5, 4, 3, 2}), R2 = Mod11(D, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2});
  return D[9] - '0' == (R1 < 2 ? 0 : 11 - R1) && D[10] - '0' == (R2 < 2 ? 0 : 11 - R2);
}
bool PisValid(const std::string& A) {
  const std::string D = DigitsOnly(A);
  if (D.size() != 11) return false;
  const int V = 11 - Mod11(D, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
  return D[10] - '0' == (V >= 10 ? 0 : V);
}
bool CnpjValid(const std::string& A) {
  const std::string D = DigitsOnly(A);
  if (D.size() != 14) return false;
  const int R1 = Mod11(D, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}), R2 = Mod11(D, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
  return D[12] - '0' == (R1 < 2 ? 0 : 11 - R1) && D[13] - '0' == (R2 < 2 ? 0 : 11 - R2);
}
// Voter registration: the state code in digits 9-10 and two check digits, SP (01) and MG (02)
// writing 1 for a remainder of 0.
std::string VoterCardUf(const std::string& A) {
  static const std::vector<std::string> K{"SP", "MG", "RJ", "RS", "BA", "PR", "CE", "PE", "SC",
                                          "GO", "MA", "PB", "PA", "ES", "PI", "RN", "AL", "MT",
                                          "MS", "DF", "SE", "AM", "RO", "AC", "AP", "RR", "TO"};
  const std::string D = DigitsOnly(A);
  if (D.size() != 12) return "";
  const int LUf = (D[8] - '0') * 10 + (D[9] - '0');
  if (LUf < 1 || LUf > 27) return "";
  const bool LSpMg = LUf <= 2;
  int R = Mod11(D, {2, 3, 4, 5, 6, 7, 8, 9});
  const int V1 = R == 10 ? 0 : (R == 0 && LSpMg) ? 1 : R;
  R = ((D[8] - '0') * 7 + (D[9] - '0') * 8 + V1 * 9) % 11;
  const int V2 = R == 10 ? 0 : (R == 0 && LSpMg) ? 1 : R;
  if (D[10] - '0' != V1 || D[11] - '0' != V2) return "";
  return K[static_cast<std::size_t>(LUf - 1)];
}

const demo::TDemoRole* Cargo(int ACompany, const std::string& ACode) {
  for (const demo::TDemoCompany& E : demo::Empresas())
    if (E.Code == ACompany)
      for (const demo::TDemoRole& C : E.Roles)
        if (ACode == C.Code) return &C;
  return nullptr;
}

class DemoRules : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Database = new TTestDatabase(false);
    GenerateDemoDatabase(Database->Connection(), SchemaSql(), KEmployees, 2024, KUpTo);
  }
  static void TearDownTestSuite() {
    delete Database;
    Database = nullptr;
  }
  static TTestDatabase* Database;
};
TTestDatabase* DemoRules::Database = nullptr;

// The facts the rules rest on, against the acts that set them.
TEST(DemoFacts, MinimumWageAndHolidays) {
  struct TCase {
    int Year, Month, Dia;
    std::int64_t Cents;
  };
  for (const TCase& C : std::vector<TCase>{{1999, 1, 15, 13000},
                                           {2000, 4, 3, 15100},
                                           {2011, 2, 28, 54000},
                                           {2011, 3, 1, 54500},
                                           {2012, 6, 1, 62200},
                                           {2020, 1, 31, 103900},
                                           {2023, 4, 30, 130200},
                                           {2023, 5, 1, 132000},
                                           {2024, 12, 31, 141200},
                                           {2025, 1, 1, 151800},
                                           {2026, 6, 30, 162100},
                                           // projected: 1.621,00 raised by 4.77% and 2.5%, up to the real
                                           {2027, 1, 1, 174100},
                                           {2028, 1, 1, 187000}})
    EXPECT_EQ(demo::MinimumWage(demo::DayOf(C.Year, C.Month, C.Dia)), C.Cents) << C.Year << "-" << C.Month;
  struct TDay {
    int Year, Month, Dia;
    bool Util;
  };
  for (const TDay& D : std::vector<TDay>{{2024, 3, 29, false},
                                         {2024, 3, 28, true},
                                         {2024, 11, 20, false},
                                         {2023, 11, 20, true},
                                         {2024, 12, 25, false},
                                         {2024, 12, 28, false},
                                         {2019, 4, 19, false},
                                         {2024, 10, 14, true}})
    EXPECT_EQ(demo::WorkingDay(demo::DayOf(D.Year, D.Month, D.Dia)), D.Util)
        << D.Year << "-" << D.Month << "-" << D.Dia;
}

TEST_F(DemoRules, DocumentsCarryValidCheckDigits) {
  for (const TLine& L : Lines("select InscrFederal from Estabelecimento union all select InscrFederal from Empresa"))
    EXPECT_TRUE(CnpjValid(L[0])) << L[0];
  int LTitles = 0;
  for (const TLine& L : Lines("select CPF, PIS, TituloEleitor, SiglaEstado, SiglaEstadoNasc, CodigoNacionalidade "
                              "from FuncContrato")) {
    EXPECT_TRUE(CpfValid(L[0])) << L[0];
    EXPECT_TRUE(PisValid(L[1])) << L[1];
    if (L[2].empty()) continue;
    ++LTitles;
    const std::string LUf = VoterCardUf(L[2]);
    EXPECT_TRUE(LUf == L[3] || LUf == L[4]) << L[2] << " " << L[3] << " " << L[4];
    EXPECT_EQ(L[5], "1") << "a foreigner on the electoral roll: " << L[2];
  }
  EXPECT_GT(LTitles, KEmployees * 8 / 10);
  for (const TLine& L : Lines("select CPF from Dependente where CPF <> ''")) EXPECT_TRUE(CpfValid(L[0])) << L[0];
}

// Every salary, from its day to the next change, is at least the minimum wage of each day in
// between, divided into hours for the class and hourly kinds.
TEST_F(DemoRules, NoSalaryBelowTheMinimumWageOfItsDay) {
  const std::vector<TLine> L = Lines(
      "select S.CodigoEmpresa, S.CodigoFuncContr, S.DataInicial, S.ValorSal, S.TipoSalario, "
      "coalesce(F.DataResc, '" +
      KToday +
      "') from FuncSalario S join FuncContrato F on F.CodigoEmpresa = "
      "S.CodigoEmpresa and F.CodigoFuncContr = S.CodigoFuncContr order by 1, 2, 3, S.Seq");
  ASSERT_FALSE(L.empty());
  for (std::size_t I = 0; I < L.size(); ++I) {
    const bool LLastOne = I + 1 == L.size() || L[I + 1][0] != L[I][0] || L[I + 1][1] != L[I][1];
    const int LFrom = Dia(L[I][2]);
    const int LTo = LLastOne ? Dia(L[I][5]) : Dia(L[I + 1][2]) - 1;
    if (LTo < LFrom) continue;  // a second change of the same day
    const int LType = std::stoi(L[I][4]);
    const double LDivisor = LType == 3 || LType == 5 ? 220.0 : LType == 4 ? 30.0 : 1.0;
    std::vector<int> LDays{LFrom};
    for (int D : demo::MinimumWageChanges())
      if (D > LFrom && D <= LTo) LDays.push_back(D);
    const double LValue = Num(L[I][3]);
    for (int D : LDays)
      EXPECT_GE(LValue * LDivisor + 0.005, demo::MinimumWage(D) / 100.0)
          << L[I][0] << "/" << L[I][1] << " " << L[I][2] << " on " << demo::Iso(D);
  }
}

// Salary kinds fit the job: commission only in sales, class or hour pay only for teachers.
TEST_F(DemoRules, SalaryKindFitsThePosition) {
  std::set<std::string> LTypes;
  for (const TLine& L :
       Lines("select F.CodigoEmpresa, C.CodigoCargo, S.TipoSalario from FuncSalario S join FuncContrato F "
             "on F.CodigoEmpresa = S.CodigoEmpresa and F.CodigoFuncContr = S.CodigoFuncContr join "
             "FuncCargo C on C.CodigoEmpresa = S.CodigoEmpresa and C.CodigoFuncContr = "
             "S.CodigoFuncContr and C.DataInicial = (select max(X.DataInicial) from FuncCargo X where "
             "X.CodigoEmpresa = S.CodigoEmpresa and X.CodigoFuncContr = S.CodigoFuncContr and "
             "X.DataInicial <= S.DataInicial)")) {
    const demo::TDemoRole* C = Cargo(std::stoi(L[0]), L[1]);
    ASSERT_NE(C, nullptr) << L[1];
    LTypes.insert(L[2]);
    const std::string LExpectedOnes = C->Professor ? "35" : C->Commission ? "2" : "1";
    EXPECT_NE(LExpectedOnes.find(L[2]), std::string::npos) << C->Descr << " " << L[2];
  }
  EXPECT_EQ(LTypes, (std::set<std::string>{"1", "2", "3", "5"}));
}

// Careers climb one level at a time within a family; every promotion is in both histories on the
// same day, with a raise; the first rows are the admission's.
TEST_F(DemoRules, PositionAndSalaryHistoriesAgree) {
  std::map<std::string, std::vector<TLine>> LRoles, LPromotions;
  for (const TLine& L : Lines("select CodigoEmpresa, CodigoFuncContr, DataInicial, CodigoCargo, CodigoMotivo from "
                              "FuncCargo order by 1, 2, 3"))
    LRoles[L[0] + "/" + L[1]].push_back(L);
  for (const TLine& L : Lines("select CodigoEmpresa, CodigoFuncContr, DataInicial, ValorSal, "
                              "(select P.ValorSal from FuncSalario P where P.CodigoEmpresa = S.CodigoEmpresa and "
                              "P.CodigoFuncContr = S.CodigoFuncContr and (P.DataInicial < S.DataInicial or "
                              "(P.DataInicial = S.DataInicial and P.Seq < S.Seq)) order by P.DataInicial desc, P.Seq "
                              "desc limit 1) from FuncSalario S where CodigoMotivo = 2 order by 1, 2, 3"))
    LPromotions[L[0] + "/" + L[1]].push_back(L);
  const std::vector<TLine> LHired = Lines(
      "select F.CodigoEmpresa, F.CodigoFuncContr, F.DataAdm, (select min(DataInicial) "
      "from FuncSalario S where S.CodigoEmpresa = F.CodigoEmpresa and "
      "S.CodigoFuncContr = F.CodigoFuncContr and S.CodigoMotivo = 1) from FuncContrato F");
  int LPromoted = 0;
  for (const TLine& A : LHired) {
    const std::string K = A[0] + "/" + A[1];
    const std::vector<TLine>& C = LRoles[K];
    ASSERT_FALSE(C.empty()) << K;
    EXPECT_EQ(Dia(C.front()[2]), Dia(A[2])) << K;
    EXPECT_EQ(C.front()[4], "1") << K;
    EXPECT_EQ(Dia(A[3]), Dia(A[2])) << K;
    const std::vector<TLine>& P = LPromotions[K];
    ASSERT_EQ(P.size(), C.size() - 1) << K;
    LPromoted += P.empty() ? 0 : 1;
    for (std::size_t I = 1; I < C.size(); ++I) {
      EXPECT_EQ(C[I][4], "2") << K;
      EXPECT_EQ(Dia(P[I - 1][2]), Dia(C[I][2])) << K << " promoted without a salary change";
      EXPECT_GT(Num(P[I - 1][3]), Num(P[I - 1][4])) << K << " promoted without a raise";
      const demo::TDemoRole* From = Cargo(std::stoi(A[0]), C[I - 1][3]);
      const demo::TDemoRole* To = Cargo(std::stoi(A[0]), C[I][3]);
      ASSERT_TRUE(From && To) << K;
      EXPECT_EQ(std::string(From->Familia), To->Familia) << K << ": " << From->Descr << " to " << To->Descr;
      EXPECT_EQ(From->Level + 1, To->Level) << K << ": " << From->Descr << " to " << To->Descr;
      // A promotion a year at the fastest.
      EXPECT_GE(Dia(C[I][2]) - Dia(C[I - 1][2]), 300) << K;
    }
  }
  EXPECT_GT(LPromoted, KEmployees / 10);
  // Dissídio raises near inflation: between 0% and the INPC plus 2 points, never more.
  for (const TLine& L : Lines("select S.DataInicial, S.ValorSal, (select P.ValorSal from FuncSalario P where "
                              "P.CodigoEmpresa = S.CodigoEmpresa and P.CodigoFuncContr = S.CodigoFuncContr and "
                              "(P.DataInicial < S.DataInicial or (P.DataInicial = S.DataInicial and P.Seq < S.Seq)) "
                              "order by P.DataInicial desc, P.Seq desc limit 1) from FuncSalario S where "
                              "CodigoMotivo = 4")) {
    const double LRaise = Num(L[1]) / Num(L[2]) - 1.0;
    const int LYear = demo::Civil(Dia(L[0])).Year;
    EXPECT_GT(LRaise, 0.0) << L[0];
    // The raise may lift a salary to its band's floor when the minimum wage rose more than prices.
    EXPECT_LE(LRaise, std::max(demo::Inpc(LYear - 1) / 10000.0 + 0.02,
                               double(demo::MinimumWage(Dia(L[0]))) / demo::MinimumWage(Dia(L[0]) - 366) - 1 + 0.02))
        << L[0] << " " << L[2] << " -> " << L[1];
  }
}

// Vacations after each acquisition period, within the next twelve months, in at most three parts
// (two before the reform of 11/11/2017); a split one with a part of at least 14 days and none under
// 5, which meets the old law's 10 as well; the abono at most a third; never overlapping a leave;
// never starting on a Friday or Saturday.
TEST_F(DemoRules, VacationPartsWithinTheLaw) {
  std::map<std::string, std::vector<TLine>> LParts;
  for (const TLine& L :
       Lines("select R.CodigoEmpresa, R.CodigoFuncContr, R.DataInicial, P.DataFinal, "
             "R.DataInicialFerias, R.DataFinalFerias, R.DiasFerias, R.DiasAbono, P.DiasFaltas from "
             "ReciboFerias R join PeriodoFerias P on P.CodigoEmpresa = R.CodigoEmpresa and "
             "P.CodigoFuncContr = R.CodigoFuncContr and P.DataInicial = R.DataInicial order by 1, 2, 3, R.Seq"))
    LParts[L[0] + "/" + L[1] + "/" + L[2]].push_back(L);
  ASSERT_GT(LParts.size(), 100u);
  const int LReform = demo::DayOf(2017, 11, 11);
  int LThree = 0, LAbonos = 0;
  for (const auto& [K, P] : LParts) {
    const int LPeriodEnd = Dia(P.front()[3]);
    const bool LNewOne = LPeriodEnd + 1 >= LReform;
    const int LAbsences = std::stoi(P.front()[8]);
    const int LEntitlement = LAbsences <= 5    ? 30
                             : LAbsences <= 14 ? 24
                             : LAbsences <= 23 ? 18
                             : LAbsences <= 32 ? 12
                                               : 0;
    EXPECT_LE(P.size(), LNewOne ? 3u : 2u) << K;
    LThree += P.size() == 3;
    int LLarger = 0, LTotal = 0, LAbono = 0;
    for (const TLine& L : P) {
      const int LFrom = Dia(L[4]), LTo = Dia(L[5]), LDays = std::stoi(L[6]), LAb = std::stoi(L[7]);
      EXPECT_GT(LFrom, LPeriodEnd) << K;
      EXPECT_LE(LTo, Dia(demo::Iso(demo::AddMonths(LPeriodEnd + 1, 12))) - 1) << K << " outside the concession period";
      EXPECT_EQ(LTo - LFrom + 1, LDays + LAb) << K;
      if (P.size() > 1) {
        EXPECT_GE(LDays, 5) << K;
      }
      const int LWeek = DayOfWeek(LFrom);
      EXPECT_TRUE(LWeek >= 2 && LWeek <= 5) << K << " starts on weekday " << LWeek;
      LLarger = std::max(LLarger, LDays);
      LTotal += LDays + LAb;
      LAbono += LAb;
    }
    if (P.size() > 1) {
      EXPECT_GE(LLarger, 14) << K;
    }
    EXPECT_LE(LTotal, LEntitlement) << K;
    EXPECT_LE(LAbono * 3, LEntitlement) << K;
    LAbonos += LAbono > 0;
  }
  EXPECT_GT(LThree, 0);
  EXPECT_GT(LAbonos, 0);
  EXPECT_EQ(Lines("select 1 from ReciboFerias R join Afastamento A on A.CodigoEmpresa = R.CodigoEmpresa and "
                  "A.CodigoFuncContr = R.CodigoFuncContr and A.DataAfast <= R.DataFinalFerias and "
                  "coalesce(A.DataTermino, '" +
                  KToday + "') >= R.DataInicialFerias")
                .size(),
            0u);
}

// A period whose twelve months of concession ended within the data gave all its days: nothing is
// left overdue at the data's last day or at the termination; what is still due is still in time.
TEST_F(DemoRules, NoVacationOverdue) {
  int LDue = 0, LGiven = 0;
  for (const TLine& L : Lines("select P.CodigoEmpresa, P.CodigoFuncContr, P.DataInicial, P.DataFinal, P.DiasFaltas, "
                              "coalesce(F.DataResc, '" +
                              KToday +
                              "'), (select coalesce(sum(R.DiasFerias + "
                              "R.DiasAbono), 0) from ReciboFerias R where R.CodigoEmpresa = P.CodigoEmpresa and "
                              "R.CodigoFuncContr = P.CodigoFuncContr and R.DataInicial = P.DataInicial) from "
                              "PeriodoFerias P join FuncContrato F using (CodigoEmpresa, CodigoFuncContr)")) {
    const int LAbsences = std::stoi(L[4]);
    const int LEntitlement = LAbsences <= 5 ? 30 : LAbsences <= 14 ? 24 : LAbsences <= 23 ? 18 : 12;
    const int LConcessionEnd = demo::AddMonths(Dia(L[3]) + 1, 12) - 1;
    if (LConcessionEnd >= Dia(L[5])) {
      LDue += std::stoi(L[6]) < LEntitlement;
      continue;
    }
    ++LGiven;
    EXPECT_EQ(std::stoi(L[6]), LEntitlement) << L[0] << "/" << L[1] << " period of " << L[2];
  }
  EXPECT_GT(LGiven, KEmployees);
  EXPECT_GT(LDue, 0);  // the periods of the last months, not yet taken
}

// Children of one employee are born nine months apart at least, or on one day as twins; no two
// people of a family (the employee included) share a first name.
TEST_F(DemoRules, SiblingsApartAndNamesOfTheirOwn) {
  std::map<std::string, std::vector<int>> LChildren;
  std::map<std::string, std::vector<std::string>> LFirstNames;
  const auto LFirst = [](const std::string& A) { return A.substr(0, A.find(' ')); };
  for (const TLine& L : Lines("select CodigoEmpresa, CodigoFuncContr, NomeFunc from FuncContrato"))
    LFirstNames[L[0] + "/" + L[1]].push_back(LFirst(L[2]));
  for (const TLine& L : Lines("select CodigoEmpresa, CodigoFuncContr, NomeDepend, Parentesco, coalesce(DataNasc, '') "
                              "from Dependente")) {
    const std::string K = L[0] + "/" + L[1];
    LFirstNames[K].push_back(LFirst(L[2]));
    if (L[3] == "01" && !L[4].empty()) LChildren[K].push_back(Dia(L[4]));
  }
  int LTwins = 0, LFamilies = 0;
  for (auto& [K, LBirths] : LChildren) {
    std::sort(LBirths.begin(), LBirths.end());
    LFamilies += LBirths.size() > 1;
    for (std::size_t I = 1; I < LBirths.size(); ++I) {
      if (LBirths[I] == LBirths[I - 1]) {
        ++LTwins;
        continue;
      }
      EXPECT_GE(LBirths[I], demo::AddMonths(LBirths[I - 1], 9))
          << K << ": children born " << demo::Iso(LBirths[I - 1]) << " and " << demo::Iso(LBirths[I]);
    }
  }
  EXPECT_GT(LFamilies, KEmployees / 10);
  EXPECT_GT(LTwins, 0);
  for (auto& [K, LNames] : LFirstNames) {
    std::sort(LNames.begin(), LNames.end());
    EXPECT_EQ(std::adjacent_find(LNames.begin(), LNames.end()), LNames.end()) << K << " repeats a first name";
  }
}

// Each union contribution goes to the union of the workplace's city (in the month it is for) and
// of the employee's category: commerce by city, metalworkers by city, the school's teachers and its
// staff each their own state union, the hospital's health workers.
TEST_F(DemoRules, UnionOfTheWorkplacesCityAndCategory) {
  struct TCase {
    int Company;
    const char* City;
    bool Teacher;
    int Union;
  };
  const std::vector<TCase> KCases{{1, "Curitiba", false, 1}, {1, "Ponta Grossa", false, 7},
                                  {1, "Londrina", false, 2}, {2, "Joinville", false, 3},
                                  {2, "Blumenau", false, 4}, {3, "Porto Alegre", true, 5},
                                  {3, "Canoas", true, 5},    {3, "Porto Alegre", false, 6},
                                  {3, "Canoas", false, 6},   {4, "Belo Horizonte", false, 12}};
  std::set<std::size_t> LSeen;
  for (const TLine& L :
       Lines("select G.CODIGOEMPRESA, E.NomeMunic, exists (select 1 from FuncContratoProf P where P.CodigoEmpresa = "
             "G.CODIGOEMPRESA and P.CodigoFuncContr = G.CODIGOFUNCCONTR), G.CODIGOSIND, G.CODIGOPERCALCULO from GRCS G "
             "join FuncLocal L on L.CodigoEmpresa = G.CODIGOEMPRESA and L.CodigoFuncContr = G.CODIGOFUNCCONTR and "
             "L.DataTransf = (select max(X.DataTransf) from FuncLocal X where X.CodigoEmpresa = L.CodigoEmpresa and "
             "X.CodigoFuncContr = L.CodigoFuncContr and X.DataTransf <= printf('%04d-%02d-01', G.CODIGOPERCALCULO / "
             "100, G.CODIGOPERCALCULO % 100)) join Estabelecimento E on E.CodigoEmpresa = L.CodigoEmpresa and "
             "E.CodigoEstab = L.CodigoEstab where G.CODIGOSIND is not null")) {
    const auto C = std::find_if(KCases.begin(), KCases.end(), [&](const TCase& X) {
      return std::to_string(X.Company) == L[0] && L[1] == X.City && (L[2] == "1") == X.Teacher;
    });
    ASSERT_NE(C, KCases.end()) << "company " << L[0] << " in " << L[1];
    EXPECT_EQ(L[3], std::to_string(C->Union)) << "company " << L[0] << " in " << L[1] << ", " << L[4];
    LSeen.insert(static_cast<std::size_t>(C - KCases.begin()));
  }
  EXPECT_EQ(LSeen.size(), KCases.size());
}

// A teacher's classes are stored as the minutes of a week (the record prints them "por Semana"),
// as many classes of 50 minutes as the mornings of the schedule hold.
TEST_F(DemoRules, ClassHoursAWeekAsTheScheduleHolds) {
  std::map<std::string, int> LWeek;  // classes a week by schedule
  for (const TLine& L : Lines("select CodigoEscala, NumeroHoras from EscalaDia where TipoHorario = 1"))
    LWeek[L[0]] += static_cast<int>(Num(L[1]) * 60 + 0.5) / 50;
  std::set<int> LCounts;
  for (const TLine& L : Lines("select P.CodigoEmpresa, P.CodigoFuncContr, P.DataInicial, sum(P.QtdeHoraDiaria), "
                              "F.CodigoEscala, E.TotalDias from FuncContratoProf P join FuncContrato F using "
                              "(CodigoEmpresa, CodigoFuncContr) join Escala E on E.CodigoEscala = F.CodigoEscala "
                              "group by 1, 2, 3")) {
    EXPECT_EQ(L[5], "7") << "a teacher on a schedule that is not weekly: " << L[4];
    EXPECT_EQ(std::stoi(L[3]), LWeek[L[4]] * 50) << L[0] << "/" << L[1] << " on " << L[2] << ", schedule " << L[4];
    LCounts.insert(std::stoi(L[3]) / 50);
  }
  EXPECT_EQ(LCounts, (std::set<int>{15, 20, 25}));
}

// Leaves: up to 15 days is the employer's sickness, the INSS benefit starts on the 16th day,
// maternity lasts 120 days, paternity 5; the texts speak of their own kind.
TEST_F(DemoRules, LeavesWithinTheirRules) {
  std::set<std::string> LKinds;
  for (const TLine& L : Lines("select CodigoSit, DataAfast, coalesce(DataTermino, ''), Observ from Afastamento")) {
    LKinds.insert(L[0]);
    const int LSit = std::stoi(L[0]);
    const int LDays = L[2].empty() ? -1 : Dia(L[2]) - Dia(L[1]) + 1;
    const bool LInss = L[3].find("INSS") != std::string::npos;
    switch (LSit) {
      case 1:
        EXPECT_TRUE(LDays >= 1 && LDays <= 15) << L[1] << " " << LDays;
        EXPECT_FALSE(LInss) << L[3];
        break;
      case 2: EXPECT_TRUE(LInss && L[3].find("16º dia") != std::string::npos) << L[3]; break;
      case 4:
        EXPECT_TRUE(LDays == 120 || LDays == -1) << L[1];
        EXPECT_NE(L[3].find("120 dias"), std::string::npos) << L[3];
        break;
      case 9:
        EXPECT_EQ(LDays, 5) << L[1];
        EXPECT_NE(L[3].find("paternidade"), std::string::npos) << L[3];
        break;
      default: EXPECT_EQ(L[3].find("asamento"), std::string::npos) << L[3];
    }
  }
  for (const char* K : {"1", "2", "4"}) EXPECT_TRUE(LKinds.count(K)) << K;
  // The INSS benefit follows the employer's fifteen days without a gap.
  for (const TLine& L : Lines("select B.DataAfast, (select max(A.DataTermino) from Afastamento A where A.CodigoEmpresa "
                              "= B.CodigoEmpresa and A.CodigoFuncContr = B.CodigoFuncContr and A.DataAfast < "
                              "B.DataAfast and A.CodigoSit = 1) from Afastamento B where B.CodigoSit = 2"))
    EXPECT_EQ(Dia(L[0]) - 1, Dia(L[1])) << L[0];
  // Annotations of the name change are about a name, and only such annotations are.
  for (const TLine& L : Lines("select CodigoAnot, Observ from FuncAnotacao")) {
    EXPECT_EQ(L[0] == "3", L[1].find("nome") != std::string::npos) << L[0] << ": " << L[1];
    if (L[0] == "5") {
      EXPECT_NE(L[1].find("vale-transporte"), std::string::npos) << L[1];
    }
    if (L[0] == "1" || L[0] == "2") {
      EXPECT_NE(L[1].find("experiência"), std::string::npos) << L[1];
    }
  }
}

TEST_F(DemoRules, AdmissionsAndTerminationsOnWorkingDays) {
  for (const TLine& L : Lines("select DataAdm, coalesce(DataResc, '') from FuncContrato")) {
    EXPECT_TRUE(demo::WorkingDay(Dia(L[0]))) << L[0];
    if (!L[1].empty()) {
      EXPECT_TRUE(demo::WorkingDay(Dia(L[1]))) << L[1];
    }
  }
}

// Names without a repeated surname; districts and postcodes of the employee's own city; education
// at least what the current position asks.
TEST_F(DemoRules, NamesAddressesAndEducation) {
  const auto LRepeats = [](const std::string& AName) {
    std::istringstream S(AName);
    std::vector<std::string> LWords;
    for (std::string P; S >> P;)
      if (P.size() > 3) LWords.push_back(P);
    std::sort(LWords.begin(), LWords.end());
    return std::adjacent_find(LWords.begin(), LWords.end()) != LWords.end();
  };
  for (const TLine& L : Lines("select NomeFunc from FuncContrato union all select NomeDepend from Dependente"))
    EXPECT_FALSE(LRepeats(L[0])) << L[0];
  for (const TLine& L :
       Lines("select NomeMunic, Bairro, CEP, CodigoEmpresa, CodigoCargo, CodigoGrauInstr from FuncContrato")) {
    const demo::TCity* C = nullptr;
    for (const demo::TCity& X : demo::Cities())
      if (L[0] == X.Nome) C = &X;
    ASSERT_NE(C, nullptr) << L[0];
    if (!L[1].empty()) {
      EXPECT_NE(std::find_if(C->Districts.begin(), C->Districts.end(), [&](const char* B) { return L[1] == B; }),
                C->Districts.end())
          << L[1] << " is not in " << L[0];
    }
    if (L[2] != " .   -   ") {
      const int LCep = std::stoi(DigitsOnly(L[2]).substr(0, 5));
      EXPECT_TRUE(LCep >= C->CepFrom && LCep <= C->CepTo) << L[2] << " is not of " << L[0];
    }
    const demo::TDemoRole* P = Cargo(std::stoi(L[3]), L[4]);
    ASSERT_NE(P, nullptr);
    EXPECT_GE(std::stoi(L[5]), P->DegreeFrom) << P->Descr;
  }
}

// A spouse only for the married, a partner only in a stable union; a child born while its mother
// worked here came with her maternity leave.
TEST_F(DemoRules, FamilyFitsTheCivilStatus) {
  EXPECT_EQ(Lines("select 1 from Dependente D join FuncContrato F using (CodigoEmpresa, CodigoFuncContr) where "
                  "(D.Parentesco = '02' and F.CodigoEstadoCivil <> 2) or (D.Parentesco = '16' and "
                  "F.CodigoEstadoCivil <> 5)")
                .size(),
            0u);
  const std::vector<TLine> LBorn = Lines(
      "select D.CodigoEmpresa, D.CodigoFuncContr, D.DataNasc, (select count(*) from Afastamento A where "
      "A.CodigoEmpresa = D.CodigoEmpresa and A.CodigoFuncContr = D.CodigoFuncContr and A.CodigoSit = 4 and "
      "D.DataNasc between A.DataAfast and date(A.DataAfast, '+119 days')) from Dependente D join FuncContrato F "
      "using (CodigoEmpresa, CodigoFuncContr) where F.Sexo = 2 and D.Parentesco = '01' and D.DataNasc between "
      "F.DataAdm and coalesce(F.DataResc, '" +
      KToday + "')");
  EXPECT_FALSE(LBorn.empty());
  for (const TLine& L : LBorn) EXPECT_EQ(L[3], "1") << L[0] << "/" << L[1] << " child born " << L[2];
}

// Race and colour follow the census shares of the state: white the majority in the South, brown
// the largest group in Minas Gerais, no group far from its share.
TEST_F(DemoRules, RaceAndColourInCensusProportions) {
  std::map<std::string, std::map<std::string, int>> LCount;
  std::map<std::string, int> LTotal;
  for (const TLine& L : Lines("select SiglaEstado, CodigoRacaCor from FuncContrato where CodigoRacaCor <> 6")) {
    ++LCount[L[0]][L[1]];
    ++LTotal[L[0]];
  }
  for (const auto& [LUf, N] : LTotal) {
    if (N < 60) continue;
    const std::array<int, 5>& LParts = demo::RaceParts(LUf);
    for (int C = 1; C <= 5; ++C) {
      const double LSeen = 1000.0 * LCount[LUf][std::to_string(C)] / N;
      EXPECT_NEAR(LSeen, LParts[static_cast<std::size_t>(C - 1)], 120.0) << LUf << " colour " << C;
    }
  }
  EXPECT_GT(LCount["RS"]["1"], LCount["RS"]["3"]);
}

}  // namespace

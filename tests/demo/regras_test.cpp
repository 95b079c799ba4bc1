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
#include "demo/Calendario.h"
#include "demo/Demo.h"
#include "demo/Tabelas.h"
#include "host/dados/SQL.h"
#include "host/rtl/DateUtils.h"

namespace {

using TDataSetPtr = TSQLDataSetPtr;
using TLinha = std::vector<std::string>;

constexpr int KFuncionarios = 400;

std::vector<TLinha> Linhas(const std::string& ASql) {
  std::vector<TLinha> L;
  TDataSetPtr D(ExecutarSQL(ASql, static_cast<const TParams*>(nullptr)));
  for (D->First(); !D->Eof(); D->Next()) {
    TLinha R;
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

std::string SoDigitos(const std::string& A) {
  std::string L;
  for (char C : A)
    if (C >= '0' && C <= '9') L += C;
  return L;
}

// Modulo 11 with weights from the left, as the issuing bodies publish them.
int Mod11(const std::string& D, const std::vector<int>& APesos) {
  int S = 0;
  for (std::size_t I = 0; I < APesos.size(); ++I) S += (D[I] - '0') * APesos[I];
  return S % 11;
}
bool CpfValido(const std::string& A) {
  const std::string D = SoDigitos(A);
  if (A.size() != 14 || D.size() != 11) return false;
  const int R1 = Mod11(D, {10, 9, 8, 7, 6, 5, 4, 3, 2}), R2 = Mod11(D, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2});
  return D[9] - '0' == (R1 < 2 ? 0 : 11 - R1) && D[10] - '0' == (R2 < 2 ? 0 : 11 - R2);
}
bool PisValido(const std::string& A) {
  const std::string D = SoDigitos(A);
  if (D.size() != 11) return false;
  const int V = 11 - Mod11(D, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
  return D[10] - '0' == (V >= 10 ? 0 : V);
}
bool CnpjValido(const std::string& A) {
  const std::string D = SoDigitos(A);
  if (D.size() != 14) return false;
  const int R1 = Mod11(D, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}), R2 = Mod11(D, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
  return D[12] - '0' == (R1 < 2 ? 0 : 11 - R1) && D[13] - '0' == (R2 < 2 ? 0 : 11 - R2);
}
// Voter registration: the state code in digits 9-10 and two check digits, SP (01) and MG (02)
// writing 1 for a remainder of 0.
std::string UfDoTitulo(const std::string& A) {
  static const std::vector<std::string> K{"SP", "MG", "RJ", "RS", "BA", "PR", "CE", "PE", "SC", "GO", "MA", "PB", "PA", "ES",
                                          "PI", "RN", "AL", "MT", "MS", "DF", "SE", "AM", "RO", "AC", "AP", "RR", "TO"};
  const std::string D = SoDigitos(A);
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

const demo::TCargoDemo* Cargo(int AEmpresa, const std::string& ACodigo) {
  for (const demo::TEmpresaDemo& E : demo::Empresas())
    if (E.Codigo == AEmpresa)
      for (const demo::TCargoDemo& C : E.Cargos)
        if (ACodigo == C.Codigo) return &C;
  return nullptr;
}

class DemoRegras : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Banco = new TBancoDeTeste(false);
    GerarBancoDemo(Banco->Conexao(), SchemaSql(), KFuncionarios, 2024);
  }
  static void TearDownTestSuite() {
    delete Banco;
    Banco = nullptr;
  }
  static TBancoDeTeste* Banco;
};
TBancoDeTeste* DemoRegras::Banco = nullptr;

// The facts the rules rest on, against the acts that set them.
TEST(DemoFatos, MinimumWageAndHolidays) {
  struct TCaso {
    int Ano, Mes, Dia;
    std::int64_t Centavos;
  };
  for (const TCaso& C : std::vector<TCaso>{{1999, 1, 15, 13000}, {2000, 4, 3, 15100}, {2011, 2, 28, 54000},
                                           {2011, 3, 1, 54500},   {2012, 6, 1, 62200}, {2020, 1, 31, 103900},
                                           {2023, 4, 30, 130200}, {2023, 5, 1, 132000}, {2024, 12, 31, 141200}})
    EXPECT_EQ(demo::SalarioMinimo(demo::DiaDe(C.Ano, C.Mes, C.Dia)), C.Centavos) << C.Ano << "-" << C.Mes;
  struct TDia {
    int Ano, Mes, Dia;
    bool Util;
  };
  for (const TDia& D : std::vector<TDia>{{2024, 3, 29, false}, {2024, 3, 28, true},  {2024, 11, 20, false},
                                         {2023, 11, 20, true}, {2024, 12, 25, false}, {2024, 12, 28, false},
                                         {2019, 4, 19, false}, {2024, 10, 14, true}})
    EXPECT_EQ(demo::DiaUtil(demo::DiaDe(D.Ano, D.Mes, D.Dia)), D.Util) << D.Ano << "-" << D.Mes << "-" << D.Dia;
}

TEST_F(DemoRegras, DocumentsCarryValidCheckDigits) {
  for (const TLinha& L : Linhas("select InscrFederal from Estabelecimento union all select InscrFederal from Empresa"))
    EXPECT_TRUE(CnpjValido(L[0])) << L[0];
  int LTitulos = 0;
  for (const TLinha& L : Linhas("select CPF, PIS, TituloEleitor, SiglaEstado, SiglaEstadoNasc, CodigoNacionalidade "
                                "from FuncContrato")) {
    EXPECT_TRUE(CpfValido(L[0])) << L[0];
    EXPECT_TRUE(PisValido(L[1])) << L[1];
    if (L[2].empty()) continue;
    ++LTitulos;
    const std::string LUf = UfDoTitulo(L[2]);
    EXPECT_TRUE(LUf == L[3] || LUf == L[4]) << L[2] << " " << L[3] << " " << L[4];
    EXPECT_EQ(L[5], "1") << "a foreigner on the electoral roll: " << L[2];
  }
  EXPECT_GT(LTitulos, KFuncionarios * 8 / 10);
  for (const TLinha& L : Linhas("select CPF from Dependente where CPF <> ''")) EXPECT_TRUE(CpfValido(L[0])) << L[0];
}

// Every salary, from its day to the next change, is at least the minimum wage of each day in
// between, divided into hours for the class and hourly kinds.
TEST_F(DemoRegras, NoSalaryBelowTheMinimumWageOfItsDay) {
  const std::vector<TLinha> L = Linhas(
      "select S.CodigoEmpresa, S.CodigoFuncContr, S.DataInicial, S.ValorSal, S.TipoSalario, "
      "coalesce(F.DataResc, '31/12/2024') from FuncSalario S join FuncContrato F on F.CodigoEmpresa = "
      "S.CodigoEmpresa and F.CodigoFuncContr = S.CodigoFuncContr order by 1, 2, 3, S.Seq");
  ASSERT_FALSE(L.empty());
  for (std::size_t I = 0; I < L.size(); ++I) {
    const bool LUltima = I + 1 == L.size() || L[I + 1][0] != L[I][0] || L[I + 1][1] != L[I][1];
    const int LDe = Dia(L[I][2]);
    const int LAte = LUltima ? Dia(L[I][5]) : Dia(L[I + 1][2]) - 1;
    if (LAte < LDe) continue;  // a second change of the same day
    const int LTipo = std::stoi(L[I][4]);
    const double LDivisor = LTipo == 3 || LTipo == 5 ? 220.0 : LTipo == 4 ? 30.0 : 1.0;
    std::vector<int> LDias{LDe};
    for (int D : demo::MudancasDoSalarioMinimo())
      if (D > LDe && D <= LAte) LDias.push_back(D);
    const double LValor = Num(L[I][3]);
    for (int D : LDias)
      EXPECT_GE(LValor * LDivisor + 0.005, demo::SalarioMinimo(D) / 100.0)
          << L[I][0] << "/" << L[I][1] << " " << L[I][2] << " on " << demo::Iso(D);
  }
}

// Salary kinds fit the job: commission only in sales, class or hour pay only for teachers.
TEST_F(DemoRegras, SalaryKindFitsThePosition) {
  std::set<std::string> LTipos;
  for (const TLinha& L : Linhas("select F.CodigoEmpresa, C.CodigoCargo, S.TipoSalario from FuncSalario S join FuncContrato F "
                                "on F.CodigoEmpresa = S.CodigoEmpresa and F.CodigoFuncContr = S.CodigoFuncContr join "
                                "FuncCargo C on C.CodigoEmpresa = S.CodigoEmpresa and C.CodigoFuncContr = "
                                "S.CodigoFuncContr and C.DataInicial = (select max(X.DataInicial) from FuncCargo X where "
                                "X.CodigoEmpresa = S.CodigoEmpresa and X.CodigoFuncContr = S.CodigoFuncContr and "
                                "X.DataInicial <= S.DataInicial)")) {
    const demo::TCargoDemo* C = Cargo(std::stoi(L[0]), L[1]);
    ASSERT_NE(C, nullptr) << L[1];
    LTipos.insert(L[2]);
    const std::string LEsperados = C->Professor ? "35" : C->Comissao ? "2" : "1";
    EXPECT_NE(LEsperados.find(L[2]), std::string::npos) << C->Descr << " " << L[2];
  }
  EXPECT_EQ(LTipos, (std::set<std::string>{"1", "2", "3", "5"}));
}

// Careers climb one level at a time within a family; every promotion is in both histories on the
// same day, with a raise; the first rows are the admission's.
TEST_F(DemoRegras, PositionAndSalaryHistoriesAgree) {
  std::map<std::string, std::vector<TLinha>> LCargos, LPromocoes;
  for (const TLinha& L : Linhas("select CodigoEmpresa, CodigoFuncContr, DataInicial, CodigoCargo, CodigoMotivo from "
                                "FuncCargo order by 1, 2, 3"))
    LCargos[L[0] + "/" + L[1]].push_back(L);
  for (const TLinha& L : Linhas("select CodigoEmpresa, CodigoFuncContr, DataInicial, ValorSal, "
                                "(select P.ValorSal from FuncSalario P where P.CodigoEmpresa = S.CodigoEmpresa and "
                                "P.CodigoFuncContr = S.CodigoFuncContr and (P.DataInicial < S.DataInicial or "
                                "(P.DataInicial = S.DataInicial and P.Seq < S.Seq)) order by P.DataInicial desc, P.Seq "
                                "desc limit 1) from FuncSalario S where CodigoMotivo = 2 order by 1, 2, 3"))
    LPromocoes[L[0] + "/" + L[1]].push_back(L);
  const std::vector<TLinha> LAdm = Linhas("select F.CodigoEmpresa, F.CodigoFuncContr, F.DataAdm, (select min(DataInicial) "
                                          "from FuncSalario S where S.CodigoEmpresa = F.CodigoEmpresa and "
                                          "S.CodigoFuncContr = F.CodigoFuncContr and S.CodigoMotivo = 1) from FuncContrato F");
  int LPromovidos = 0;
  for (const TLinha& A : LAdm) {
    const std::string K = A[0] + "/" + A[1];
    const std::vector<TLinha>& C = LCargos[K];
    ASSERT_FALSE(C.empty()) << K;
    EXPECT_EQ(Dia(C.front()[2]), Dia(A[2])) << K;
    EXPECT_EQ(C.front()[4], "1") << K;
    EXPECT_EQ(Dia(A[3]), Dia(A[2])) << K;
    const std::vector<TLinha>& P = LPromocoes[K];
    ASSERT_EQ(P.size(), C.size() - 1) << K;
    LPromovidos += P.empty() ? 0 : 1;
    for (std::size_t I = 1; I < C.size(); ++I) {
      EXPECT_EQ(C[I][4], "2") << K;
      EXPECT_EQ(Dia(P[I - 1][2]), Dia(C[I][2])) << K << " promoted without a salary change";
      EXPECT_GT(Num(P[I - 1][3]), Num(P[I - 1][4])) << K << " promoted without a raise";
      const demo::TCargoDemo* De = Cargo(std::stoi(A[0]), C[I - 1][3]);
      const demo::TCargoDemo* Para = Cargo(std::stoi(A[0]), C[I][3]);
      ASSERT_TRUE(De && Para) << K;
      EXPECT_EQ(std::string(De->Familia), Para->Familia) << K << ": " << De->Descr << " to " << Para->Descr;
      EXPECT_EQ(De->Nivel + 1, Para->Nivel) << K << ": " << De->Descr << " to " << Para->Descr;
      // A promotion a year at the fastest.
      EXPECT_GE(Dia(C[I][2]) - Dia(C[I - 1][2]), 300) << K;
    }
  }
  EXPECT_GT(LPromovidos, KFuncionarios / 10);
  // Dissídio raises near inflation: between 0% and the INPC plus 2 points, never more.
  for (const TLinha& L : Linhas("select S.DataInicial, S.ValorSal, (select P.ValorSal from FuncSalario P where "
                                "P.CodigoEmpresa = S.CodigoEmpresa and P.CodigoFuncContr = S.CodigoFuncContr and "
                                "(P.DataInicial < S.DataInicial or (P.DataInicial = S.DataInicial and P.Seq < S.Seq)) "
                                "order by P.DataInicial desc, P.Seq desc limit 1) from FuncSalario S where "
                                "CodigoMotivo = 4")) {
    const double LAumento = Num(L[1]) / Num(L[2]) - 1.0;
    const int LAno = demo::Civil(Dia(L[0])).Ano;
    EXPECT_GT(LAumento, 0.0) << L[0];
    // The raise may lift a salary to its band's floor when the minimum wage rose more than prices.
    EXPECT_LE(LAumento, std::max(demo::Inpc(LAno - 1) / 10000.0 + 0.02,
                                 double(demo::SalarioMinimo(Dia(L[0]))) / demo::SalarioMinimo(Dia(L[0]) - 366) - 1 + 0.02))
        << L[0] << " " << L[2] << " -> " << L[1];
  }
}

// Vacations after each acquisition period, within the next twelve months, in at most three parts
// (two before the reform of 11/11/2017), one of at least 14 days (10 before), none under 5; the
// abono at most a third; never overlapping a leave; never starting on a Friday or Saturday.
TEST_F(DemoRegras, VacationPartsWithinTheLaw) {
  std::map<std::string, std::vector<TLinha>> LPartes;
  for (const TLinha& L : Linhas("select R.CodigoEmpresa, R.CodigoFuncContr, R.DataInicial, P.DataFinal, "
                                "R.DataInicialFerias, R.DataFinalFerias, R.DiasFerias, R.DiasAbono, P.DiasFaltas from "
                                "ReciboFerias R join PeriodoFerias P on P.CodigoEmpresa = R.CodigoEmpresa and "
                                "P.CodigoFuncContr = R.CodigoFuncContr and P.DataInicial = R.DataInicial order by 1, 2, 3, R.Seq"))
    LPartes[L[0] + "/" + L[1] + "/" + L[2]].push_back(L);
  ASSERT_GT(LPartes.size(), 100u);
  const int LReforma = demo::DiaDe(2017, 11, 11);
  int LTres = 0, LAbonos = 0;
  for (const auto& [K, P] : LPartes) {
    const int LFimPeriodo = Dia(P.front()[3]);
    const bool LNova = LFimPeriodo + 1 >= LReforma;
    const int LFaltas = std::stoi(P.front()[8]);
    const int LDireito = LFaltas <= 5 ? 30 : LFaltas <= 14 ? 24 : LFaltas <= 23 ? 18 : LFaltas <= 32 ? 12 : 0;
    EXPECT_LE(P.size(), LNova ? 3u : 2u) << K;
    LTres += P.size() == 3;
    int LMaior = 0, LTotal = 0, LAbono = 0;
    for (const TLinha& L : P) {
      const int LDe = Dia(L[4]), LAte = Dia(L[5]), LDias = std::stoi(L[6]), LAb = std::stoi(L[7]);
      EXPECT_GT(LDe, LFimPeriodo) << K;
      EXPECT_LE(LAte, Dia(demo::Iso(demo::SomarMeses(LFimPeriodo + 1, 12))) - 1) << K << " outside the concession period";
      EXPECT_EQ(LAte - LDe + 1, LDias + LAb) << K;
      EXPECT_GE(LDias, LNova ? 5 : 1) << K;
      const int LSemana = DayOfWeek(LDe);
      EXPECT_TRUE(LSemana >= 2 && LSemana <= 5) << K << " starts on weekday " << LSemana;
      LMaior = std::max(LMaior, LDias);
      LTotal += LDias + LAb;
      LAbono += LAb;
    }
    if (P.size() > 1) {
      EXPECT_GE(LMaior, LNova ? 14 : 10) << K;
    }
    EXPECT_LE(LTotal, LDireito) << K;
    EXPECT_LE(LAbono * 3, LDireito) << K;
    LAbonos += LAbono > 0;
  }
  EXPECT_GT(LTres, 0);
  EXPECT_GT(LAbonos, 0);
  EXPECT_EQ(Linhas("select 1 from ReciboFerias R join Afastamento A on A.CodigoEmpresa = R.CodigoEmpresa and "
                   "A.CodigoFuncContr = R.CodigoFuncContr and A.DataAfast <= R.DataFinalFerias and "
                   "coalesce(A.DataTermino, '2024-12-31') >= R.DataInicialFerias").size(),
            0u);
}

// Leaves: up to 15 days is the employer's sickness, the INSS benefit starts on the 16th day,
// maternity lasts 120 days, paternity 5; the texts speak of their own kind.
TEST_F(DemoRegras, LeavesWithinTheirRules) {
  std::set<std::string> LKinds;
  for (const TLinha& L : Linhas("select CodigoSit, DataAfast, coalesce(DataTermino, ''), Observ from Afastamento")) {
    LKinds.insert(L[0]);
    const int LSit = std::stoi(L[0]);
    const int LDias = L[2].empty() ? -1 : Dia(L[2]) - Dia(L[1]) + 1;
    const bool LInss = L[3].find("INSS") != std::string::npos;
    switch (LSit) {
      case 1:
        EXPECT_TRUE(LDias >= 1 && LDias <= 15) << L[1] << " " << LDias;
        EXPECT_FALSE(LInss) << L[3];
        break;
      case 2: EXPECT_TRUE(LInss && L[3].find("16º dia") != std::string::npos) << L[3]; break;
      case 4:
        EXPECT_TRUE(LDias == 120 || LDias == -1) << L[1];
        EXPECT_NE(L[3].find("120 dias"), std::string::npos) << L[3];
        break;
      case 9:
        EXPECT_EQ(LDias, 5) << L[1];
        EXPECT_NE(L[3].find("paternidade"), std::string::npos) << L[3];
        break;
      default: EXPECT_EQ(L[3].find("asamento"), std::string::npos) << L[3];
    }
  }
  for (const char* K : {"1", "2", "4"}) EXPECT_TRUE(LKinds.count(K)) << K;
  // The INSS benefit follows the employer's fifteen days without a gap.
  for (const TLinha& L : Linhas("select B.DataAfast, (select max(A.DataTermino) from Afastamento A where A.CodigoEmpresa "
                                "= B.CodigoEmpresa and A.CodigoFuncContr = B.CodigoFuncContr and A.DataAfast < "
                                "B.DataAfast and A.CodigoSit = 1) from Afastamento B where B.CodigoSit = 2"))
    EXPECT_EQ(Dia(L[0]) - 1, Dia(L[1])) << L[0];
  // Annotations of the name change are about a name, and only such annotations are.
  for (const TLinha& L : Linhas("select CodigoAnot, Observ from FuncAnotacao")) {
    EXPECT_EQ(L[0] == "3", L[1].find("nome") != std::string::npos) << L[0] << ": " << L[1];
    if (L[0] == "5") {
      EXPECT_NE(L[1].find("vale-transporte"), std::string::npos) << L[1];
    }
    if (L[0] == "1" || L[0] == "2") {
      EXPECT_NE(L[1].find("experiência"), std::string::npos) << L[1];
    }
  }
}

TEST_F(DemoRegras, AdmissionsAndTerminationsOnWorkingDays) {
  for (const TLinha& L : Linhas("select DataAdm, coalesce(DataResc, '') from FuncContrato")) {
    EXPECT_TRUE(demo::DiaUtil(Dia(L[0]))) << L[0];
    if (!L[1].empty()) {
      EXPECT_TRUE(demo::DiaUtil(Dia(L[1]))) << L[1];
    }
  }
}

// Names without a repeated surname; districts and postcodes of the employee's own city; education
// at least what the current position asks.
TEST_F(DemoRegras, NamesAddressesAndEducation) {
  const auto LRepete = [](const std::string& ANome) {
    std::istringstream S(ANome);
    std::vector<std::string> LPalavras;
    for (std::string P; S >> P;)
      if (P.size() > 3) LPalavras.push_back(P);
    std::sort(LPalavras.begin(), LPalavras.end());
    return std::adjacent_find(LPalavras.begin(), LPalavras.end()) != LPalavras.end();
  };
  for (const TLinha& L : Linhas("select NomeFunc from FuncContrato union all select NomeDepend from Dependente"))
    EXPECT_FALSE(LRepete(L[0])) << L[0];
  for (const TLinha& L : Linhas("select NomeMunic, Bairro, CEP, CodigoEmpresa, CodigoCargo, CodigoGrauInstr from FuncContrato")) {
    const demo::TCidade* C = nullptr;
    for (const demo::TCidade& X : demo::Cidades())
      if (L[0] == X.Nome) C = &X;
    ASSERT_NE(C, nullptr) << L[0];
    if (!L[1].empty()) {
      EXPECT_NE(std::find_if(C->Bairros.begin(), C->Bairros.end(), [&](const char* B) { return L[1] == B; }), C->Bairros.end())
          << L[1] << " is not in " << L[0];
    }
    if (L[2] != " .   -   ") {
      const int LCep = std::stoi(SoDigitos(L[2]).substr(0, 5));
      EXPECT_TRUE(LCep >= C->CepDe && LCep <= C->CepAte) << L[2] << " is not of " << L[0];
    }
    const demo::TCargoDemo* P = Cargo(std::stoi(L[3]), L[4]);
    ASSERT_NE(P, nullptr);
    EXPECT_GE(std::stoi(L[5]), P->GrauDe) << P->Descr;
  }
}

// A spouse only for the married, a partner only in a stable union; a child born while its mother
// worked here came with her maternity leave.
TEST_F(DemoRegras, FamilyFitsTheCivilStatus) {
  EXPECT_EQ(Linhas("select 1 from Dependente D join FuncContrato F using (CodigoEmpresa, CodigoFuncContr) where "
                   "(D.Parentesco = '02' and F.CodigoEstadoCivil <> 2) or (D.Parentesco = '16' and "
                   "F.CodigoEstadoCivil <> 5)").size(),
            0u);
  const std::vector<TLinha> LNascidos = Linhas(
      "select D.CodigoEmpresa, D.CodigoFuncContr, D.DataNasc, (select count(*) from Afastamento A where "
      "A.CodigoEmpresa = D.CodigoEmpresa and A.CodigoFuncContr = D.CodigoFuncContr and A.CodigoSit = 4 and "
      "D.DataNasc between A.DataAfast and date(A.DataAfast, '+119 days')) from Dependente D join FuncContrato F "
      "using (CodigoEmpresa, CodigoFuncContr) where F.Sexo = 2 and D.Parentesco = '01' and D.DataNasc between "
      "F.DataAdm and coalesce(F.DataResc, '2024-12-31')");
  EXPECT_FALSE(LNascidos.empty());
  for (const TLinha& L : LNascidos) EXPECT_EQ(L[3], "1") << L[0] << "/" << L[1] << " child born " << L[2];
}

// Race and colour follow the census shares of the state: white the majority in the South, brown
// the largest group in Minas Gerais, no group far from its share.
TEST_F(DemoRegras, RaceAndColourInCensusProportions) {
  std::map<std::string, std::map<std::string, int>> LContagem;
  std::map<std::string, int> LTotal;
  for (const TLinha& L : Linhas("select SiglaEstado, CodigoRacaCor from FuncContrato where CodigoRacaCor <> 6")) {
    ++LContagem[L[0]][L[1]];
    ++LTotal[L[0]];
  }
  for (const auto& [LUf, N] : LTotal) {
    if (N < 60) continue;
    const std::array<int, 5>& LPartes = demo::PartesRaca(LUf);
    for (int C = 1; C <= 5; ++C) {
      const double LVisto = 1000.0 * LContagem[LUf][std::to_string(C)] / N;
      EXPECT_NEAR(LVisto, LPartes[static_cast<std::size_t>(C - 1)], 120.0) << LUf << " colour " << C;
    }
  }
  EXPECT_GT(LContagem["RS"]["1"], LContagem["RS"]["3"]);
}

}  // namespace

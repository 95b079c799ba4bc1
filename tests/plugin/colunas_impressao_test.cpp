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

constexpr int TotalCamposR = 231;
const std::vector<std::string> ScriptsColunas = {"ReciboFerias08", "ContribSind", "FuncCargo11", "FuncSalario10",
                                                 "Afastamento27"};

// "2024-07-01" as the closing section shows a date: "01/07/2024".
std::string Br(const std::string& AIso) { return AIso.substr(8, 2) + "/" + AIso.substr(5, 2) + "/" + AIso.substr(0, 4); }
std::string Iso(int AAno, int AMes, int ADia) {
  char B[11];
  std::snprintf(B, sizeof B, "%04d-%02d-%02d", AAno, AMes, ADia);
  return B;
}

struct TRecibo {
  std::string PeriodoInicio, PeriodoFim;
  int Seq;
  std::string Inicio, Fim;
  int DiasFerias, DiasAbono;
  std::string Abono, FimAbono;  // empty: null
};

class TColunas : public TFichaTeste {
 protected:
  void SetUp() override {
    TFichaTeste::SetUp();
    Exec("insert or ignore into TipoFerias values (1, 'Individual');"
         "insert into SINDICATO values (1, 'Sindicato dos Comerciários');"
         "insert into Situacao values (1, 'Doença'), (2, 'Acidente de trabalho');");
    DefinirParam("pTipoCons", " ");  // no detailed history: the record ends with the closing section
  }

  void Recibo(int AContr, const TRecibo& R) {
    if (FPeriodos.insert({AContr, R.PeriodoInicio}).second)
      Inserir("PeriodoFerias", {{"CodigoEmpresa", 1}, {"CodigoFuncContr", AContr},
                                {"DataInicial", R.PeriodoInicio}, {"DataFinal", R.PeriodoFim}});
    auto Data = [](const std::string& S) { return S.empty() ? Variant() : Variant(S); };
    Inserir("ReciboFerias", {{"CodigoEmpresa", 1}, {"CodigoFuncContr", AContr}, {"DataInicial", R.PeriodoInicio},
                             {"Seq", R.Seq}, {"DataInicialFerias", R.Inicio}, {"DataFinalFerias", R.Fim},
                             {"DiasFerias", R.DiasFerias}, {"DiasAbono", R.DiasAbono}, {"DataAbono", Data(R.Abono)},
                             {"DataFimAbono", Data(R.FimAbono)}, {"TipoFerias", 1}});
  }
  void Contribuicao(int AContr, const std::string& ACompet, double AValor) {
    ++FPeriodoCalculo;
    Inserir("PERIODOCALCULO", {{"CODIGOEMPRESA", 1}, {"CODIGOPERCALCULO", FPeriodoCalculo}, {"COMPET", ACompet}});
    Inserir("GRCS", {{"CODIGOEMPRESA", 1}, {"CODIGOFUNCCONTR", AContr}, {"CODIGOPERCALCULO", FPeriodoCalculo},
                     {"CODIGOSIND", 1}, {"TIPOGRCS", 1}, {"VALORCONTRIB", AValor}});
  }
  int Motivo(const std::string& ATexto) {
    Inserir("Motivo", {{"CodigoMotivo", ++FMotivos}, {"DescrMotivo", ATexto}});
    return FMotivos;
  }
  void Cargo(int AContr, const std::string& AData, const std::string& ADescr, const std::string& ACbo,
             const std::string& AMotivo) {
    const std::string Codigo = "C" + std::to_string(++FCargos);
    Inserir("Cargo", {{"CodigoEmpresa", 1}, {"CodigoCargo", Codigo}, {"DescrCargo", ADescr}, {"CBO", ACbo}});
    Inserir("FuncCargo", {{"CodigoEmpresa", 1}, {"CodigoFuncContr", AContr}, {"DataInicial", AData},
                          {"CodigoCargo", Codigo}, {"CodigoMotivo", Motivo(AMotivo)}});
  }
  void Salario(int AContr, const std::string& AData, double AValor, int ATipo, const std::string& AMotivo) {
    Inserir("FuncSalario", {{"CodigoEmpresa", 1}, {"CodigoFuncContr", AContr}, {"DataInicial", AData},
                            {"ValorSal", AValor}, {"TipoSalario", ATipo}, {"CodigoMotivo", Motivo(AMotivo)}});
  }
  void Afastamento(int AContr, const std::string& AInicio, const std::string& ATermino, int ASit,
                   const std::string& AObserv) {
    Inserir("Afastamento", {{"CodigoEmpresa", 1}, {"CodigoFuncContr", AContr}, {"DataAfast", AInicio},
                            {"DataTermino", ATermino}, {"CodigoSit", ASit}, {"Observ", AObserv}});
  }

  // R0 to R230 as the k-th event of a section shows them; "<none>" for a field the report lacks.
  std::vector<std::string> CamposR(int ASecao, int AOrdem = 0) const {
    const nlohmann::json P = ParamsSecao(ASecao, AOrdem);
    std::vector<std::string> R;
    for (int N = 0; N < TotalCamposR; ++N) {
      const std::string Nome = "R" + std::to_string(N);
      R.push_back(P.contains(Nome) ? P[Nome].get<std::string>() : "<none>");
    }
    return R;
  }
  std::vector<std::string> SqlsColunas() const {
    std::vector<std::string> R;
    for (const std::string& S : Sqls())
      if (std::find(ScriptsColunas.begin(), ScriptsColunas.end(), S) != ScriptsColunas.end()) R.push_back(S);
    return R;
  }

  // Expected fields: all empty, then values placed from a first field on.
  static std::vector<std::string> Vazios() { return std::vector<std::string>(TotalCamposR, ""); }
  static void Por(std::vector<std::string>& E, int ADe, const std::vector<std::string>& AValores) {
    for (std::size_t I = 0; I < AValores.size(); ++I) E[static_cast<std::size_t>(ADe) + I] = AValores[I];
  }

  // Three receipts of different shapes, one per acquisition period.
  void TresRecibos(int AContr) {
    Recibo(AContr, {"2020-01-02", "2021-01-01", 1, "2021-02-01", "2021-03-02", 30, 0, "", ""});
    Recibo(AContr, {"2021-01-02", "2022-01-01", 1, "2022-07-01", "2022-07-30", 20, 10, "2022-07-01", "2022-07-10"});
    Recibo(AContr, {"2022-01-02", "2023-01-01", 1, "2023-05-02", "2023-05-31", 20, 10, "2023-05-22", "2023-05-31"});
  }
  static std::vector<std::string> ValoresTresRecibos() {
    return {"02/01/2020", "01/01/2021", "",           "",           "01/02/2021", "02/03/2021",
            "02/01/2021", "01/01/2022", "01/07/2022", "10/07/2022", "11/07/2022", "30/07/2022",
            "02/01/2022", "01/01/2023", "22/05/2023", "31/05/2023", "02/05/2023", "21/05/2023"};
  }

  std::set<std::pair<int, std::string>> FPeriodos;
  int FPeriodoCalculo = 0, FMotivos = 0, FCargos = 0;
};

TEST_F(TColunas, NormalArrangementPlacesEachColumnAtItsOwnFirstField) {
  InserirFuncionario(1, 10);
  TresRecibos(10);
  // 14 contributions, loaded latest first so that only the key order can put them right.
  for (int M = 14; M >= 1; --M) Contribuicao(10, Iso(2023 + (M - 1) / 12, (M - 1) % 12 + 1, 1), 1000.0 + M + 0.5);
  Cargo(10, "2020-03-01", "Analista", "212405", "Promoção");
  Cargo(10, "2019-01-01", "Assistente", "411010", "Admissão");
  Salario(10, "2021-06-01", 3500, 1, "Reajuste");
  Salario(10, "2020-03-01", 3000, 1, "Mérito");
  Salario(10, "2019-01-01", 2000, 1, "Contrato");
  Afastamento(10, "2024-03-01", "2024-03-15", 1, "não vai para as colunas normais");
  DefinirParam("pImprimirRodape", "3");
  Rodar();

  EXPECT_EQ(Secoes(), (std::vector<int>{8, 9}));
  std::vector<std::string> E = Vazios();
  Por(E, 0, ValoresTresRecibos());  // R18 to R59 stay empty
  for (int M = 4; M <= 14; ++M) {
    const int Ano = 2023 + (M - 1) / 12, Mes = (M - 1) % 12 + 1;
    char Compet[8];
    std::snprintf(Compet, sizeof Compet, "%02d/%04d", Mes, Ano);
    Por(E, 60 + (M - 4) * 3, {Compet, "Sindicato dos Comerciários", "1.0" + std::to_string(M / 10) + std::to_string(M % 10) + ",50"});
  }
  Por(E, 151, {"01/01/2019", "Assistente", "2.000,00", "", "Admissão/Contrato",  //
               "01/03/2020", "Analista", "3.000,00", "", "Promoção/Mérito",      //
               "01/06/2021", "Analista", "3.500,00", "", "Reajuste"});
  EXPECT_EQ(CamposR(9), E);
  EXPECT_EQ(SqlsColunas(), (std::vector<std::string>{"ReciboFerias08", "ContribSind", "FuncCargo11", "FuncSalario10"}));
}

TEST_F(TColunas, LabourMinistryArrangementWithLeavesAndTheLatestThirteenChanges) {
  InserirFuncionario(1, 10);
  InserirFuncionario(1, 20);
  TresRecibos(10);
  Contribuicao(10, "2024-01-01", 45.9);
  Contribuicao(10, "2024-02-01", 1234.5);
  // Nine leaves: the oldest is cut; the last, 01/03/2024 to 15/03/2024, lasts 15 days.
  for (int M = 1; M <= 8; ++M) Afastamento(10, Iso(2023, M, 10), Iso(2023, M, 11), 2, "obs " + std::to_string(M));
  Afastamento(10, "2024-03-01", "2024-03-15", 1, "Atestado");
  // 20 changes, position and salary on the same dates; the two latest salaries are of kinds 2 and 7.
  for (int I = 0; I < 20; ++I) {
    const std::string Data = Iso(2020 + I / 12, I % 12 + 1, 1);
    Cargo(10, Data, "Cargo " + std::to_string(I), "CBO" + std::to_string(I), "Motivo C" + std::to_string(I));
    Salario(10, Data, 1000.0 + 100 * I, I == 19 ? 7 : I == 18 ? 2 : 1, "Motivo S" + std::to_string(I));
  }
  Recibo(20, {"2023-03-01", "2024-02-29", 1, "2024-04-01", "2024-04-30", 30, 0, "", ""});
  DefinirParam("pImprimirRodape", "4");
  Rodar();

  EXPECT_EQ(Secoes(), (std::vector<int>{8, 10, 8, 10}));
  std::vector<std::string> E = Vazios();
  Por(E, 0, ValoresTresRecibos());
  Por(E, 72, {"01/2024", "Sindicato dos Comerciários", "45,90", "02/2024", "Sindicato dos Comerciários", "1.234,50"});
  for (int M = 2; M <= 8; ++M)
    Por(E, 111 + (M - 2) * 5, {"Acidente de trabalho", Br(Iso(2023, M, 10)), Br(Iso(2023, M, 11)), "2", "obs " + std::to_string(M)});
  Por(E, 146, {"Doença", "01/03/2024", "15/03/2024", "15", "Atestado"});
  for (int I = 7; I < 20; ++I) {
    char Valor[16];
    std::snprintf(Valor, sizeof Valor, "%d.%03d,00", (1000 + 100 * I) / 1000, (1000 + 100 * I) % 1000);
    Por(E, 151 + (I - 7) * 5,
        {Br(Iso(2020 + I / 12, I % 12 + 1, 1)), "Cargo " + std::to_string(I), "CBO" + std::to_string(I), Valor,
         I == 19 ? "" : I == 18 ? "Comissão" : "Mensal"});
  }
  EXPECT_EQ(CamposR(10, 0), E);

  // The second employee sees only its own receipt: nothing of the first one's columns remains.
  std::vector<std::string> E2 = Vazios();
  Por(E2, 0, {"01/03/2023", "29/02/2024", "", "", "01/04/2024", "30/04/2024"});
  EXPECT_EQ(CamposR(10, 1), E2);
  EXPECT_EQ(SqlsColunas().size(), 10U);
}

// The vacation taken, from one receipt of the period 02/01/2023 to 01/01/2024.
struct TCasoFerias {
  const char* Nome;
  std::string Inicio, Fim;
  int DiasFerias, DiasAbono;
  std::string Abono, FimAbono;
  std::vector<std::string> Esperado;  // R0 to R5
};

class TColunaFerias : public TColunas, public ::testing::WithParamInterface<TCasoFerias> {};

TEST_P(TColunaFerias, WritesThePeriodTheAbonoAndTheDaysTaken) {
  const TCasoFerias& C = GetParam();
  InserirFuncionario(1, 10);
  Recibo(10, {"2023-01-02", "2024-01-01", 1, C.Inicio, C.Fim, C.DiasFerias, C.DiasAbono, C.Abono, C.FimAbono});
  DefinirParam("pImprimirRodape", "3");
  Rodar();
  const std::vector<std::string> R = CamposR(9);
  EXPECT_EQ(std::vector<std::string>(R.begin(), R.begin() + 6), C.Esperado);
  EXPECT_EQ(R[6], "");
}

INSTANTIATE_TEST_SUITE_P(
    Casos, TColunaFerias,
    ::testing::Values(
        TCasoFerias{"AbonoOpensThePeriod", "2024-07-01", "2024-07-30", 20, 10, "2024-07-01", "2024-07-10",
                    {"02/01/2023", "01/01/2024", "01/07/2024", "10/07/2024", "11/07/2024", "30/07/2024"}},
        TCasoFerias{"AbonoClosesThePeriod", "2024-07-01", "2024-07-30", 20, 10, "2024-07-21", "2024-07-30",
                    {"02/01/2023", "01/01/2024", "21/07/2024", "30/07/2024", "01/07/2024", "20/07/2024"}},
        TCasoFerias{"EndComesFromTheDaysNotTheStoredEnd", "2024-07-01", "2024-08-15", 20, 10, "2024-07-21", "2024-07-30",
                    {"02/01/2023", "01/01/2024", "21/07/2024", "30/07/2024", "01/07/2024", "20/07/2024"}},
        TCasoFerias{"WithoutAbonoAsStored", "2024-07-01", "2024-07-30", 30, 0, "", "",
                    {"02/01/2023", "01/01/2024", "", "", "01/07/2024", "30/07/2024"}},
        // Days near the limit of an int: no overflow, and no date past what a date can hold.
        TCasoFerias{"DaysNearTheLimitOfAnInt", "2024-07-01", "2024-07-30", 2147483647, 10, "2024-07-01", "2024-07-10",
                    {"02/01/2023", "01/01/2024", "01/07/2024", "10/07/2024", "11/07/2024", ""}},
        TCasoFerias{"NoDaysTakenLeavesTheTakenPeriodEmpty", "2024-07-01", "2024-07-30", 0, 30, "2024-07-01", "2024-07-30",
                    {"02/01/2023", "01/01/2024", "01/07/2024", "30/07/2024", "", ""}}),
    [](const auto& I) { return std::string(I.param.Nome); });

// Layouts without columns empty every R field after the main section and write none.
struct TCasoSemColunas {
  const char* Modelo;
  std::vector<int> Secoes;
};

class TSemColunas : public TColunas, public ::testing::WithParamInterface<TCasoSemColunas> {};

TEST_P(TSemColunas, EmptiesEveryFieldAndLoadsNothing) {
  const TCasoSemColunas& C = GetParam();
  InserirFuncionario(1, 10);
  TresRecibos(10);
  Contribuicao(10, "2024-01-01", 45.9);
  Cargo(10, "2020-03-01", "Analista", "212405", "Promoção");
  Salario(10, "2020-03-01", 3000, 1, "Mérito");
  for (int N = 0; N < TotalCamposR; ++N) DefinirParam("R" + std::to_string(N), "antes");
  DefinirParam("pImprimirRodape", C.Modelo);
  Rodar();
  EXPECT_EQ(Secoes(), C.Secoes);
  EXPECT_EQ(CamposR(8), std::vector<std::string>(TotalCamposR, "antes")) << "emptied only after the main section";
  if (C.Secoes.size() > 1) {
    EXPECT_EQ(CamposR(C.Secoes[1]), Vazios());
  }
  for (int N = 0; N < TotalCamposR; ++N) EXPECT_EQ(LerParam("R" + std::to_string(N)), "") << N;
  EXPECT_TRUE(SqlsColunas().empty());
}

INSTANTIATE_TEST_SUITE_P(Casos, TSemColunas,
                         ::testing::Values(TCasoSemColunas{"0", {8}}, TCasoSemColunas{"1", {8, 9}},
                                           TCasoSemColunas{"2", {8, 10}}),
                         [](const auto& I) { return std::string("Modelo") + I.param.Modelo; });

TEST_F(TColunas, ALeaveStillOpenShowsNoEndAndNoDayCount) {
  InserirFuncionario(1, 10);
  Afastamento(10, "2024-01-02", "2024-01-05", 2, "Fechado");
  Inserir("Afastamento", {{"CodigoEmpresa", 1}, {"CodigoFuncContr", 10}, {"DataAfast", "2024-03-01"},
                          {"DataTermino", Variant()}, {"CodigoSit", 1}, {"Observ", "Em curso"}});
  DefinirParam("pImprimirRodape", "4");
  Rodar();
  std::vector<std::string> E = Vazios();
  Por(E, 111, {"Acidente de trabalho", "02/01/2024", "05/01/2024", "4", "Fechado"});
  Por(E, 116, {"Doença", "01/03/2024", "", "", "Em curso"});
  EXPECT_EQ(CamposR(10, 0), E);
}

TEST_F(TColunas, AReportDefiningOnlySomeFieldsGetsThoseAndNoError) {
  // Without R6 to R59 and R153 to R230: the second receipt and most of the position column have
  // nowhere to go.
  for (int N = 6; N < 60; ++N) RemoverParam("R" + std::to_string(N));
  for (int N = 153; N < TotalCamposR; ++N) RemoverParam("R" + std::to_string(N));
  InserirFuncionario(1, 10);
  Recibo(10, {"2021-01-02", "2022-01-01", 1, "2022-07-01", "2022-07-30", 30, 0, "", ""});
  Recibo(10, {"2022-01-02", "2023-01-01", 1, "2023-07-01", "2023-07-30", 30, 0, "", ""});
  Contribuicao(10, "2024-01-01", 45.9);
  Cargo(10, "2020-03-01", "Analista", "212405", "Promoção");
  DefinirParam("R1", "antes");
  DefinirParam("R100", "antes");
  DefinirParam("pImprimirRodape", "3");
  Rodar();
  std::vector<std::string> E = Vazios();
  Por(E, 0, {"02/01/2021", "01/01/2022", "", "", "01/07/2022", "30/07/2022"});
  for (int N = 6; N < 60; ++N) E[static_cast<std::size_t>(N)] = "<none>";
  for (int N = 153; N < TotalCamposR; ++N) E[static_cast<std::size_t>(N)] = "<none>";
  Por(E, 60, {"01/2024", "Sindicato dos Comerciários", "45,90"});
  Por(E, 151, {"01/03/2020", "Analista"});
  EXPECT_EQ(CamposR(9), E);
}

struct TCasoTipoSalario {
  int Codigo;
  const char* Texto;
};

class TTipoSalario : public ::testing::TestWithParam<TCasoTipoSalario> {};

TEST_P(TTipoSalario, NamesTheSixKindsAndNothingElse) {
  EXPECT_EQ(TnfpaORFichaRegPaisagem::DescrTipoSalario(GetParam().Codigo), GetParam().Texto);
}

INSTANTIATE_TEST_SUITE_P(Casos, TTipoSalario,
                         ::testing::Values(TCasoTipoSalario{1, "Mensal"}, TCasoTipoSalario{2, "Comissão"},
                                           TCasoTipoSalario{3, "Aula"}, TCasoTipoSalario{4, "Diário"},
                                           TCasoTipoSalario{5, "Hora"}, TCasoTipoSalario{6, "Tarefa"},
                                           TCasoTipoSalario{0, ""}, TCasoTipoSalario{7, ""},
                                           TCasoTipoSalario{-1, ""}),
                         [](const auto& I) { return CaseName(I, "codigo" + std::to_string(I.param.Codigo) + "_" + I.param.Texto); });

}  // namespace

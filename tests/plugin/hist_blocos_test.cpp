// The script-based and teaching-contract blocks: salary with its change in per cent, class pay,
// positions, leaves, vacations, schedules, workplaces, stability periods and class hours.
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <tuple>
#include <vector>
#include "PluginFixture.h"
#include "host/dados/Rotinas.h"

namespace {

const char* const MascaraValor = "TR(11,2);AR;ED;FSM,JD;MP(99.999.999.99Z,ZZ)";
const char* const MascaraPercentual = "TR(3,2);AR;ED;FJD,SL,SM;MP(99Z,ZZ)";
const char* const MascaraHoras = "THM;AL;EL;MP(HHH:NN)";

class TBlocos : public TFichaTeste {
 protected:
  void SetUp() override {
    TFichaTeste::SetUp();
    InserirEmpresa(1);
    DefinirParam("pImprimirRodape", "0");
    Exec("INSERT INTO Motivo VALUES (1, 'Admissão'); INSERT INTO Motivo VALUES (2, 'Promoção');"
         "INSERT INTO ProfTipoAula VALUES (1, 'Regular'); INSERT INTO ProfTipoAula VALUES (2, 'Reforço');"
         "INSERT INTO TipoFerias VALUES (1, 'Individual');");
    InserirFuncionario(1, 1);
  }
  void Salario(const std::string& AData, double AValor, int ATipo = 1, int ASeq = 1) {
    Inserir("FuncSalario", {{"CodigoEmpresa", 1}, {"CodigoFuncContr", 1}, {"DataInicial", AData}, {"Seq", ASeq},
                            {"ValorSal", AValor}, {"TipoSalario", ATipo}, {"CodigoMotivo", 2},
                            {"CodigoEstrutSal", "E1"}, {"CodigoTabSal", "T1"}, {"DataEfeito", AData}});
  }
  std::vector<std::string> Coluna(int ASecao, const std::string& AParam) const {
    std::vector<std::string> R;
    for (const auto& E : Eventos())
      if (E["ev"] == "section" && E["n"] == ASecao) R.push_back(E["params"][AParam]);
    return R;
  }
  int Conta(int ASecao) const {
    int N = 0;
    for (int S : Secoes()) N += S == ASecao;
    return N;
  }
};

std::string Perc(double V) { return nFormatStr(MascaraPercentual, Variant(V)); }

TEST_F(TBlocos, SalaryChangeAgainstThePreviousLine) {
  Salario("2020-01-02", 1000);
  Salario("2021-01-01", 1100);
  Salario("2022-01-01", 990);
  Salario("2022-06-01", 0);
  Salario("2023-01-01", 500);
  DefinirParam("pTipoCons", "1");
  Rodar();
  EXPECT_EQ(Conta(11), 1);
  EXPECT_EQ(Coluna(12, "C3"), (std::vector<std::string>{Perc(0), Perc(10), Perc(-10), Perc(-100), Perc(0)}));
  EXPECT_EQ(Coluna(12, "C2")[1], nFormatStr(MascaraValor, Variant(1100.0)));
  const auto P = ParamsSecao(12, 0);
  EXPECT_EQ(P["C1"], "02/01/2020");
  EXPECT_EQ(P["C4"], "Mensal");
  EXPECT_EQ(P["C5"], "2");
  EXPECT_EQ(P["C6"], "Promoção");
  EXPECT_EQ(P["C7"], "E1");
  EXPECT_EQ(P["C8"], "T1");
  EXPECT_EQ(P["C9"], "02/01/2020");
  EXPECT_EQ(P["C10"], "1");
}

TEST_F(TBlocos, EveryEmployeeStartsTheChangeFromZero) {
  InserirFuncionario(1, 2);
  Salario("2020-01-02", 1000);
  Inserir("FuncSalario", {{"CodigoEmpresa", 1}, {"CodigoFuncContr", 2}, {"DataInicial", "2020-01-02"},
                          {"ValorSal", 3000}, {"TipoSalario", 1}});
  DefinirParam("pTipoCons", "1");
  Rodar();
  EXPECT_EQ(Coluna(12, "C3"), (std::vector<std::string>{Perc(0), Perc(0)}));
}

TEST_F(TBlocos, KindsOfSalary) {
  const std::vector<std::pair<int, std::string>> Casos = {
      {1, "Mensal"}, {2, "Comissão"}, {3, "Aula"}, {4, "Diário"}, {5, "Hora"}, {6, "Tarefa"}, {0, ""}, {1, "Mensal"},
      {7, ""}};
  int Seq = 1;
  for (const auto& [Tipo, Texto] : Casos) Salario("2020-01-02", 1000, Tipo, Seq++);
  DefinirParam("pTipoCons", "1");
  Rodar();
  std::vector<std::string> Esperado;
  for (const auto& Caso : Casos) Esperado.push_back(Caso.second);
  EXPECT_EQ(Coluna(12, "C4"), Esperado);
}

TEST_F(TBlocos, ClassPayOfAProfessorLeavesC4Alone) {
  for (auto [Data, Valor, Tipo] : {std::tuple{"2020-01-02", 1234.5, 1}, std::tuple{"2021-03-01", 40.0, 2},
                                   std::tuple{"2022-03-01", 0.5, 1}})
    Inserir("FuncContratoProf", {{"CodigoEmpresa", 1}, {"CodigoFuncContr", 1}, {"DataInicial", Data},
                                 {"CodigoProfTipoAula", Tipo}, {"ValorAula", Valor}, {"CodigoMotivo", 2},
                                 {"QtdeHoraDiaria", 600}});
  Salario("2020-01-02", 1000);
  DefinirParam("C4", "antes");
  DefinirParam("pTipoCons", "1");
  Rodar();
  EXPECT_EQ(Secoes(), (std::vector<int>{8, 37, 38, 38, 38}));
  EXPECT_EQ(Coluna(38, "C1"), (std::vector<std::string>{"02/01/2020", "01/03/2021", "01/03/2022"}));
  EXPECT_EQ(Coluna(38, "C2"), (std::vector<std::string>{"Regular", "Reforço", "Regular"}));
  EXPECT_EQ(Coluna(38, "C3"), (std::vector<std::string>{"R$ 1.234,50", "R$ 40,00", "R$ 0,50"}));
  EXPECT_EQ(Coluna(38, "C4"), (std::vector<std::string>{"antes", "antes", "antes"}));
  EXPECT_EQ(Coluna(38, "C5"), (std::vector<std::string>{"2", "2", "2"}));
  EXPECT_EQ(Coluna(38, "C6"), (std::vector<std::string>{"Promoção", "Promoção", "Promoção"}));
}

TEST_F(TBlocos, PositionHistory) {
  Exec("INSERT INTO Cargo VALUES (1, '7', 'Analista', '252105')");
  Inserir("FuncCargo", {{"CodigoEmpresa", 1}, {"CodigoFuncContr", 1}, {"DataInicial", "2021-07-01"},
                        {"CodigoCargo", "7"}, {"CodigoMotivo", 2}});
  DefinirParam("pTipoCons", "5");
  Rodar();
  const auto P = ParamsSecao(20);
  EXPECT_EQ(P["C1"], "01/07/2021");
  EXPECT_EQ(P["C2"], "7");
  EXPECT_EQ(P["C3"], "Analista");
  EXPECT_EQ(P["C4"], "2");
  EXPECT_EQ(P["C5"], "Promoção");
  EXPECT_EQ(P["C6"], "252105");
}

TEST_F(TBlocos, LeaveCaptionsOnlyWhenThereIsALine) {
  Exec("INSERT INTO Situacao VALUES (3, 'Doença')");
  InserirFuncionario(1, 2);
  Inserir("Afastamento", {{"CodigoEmpresa", 1}, {"CodigoFuncContr", 2}, {"DataAfast", "2022-04-10"},
                          {"DataTermino", "2022-04-20"}, {"CodigoSit", 3}});
  Inserir("Afastamento", {{"CodigoEmpresa", 1}, {"CodigoFuncContr", 2}, {"DataAfast", "2023-08-01"}, {"CodigoSit", 3}});
  for (const char* N : {"C1", "C2", "C3", "C4", "C5"}) DefinirParam(N, "antes");
  DefinirParam("pTipoCons", "2");
  Rodar();
  // The first employee has no leave: its record ends with the captions untouched.
  const auto P8 = ParamsSecao(8, 1);
  for (const char* N : {"C1", "C2", "C3", "C4", "C5"}) EXPECT_EQ(P8[N], "antes") << N;
  const auto H = ParamsSecao(13);
  EXPECT_EQ(H["C1"], "Afastamentos");
  EXPECT_EQ(H["C2"], "Data Afastamento");
  EXPECT_EQ(H["C3"], "Data Término");
  EXPECT_EQ(H["C4"], "Situação");
  EXPECT_EQ(H["C5"], "Descrição");
  EXPECT_EQ(Coluna(14, "C1"), (std::vector<std::string>{"10/04/2022", "01/08/2023"}));
  EXPECT_EQ(Coluna(14, "C2"), (std::vector<std::string>{"20/04/2022", ""}));
  EXPECT_EQ(Coluna(14, "C3"), (std::vector<std::string>{"3", "3"}));
  EXPECT_EQ(Coluna(14, "C4"), (std::vector<std::string>{"Doença", "Doença"}));
  EXPECT_EQ(Coluna(14, "C5"), (std::vector<std::string>{"Descrição", "Descrição"}));
}

TEST_F(TBlocos, VacationListPerEmployeeThroughTheBaseClass) {
  InserirFuncionario(1, 2);
  Inserir("PeriodoFerias", {{"CodigoEmpresa", 1}, {"CodigoFuncContr", 2}, {"DataInicial", "2021-01-02"},
                            {"DataFinal", "2022-01-01"}, {"DiasFaltas", 2}, {"DiasAfast", 3}, {"DiasLicRem", 4},
                            {"DiasLicMatern", 5}, {"DiasServMilit", 6}});
  Inserir("ReciboFerias", {{"CodigoEmpresa", 1}, {"CodigoFuncContr", 2}, {"DataInicial", "2021-01-02"},
                           {"DataInicialFerias", "2022-02-01"}, {"DataFinalFerias", "2022-03-02"},
                           {"DiasFerias", 20}, {"DiasAbono", 10}, {"TipoFerias", 1}});
  DefinirParam("pTipoCons", "3");
  Rodar();
  EXPECT_EQ(Secoes(), (std::vector<int>{8, 8, 15, 16}));
  int Ferias = 0;
  for (const auto& E : Eventos("sql")) Ferias += E["call"] == "ListarFerias";
  EXPECT_EQ(Ferias, 2);
  for (const auto& E : Eventos("section")) {
    if (E["n"] == 16) {
      EXPECT_EQ(E["via"], "base");
    }
    if (E["n"] == 15) {
      EXPECT_EQ(E["via"], "report");
    }
  }
  const auto P = ParamsSecao(16);
  const std::vector<std::pair<const char*, const char*>> Esperado = {
      {"C1", "02/01/2021"}, {"C2", "01/01/2022"}, {"C3", "01/02/2022"}, {"C4", "02/03/2022"},
      {"C5", "20"},         {"C6", "10"},         {"C7", "Individual"},          {"C8", "2"},
      {"C9", "3"},          {"C10", "4"},         {"C11", "5"},         {"C12", "6"}};
  for (const auto& [N, V] : Esperado) EXPECT_EQ(P[N], V) << N;
}

TEST_F(TBlocos, VacationLastTwoAndAPeriodNotYetTaken) {
  for (int Ano : {2020, 2021, 2022}) {
    const std::string Ini = std::to_string(Ano) + "-01-02", Fim = std::to_string(Ano + 1) + "-01-01";
    Inserir("PeriodoFerias", {{"CodigoEmpresa", 1}, {"CodigoFuncContr", 1}, {"DataInicial", Ini}, {"DataFinal", Fim}});
    if (Ano < 2022)
      Inserir("ReciboFerias", {{"CodigoEmpresa", 1}, {"CodigoFuncContr", 1}, {"DataInicial", Ini},
                               {"DataInicialFerias", std::to_string(Ano + 1) + "-02-01"},
                               {"DataFinalFerias", std::to_string(Ano + 1) + "-03-02"}, {"DiasFerias", 30}});
  }
  DefinirParam("pTipoCons", "3");
  const std::vector<std::pair<const char*, std::vector<std::string>>> Casos = {
      {"0", {"02/01/2020", "02/01/2021", "02/01/2022"}}, {"1", {"02/01/2021", "02/01/2022"}}};
  for (const auto& [Opcao, Periodos] : Casos) {
    SCOPED_TRACE(Opcao);
    DefinirParam("pListarHistorico", Opcao);
    Rodar();
    EXPECT_EQ(Coluna(16, "C1"), Periodos);
    // The period not yet taken has no vacation dates: nothing rather than the zero date.
    EXPECT_EQ(Coluna(16, "C3").back(), "");
    EXPECT_EQ(Coluna(16, "C4").back(), "");
    EXPECT_EQ(Coluna(16, "C5").back(), "");
    EXPECT_EQ(Coluna(16, "C3").front(), Periodos.size() == 3 ? "01/02/2021" : "01/02/2022");
  }
}

TEST_F(TBlocos, ScheduleLineLeavesC6) {
  Exec("INSERT INTO Escala (CodigoEscala, DescrEscala, CargaHorMensal, CargaHorDiaria) VALUES (9, 'Noturna', 220, 7.33)");
  Inserir("FuncEscala", {{"CodigoEmpresa", 1}, {"CodigoFuncContr", 1}, {"DataInicial", "2021-05-03"}, {"CodigoEscala", 9}});
  DefinirParam("C6", "antes");
  DefinirParam("pTipoCons", "6");
  Rodar();
  const auto P = ParamsSecao(22);
  EXPECT_EQ(P["C1"], "03/05/2021");
  EXPECT_EQ(P["C2"], "9");
  EXPECT_EQ(P["C3"], "Noturna");
  EXPECT_EQ(P["C4"], nFormatStr(MascaraHoras, Variant(220.0)));
  EXPECT_EQ(P["C5"], nFormatStr(MascaraHoras, Variant(7.33)));
  EXPECT_EQ(P["C6"], "antes");
  EXPECT_EQ(Conta(21), 1);
}

TEST_F(TBlocos, WorkplaceLine) {
  Exec("INSERT INTO Estabelecimento (CodigoEmpresa, CodigoEstab, NomeFantasia, InscrFederal) "
       "VALUES (1, 2, 'Filial Norte', '12.345.678/0002-71');"
       "INSERT INTO Organograma VALUES (1, '01.02', 'Vendas')");
  Inserir("FuncLocal", {{"CodigoEmpresa", 1}, {"CodigoFuncContr", 1}, {"DataTransf", "2022-09-15"},
                        {"CodigoEstab", 2}, {"ClassifOrgan", "01.02"}});
  DefinirParam("pTipoCons", "7");
  Rodar();
  const auto P = ParamsSecao(24);
  EXPECT_EQ(P["C1"], "15/09/2022");
  EXPECT_EQ(P["C2"], "2");
  EXPECT_EQ(P["C3"], "Filial Norte");
  EXPECT_EQ(P["C4"], "01.02");
  EXPECT_EQ(P["C5"], "Vendas");
  EXPECT_EQ(P["C6"], "12.345.678/0002-71");
  EXPECT_EQ(Conta(23), 1);
}

TEST_F(TBlocos, StabilityEndDateWholeStartDateCut) {
  Exec("INSERT INTO Estabilidade VALUES (4, 'Gestante')");
  Inserir("FuncEstabil", {{"CodigoEmpresa", 1}, {"CodigoFuncContr", 1}, {"DataInicial", "2022-01-10"},
                          {"DataFinal", "2022-12-31 00:00:00"}, {"CodigoEstabil", 4}});
  DefinirParam("pTipoCons", "8");
  Rodar();
  const auto H = ParamsSecao(13);
  const std::vector<std::pair<const char*, const char*>> Titulos = {
      {"C1", "Estabilidades"}, {"C2", "Data Inicial"}, {"C3", "Data Final"}, {"C4", "Estabilidade"}, {"C5", "Descrição"}};
  for (const auto& [N, V] : Titulos) EXPECT_EQ(H[N], V) << N;
  const auto P = ParamsSecao(14);
  EXPECT_EQ(P["C1"], "10/01/2022");
  EXPECT_EQ(P["C2"], "31/12/2022 00:00:00");
  EXPECT_EQ(P["C3"], "4");
  EXPECT_EQ(P["C4"], "Gestante");
  EXPECT_EQ(P["C5"], "Descrição");
}

TEST_F(TBlocos, ClassHoursOfAProfessor) {
  Inserir("FuncContratoProf", {{"CodigoEmpresa", 1}, {"CodigoFuncContr", 1}, {"DataInicial", "2020-01-02"},
                               {"CodigoProfTipoAula", 1}, {"ValorAula", 40}, {"QtdeHoraDiaria", 630}});
  Inserir("FuncContratoProf", {{"CodigoEmpresa", 1}, {"CodigoFuncContr", 1}, {"DataInicial", "2020-01-02"},
                               {"CodigoProfTipoAula", 2}, {"ValorAula", 40}, {"QtdeHoraDiaria", 45}});
  DefinirParam("C4", "antes");
  DefinirParam("pTipoCons", "6;10");
  Rodar();
  EXPECT_EQ(Secoes(), (std::vector<int>{8, 27, 28, 28}));
  const std::vector<std::pair<const char*, const char*>> Rotulos = {{"Etiqueta41", "Carga Horária por Tipo de Aula"},
                                                                    {"Etiqueta45", "Data Inicial"},
                                                                    {"Etiqueta43", "Tipo Aula"},
                                                                    {"Etiqueta42", "Carga Hora Semanal"},
                                                                    {"Etiqueta44", ""}};
  const std::vector<nlohmann::json> Cap = Eventos("caption");
  ASSERT_EQ(Cap.size(), Rotulos.size());
  for (std::size_t K = 0; K < Rotulos.size(); ++K) {
    EXPECT_EQ(Cap[K]["object"], Rotulos[K].first);
    EXPECT_EQ(Cap[K]["text"], Rotulos[K].second);
  }
  EXPECT_EQ(Coluna(28, "C1"), (std::vector<std::string>{"02/01/2020", "02/01/2020"}));
  EXPECT_EQ(Coluna(28, "C2"), (std::vector<std::string>{"Regular", "Reforço"}));
  EXPECT_EQ(Coluna(28, "C3"), (std::vector<std::string>{"10:30 por Semana", "00:45 por Semana"}));
  EXPECT_EQ(Coluna(28, "C4"), (std::vector<std::string>{"", ""}));
}

TEST_F(TBlocos, ClassHoursNeverShowThePreviousAnnotationOrCentredCaptions) {
  Exec("INSERT INTO Anotacao VALUES (3, 'Elogio')");
  InserirFuncionario(1, 2);  // not a professor: annotations and a weekly table come first
  Inserir("FuncAnotacao", {{"CodigoEmpresa", 1}, {"CodigoFuncContr", 1}, {"DataAnot", "2021-03-05 14:30:00"},
                           {"CodigoAnot", 3}, {"Observ", "de outra pessoa"}});
  Inserir("EscalaData", {{"CodigoEscala", 1}, {"Data", "2024-01-08"}, {"Seq", 1}, {"TipoHorario", 1},
                         {"HoraEntrada", 8}, {"HoraSaida", 12}, {"NumeroHoras", 4}});
  Inserir("FuncContratoProf", {{"CodigoEmpresa", 1}, {"CodigoFuncContr", 2}, {"DataInicial", "2020-01-02"},
                               {"CodigoProfTipoAula", 1}, {"ValorAula", 40}, {"QtdeHoraDiaria", 630}});
  DefinirParam("pTipoCons", "9;10");
  Rodar();
  EXPECT_EQ(Secoes(), (std::vector<int>{8, 27, 28, 29, 30, 8, 27, 28}));
  EXPECT_EQ(Coluna(28, "pObserv"), (std::vector<std::string>{"de outra pessoa", ""}));
  EXPECT_EQ(Coluna(27, "pDescrObserv"), (std::vector<std::string>{"Observação", " "}));
  // The alignment in force when the professor's heading is placed.
  std::map<std::string, std::string> Alinhamento;
  int Cabecalhos = 0;
  for (const auto& E : Eventos()) {
    if (E["ev"] == "property") Alinhamento[E["object"]] = E["value"];
    if (E["ev"] == "section" && E["n"] == 27 && ++Cabecalhos == 2) {
      for (const char* O : {"Etiqueta43", "Etiqueta42", "Etiqueta45"}) EXPECT_EQ(Alinhamento[O], "npqaLeft") << O;
    }
  }
}

}  // namespace

// Header fields of the main section: the composed address, the current hazard percentages, the
// schedule texts, the salary in words and the age at admission.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "PluginFixture.h"
#include "host/dados/Rotinas.h"

namespace {

class TCabecalho : public TFichaTeste {};

struct TCasoEndereco {
  TFichaTeste::TValores Colunas;
  const char* Esperado;
};

TEST_F(TCabecalho, AddressPiecesForEveryCombinationThatMatters) {
  const std::vector<TCasoEndereco> Casos = {
      {{}, "Rua: das Flores, 100, Centro, Curitiba - PR - 80.000-000"},
      {{{"CodigoTipoLograd", Variant()}, {"Endereco", ""}, {"Numero", ""}, {"Bairro", ""}, {"NomeMunic", ""},
        {"SiglaEstado", ""}, {"CEP", " .   -   "}},
       ""},
      {{{"Complemento", "Casa 2"}, {"Bairro", ""}}, "Rua: das Flores, 100, Casa 2, Curitiba - PR - 80.000-000"},
      {{{"Complemento", "Casa 2"}}, "Rua: das Flores, 100, Casa 2, Centro, Curitiba - PR - 80.000-000"},
      {{{"Complemento", "Casa 2"}, {"Bairro", ""}, {"NomeMunic", ""}}, "Rua: das Flores, 100, Casa 2 - PR - 80.000-000"},
      {{{"SiglaEstado", ""}}, "Rua: das Flores, 100, Centro, Curitiba - 80.000-000"},
      {{{"CEP", ""}}, "Rua: das Flores, 100, Centro, Curitiba - PR"},
      {{{"CEP", " .   -   "}, {"CodigoTipoLograd", 2}}, "Avenida: das Flores, 100, Centro, Curitiba - PR"},
      {{{"Numero", " "}, {"CEP", ".-"}}, "Rua: das Flores,  , Centro, Curitiba - PR"},
      {{{"CEP", "80000-000"}, {"NomeMunic", ""}}, "Rua: das Flores, 100, Centro,  - PR - 80000-000"},
  };
  for (std::size_t I = 0; I < Casos.size(); ++I) InserirFuncionario(1, static_cast<int>(I) + 1, Casos[I].Colunas);
  DefinirParam("pTipoCons", " ");
  Rodar();
  for (std::size_t I = 0; I < Casos.size(); ++I)
    EXPECT_EQ(ParamSecao(8, "pEnderecoCompleto", static_cast<int>(I)), Casos[I].Esperado) << "case " << I;
}

TEST_F(TCabecalho, HazardPercentagesComeFromTheLatestRowOnly) {
  const char* const SQL =
      "select F.PERCPERICUL ,F.PERCINSALUB from FUNCADICIONAL F where CODIGOEMPRESA = :pCodigoEmpresa and "
      "CodigoFuncContr = :pCodigoFuncContr and F.DATAINICIAL = (select max(FC.DATAINICIAL) from FUNCADICIONAL FC "
      "where FC.CodigoFuncContr = F.CodigoFuncContr and FC.CodigoEmpresa = F.CodigoEmpresa)";
  for (int C = 1; C <= 5; ++C) InserirFuncionario(1, C);
  InserirFuncionario(2, 1);
  Exec(
      "insert into FUNCADICIONAL (CODIGOEMPRESA, CODIGOFUNCCONTR, DATAINICIAL, PERCINSALUB, PERCPERICUL) values"
      " (1, 1, '2020-01-01', 40, 30), (1, 1, '2023-05-01', 20, 0),"  // the older row is history only
      " (1, 3, '2021-01-01', 0, 30),"
      " (1, 4, '2021-01-01', 5.5, 1234.5),"
      " (1, 5, '2021-01-01', 0, 0),"
      " (2, 1, '2021-01-01', 10, 10);");
  DefinirParam("pTipoCons", " ");
  Rodar();
  struct {
    const char* Insalubridade;
    const char* Periculosidade;
  } const Esperado[] = {{"20,00 %", ""}, {"", ""}, {"", "30,00 %"}, {"5,50 %", "1234,50 %"}, {"", ""}, {"10,00 %", "10,00 %"}};
  for (int I = 0; I < 6; ++I) {
    EXPECT_EQ(ParamSecao(8, "pInsalubridade", I), Esperado[I].Insalubridade) << I;
    EXPECT_EQ(ParamSecao(8, "pPericulosidade", I), Esperado[I].Periculosidade) << I;
  }
  // One statement for the run: opened for the first employee, re-run for each of the others.
  std::vector<std::string> Chamadas;
  for (const auto& E : Eventos("sql"))
    if (E["text"] == SQL) Chamadas.push_back(E["call"]);
  EXPECT_EQ(Chamadas, std::vector<std::string>({"ExecutarSQL", "RefreshSQL", "RefreshSQL", "RefreshSQL",
                                                "RefreshSQL", "RefreshSQL"}));
}

TEST_F(TCabecalho, AWeeklyScheduleShowsItsDayGroupsAndAnyOtherItsWorkingDays) {
  InserirFuncionario(1, 1, {{"CodigoEscala", 1}});
  InserirFuncionario(1, 2, {{"CodigoEscala", 2}});
  InserirFuncionario(1, 3, {{"CodigoEscala", Variant()}});
  DefinirParam("pTipoCons", " ");
  Rodar();
  TnHorarioResumido Horarios(&Conexao());
  const std::string Semanal = Horarios.Escalas(1, 4, false);
  ASSERT_FALSE(Semanal.empty());
  EXPECT_EQ(ParamSecao(8, "pHorarioSemanal", 0), Semanal);
  EXPECT_EQ(ParamSecao(8, "pHorarioSemanal", 1), "Horário Dias Uteis: " + Horarios.DiasUteis(2, false));
  EXPECT_NE(ParamSecao(8, "pHorarioSemanal", 1), ParamSecao(8, "pHorarioSemanal", 0));
  EXPECT_EQ(ParamSecao(8, "pHorarioSemanal", 2).rfind("Horário Dias Uteis: ", 0), 0u);
  for (int I = 0; I < 3; ++I) {
    EXPECT_EQ(ParamSecao(8, "pHorarioSabado", I), "Compensado");
    EXPECT_EQ(ParamSecao(8, "pRepouso", I), "");
  }
}

TEST_F(TCabecalho, TheScheduleTestFollowsTheCycleLengthNotTheCode) {
  Exec("update Escala set TotalDias = 2 where CodigoEscala = 1; update Escala set TotalDias = 7 where CodigoEscala = 2;");
  InserirFuncionario(1, 1, {{"CodigoEscala", 1}});
  InserirFuncionario(1, 2, {{"CodigoEscala", 2}});
  DefinirParam("pTipoCons", " ");
  Rodar();
  TnHorarioResumido Horarios(&Conexao());
  EXPECT_EQ(ParamSecao(8, "pHorarioSemanal", 0), "Horário Dias Uteis: " + Horarios.DiasUteis(1, false));
  EXPECT_EQ(ParamSecao(8, "pHorarioSemanal", 1), Horarios.Escalas(2, 4, false));
}

TEST_F(TCabecalho, SalaryInWordsAndAgeAtAdmissionZeroPadded) {
  InserirFuncionario(1, 1, {{"ValorSal", 1492.0}, {"DataNasc", "2015-01-02"}, {"DataAdm", "2020-01-02"}});
  InserirFuncionario(1, 2, {{"ValorSal", 2500.5}, {"DataNasc", "2000-06-10"}, {"DataAdm", "2017-06-10"}});
  InserirFuncionario(1, 3, {{"DataNasc", "2000-06-10"}, {"DataAdm", "2017-06-09"}});  // birthday not reached
  InserirFuncionario(1, 4, {{"DataNasc", Variant()}, {"DataAdm", "2017-06-09"}});      // no birth date
  DefinirParam("pTipoCons", " ");
  Rodar();
  EXPECT_EQ(ParamSecao(8, "pSalExtenso", 0), ValorPorExtenso(1492.0, "real", "reais"));
  EXPECT_EQ(ParamSecao(8, "pSalExtenso", 1), ValorPorExtenso(2500.5, "real", "reais"));
  EXPECT_NE(ParamSecao(8, "pSalExtenso", 0), ParamSecao(8, "pSalExtenso", 1));
  EXPECT_EQ(ParamSecao(8, "pIdade", 0), "05");
  EXPECT_EQ(ParamSecao(8, "pIdade", 1), "17");
  EXPECT_EQ(ParamSecao(8, "pIdade", 2), "16");
  EXPECT_EQ(ParamSecao(8, "pIdade", 3), "");
}

}  // namespace

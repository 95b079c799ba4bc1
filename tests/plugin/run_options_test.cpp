// The options read at set-up: the last-two option, the union variant, the layout, the union types
// and the history choice, and what a report without an option does.
#include <gtest/gtest.h>
#include "support/CaseName.h"
#include <algorithm>
#include <optional>
#include <string>
#include <vector>
#include "PluginFixture.h"

namespace {

class TOpcoes : public TFichaTeste {
 protected:
  void SetUp() override {
    TFichaTeste::SetUp();
    InserirFuncionario(1, 1);
    DefinirParam("pImprimirRodape", "0");
    DefinirParam("pTipoCons", " ");
  }
  // Runs once with the option holding the value, or removed from the report for good (nullopt);
  // the fields the run left.
  TCamposFinais RodarCom(const std::string& AParam, const std::optional<std::string>& AValor) {
    if (AValor)
      DefinirParam(AParam, *AValor);
    else
      RemoverParam(AParam);
    EspiarCampos();
    Rodar();
    EXPECT_TRUE(CamposFinais().Capturado);
    return CamposFinais();
  }
  bool Consultou(const std::string& AScript) const {
    const auto S = Sqls();
    return std::find(S.begin(), S.end(), AScript) != S.end();
  }
};

TEST_F(TOpcoes, LastTwoOnlyWhenTheOptionIsExactlyOne) {
  const std::vector<std::pair<std::optional<std::string>, bool>> Casos = {
      {"1", true}, {"0", false}, {"", false}, {"x", false}, {"true", false}, {" 1", false}, {std::nullopt, false}};
  for (const auto& [Valor, Esperado] : Casos)
    EXPECT_EQ(RodarCom("pListarHistorico", Valor).ListarHistoricoUltimosDois, Esperado) << Valor.value_or("<absent>");
}

TEST_F(TOpcoes, TheLastTwoOptionChoosesTheHistoryScript) {
  Exec("insert into FuncSalario (CodigoEmpresa, CodigoFuncContr, DataInicial, ValorSal, TipoSalario) values"
       " (1, 1, '2020-01-02', 1500, 1)");
  DefinirParam("pTipoCons", "1");
  DefinirParam("pListarHistorico", "1");
  Rodar();
  EXPECT_TRUE(Consultou("FuncSalarioUltimosDoisHistoricos"));
  EXPECT_FALSE(Consultou("FuncSalario05"));
  DefinirParam("pListarHistorico", "S");
  Rodar();
  EXPECT_TRUE(Consultou("FuncSalario05"));
  EXPECT_FALSE(Consultou("FuncSalarioUltimosDoisHistoricos"));
}

TEST_F(TOpcoes, UnionVariantIsTheNumberOrTwo) {
  const std::vector<std::pair<std::optional<std::string>, int>> Casos = {
      {"", 2}, {"0", 0}, {"1", 1}, {"7", 7}, {"2", 2}, {"abc", 2}, {"1.5", 2}, {"256", 2}, {"-1", 2}, {std::nullopt, 2}};
  for (const auto& [Valor, Esperado] : Casos)
    EXPECT_EQ(RodarCom("pListarHistoricoSindical", Valor).ListarHistoricoSindical, Esperado)
        << Valor.value_or("<absent>");
}

TEST_F(TOpcoes, LayoutIsTakenAsGivenWithinItsRange) {
  const std::vector<std::pair<std::string, int>> Casos = {{"0", 0}, {"2", 2}, {"4", 4}, {" 3 ", 3}, {"7", 0}, {"-2", 0}};
  for (const auto& [Valor, Esperado] : Casos) EXPECT_EQ(RodarCom("pImprimirRodape", Valor).Modelo, Esperado) << Valor;
}

TEST_F(TOpcoes, ABlankUnionTypeListMeansAllFiveTypes) {
  DefinirParam("pTipoCons", "4");
  auto ConsultaSindical = [this](const std::string& ATipos) {
    DefinirParam("pTipoGRCSCHeck", ATipos);
    Rodar();
    for (const auto& E : Eventos("sql")) {
      const std::string T = E["text"];
      if (E["call"] == "ExecutarSQL" && T.find("GRCS") != std::string::npos) return T;
    }
    ADD_FAILURE() << "no union contribution query for " << ATipos;
    return std::string();
  };
  const std::string Todos = ConsultaSindical("1;2;3;4;5");
  EXPECT_EQ(ConsultaSindical("   "), Todos);
  EXPECT_EQ(ConsultaSindical(""), Todos);
  EXPECT_NE(ConsultaSindical("2"), Todos);
}

TEST_F(TOpcoes, HistoryCodesAreMatchedWholeSoOneIsNotTen) {
  Exec("insert into FuncSalario (CodigoEmpresa, CodigoFuncContr, DataInicial, ValorSal, TipoSalario) values"
       " (1, 1, '2020-01-02', 1500, 1)");
  struct TCaso {
    const char* TipoCons;
    bool Salario, CargaHoraria;
  };
  for (const TCaso& Caso : {TCaso{"1", true, false}, TCaso{"10", false, true}, TCaso{"1;10", true, true},
                            TCaso{"0;11", false, false}, TCaso{"", false, false}, TCaso{" 1", false, false}}) {
    DefinirParam("pTipoCons", Caso.TipoCons);
    Rodar();
    EXPECT_EQ(Consultou("FuncSalario05"), Caso.Salario) << Caso.TipoCons;
    EXPECT_EQ(Consultou("FuncEscala07"), Caso.CargaHoraria) << Caso.TipoCons;
  }
}

// Options always read must exist; the two optional ones and the professor switch may be missing.
class TOpcaoObrigatoria : public TOpcoes, public ::testing::WithParamInterface<const char*> {};

TEST_P(TOpcaoObrigatoria, AMissingRequiredOptionIsTheHostsErrorNamingIt) {
  RemoverParam(GetParam());
  EspiarCampos();
  try {
    Rodar();
    ADD_FAILURE() << "no error";
  } catch (const ENotFound& E) {
    EXPECT_NE(E.Message().find(GetParam()), std::string::npos) << E.Message();
  }
  EXPECT_TRUE(Secoes().empty());
  ASSERT_TRUE(CamposFinais().Capturado);
  EXPECT_FALSE(CamposFinais().HorarioResumidoVivo);
  EXPECT_FALSE(CamposFinais().AlgumDataSetVivo);
}

INSTANTIATE_TEST_SUITE_P(Opcoes, TOpcaoObrigatoria,
                         ::testing::Values("pParente", "pTipoCons", "pTipoGRCSCHeck", "pImprimirRodape",
                                           "pCodigoFuncContr"),
                         [](const auto& I) { return CaseName(I, I.param); });

TEST_F(TOpcoes, ARecordWithoutTheOptionalParametersStillPrints) {
  RemoverParam("pListarHistorico");
  RemoverParam("pListarHistoricoSindical");
  RemoverParam("pRelatorioProfessor");
  Rodar();
  EXPECT_EQ(Secoes(), std::vector<int>({8}));
}

}  // namespace

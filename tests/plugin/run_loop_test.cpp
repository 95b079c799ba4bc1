// The employee loop: the sections each layout prints and through which call, page ends between
// records, progress counts and the user's stop.
#include <gtest/gtest.h>
#include "support/CaseName.h"
#include <string>
#include <vector>
#include "PluginFixture.h"

namespace {

using Seq = std::vector<std::string>;

class TLaco : public TFichaTeste {};

struct TCasoModelo {
  const char* Modelo;
  const char* TipoCons;
  Seq Esperado;
};

class TLacoModelos : public TFichaTeste, public ::testing::WithParamInterface<TCasoModelo> {};

TEST_P(TLacoModelos, OneEmployeePrintsTheLayoutsSections) {
  const TCasoModelo& Caso = GetParam();
  InserirFuncionario(1, 10);
  DefinirParam("pImprimirRodape", Caso.Modelo);
  DefinirParam("pTipoCons", Caso.TipoCons);
  Rodar();
  EXPECT_EQ(Sequencia(), Caso.Esperado);
  // The main section goes through the record class's own call, the closing one through the report.
  for (const auto& E : Eventos("section"))
    EXPECT_EQ(E["via"], E["n"] == 8 ? "base" : "report") << E["n"];
  ASSERT_EQ(Progressos().size(), 1u);
  EXPECT_EQ(Progressos()[0].Done, 1);
  EXPECT_EQ(Progressos()[0].Total, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Modelos, TLacoModelos,
    ::testing::Values(TCasoModelo{"0", " ", {"8"}}, TCasoModelo{"0", "", {"8", "pageend"}},
                      TCasoModelo{"1", " ", {"8", "9"}}, TCasoModelo{"1", "", {"8", "9", "pageend"}},
                      TCasoModelo{"2", " ", {"8", "10"}}, TCasoModelo{"2", "", {"8", "10", "pageend"}},
                      TCasoModelo{"3", " ", {"8", "9"}}, TCasoModelo{"3", "", {"8", "9", "pageend"}},
                      TCasoModelo{"4", " ", {"8", "10"}}, TCasoModelo{"4", "", {"8", "10", "pageend"}},
                      TCasoModelo{"7", " ", {"8"}}, TCasoModelo{"7", "", {"8", "pageend"}},
                      TCasoModelo{"-1", "", {"8", "pageend"}}, TCasoModelo{"300", "", {"8", "pageend"}}),
                         [](const auto& I) { return CaseName(I, std::string("modelo") + I.param.Modelo + (*I.param.TipoCons != 0 ? "_historicos_em_branco" : "_historicos_vazios")); });

TEST_F(TLaco, ThreeEmployeesEachEndTheirPageAfterTheProgressCall) {
  InserirFuncionario(1, 10);
  InserirFuncionario(1, 20);
  InserirFuncionario(2, 10);
  DefinirParam("pImprimirRodape", "1");
  DefinirParam("pTipoCons", "");
  Rodar();
  std::vector<std::string> Tipos;
  for (const auto& E : Eventos()) {
    const std::string T = E["ev"];
    if (T == "section") Tipos.push_back(std::to_string(E["n"].get<int>()));
    if (T == "progress") Tipos.push_back("progress " + std::to_string(E["done"].get<int>()) + "/" +
                                         std::to_string(E["total"].get<int>()));
    if (T == "pageend") Tipos.push_back("pageend");
  }
  EXPECT_EQ(Tipos, Seq({"8", "9", "progress 1/3", "pageend", "8", "9", "progress 2/3", "pageend", "8", "9",
                        "progress 3/3", "pageend"}));
  EXPECT_EQ(Pages().PageCount(), 3);
}

TEST_F(TLaco, AStopAtTheFirstOfThreeEndsTheRunNormallyWithoutAPageEnd) {
  InserirFuncionario(1, 10);
  InserirFuncionario(1, 20);
  InserirFuncionario(1, 30);
  DefinirParam("pImprimirRodape", "2");
  DefinirParam("pTipoCons", "");
  PararNoProgresso(1);
  EspiarCampos();
  EXPECT_NO_THROW(Rodar());
  EXPECT_EQ(Sequencia(), Seq({"8", "10"}));
  ASSERT_EQ(Progressos().size(), 1u);
  EXPECT_TRUE(Progressos()[0].Answer);
  EXPECT_EQ(Progressos()[0].Total, 3);
  ASSERT_TRUE(CamposFinais().Capturado);
  EXPECT_FALSE(CamposFinais().AlgumDataSetVivo);
  EXPECT_FALSE(CamposFinais().HorarioResumidoVivo);
  EXPECT_FALSE(CamposFinais().UtilSQLVivo);
}

TEST_F(TLaco, AStopAtTheLastCallStillSkipsOnlyThatPageEnd) {
  InserirFuncionario(1, 10);
  InserirFuncionario(1, 20);
  DefinirParam("pImprimirRodape", "0");
  DefinirParam("pTipoCons", "");
  PararNoProgresso(2);
  Rodar();
  EXPECT_EQ(Sequencia(), Seq({"8", "pageend", "8"}));
}

TEST_F(TLaco, OneBlankPrintsRecordsBackToBackButTwoBlanksDoNot) {
  InserirFuncionario(1, 10);
  InserirFuncionario(1, 20);
  DefinirParam("pImprimirRodape", "0");
  DefinirParam("pTipoCons", " ");
  Rodar();
  EXPECT_EQ(Sequencia(), Seq({"8", "8"}));
  DefinirParam("pTipoCons", "  ");
  Rodar();
  EXPECT_EQ(Sequencia(), Seq({"8", "pageend", "8", "pageend"}));
}

// The layout option is read once per run, so a bad value fails before anything is printed.
TEST_F(TLaco, ALayoutThatIsNoNumberEndsTheRunWithTheHostsError) {
  InserirFuncionario(1, 10);
  DefinirParam("pImprimirRodape", "x");
  EXPECT_THROW(Rodar(), EConvertError);
  EXPECT_TRUE(Secoes().empty());
}

}  // namespace

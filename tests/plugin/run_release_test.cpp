// What a run leaves behind: nothing, whether it ends normally, by the user's stop or by an error
// anywhere, and an error reaches the caller as it was raised. The sanitizer build adds the leak check
// for the run's own working datasets.
#include <gtest/gtest.h>
#include <string>
#include <typeinfo>
#include "PluginFixture.h"
#include "nrwBaseDllReg/nrwBaseDllReg.h"

namespace {

class ETesteHost : public Exception {
  using Exception::Exception;
};

class TLiberacao : public TFichaTeste {
 protected:
  void SetUp() override {
    TFichaTeste::SetUp();
    InserirFuncionario(1, 1);
    InserirFuncionario(1, 2);
    InserirFuncionario(1, 3);
    InserirDependente(1, 1, 1, "Filho", "01", 1);
    Exec("insert into FUNCADICIONAL (CODIGOEMPRESA, CODIGOFUNCCONTR, DATAINICIAL, PERCINSALUB) values"
         " (1, 1, '2021-01-01', 20), (1, 2, '2021-01-01', 40)");
    EspiarCampos();  // default options: every history and the history layout, so every dataset opens
  }
  void EsperarNadaVivo() {
    ASSERT_TRUE(CamposFinais().Capturado);
    EXPECT_FALSE(CamposFinais().AlgumDataSetVivo);
    EXPECT_FALSE(CamposFinais().HorarioResumidoVivo);
    EXPECT_FALSE(CamposFinais().UtilSQLVivo);
  }
};

TEST_F(TLiberacao, ANormalEndReleasesEverything) {
  Rodar();
  EXPECT_EQ(Progressos().size(), 3u);
  EsperarNadaVivo();
}

TEST_F(TLiberacao, AQueryFailingForTheSecondEmployeeEndsTheRunAndStillReleases) {
  AoProgresso([this](int ACall) {
    if (ACall == 1) Exec("drop table FUNCADICIONAL");
  });
  try {
    Rodar();
    ADD_FAILURE() << "no error";
  } catch (const Exception& E) {
    EXPECT_EQ(typeid(E), typeid(EDatabaseError));
    EXPECT_NE(E.Message().find("FUNCADICIONAL"), std::string::npos) << E.Message();
  }
  EXPECT_EQ(Secoes().front(), 8);
  int Principais = 0;
  for (int S : Secoes()) Principais += S == 8;
  EXPECT_EQ(Principais, 1);  // the first record is printed, the second never reaches its main section
  EXPECT_EQ(Progressos().size(), 1u);
  EsperarNadaVivo();
}

TEST_F(TLiberacao, TheHostsOwnErrorPassesThroughUnchanged) {
  AoProgresso([](int ACall) {
    if (ACall == 2) throw ETesteHost("falha do host");
  });
  try {
    Rodar();
    ADD_FAILURE() << "no error";
  } catch (const ETesteHost& E) {
    EXPECT_EQ(E.Message(), "falha do host");
  }
  EsperarNadaVivo();
}

TEST_F(TLiberacao, AFailureWhileOpeningTheSchedulesReleasesTheSummariser) {
  Conexao().Scripts().Adicionar("Escala02", "select CodigoEscala from TabelaQueNaoExiste");
  EXPECT_THROW(Rodar(), EDatabaseError);
  EXPECT_TRUE(Secoes().empty());
  EsperarNadaVivo();
}

TEST_F(TLiberacao, AFailureWhileOpeningTheDependentsReleasesWhatSetUpOpened) {
  Exec("drop table Dependente");
  EXPECT_THROW(Rodar(), EDatabaseError);
  EXPECT_TRUE(Secoes().empty());
  EsperarNadaVivo();
}

TEST_F(TLiberacao, AStopReleasesEverything) {
  PararNoProgresso(2);
  Rodar();
  EXPECT_EQ(Progressos().size(), 2u);
  EsperarNadaVivo();
}

// Rodar always hands the report its dataset; this call goes straight to the export without one.
TEST_F(TLiberacao, AReportWithoutItsEmployeeDatasetFailsAndLeavesNothing) {
  Rodar();  // leaves the spying class in the class reference and the report without a dataset
  ASSERT_EQ(Report().DataSet(), nullptr);
  CamposFinais() = TCamposFinais();
  const std::size_t SecoesAntes = Secoes().size();
  try {
    Imprimir(&Report());
    ADD_FAILURE() << "no error";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "O relatório não tem o conjunto de dados dos funcionários.");
  }
  EXPECT_EQ(Secoes().size(), SecoesAntes);
  EsperarNadaVivo();
}

TEST_F(TLiberacao, AnEmptyEmployeeDatasetTouchesNothingAndPrintsNothing) {
  DefinirParam("pCodigoEmpresa", "99");
  Rodar();
  EXPECT_TRUE(Eventos().empty()) << Eventos().front().dump();
  EsperarNadaVivo();
  EXPECT_EQ(CamposFinais().Modelo, 0);  // the run ended before the layout was read
}

}  // namespace

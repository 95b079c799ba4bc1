// What a run leaves behind: nothing, whether it ends normally, by the user's stop or by an error
// anywhere, and an error reaches the caller as it was raised. The sanitizer build adds the leak check
// for the run's own working datasets.
#include <gtest/gtest.h>
#include <string>
#include <typeinfo>
#include "PluginFixture.h"
#include "nrwBaseDllReg/nrwBaseDllReg.h"

namespace {

class ETestHost : public Exception {
  using Exception::Exception;
};

class TRelease : public TRecordTest {
 protected:
  void SetUp() override {
    TRecordTest::SetUp();
    InsertEmployee(1, 1);
    InsertEmployee(1, 2);
    InsertEmployee(1, 3);
    InsertDependent(1, 1, 1, "Filho", "01", 1);
    Exec(
        "insert into FUNCADICIONAL (CODIGOEMPRESA, CODIGOFUNCCONTR, DATAINICIAL, PERCINSALUB) values"
        " (1, 1, '2021-01-01', 20), (1, 2, '2021-01-01', 40)");
    PeekFields();  // default options: every history and the history layout, so every dataset opens
  }
  void ExpectNothingAlive() {
    ASSERT_TRUE(FinalFields().Captured);
    EXPECT_FALSE(FinalFields().AnyDataSetAlive);
    EXPECT_FALSE(FinalFields().HorarioResumidoAlive);
    EXPECT_FALSE(FinalFields().UtilSQLAlive);
  }
};

TEST_F(TRelease, ANormalEndReleasesEverything) {
  RunProgram();
  EXPECT_EQ(Progresses().size(), 3u);
  ExpectNothingAlive();
}

TEST_F(TRelease, AQueryFailingForTheSecondEmployeeEndsTheRunAndStillReleases) {
  OnProgress([this](int ACall) {
    if (ACall == 1) Exec("drop table FUNCADICIONAL");
  });
  try {
    RunProgram();
    ADD_FAILURE() << "no error";
  } catch (const Exception& E) {
    EXPECT_EQ(typeid(E), typeid(EDatabaseError));
    EXPECT_NE(E.Message().find("FUNCADICIONAL"), std::string::npos) << E.Message();
  }
  EXPECT_EQ(Sections().front(), 8);
  int Main = 0;
  for (int S : Sections()) Main += S == 8;
  EXPECT_EQ(Main, 1);  // the first record is printed, the second never reaches its main section
  EXPECT_EQ(Progresses().size(), 1u);
  ExpectNothingAlive();
}

TEST_F(TRelease, TheHostsOwnErrorPassesThroughUnchanged) {
  OnProgress([](int ACall) {
    if (ACall == 2) throw ETestHost("falha do host");
  });
  try {
    RunProgram();
    ADD_FAILURE() << "no error";
  } catch (const ETestHost& E) {
    EXPECT_EQ(E.Message(), "falha do host");
  }
  ExpectNothingAlive();
}

TEST_F(TRelease, AFailureWhileOpeningTheSchedulesReleasesTheSummariser) {
  Connection().Scripts().Add("Escala02", "select CodigoEscala from TabelaQueNaoExiste");
  EXPECT_THROW(RunProgram(), EDatabaseError);
  EXPECT_TRUE(Sections().empty());
  ExpectNothingAlive();
}

TEST_F(TRelease, AFailureWhileOpeningTheDependentsReleasesWhatSetUpOpened) {
  Exec("drop table Dependente");
  EXPECT_THROW(RunProgram(), EDatabaseError);
  EXPECT_TRUE(Sections().empty());
  ExpectNothingAlive();
}

TEST_F(TRelease, AStopReleasesEverything) {
  StopOnProgress(2);
  RunProgram();
  EXPECT_EQ(Progresses().size(), 2u);
  ExpectNothingAlive();
}

// Rodar always hands the report its dataset; this call goes straight to the export without one.
TEST_F(TRelease, AReportWithoutItsEmployeeDatasetFailsAndLeavesNothing) {
  RunProgram();  // leaves the spying class in the class reference and the report without a dataset
  ASSERT_EQ(Report().DataSet(), nullptr);
  FinalFields() = TFinalFields();
  const std::size_t SectionsBefore = Sections().size();
  try {
    Imprimir(&Report());
    ADD_FAILURE() << "no error";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "O relatório não tem o conjunto de dados dos funcionários.");
  }
  EXPECT_EQ(Sections().size(), SectionsBefore);
  ExpectNothingAlive();
}

TEST_F(TRelease, AnEmptyEmployeeDatasetTouchesNothingAndPrintsNothing) {
  DefineParam("pCodigoEmpresa", "99");
  RunProgram();
  EXPECT_TRUE(Events().empty()) << Events().front().dump();
  ExpectNothingAlive();
  EXPECT_EQ(FinalFields().Modelo, 0);  // the run ended before the layout was read
}

}  // namespace

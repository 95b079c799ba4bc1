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

// Changes one option at a time, runs the program and looks either at the fields the run left or at
// the scripts it queried. SetUp gives a quiet starting point: one employee, layout 0 and a blank
// history choice, so that section 8 is all that prints. RunWith serves options that end up in a
// field, Queried those that show in the choice of a script. Several runs may follow each other in
// one test, and an option keeps its value until it is defined again or removed.
class TOptions : public TRecordTest {
 protected:
  void SetUp() override {
    TRecordTest::SetUp();
    // At least one record is needed: with an empty employee dataset the run ends before it reads
    // the layout.
    InsertEmployee(1, 1);
    DefineParam("pImprimirRodape", "0");
    DefineParam("pTipoCons", " ");
  }
  // Runs once with the option holding the value, or removed from the report for good (nullopt);
  // the fields the run left.
  TFinalFields RunWith(const std::string& AParam, const std::optional<std::string>& AValue) {
    if (AValue)
      DefineParam(AParam, *AValue);
    else
      RemoveParam(AParam);
    // Has to come before the run, which is when the fields are captured.
    PeekFields();
    RunProgram();
    EXPECT_TRUE(FinalFields().Captured);
    return FinalFields();
  }
  // Matches the whole recorded text, so "FuncSalario05" is not found inside a longer one.
  bool Queried(const std::string& AScript) const {
    const auto S = Sqls();
    return std::find(S.begin(), S.end(), AScript) != S.end();
  }
};

TEST_F(TOptions, LastTwoOnlyWhenTheOptionIsExactlyOne) {
  // The text is compared as it stands: " 1" is not trimmed and "true" does not count. The absent
  // option comes last because the removal outlasts its run.
  const std::vector<std::pair<std::optional<std::string>, bool>> Cases = {
      {"1", true}, {"0", false}, {"", false}, {"x", false}, {"true", false}, {" 1", false}, {std::nullopt, false}};
  for (const auto& [Valor, Expected] : Cases)
    EXPECT_EQ(RunWith("pListarHistorico", Valor).ListLastTwoHistory, Expected) << Valor.value_or("<absent>");
}

TEST_F(TOptions, TheLastTwoOptionChoosesTheHistoryScript) {
  Exec(
      "insert into FuncSalario (CodigoEmpresa, CodigoFuncContr, DataInicial, ValorSal, TipoSalario) values"
      " (1, 1, '2020-01-02', 1500, 1)");
  DefineParam("pTipoCons", "1");
  DefineParam("pListarHistorico", "1");
  RunProgram();
  EXPECT_TRUE(Queried("FuncSalarioUltimosDoisHistoricos"));
  EXPECT_FALSE(Queried("FuncSalario05"));
  // Any text but "1" selects the full history. The checks below also show that Queried sees just
  // the latest run.
  DefineParam("pListarHistorico", "S");
  RunProgram();
  EXPECT_TRUE(Queried("FuncSalario05"));
  EXPECT_FALSE(Queried("FuncSalarioUltimosDoisHistoricos"));
}

TEST_F(TOptions, UnionVariantIsTheNumberOrTwo) {
  // Numbers are passed on without a check against known variants, so 7 stays 7. Text that is no
  // whole number, a negative number and 256 fall back to 2; in particular 256 does not wrap around
  // to 0.
  const std::vector<std::pair<std::optional<std::string>, int>> Cases = {
      {"", 2},    {"0", 0},   {"1", 1},   {"7", 7},  {"2", 2},
      {"abc", 2}, {"1.5", 2}, {"256", 2}, {"-1", 2}, {std::nullopt, 2}};
  for (const auto& [Valor, Expected] : Cases)
    EXPECT_EQ(RunWith("pListarHistoricoSindical", Valor).ListUnionHistory, Expected) << Valor.value_or("<absent>");
}

TEST_F(TOptions, LayoutIsTakenAsGivenWithinItsRange) {
  // Blanks around the number are accepted here, unlike for the last-two option. Numbers outside
  // the layouts become 0, while a text that is no number ends the run with an error.
  const std::vector<std::pair<std::string, int>> Cases = {{"0", 0},   {"2", 2}, {"4", 4},
                                                          {" 3 ", 3}, {"7", 0}, {"-2", 0}};
  for (const auto& [Valor, Expected] : Cases) EXPECT_EQ(RunWith("pImprimirRodape", Valor).Modelo, Expected) << Valor;
}

TEST_F(TOptions, ABlankUnionTypeListMeansAllFiveTypes) {
  DefineParam("pTipoCons", "4");
  // Runs with the given types and returns the first opened statement that mentions GRCS. The
  // chosen types show in its text, so comparing two texts compares two selections.
  auto UnionQuery = [this](const std::string& ATypes) {
    DefineParam("pTipoGRCSCHeck", ATypes);
    RunProgram();
    for (const auto& E : Events("sql")) {
      const std::string T = E["text"];
      if (E["call"] == "ExecutarSQL" && T.find("GRCS") != std::string::npos) return T;
    }
    // A failed EXPECT or ADD_FAILURE lets the lambda go on and return a text; a fatal ASSERT would
    // not compile in a function that returns a value.
    ADD_FAILURE() << "no union contribution query for " << ATypes;
    return std::string();
  };
  const std::string All = UnionQuery("1;2;3;4;5");
  EXPECT_EQ(UnionQuery("   "), All);
  EXPECT_EQ(UnionQuery(""), All);
  // Shows that the text does depend on the types; otherwise the two equalities above would hold
  // trivially.
  EXPECT_NE(UnionQuery("2"), All);
}

TEST_F(TOptions, HistoryCodesAreMatchedWholeSoOneIsNotTen) {
  Exec(
      "insert into FuncSalario (CodigoEmpresa, CodigoFuncContr, DataInicial, ValorSal, TipoSalario) values"
      " (1, 1, '2020-01-02', 1500, 1)");
  struct TCase {
    const char* QueryType;
    bool Salario, Workload;
  };
  // The list is split at the semicolons and its parts compared whole: "0;11" contains the digit 1
  // but selects neither history. Parts are not trimmed, so " 1" selects nothing either.
  for (const TCase& Case : {TCase{"1", true, false}, TCase{"10", false, true}, TCase{"1;10", true, true},
                            TCase{"0;11", false, false}, TCase{"", false, false}, TCase{" 1", false, false}}) {
    DefineParam("pTipoCons", Case.QueryType);
    RunProgram();
    EXPECT_EQ(Queried("FuncSalario05"), Case.Salario) << Case.QueryType;
    EXPECT_EQ(Queried("FuncEscala07"), Case.Workload) << Case.QueryType;
  }
}

// Options always read must exist; the two optional ones and the professor switch may be missing.
class TRequiredOption : public TOptions, public ::testing::WithParamInterface<const char*> {};

TEST_P(TRequiredOption, AMissingRequiredOptionIsTheHostsErrorNamingIt) {
  // Must follow SetUp, which defines two of these options itself.
  RemoveParam(GetParam());
  PeekFields();
  // Written out instead of EXPECT_THROW because the message has to be examined too.
  try {
    RunProgram();
    ADD_FAILURE() << "no error";
  } catch (const ENotFound& E) {
    EXPECT_NE(E.Message().find(GetParam()), std::string::npos) << E.Message();
  }
  EXPECT_TRUE(Sections().empty());
  ASSERT_TRUE(FinalFields().Captured);
  EXPECT_FALSE(FinalFields().HorarioResumidoAlive);
  EXPECT_FALSE(FinalFields().AnyDataSetAlive);
}

INSTANTIATE_TEST_SUITE_P(Options, TRequiredOption,
                         ::testing::Values("pParente", "pTipoCons", "pTipoGRCSCHeck", "pImprimirRodape",
                                           "pCodigoFuncContr"),
                         [](const auto& I) { return CaseName(I, I.param); });

TEST_F(TOptions, ARecordWithoutTheOptionalParametersStillPrints) {
  RemoveParam("pListarHistorico");
  RemoveParam("pListarHistoricoSindical");
  RemoveParam("pRelatorioProfessor");
  // Layout 0 and the blank choice from SetUp leave section 8 as the single section.
  RunProgram();
  EXPECT_EQ(Sections(), std::vector<int>({8}));
}

}  // namespace

// The employee loop: the sections each layout prints and through which call, page ends between
// records, progress counts and the user's stop.
#include <gtest/gtest.h>
#include "support/CaseName.h"
#include <string>
#include <vector>
#include "PluginFixture.h"

namespace {

using Seq = std::vector<std::string>;

// Runs the program over a few employees and checks the order of the events it recorded. For one
// record the order is section 8, the closing section if the layout has one, the progress call and
// then the page end. The answer to the progress call decides whether the loop goes on, so a stop
// comes after the record's sections but before its page end. Options and stops must be set before
// RunProgram.
class TLoop : public TRecordTest {};

// The layout stays a text here because that is how the option reaches the program, which lets the
// cases include values outside the known layouts.
struct TModelCase {
  const char* Modelo;
  const char* QueryType;
  Seq Expected;
};

class TModelsLoop : public TRecordTest, public ::testing::WithParamInterface<TModelCase> {};

TEST_P(TModelsLoop, OneEmployeePrintsTheLayoutsSections) {
  const TModelCase& Case = GetParam();
  InsertEmployee(1, 10);
  DefineParam("pImprimirRodape", Case.Modelo);
  DefineParam("pTipoCons", Case.QueryType);
  RunProgram();
  EXPECT_EQ(Sequence(), Case.Expected);
  // The main section goes through the record class's own call, the closing one through the report.
  for (const auto& E : Events("section")) EXPECT_EQ(E["via"], E["n"] == 8 ? "base" : "report") << E["n"];
  // Must hold before element 0 is read below, hence ASSERT and not EXPECT.
  ASSERT_EQ(Progresses().size(), 1u);
  EXPECT_EQ(Progresses()[0].Done, 1);
  EXPECT_EQ(Progresses()[0].Total, 1);
}

// Layouts 1 and 3 close with section 9, 2 and 4 with section 10, and the others print section 8
// alone; -1 and 300 act like 0. With one blank as the history choice there is no page end, with an
// empty text there is one.
INSTANTIATE_TEST_SUITE_P(
    Models, TModelsLoop,
    ::testing::Values(TModelCase{"0", " ", {"8"}}, TModelCase{"0", "", {"8", "pageend"}},
                      TModelCase{"1", " ", {"8", "9"}}, TModelCase{"1", "", {"8", "9", "pageend"}},
                      TModelCase{"2", " ", {"8", "10"}}, TModelCase{"2", "", {"8", "10", "pageend"}},
                      TModelCase{"3", " ", {"8", "9"}}, TModelCase{"3", "", {"8", "9", "pageend"}},
                      TModelCase{"4", " ", {"8", "10"}}, TModelCase{"4", "", {"8", "10", "pageend"}},
                      TModelCase{"7", " ", {"8"}}, TModelCase{"7", "", {"8", "pageend"}},
                      TModelCase{"-1", "", {"8", "pageend"}}, TModelCase{"300", "", {"8", "pageend"}}),
    [](const auto& I) {
      // The first character tells the two choices apart: the empty text starts with its
      // terminating zero, the blank does not.
      return CaseName(I, std::string("modelo") + I.param.Modelo +
                             (*I.param.QueryType != 0 ? "_historicos_em_branco" : "_historicos_vazios"));
    });

TEST_F(TLoop, ThreeEmployeesEachEndTheirPageAfterTheProgressCall) {
  InsertEmployee(1, 10);
  InsertEmployee(1, 20);
  InsertEmployee(2, 10);
  DefineParam("pImprimirRodape", "1");
  DefineParam("pTipoCons", "");
  RunProgram();
  std::vector<std::string> Types;
  // Flattens sections, progress calls and page ends into one list, since their order relative to
  // each other is what matters. Other events, such as the SQL statements, are skipped.
  for (const auto& E : Events()) {
    const std::string T = E["ev"];
    if (T == "section") Types.push_back(std::to_string(E["n"].get<int>()));
    if (T == "progress")
      Types.push_back("progress " + std::to_string(E["done"].get<int>()) + "/" + std::to_string(E["total"].get<int>()));
    if (T == "pageend") Types.push_back("pageend");
  }
  // The last record ends its page too, so three records give three page ends.
  EXPECT_EQ(Types, Seq({"8", "9", "progress 1/3", "pageend", "8", "9", "progress 2/3", "pageend", "8", "9",
                        "progress 3/3", "pageend"}));
  EXPECT_EQ(Pages().PageCount(), 3);
}

TEST_F(TLoop, AStopAtTheFirstOfThreeEndsTheRunNormallyWithoutAPageEnd) {
  InsertEmployee(1, 10);
  InsertEmployee(1, 20);
  InsertEmployee(1, 30);
  DefineParam("pImprimirRodape", "2");
  DefineParam("pTipoCons", "");
  // The argument is the number of the progress call that answers with a stop, counted from one.
  StopOnProgress(1);
  PeekFields();
  EXPECT_NO_THROW(RunProgram());
  EXPECT_EQ(Sequence(), Seq({"8", "10"}));
  ASSERT_EQ(Progresses().size(), 1u);
  EXPECT_TRUE(Progresses()[0].Answer);
  EXPECT_EQ(Progresses()[0].Total, 3);
  // The flags below say nothing about the run unless the fields were captured.
  ASSERT_TRUE(FinalFields().Captured);
  EXPECT_FALSE(FinalFields().AnyDataSetAlive);
  EXPECT_FALSE(FinalFields().HorarioResumidoAlive);
  EXPECT_FALSE(FinalFields().UtilSQLAlive);
}

TEST_F(TLoop, AStopAtTheLastCallStillSkipsOnlyThatPageEnd) {
  InsertEmployee(1, 10);
  InsertEmployee(1, 20);
  DefineParam("pImprimirRodape", "0");
  DefineParam("pTipoCons", "");
  // With two employees the second call is also the last one. The loop would end there anyway, yet
  // the stop still takes away the final page end, while the first record keeps its own.
  StopOnProgress(2);
  RunProgram();
  EXPECT_EQ(Sequence(), Seq({"8", "pageend", "8"}));
}

TEST_F(TLoop, OneBlankPrintsRecordsBackToBackButTwoBlanksDoNot) {
  InsertEmployee(1, 10);
  InsertEmployee(1, 20);
  DefineParam("pImprimirRodape", "0");
  DefineParam("pTipoCons", " ");
  RunProgram();
  EXPECT_EQ(Sequence(), Seq({"8", "8"}));
  // The choice is compared with exactly one blank and not trimmed, so two blanks bring the page
  // ends back. The second Sequence holds just the events of the second run.
  DefineParam("pTipoCons", "  ");
  RunProgram();
  EXPECT_EQ(Sequence(), Seq({"8", "pageend", "8", "pageend"}));
}

// The layout option is read once per run, so a bad value fails before anything is printed.
TEST_F(TLoop, ALayoutThatIsNoNumberEndsTheRunWithTheHostsError) {
  InsertEmployee(1, 10);
  DefineParam("pImprimirRodape", "x");
  EXPECT_THROW(RunProgram(), EConvertError);
  EXPECT_TRUE(Sections().empty());
}

}  // namespace

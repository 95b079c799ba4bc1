// Union contributions: the three query texts (pieces, 94-character lines, where the type filters
// go), the variants on real rows, and the line printer that merges the types of one competence.
#include <gtest/gtest.h>
#include <cstdint>
#include <set>
#include <string>
#include <vector>
#include "PluginFixture.h"
#include "host/dados/Rotinas.h"
#include "host/dados/SQL.h"
#include "nfpaORFichaRegPaisagem/nfpaORFichaRegPaisagem.h"

namespace {

// ---- Query texts ----------------------------------------------------------------------------

TEST(SQLContribSind, VariantByTheUnionOption) {
  TnrwReport R;
  TnfpaORFichaRegPaisagem F(&R);
  // Only 0 and 1 have a text of their own: the latest competence and the latest two. Any other
  // value, up to 255 (the largest the field can hold), must give the complete text.
  for (int V : {0, 1, 2, 7, 255}) {
    F.FListarHistoricoSindical = static_cast<std::uint8_t>(V);
    const std::string S = F.MontarSQLContribSind("1;3");
    const std::string E = V == 0   ? F.SQLContribSindUltima("1;3")
                          : V == 1 ? F.SQLContribSindUltimasDuas("1;3")
                                   : F.SQLContribSindTodas("1;3");
    EXPECT_EQ(S, E) << V;
  }
  // Without this check the loop would also pass if the builders returned one and the same text.
  EXPECT_NE(F.SQLContribSindTodas("1"), F.SQLContribSindUltima("1"));
}

TEST(SQLContribSind, AllAndLatestPiecesWithTheFilterAfterTheQueryProper) {
  TnrwReport R;
  TnfpaORFichaRegPaisagem F(&R);
  const std::string AllSessions = F.SQLContribSindTodas("");
  // The grouping tail has to stay behind the type filter, because the filter is one more WHERE
  // condition. With an empty choice the tail starts right at offset 414.
  const std::string Group = "GROUP BY PC.COMPET, GC.TIPOGRCS, GC.CODIGOSIND, S.NOMESIND ORDER BY 1 ";
  ASSERT_EQ(AllSessions.size(), 414 + Group.size());
  EXPECT_EQ(AllSessions.substr(414), Group);
  EXPECT_EQ(AllSessions.substr(0, 27), "SELECT PC.COMPET PCCOMPET, ");
  // The 414 characters end in a blank after the employee condition, so either the filter or GROUP
  // BY can be attached without a separator.
  EXPECT_EQ(AllSessions.substr(414 - 42, 42), "AND GC.CODIGOFUNCCONTR = :CODIGOFUNCCONTR ");
  const std::string F1 = FilterInterval({"GC.TIPOGRCS"}, "1-2;5", {1}, true, 3);
  // An empty filter would make the next comparison repeat the unfiltered case and prove nothing.
  ASSERT_FALSE(F1.empty());
  EXPECT_EQ(F.SQLContribSindTodas("1-2;5"), AllSessions.substr(0, 414) + F1 + Group);

  // This text needs the choice twice: on GC in the outer query, and on GCM inside the subquery,
  // just before its closing parenthesis. If only one side were filtered, the latest competence
  // could be looked up among types that the outer query then excludes.
  const std::string LastNonBlank = F.SQLContribSindUltima("1-2;5");
  const std::string FM = FilterInterval({"GCM.TIPOGRCS"}, "1-2;5", {1}, true, 3);
  EXPECT_EQ(LastNonBlank.substr(0, 414 + F1.size()), AllSessions.substr(0, 414) + F1);
  EXPECT_NE(LastNonBlank.find("AND GCM.CODIGOFUNCCONTR = :CODIGOFUNCCONTR " + FM + ") " + Group), std::string::npos);
  EXPECT_EQ(LastNonBlank.substr(LastNonBlank.size() - Group.size() - 2), ") " + Group);
}

TEST(SQLContribSind, LatestTwoInLinesOf94WithTheFiltersBetweenThem) {
  TnrwReport R;
  TnfpaORFichaRegPaisagem F(&R);
  const std::string Base = F.SQLContribSindUltimasDuas("");
  const std::string End = " ORDER BY 1 ";
  constexpr std::size_t Lines = 46;
  // 46 lines of 94 characters make 4324, and the 12 of the ORDER BY tail bring the unfiltered text
  // to 4336. Line L, counted from zero, starts at L * 94, and the offsets below rely on that.
  ASSERT_EQ(Base.size(), Lines * 94 + End.size());
  EXPECT_EQ(Base.substr(Lines * 94), End);
  // The last character of each line must be blank, otherwise its final word would run into the
  // first word of the next line.
  for (std::size_t L = 0; L < Lines; ++L) EXPECT_EQ(Base[L * 94 + 93], ' ') << "line " << L + 1;
  EXPECT_EQ(Base.substr(0, 94), std::string("SELECT PC.COMPET PCCOMPET,") + std::string(94 - 26, ' '));
  EXPECT_EQ(Base.substr(9 * 94, 18), "  JOIN SINDICATO S");
  EXPECT_EQ(Base.substr(45 * 94, 20), "          S.NOMESIND");

  // Each filter follows the line that ends the conditions on its employee.
  auto Filter = [](const char* AField) { return FilterInterval({AField}, "1;3", {1}, true, 3); };
  const std::string Expected = Base.substr(0, 13 * 94) + Filter("GC.TIPOGRCS") + Base.substr(13 * 94, 9 * 94) +
                               Filter("GCM.TIPOGRCS") + Base.substr(22 * 94, 10 * 94) + Filter("GCS.TIPOGRCS") +
                               Base.substr(32 * 94, 9 * 94) + Filter("GCSS.TIPOGRCS") + Base.substr(41 * 94);
  EXPECT_EQ(Base.substr(12 * 94, 44), "   AND GC.CODIGOFUNCCONTR = :CODIGOFUNCCONTR");
  // The first 44 characters of this line are skipped; the 43 after them are the employee condition
  // of the innermost alias, which the fourth filter has to follow.
  EXPECT_EQ(Base.substr(40 * 94, 87).substr(44), "AND GCSS.CODIGOFUNCCONTR = :CODIGOFUNCCONTR");
  EXPECT_EQ(F.SQLContribSindUltimasDuas("1;3"), Expected);
}

// ---- The block on real rows -------------------------------------------------------------------

class TUnionContribution : public TRecordTest {
 protected:
  void SetUp() override {
    TRecordTest::SetUp();
    InsertCompany(1);
    DefineParam("pImprimirRodape", "0");
    // Code 4 alone is chosen, so the union block is the only history in these runs.
    DefineParam("pTipoCons", "4");
    // Periods 1 to 3 are January to March 2024, so a period number passed to Contribs is also the
    // month number to pass to Month. The union codes have one and two digits, which shows the
    // padding to four in C7.
    Exec(
        "INSERT INTO SINDICATO VALUES (12, 'Sindicato dos Comerciários'), (7, 'Sindicato B');"
        "INSERT INTO PERIODOCALCULO (CODIGOEMPRESA, CODIGOPERCALCULO, COMPET) VALUES"
        " (1, 1, '2024-01-01'), (1, 2, '2024-02-01'), (1, 3, '2024-03-01')");
  }
  // AUnion is a Variant so that a test can pass an empty one and store a contribution that names
  // no union.
  void Contribs(int AContract, int APeriod, int AType, Variant AUnion, double AValue) {
    InsertEmployeeOnce(AContract);
    Insert("GRCS", {{"CODIGOEMPRESA", 1},
                    {"CODIGOFUNCCONTR", AContract},
                    {"CODIGOPERCALCULO", APeriod},
                    {"CODIGOSIND", AUnion},
                    {"TIPOGRCS", AType},
                    {"VALORCONTRIB", AValue}});
  }
  void InsertEmployeeOnce(int AContract) {
    // insert().second is true only the first time a contract is seen, so Contribs can be called
    // repeatedly for one employee without inserting that employee again.
    if (FContracts.insert(AContract).second) InsertEmployee(1, AContract);
  }
  // Both parameters are written on each call, so a variant used by an earlier run in the same test
  // doesn't carry over. The default "2" lists all competences.
  void RunContract(int AContract, const char* AVariant = "2") {
    DefineParam("pCodigoFuncContr", std::to_string(AContract));
    DefineParam("pListarHistoricoSindical", AVariant);
    RunProgram();
  }
  // Gives one value per printed line (section 18), in print order. The values come from the
  // parameters recorded with each section event, so a later line overwriting the same parameter
  // doesn't change what is seen for an earlier one.
  std::vector<std::string> Column(const std::string& AParam) const {
    std::vector<std::string> R;
    for (const auto& E : Events("section"))
      if (E["n"] == 18) R.push_back(E["params"][AParam]);
    return R;
  }
  static std::string Month(int AMonth) {
    // The expected month goes through the same formatting routine with a month/year mask, so the
    // tests compare against formatted text without spelling it out.
    return nFormatStr("TD;FJT,SL,PL;MP(MM/CCYY);CDT=/", Variant::FromDateTime(EncodeDate(2024, AMonth, 1)));
  }
  std::set<int> FContracts;
};

TEST_F(TUnionContribution, VariantsOnThreeCompetences) {
  // The amounts are 10, 20 and 30 for January, February and March. March is in every variant and
  // is always the last line, which is why the checks on back() hold for all four cases.
  for (int P : {1, 2, 3}) Contribs(1, P, 1, 12, 10.0 * P);
  // The latest two must come out oldest first, February before March, and 7 must behave exactly
  // like 2.
  const std::vector<std::pair<const char*, std::vector<std::string>>> Cases = {{"0", {Month(3)}},
                                                                               {"1", {Month(2), Month(3)}},
                                                                               {"2", {Month(1), Month(2), Month(3)}},
                                                                               {"7", {Month(1), Month(2), Month(3)}}};
  for (const auto& [VariantName, Months] : Cases) {
    SCOPED_TRACE(VariantName);
    RunContract(1, VariantName);
    EXPECT_EQ(Column("C1"), Months);
    EXPECT_EQ(Column("C2").back(), "30,00");
    EXPECT_EQ(Column("C7").back(), "0012 - Sindicato dos Comerciários");
    int Headers = 0;
    // Section 17 is the heading: it is printed once, however many competences follow it.
    for (int S : Sections()) Headers += S == 17;
    EXPECT_EQ(Headers, 1);
  }
}

TEST_F(TUnionContribution, ContributionWithoutAUnionInEachVariant) {
  Contribs(2, 2, 1, 12, 8.0);
  // The row without a union is the newest one. Variant 0 therefore has to pick it as the latest
  // competence and print the substitute text, instead of going back to February.
  Contribs(2, 3, 1, Variant(), 5.0);
  const std::vector<std::pair<const char*, std::vector<std::string>>> Cases = {
      {"2", {"0012 - Sindicato dos Comerciários", "(Sindicato não informado)"}},
      {"0", {"(Sindicato não informado)"}},
      // The latest-two text joins the unions: records without one never appear.
      {"1", {"0012 - Sindicato dos Comerciários"}}};
  for (const auto& [VariantName, Unions] : Cases) {
    SCOPED_TRACE(VariantName);
    RunContract(2, VariantName);
    EXPECT_EQ(Column("C7"), Unions);
  }
}

TEST_F(TUnionContribution, TypesOfOneCompetenceShareALine) {
  Contribs(3, 1, 1, 12, 1234.5);
  Contribs(3, 1, 3, 12, 300.0);
  RunContract(3);
  ASSERT_EQ(Column("C1"), (std::vector<std::string>{Month(1)}));
  // Type N prints in column C(N + 1): type 1 goes to C2 and type 3 to C4. Types without a row stay
  // as empty text, not as a zero amount.
  const auto P = SectionParams(18);
  EXPECT_EQ(P["C2"], "1.234,50");
  EXPECT_EQ(P["C3"], "");
  EXPECT_EQ(P["C4"], "300,00");
  EXPECT_EQ(P["C5"], "");
  EXPECT_EQ(P["C6"], "");
  EXPECT_EQ(P["C7"], "0012 - Sindicato dos Comerciários");
}

TEST_F(TUnionContribution, TwoUnionsOfOneCompetenceMakeTwoLines) {
  Contribs(4, 2, 1, 7, 11.0);
  Contribs(4, 2, 1, 12, 12.0);
  Contribs(4, 3, 1, 12, 13.0);
  RunContract(4);
  // A change of union starts a new line, but the month is shown only on the first line of its
  // competence. The repeated one holds a single blank, not an empty string, and March shows its
  // month again.
  EXPECT_EQ(Column("C1"), (std::vector<std::string>{Month(2), " ", Month(3)}));
  EXPECT_EQ(Column("C2"), (std::vector<std::string>{"11,00", "12,00", "13,00"}));
  EXPECT_EQ(Column("C7"), (std::vector<std::string>{"0007 - Sindicato B", "0012 - Sindicato dos Comerciários",
                                                    "0012 - Sindicato dos Comerciários"}));
}

// The rows of one competence come from the database type by type; a line still gathers one
// union's amounts only, and the order holds for the next employee's re-run as well.
TEST_F(TUnionContribution, EachLineHoldsTheAmountsOfOneUnion) {
  for (int ContractNo : {4, 9}) {
    // Each amount identifies its origin: type 1 gives 15 and 16 for employee 4 and 20 and 21 for
    // employee 9, while type 2 is always 10 more. An amount gathered into the wrong line would
    // show up at once in C2 or C3.
    Contribs(ContractNo, 2, 1, 7, 11.0 + ContractNo);
    Contribs(ContractNo, 2, 1, 12, 12.0 + ContractNo);
    Contribs(ContractNo, 2, 2, 7, 21.0 + ContractNo);
    Contribs(ContractNo, 2, 2, 12, 22.0 + ContractNo);
  }
  // An empty contract number selects both employees in a single run, so the second one goes
  // through the re-run query.
  DefineParam("pCodigoFuncContr", "");
  DefineParam("pListarHistoricoSindical", "2");
  RunProgram();
  EXPECT_EQ(Column("C2"), (std::vector<std::string>{"15,00", "16,00", "20,00", "21,00"}));
  EXPECT_EQ(Column("C3"), (std::vector<std::string>{"25,00", "26,00", "30,00", "31,00"}));
  EXPECT_EQ(Column("C7"), (std::vector<std::string>{"0007 - Sindicato B", "0012 - Sindicato dos Comerciários",
                                                    "0007 - Sindicato B", "0012 - Sindicato dos Comerciários"}));
  EXPECT_EQ(SectionParam(18, "C1", 0), Month(2));
  // Index 2 is the first line of employee 9. Its competence equals that of employee 4's last line,
  // yet the month must be printed, so the blanking of repeated months may not carry over between
  // employees.
  EXPECT_EQ(SectionParam(18, "C1", 2), Month(2));
}

// A chosen type without a column of its own ends a line without losing the amounts before it.
TEST_F(TUnionContribution, ALineEndingInATypeWithoutAColumnIsStillPrinted) {
  Contribs(5, 2, 1, 12, 5.0);
  Contribs(5, 2, 6, 12, 6.0);
  // With both types chosen, the query returns the type 6 row as well. It adds no amount, but the
  // 5,00 already gathered for type 1 must still reach the paper.
  DefineParam("pTipoGRCSCHeck", "1;6");
  RunContract(5);
  EXPECT_EQ(Column("C2"), (std::vector<std::string>{"5,00"}));
  EXPECT_EQ(Column("C7"), (std::vector<std::string>{"0012 - Sindicato dos Comerciários"}));
  // A line of such types alone has nothing to show.
  Contribs(6, 2, 6, 12, 6.0);
  // The choice "1;6" from above still applies, so the type 6 row is selected here too; with no
  // column to fill, no line may be printed.
  RunContract(6);
  EXPECT_TRUE(Column("C1").empty());
}

TEST_F(TUnionContribution, ChosenTypesOnly) {
  // Each amount equals its type number, so a value in the wrong column is visible: type 4 must
  // show 4,00 in C5.
  for (int T = 1; T <= 5; ++T) Contribs(5, 1, T, 12, T);
  const std::vector<std::pair<const char*, std::vector<std::string>>> Cases = {
      {"1;2", {"1,00", "2,00", "", "", ""}}, {"", {"1,00", "2,00", "3,00", "4,00", "5,00"}}};
  for (const auto& [Types, Values] : Cases) {
    SCOPED_TRACE(Types);
    // The empty choice sets no filter and brings all five types, while "1;2" leaves C4 to C6
    // empty.
    DefineParam("pTipoGRCSCHeck", Types);
    RunContract(5);
    ASSERT_EQ(Column("C1").size(), 1u);
    const auto P = SectionParams(18);
    for (int N = 0; N < 5; ++N) EXPECT_EQ(P["C" + std::to_string(N + 2)], Values[N]) << N + 1;
  }
}

TEST_F(TUnionContribution, EveryLineStartsEmptyAndAnEmployeeWithoutRowsTouchesNothing) {
  Contribs(6, 1, 1, 12, 1.0);
  Contribs(6, 2, 2, 12, 2.0);
  InsertEmployeeOnce(8);
  // The marker text shows whether the printer has written to a parameter: it must survive a run
  // for an employee without rows, and be gone from each line that is printed.
  for (const char* N : {"C0", "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9"}) DefineParam(N, "antes");
  RunContract(8);
  EXPECT_TRUE(Column("C1").empty());
  for (int S : Sections()) EXPECT_NE(S, 17);
  for (const char* N : {"C0", "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9"})
    EXPECT_EQ(ReadParam(N), "antes") << N;

  RunContract(6);
  ASSERT_EQ(Column("C1").size(), 2u);
  for (int L = 0; L < 2; ++L)
    for (const char* N : {"C0", "C8", "C9"}) EXPECT_EQ(SectionParam(18, N, L), "") << N << L;
  // The second line had type 2 only: the first line's type-1 amount is gone.
  EXPECT_EQ(SectionParam(18, "C2", 1), "");
  EXPECT_EQ(SectionParam(18, "C3", 1), "2,00");
}

TEST_F(TUnionContribution, OneQueryPerRunRerunForLaterEmployees) {
  Contribs(1, 1, 1, 12, 1.0);
  InsertEmployeeOnce(2);
  // Employee 2, between the two with rows, has no contributions. The query must still be refreshed
  // for that employee and then again for employee 3, whose amount has to appear.
  Contribs(3, 1, 1, 12, 3.0);
  DefineParam("pCodigoFuncContr", "");
  RunProgram();
  std::vector<std::string> Calls;
  // rfind with position 0 matches only at the start of the text, so this picks out the union query
  // and ignores the other statements of the run.
  for (const auto& E : Events("sql"))
    if (E["text"].get<std::string>().rfind("SELECT PC.COMPET", 0) == 0) Calls.push_back(E["call"]);
  EXPECT_EQ(Calls, (std::vector<std::string>{"ExecutarSQL", "RefreshSQL", "RefreshSQL"}));
  EXPECT_EQ(Column("C2"), (std::vector<std::string>{"1,00", "3,00"}));
}

}  // namespace

// Code lists as SQL conditions (FilterInterval) and as membership tests (BitLigado): valid lists,
// ranges and blanks, and lists that try to smuggle SQL in.
#include <gtest/gtest.h>
#include "SchemaFixture.h"
#include "support/CaseName.h"
#include <memory>
#include <string>
#include <vector>
#include "host/dados/SQL.h"
#include "host/rtl/SysUtils.h"

namespace {

// Fixes the arguments most cases share: one field, item type 1 and the leading AND. Tests that
// need other values call FilterInterval directly.
std::string Filter(const std::string& AList, const std::string& AField = "CodigoEmpresa", int AListType = 0) {
  return FilterInterval({AField}, AList, {1}, true, AListType);
}

struct FilterCase {
  const char* List;
  const char* Expected;
};

class ValidLists : public ::testing::TestWithParam<FilterCase> {};

// The text is compared exactly, including the leading space that lets the condition be appended to
// a WHERE clause.
TEST_P(ValidLists, GivesTheCondition) {
  EXPECT_EQ(Filter(GetParam().List), GetParam().Expected) << "lista \"" << GetParam().List << "\"";
}

// Single codes come first in one IN list, sorted and without duplicates, followed by the ranges.
// In "9;1;5-9;6;2;1" the 9 and 6 fall inside 5-9 and the second 1 is dropped, leaving IN (1,2) and
// BETWEEN 5 AND 9. Ranges that overlap or touch are merged, and a single code can bridge them:
// "1-3;5-6;4" becomes 1 to 6, while "1-2;4-5" stays apart because 3 is missing. A list with
// nothing but blanks and separators gives no condition at all.
INSTANTIATE_TEST_SUITE_P(
    Table, ValidLists,
    ::testing::Values(
        FilterCase{"1;2;5-9", " AND (CodigoEmpresa IN (1,2) OR CodigoEmpresa BETWEEN 5 AND 9)"},
        FilterCase{" 1;2", " AND (CodigoEmpresa IN (1,2))"}, FilterCase{"1 ; 2 ", " AND (CodigoEmpresa IN (1,2))"},
        FilterCase{"1;;2;", " AND (CodigoEmpresa IN (1,2))"}, FilterCase{"3", " AND (CodigoEmpresa IN (3))"},
        FilterCase{"\t3\t", " AND (CodigoEmpresa IN (3))"}, FilterCase{"007", " AND (CodigoEmpresa IN (7))"},
        FilterCase{"5 - 9", " AND (CodigoEmpresa BETWEEN 5 AND 9)"}, FilterCase{"5-5", " AND (CodigoEmpresa IN (5))"},
        FilterCase{"9;1;5-9;6;2;1", " AND (CodigoEmpresa IN (1,2) OR CodigoEmpresa BETWEEN 5 AND 9)"},
        FilterCase{"1-3;2-8;20-30", " AND (CodigoEmpresa BETWEEN 1 AND 8 OR CodigoEmpresa BETWEEN 20 AND 30)"},
        FilterCase{"0;2147483647", " AND (CodigoEmpresa IN (0,2147483647))"}, FilterCase{"", ""},
        FilterCase{"1-5;6-9;10", " AND (CodigoEmpresa BETWEEN 1 AND 10)"},
        FilterCase{"1-3;5-6;4", " AND (CodigoEmpresa BETWEEN 1 AND 6)"},
        FilterCase{"1-2;4-5", " AND (CodigoEmpresa BETWEEN 1 AND 2 OR CodigoEmpresa BETWEEN 4 AND 5)"},
        FilterCase{"   ", ""}, FilterCase{";;", ""}, FilterCase{" ; ", ""}),
    [](const auto& I) { return CaseName(I, I.param.List); });

TEST(FilterInterval, NoAndQualifiedFieldAndUnionTypes) {
  EXPECT_EQ(FilterInterval({"CodigoEmpresa"}, "1", {1}, false, 0), "(CodigoEmpresa IN (1))");
  EXPECT_EQ(FilterInterval({"GC.TIPOGRCS"}, "1;2;3;4;5", {1}, true, 3), " AND (GC.TIPOGRCS IN (1,2,3,4,5))");
  // The IN part precedes the range even when its code is the higher one.
  EXPECT_EQ(FilterInterval({"GC.TIPOGRCS"}, "1-2;4", {1}, true, 3),
            " AND (GC.TIPOGRCS IN (4) OR GC.TIPOGRCS BETWEEN 1 AND 2)");
}

struct BadCase {
  const char* List;
  const char* Item;  // the item the message must name
};

class BadLists : public ::testing::TestWithParam<BadCase> {};

// One bad item must reject the whole list. The message has to quote that item without its outer
// blanks but with its inner ones, so "1; 9 - 5 ;2" is reported as "9 - 5".
TEST_P(BadLists, RaiseNamingTheItem) {
  try {
    std::string R = Filter(GetParam().List);
    ADD_FAILURE() << "aceitou \"" << GetParam().List << "\" como " << R;
  } catch (const EConvertError& E) {
    EXPECT_NE(E.Message().find(std::string("\"") + GetParam().Item + "\""), std::string::npos) << E.Message();
  }
}

// The cases cover reversed, incomplete and triple ranges, signs, decimals, hexadecimal, and a
// comma or blank used as separator. 2147483648 is one above the largest 32-bit signed integer,
// which the valid lists accept.
INSTANTIATE_TEST_SUITE_P(Table, BadLists,
                         ::testing::Values(BadCase{"1;2) or 1=1 --", "2) or 1=1 --"},
                                           BadCase{"1;2;0 OR 1=1", "0 OR 1=1"}, BadCase{"1'", "1'"},
                                           BadCase{"9-5", "9-5"}, BadCase{"1; 9 - 5 ;2", "9 - 5"},
                                           BadCase{"2147483648", "2147483648"},
                                           BadCase{"99999999999999999999", "99999999999999999999"}, BadCase{"-1", "-1"},
                                           BadCase{"+3", "+3"}, BadCase{"1.5", "1.5"}, BadCase{"1,2", "1,2"},
                                           BadCase{"abc", "abc"}, BadCase{"5-", "5-"}, BadCase{"1-2-3", "1-2-3"},
                                           BadCase{"1 2", "1 2"}, BadCase{"0x10", "0x10"}),
                         [](const auto& I) { return CaseName(I, I.param.List); });

// The field name goes into the SQL as text, so only identifiers joined by single dots pass: each
// part starts with a letter or underscore, and digits may follow. An empty field list raises as
// well.
TEST(FilterInterval, FieldThatIsNotAnIdentifierRaises) {
  for (const char* Campo :
       {"", "Codigo Empresa", "1=1", "CodigoEmpresa;", "GC.", ".X", "a..b", "1abc", "A.1b", "CodigoEmpresa--", "C(1)"})
    EXPECT_THROW(Filter("1", Campo), EConvertError) << "campo \"" << Campo << "\"";
  EXPECT_EQ(Filter("1", "_a1.B_2"), " AND (_a1.B_2 IN (1))");
  EXPECT_THROW(FilterInterval({}, "1", {1}, true, 0), EConvertError);
}

// Each call changes one argument of a call that works: item type 2, no item type, and list type 1.
TEST(FilterInterval, UnsupportedTypesRaise) {
  EXPECT_THROW(FilterInterval({"CodigoEmpresa"}, "1", {2}, true, 0), EConvertError);
  EXPECT_THROW(FilterInterval({"CodigoEmpresa"}, "1", {}, true, 0), EConvertError);
  EXPECT_THROW(FilterInterval({"CodigoEmpresa"}, "1", {1}, true, 1), EConvertError);
}

struct BitCase {
  const char* List;
  int Code;
  bool Expected;
};

class Bits : public ::testing::TestWithParam<BitCase> {};

// Unlike FilterInterval, BitLigado must answer for malformed lists too, so no exception is
// expected here.
TEST_P(Bits, Answers) {
  EXPECT_EQ(BitLigado(GetParam().List, GetParam().Code), GetParam().Expected)
      << "\"" << GetParam().List << "\" " << GetParam().Code;
}

// Items that can't be read are skipped and the rest still count: "abc;9" contains 9, but "1;2) or
// 1=1 --" does not contain 2, because the whole item is discarded. Codes are compared as numbers,
// not as text, so "10" does not contain 1 and "009" contains 9. A blank list contains no code, not
// even 0.
INSTANTIATE_TEST_SUITE_P(Table, Bits,
                         ::testing::Values(BitCase{"1;2;9", 9, true}, BitCase{"1;2;10", 1, true},
                                           BitCase{"10", 1, false}, BitCase{"1;2;3", 4, false}, BitCase{"5-9", 5, true},
                                           BitCase{"5-9", 7, true}, BitCase{"5-9", 9, true}, BitCase{"5-9", 10, false},
                                           BitCase{" 9 ", 9, true}, BitCase{"abc;9", 9, true},
                                           BitCase{"1;2) or 1=1 --;3", 3, true}, BitCase{"1;2) or 1=1 --", 2, false},
                                           BitCase{"abc", 0, false}, BitCase{"", 0, false}, BitCase{";;", 0, false},
                                           BitCase{"9-5", 7, false}, BitCase{"x-9", 9, false}, BitCase{"0", 0, true},
                                           BitCase{"1;2", -1, false}, BitCase{"2147483647", 2147483647, true},
                                           BitCase{"009", 9, true}),
                         [](const auto& I) {
                           // The same list appears with several codes, such as "5-9" with 5, 7, 9
                           // and 10, so the code is added to tell the cases apart.
                           return CaseName(I, std::string(I.param.List) + "_codigo" + std::to_string(I.param.Code));
                         });

// The conditions run for real: a table of codes 0..20, each list selects exactly the codes
// BitLigado chooses from it, and the injection attempt never reaches the database.
class FilterInTheDatabase : public ::testing::Test {
 protected:
  // The connection must be made current before the first ExecutarSQL, which is given no connection
  // of its own.
  void SetUp() override {
    Connection = OpenTestDatabase();
    Active = std::make_unique<TActiveConnection>(*Connection);
    ExecutarSQL("CREATE TABLE Empresa (CodigoEmpresa INTEGER)", Variant(), false);
    for (int I = 0; I <= 20; ++I) ExecutarSQL("INSERT INTO Empresa VALUES (:C)", VarArrayOf({I}), false);
  }
  // The active registration refers to the connection, so it is released first.
  void TearDown() override {
    Active.reset();
    Connection.reset();
  }
  std::vector<int> Codes(const std::string& ACondition) {
    // The constant test gives the condition's leading AND something to follow, and with an empty
    // condition every row is selected. The sort makes the result comparable with an ascending
    // list.
    TDataSet* DS = ExecutarSQL("SELECT CodigoEmpresa FROM Empresa WHERE 0 = 0" + ACondition + " ORDER BY 1", Variant(),
                               true, false);
    std::vector<int> R;
    for (; !DS->Eof(); DS->Next()) R.push_back(DS->FieldByName("CodigoEmpresa").AsInteger());
    DestruirSQL(DS);
    return R;
  }
  // Declared before Active, so that it is also destroyed after it.
  std::unique_ptr<TConnection> Connection;
  std::unique_ptr<TActiveConnection> Active;
};

TEST_F(FilterInTheDatabase, SelectsTheCodesOfTheList) {
  for (const char* List : {"1;2;5-9", " 1;2", "9;1;5-9;6", "1-3;2-8;20-30", "0", "", "15-20;3"}) {
    // A blank list means no restriction to the filter but no code to BitLigado, so it is added
    // separately and expects all 21 codes.
    std::vector<int> Expected;
    for (int I = 0; I <= 20; ++I)
      if (BitLigado(List, I) || Trim(List).empty()) Expected.push_back(I);
    EXPECT_EQ(Codes(Filter(List)), Expected) << "lista \"" << List << "\"";
  }
}

// Filter runs while the argument of Codes is being evaluated, so its exception comes before any
// query. The unchanged execution count proves this, and the last query shows that the table still
// has its 21 rows, 0 to 20.
TEST_F(FilterInTheDatabase, InjectionAttemptDoesNotReachTheDatabase) {
  const long Before = Connection->Statistics().Executed;
  EXPECT_THROW(Codes(Filter("1;2) or 1=1 --")), EConvertError);
  EXPECT_THROW(Codes(Filter("1; DROP TABLE Empresa")), EConvertError);
  EXPECT_EQ(Connection->Statistics().Executed, Before);
  EXPECT_EQ(Codes("").size(), 21u);
}

}  // namespace

// Thousands of ranges: SQLite refuses an OR chain deeper than 1000, so the condition is a balanced
// tree, and it still selects exactly the codes of the list.
TEST_F(FilterInTheDatabase, ThousandsOfRangesBuildAConditionSQLiteAccepts) {
  std::string List;
  // The ranges run 0-2, 10-12, 20-22 and so on; the gaps between them keep them from being merged,
  // so all 3000 reach the condition.
  for (int K = 0; K < 3000; ++K) List += std::to_string(K * 10) + "-" + std::to_string(K * 10 + 2) + ";";
  List += "15;17";
  const std::string Condition = FilterInterval({"CodigoEmpresa"}, List, {1}, true, 0);
  // Only codes up to 20 exist in the table, so the third range contributes 20 alone and the later
  // ones nothing; 15 and 17 come from the single codes.
  EXPECT_EQ(Codes(Condition), (std::vector<int>{0, 1, 2, 10, 11, 12, 15, 17, 20}));
}

// Set-up tables served in step: a query without parameters on a connection that serves in step
// gives every key search, range, move and value a dataset reading everything gives, while it holds
// only the rows from the last key searched on; uses it does not cover read the whole result first.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "host/dados/SQL.h"
#include "host/dados/SQLDataSet.h"
#include "support/TestDatabase.h"

namespace {

// What the record does with the dependents and teaching-contract rows, and then some.
using TUse = std::function<void(TnClientDataSet&, std::vector<std::string>&)>;

std::string CurrentRow(TnClientDataSet& D) {
  if (D.Eof()) return "eof";
  std::string L = D.Bof() ? "bof:" : "";
  for (int C = 0; C < D.FieldCount(); ++C) L += D.Fields(C).AsString() + "|";
  return L;
}

void Fetch(TnClientDataSet& D, std::vector<std::string>& S, int E, int C) {
  const bool FoundIt = D.FindKey({Variant(E), Variant(C)});
  S.push_back("find " + std::to_string(E) + "," + std::to_string(C) + "=" + (FoundIt ? "1 " : "0 ") + CurrentRow(D));
  if (!FoundIt) return;
  for (; !D.Eof() && D.FieldByName("E").AsInteger() == E && D.FieldByName("C").AsInteger() == C; D.Next())
    S.push_back(CurrentRow(D));
  S.push_back("after " + CurrentRow(D));
}

void AddRange(TnClientDataSet& D, std::vector<std::string>& S, int E, int C) {
  D.SetRange({Variant(E), Variant(C)}, {Variant(E), Variant(C)});
  for (D.First(); !D.Eof(); D.Next()) S.push_back("range " + CurrentRow(D));
  D.CancelRange();
  S.push_back("cancel " + CurrentRow(D));
}

class SqlInStep : public ::testing::Test {
 protected:
  SqlInStep() : FConnection(OpenTestDatabase()), FActive(*FConnection) {
    std::string LSql = "CREATE TABLE Dep (E INTEGER, C INTEGER, D INTEGER, Nome VARCHAR(20));";
    // Companies 1 and 2, contracts 1..40 with 0..3 dependents each; contract 7 of company 1 has none.
    for (int E = 1; E <= 2; ++E)
      for (int C = 1; C <= 40; ++C)
        for (int D = 1; D <= (C * 7 + E) % 4; ++D)
          LSql += "INSERT INTO Dep VALUES (" + std::to_string(E) + "," + std::to_string(C) + "," + std::to_string(D) +
                  ",'n" + std::to_string(E * 1000 + C * 10 + D) + "');";
    FConnection->Backend().ExecuteScript(LSql);
    // On a server, inside the snapshot a print reads: what is served in step comes through a cursor.
    if (TestingPostgres()) FConnection->Backend().BeginSnapshot();
  }

  // The same query served in step and read whole (a parameter turns serving in step off), used
  // alike: the same answers.
  void CompareWays(const std::string& AOrder, const TUse& AUse, bool AExpectInStep, std::size_t AMaxHeld = 0) {
    const std::string LSql = "select E, C, D, Nome from Dep where 0 = 0 ";
    FConnection->SetServeInStep(true);
    std::unique_ptr<TDataSet> LStep(ExecutarSQL(LSql + AOrder, static_cast<const TParams*>(nullptr)));
    TParams LParams;
    LParams.CreateParam(TFieldType::ftInteger, "Z").SetAsInteger(0);
    std::unique_ptr<TDataSet> LAll(ExecutarSQL(LSql + " and :Z = 0 " + AOrder, &LParams));
    auto* LInStep = dynamic_cast<TSQLDataSet*>(LStep.get());
    ASSERT_NE(LInStep, nullptr);
    ASSERT_FALSE(dynamic_cast<TSQLDataSet*>(LAll.get())->InStep());
    std::vector<std::string> A, B;
    CDS(LStep.get())->SetIndexFieldNames("E;C");
    CDS(LAll.get())->SetIndexFieldNames("E;C");
    AUse(*CDS(LStep.get()), A);
    AUse(*CDS(LAll.get()), B);
    EXPECT_EQ(A, B) << AOrder;
    EXPECT_GT(A.size(), 3u);
    EXPECT_EQ(LInStep->InStep(), AExpectInStep) << AOrder;
    if (AMaxHeld > 0) {
      EXPECT_LE(LInStep->LinesHeld(), AMaxHeld) << AOrder;
    }
  }

  std::unique_ptr<TConnection> FConnection;
  TActiveConnection FActive;
};

TEST_F(SqlInStep, GivesTheAnswersOfAWholeReadWhileHoldingOnlyTheRowsAhead) {
  // The record's own walk: every employee in order, some with nothing, the last past every row.
  const TUse RecordUse = [](TnClientDataSet& D, std::vector<std::string>& S) {
    for (int E = 1; E <= 2; ++E)
      for (int C = 1; C <= 41; C += (C % 3) + 1) {
        Fetch(D, S, E, C);
        if (C % 5 == 0) AddRange(D, S, E, C);
        // After a search that found nothing, or a cancelled range, the cursor is read where it stands.
        if (C % 7 == 0) S.push_back("here " + CurrentRow(D));
      }
    Fetch(D, S, 3, 1);
    S.push_back("end " + CurrentRow(D));
  };
  CompareWays("order by 1, 2, 3", RecordUse, true, 8);
  CompareWays("order by Dep.E asc, C", RecordUse, true, 8);
  // Not ordered by the key, or not only ascending: everything is read at once.
  CompareWays("order by 3, 1, 2", RecordUse, false);
  CompareWays("order by 1 desc, 2", RecordUse, false);
  CompareWays("order by C, E", RecordUse, false);
  CompareWays("", RecordUse, false);
}

TEST_F(SqlInStep, UsesItDoesNotCoverReadEverythingAndGoOnFromTheSameRow) {
  struct TCase {
    const char* Nome;
    TUse Use;
  };
  const TCase Cases[] = {
      {"search backwards",
       [](TnClientDataSet& D, std::vector<std::string>& S) {
         Fetch(D, S, 2, 10);
         Fetch(D, S, 1, 5);
         Fetch(D, S, 2, 11);
       }},
      {"count and number",
       [](TnClientDataSet& D, std::vector<std::string>& S) {
         Fetch(D, S, 1, 20);
         S.push_back(std::to_string(D.RecNo()) + "/" + std::to_string(D.RecordCount()) + " " + CurrentRow(D));
         D.Next();
         S.push_back(CurrentRow(D));
       }},
      {"back and last",
       [](TnClientDataSet& D, std::vector<std::string>& S) {
         Fetch(D, S, 1, 30);
         D.Prior();
         S.push_back(CurrentRow(D));
         D.Last();
         S.push_back(CurrentRow(D));
       }},
      {"first after the rows behind went, then on",
       [](TnClientDataSet& D, std::vector<std::string>& S) {
         Fetch(D, S, 2, 3);
         D.First();
         S.push_back(CurrentRow(D));
         D.Next();
         S.push_back(CurrentRow(D));
       }},
      {"walk to the end from a search",
       [](TnClientDataSet& D, std::vector<std::string>& S) {
         Fetch(D, S, 2, 37);
         for (; !D.Eof(); D.Next()) S.push_back(CurrentRow(D));
         S.push_back(CurrentRow(D));
       }},
      {"edit",
       [](TnClientDataSet& D, std::vector<std::string>& S) {
         Fetch(D, S, 1, 12);
         D.Edit();
         D.FieldByName("Nome").SetAsString("outro");
         D.Post();
         Fetch(D, S, 1, 12);
       }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Nome);
    // "walk to the end" never leaves the reading in step; the others do.
    CompareWays("order by 1, 2, 3", C.Use, std::string(C.Nome) == "walk to the end from a search");
  }
}

// A row limit holds served in step or not: the caller walks exactly the first rows of the result.
TEST_F(SqlInStep, ARowLimitIsKept) {
  FConnection->SetServeInStep(true);
  const std::string LSql = "select E, C, D, Nome from Dep order by 1, 2, 3";
  std::unique_ptr<TDataSet> LAll(ExecutarSQL(LSql, static_cast<const TParams*>(nullptr)));
  int LTotal = 0;
  for (LAll->First(); !LAll->Eof(); LAll->Next()) ++LTotal;
  ASSERT_GT(LTotal, 10);
  for (const int LLimit : {0, 1, 7, LTotal, LTotal + 5}) {
    SCOPED_TRACE(LLimit);
    std::unique_ptr<TDataSet> L(ExecutarSQL(LSql, static_cast<const TParams*>(nullptr), true, true, LLimit));
    CDS(L.get())->SetIndexFieldNames("E;C");
    int LWalked = 0;
    for (L->First(); !L->Eof(); L->Next()) ++LWalked;
    EXPECT_EQ(LWalked, std::min(LLimit, LTotal));
    EXPECT_EQ(L->RecordCount(), std::min(LLimit, LTotal));
  }
}

}  // namespace

namespace {

// A search far ahead of what is held (the first search of a slice that starts late in the order):
// the rows behind it go as they are read, not held until the next search, and the answers stay a
// whole read's; rows out of the key order among them still end the reading in step.
TEST_F(SqlInStep, ASearchFarAheadHoldsOnlyTheRowsFromItsKeyOn) {
  const TUse FarAhead = [](TnClientDataSet& D, std::vector<std::string>& S) { Fetch(D, S, 2, 31); };
  CompareWays("order by 1, 2, 3", FarAhead, true, 4);
  const TUse ThenFirst = [](TnClientDataSet& D, std::vector<std::string>& S) {
    Fetch(D, S, 1, 40);
    D.First();
    S.push_back("first " + CurrentRow(D));
    D.Next();
    S.push_back(CurrentRow(D));
  };
  CompareWays("order by 1, 2, 3", ThenFirst, false);
}

TEST_F(SqlInStep, RowsOutOfKeyOrderBehindASearchFarAheadReadEverything) {
  if (TestingPostgres())
    GTEST_SKIP() << "as linhas fora da ordem vêm de um blob que o SQLite ordena depois dos textos; o servidor "
                    "não tem esse tipo na coluna";
  // The engine puts a blob after every text; the dataset reads it as the text it holds.
  FConnection->Backend().ExecuteScript("INSERT INTO Dep VALUES (1, 'z', 1, 'fora'), (1, X'41', 1, 'fora');");
  const TUse FarAhead = [](TnClientDataSet& D, std::vector<std::string>& S) {
    Fetch(D, S, 2, 31);
    Fetch(D, S, 2, 33);
    Fetch(D, S, 2, 34);
    S.push_back("here " + CurrentRow(D));
  };
  CompareWays("order by 1, 2, 3", FarAhead, false);
}

}  // namespace

namespace {

// The rows a search far ahead lets go are read no further than their keys: a date in them that is
// no date is nobody's to warn about, while the row read for itself still says so.
TEST_F(SqlInStep, RowsLetGoBehindASearchFarAheadAreNotConverted) {
  if (TestingPostgres()) GTEST_SKIP() << "o servidor não guarda numa coluna de data um texto que não é data";
  FConnection->Backend().ExecuteScript(
      "CREATE TABLE Quando (E INTEGER, C INTEGER, Dia DATE);"
      "INSERT INTO Quando VALUES (1, 1, 'xx'), (1, 2, '2020-01-02'), (2, 5, 'yy'), (2, 6, '2021-03-04');");
  std::vector<std::string> Warnings;
  SetDataWarning([&](const std::string& A) { Warnings.push_back(A); });
  struct TNoWarning {
    ~TNoWarning() { SetDataWarning(nullptr); }
  } NoWarning;
  FConnection->SetServeInStep(true);
  std::unique_ptr<TDataSet> Step(
      ExecutarSQL("select E, C, Dia from Quando order by 1, 2", static_cast<const TParams*>(nullptr)));
  ASSERT_TRUE(dynamic_cast<TSQLDataSet*>(Step.get())->InStep());
  TnClientDataSet& D = *CDS(Step.get());
  D.SetIndexFieldNames("E;C");
  ASSERT_TRUE(D.FindKey({Variant(2), Variant(6)}));
  EXPECT_EQ(D.FieldByName("Dia").AsString(), "04/03/2021");
  // The first row of the result is read whole all the same: going back to the start needs it.
  ASSERT_EQ(Warnings.size(), 1u);
  EXPECT_NE(Warnings[0].find("\"xx\""), std::string::npos) << Warnings[0];
  EXPECT_EQ(Warnings[0].find("\"yy\""), std::string::npos) << Warnings[0];
  Warnings.clear();
  // Backwards: everything is read, and what was not said yet is said (the first row's fault once).
  ASSERT_TRUE(D.FindKey({Variant(2), Variant(5)}));
  EXPECT_TRUE(D.FieldByName("Dia").IsNull());
  ASSERT_EQ(Warnings.size(), 1u);
  EXPECT_NE(Warnings[0].find("\"yy\""), std::string::npos) << Warnings[0];
}

}  // namespace

// The forward-only query against the client dataset of the same SQL: same fields, types and values
// row by row, the count before the first row, other queries while it is open, and what it refuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "host/dados/SQL.h"
#include "host/dados/SQLCursor.h"

using ::testing::HasSubstr;

namespace {

class SqlCursorTest : public ::testing::Test {
 protected:
  // SQLite on both runs: the cases need a column without a type and a date column holding text.
  SqlCursorTest() : FConnection(TConnection::OpenSQLite(":memory:", true)), FActive(*FConnection) {
    FConnection->Backend().ExecuteScript(
        "CREATE TABLE Func (Codigo INTEGER, Nome VARCHAR(40), DataAdm DATE, Salario NUMERIC(15,2), Extra);"
        "INSERT INTO Func VALUES (1, 'Ana', '2020-03-01', 1500, NULL);"
        "INSERT INTO Func VALUES (2, 'Bruno', NULL, 2750.5, 3);"
        "INSERT INTO Func VALUES (3, 'Carla', '2021-07-15', NULL, 4.25);"
        "INSERT INTO Func VALUES (4, 'Davi', 'não é data', 10, 'texto');");
  }

  static std::vector<std::string> Lines(TDataSet& ADataSet) {
    std::vector<std::string> L;
    for (; !ADataSet.Eof(); ADataSet.Next()) {
      std::string LLine = std::to_string(ADataSet.RecNo()) + ":";
      for (int C = 0; C < ADataSet.FieldCount(); ++C) {
        const TField& F = ADataSet.Fields(C);
        LLine +=
            F.IsNull() ? "<null>" : std::to_string(static_cast<int>(F.Value().Kind())) + "=" + F.Value().AsString();
        LLine += '|';
      }
      L.push_back(LLine);
    }
    return L;
  }

  std::unique_ptr<TConnection> FConnection;
  TActiveConnection FActive;
};

TEST_F(SqlCursorTest, ReadsWhatTheClientDatasetHolds) {
  // Expression columns whose type only later rows decide: null first, integers then a fraction.
  const char* KQueries[] = {
      "SELECT * FROM Func ORDER BY Codigo",
      "SELECT Codigo, Extra * 2 AS Dobro, CASE WHEN Codigo > 2 THEN Nome END AS Tarde,"
      " Codigo * 1.0 / 2 AS Metade, DataAdm AS DataAlias FROM Func ORDER BY Codigo DESC",
      "SELECT Codigo FROM Func WHERE Codigo > 99",
  };
  for (const char* LSql : KQueries) {
    std::unique_ptr<TDataSet> LCds(ExecutarSQL(LSql, Variant()));
    TSQLCursor LCursor(*FConnection, LSql, nullptr);
    ASSERT_EQ(LCursor.FieldCount(), LCds->FieldCount()) << LSql;
    for (int C = 0; C < LCds->FieldCount(); ++C) {
      EXPECT_EQ(LCursor.FieldDefs()[C].Name, LCds->FieldDefs()[C].Name) << LSql;
      EXPECT_EQ(LCursor.FieldDefs()[C].DataType, LCds->FieldDefs()[C].DataType) << LSql << " " << C;
      EXPECT_EQ(LCursor.FieldDefs()[C].Size, LCds->FieldDefs()[C].Size) << LSql;
      EXPECT_EQ(LCursor.FieldDefs()[C].Scale, LCds->FieldDefs()[C].Scale) << LSql;
    }
    EXPECT_EQ(LCursor.RecordCount(), LCds->RecordCount()) << LSql;
    EXPECT_EQ(LCursor.RecNo(), LCds->RecNo()) << LSql;
    EXPECT_EQ(LCursor.Bof(), LCds->Bof()) << LSql;
    EXPECT_EQ(LCursor.Eof(), LCds->Eof()) << LSql;
    EXPECT_EQ(Lines(LCursor), Lines(*LCds)) << LSql;
    // Past the end the last row stays current, as in the client dataset.
    EXPECT_EQ(LCursor.RecNo(), LCds->RecNo()) << LSql;
    EXPECT_EQ(LCursor.Fields(0).AsString(), LCds->Fields(0).AsString()) << LSql;
  }
  std::unique_ptr<TDataSet> LCds(ExecutarSQL(KQueries[1], Variant()));
  EXPECT_EQ(LCds->FieldByName("Dobro").DataType(), TFieldType::ftFloat);
  EXPECT_EQ(LCds->FieldByName("Tarde").DataType(), TFieldType::ftString);
}

TEST_F(SqlCursorTest, MovesForwardAndStartsOverOnFirst) {
  const long LPrepared = FConnection->Statistics().Prepared;
  const long LExecuted = FConnection->Statistics().Executed;
  TParams LParams;
  LParams.CreateParam(TFieldType::ftInteger, "Min").SetAsInteger(2);
  TSQLCursor L(*FConnection, "SELECT Codigo, Nome FROM Func WHERE Codigo >= :Min ORDER BY Codigo", &LParams);
  EXPECT_EQ(FConnection->Statistics().Prepared, LPrepared + 1);
  EXPECT_EQ(FConnection->Statistics().Executed, LExecuted + 1);
  EXPECT_EQ(L.RecordCount(), 3);
  L.First();  // nothing passed yet: stays where it is
  EXPECT_EQ(FConnection->Statistics().Executed, LExecuted + 1);
  EXPECT_TRUE(L.Bof());
  L.Next();
  EXPECT_FALSE(L.Bof());
  // Another statement of the same connection while this one is half read.
  std::unique_ptr<TDataSet> LOtherOne(ExecutarSQL("SELECT count(*) AS N FROM Func", Variant()));
  EXPECT_EQ(LOtherOne->FieldByName("N").AsInteger(), 4);
  EXPECT_EQ(L.FieldByName("Nome").AsString(), "Carla");
  EXPECT_THAT([&] { L.Prior(); }, ::testing::Throws<EDatabaseError>());
  L.Last();
  EXPECT_TRUE(L.Eof());
  EXPECT_EQ(L.RecNo(), 3);
  EXPECT_EQ(L.FieldByName("Nome").AsString(), "Davi");
  L.First();
  EXPECT_EQ(L.RecNo(), 1);
  EXPECT_FALSE(L.Eof());
  EXPECT_EQ(L.FieldByName("Nome").AsString(), "Bruno");
  for (const auto& LOperation : std::vector<std::function<void()>>{[&] { L.Edit(); }, [&] { L.Append(); },
                                                                   [&] { L.Delete(); }, [&] { L.Post(); }}) {
    try {
      LOperation();
      ADD_FAILURE() << "a read-only dataset accepted a change";
    } catch (const EDatabaseError& E) {
      EXPECT_THAT(E.Message(), HasSubstr("só de leitura"));
    }
  }
  EXPECT_THAT([&] { L.FieldByName("Nome").SetValue(Variant("X")); }, ::testing::Throws<EDatabaseError>());
  EXPECT_EQ(L.FieldByName("Nome").AsString(), "Bruno");
}

TEST_F(SqlCursorTest, FailsWhenOpenedNotHalfwayThrough) {
  struct TCase {
    const char* Sql;
    const char* Message;
  };
  const TCase KCases[] = {
      // Only the last row overflows: the error still comes before the first row is handed out.
      {"SELECT CASE WHEN Codigo = 4 THEN abs(-9223372036854775807 - 1) ELSE Codigo END AS V FROM Func ORDER BY Codigo",
       "erro no banco de dados em Principal: "},
      {"SELECT Codigo FROM Func WHERE Codigo = :Falta", "parâmetro sem valor: Falta (Principal)"},
      {"SELECT Codigo FROM SemTabela", "erro no banco de dados em Principal: "},
      {"DELETE FROM Func", "não devolve linhas"},
  };
  for (const auto& C : KCases) {
    try {
      TSQLCursor L(*FConnection, C.Sql, nullptr, "Principal");
      ADD_FAILURE() << "opened " << C.Sql;
    } catch (const EDatabaseError& E) {
      EXPECT_THAT(E.Message(), HasSubstr(C.Message)) << C.Sql;
    }
  }
  std::unique_ptr<TDataSet> LRest(ExecutarSQL("SELECT count(*) AS N FROM Func", Variant()));
  EXPECT_EQ(LRest->FieldByName("N").AsInteger(), 4);  // the refused command changed nothing
}

}  // namespace

// ListarFerias on the payroll schema: every period with its receipts earliest first, the last two
// on request, typed fields, one prepared statement for all calls, and the trace event.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SchemaFixture.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/dados/Rotinas.h"
#include "host/dados/SQL.h"
#include "host/trace/Trace.h"
#include "SchemaFixture.h"

namespace {

// Checks the vacation list of an employee, built by ListarFerias from vacation periods joined with
// their receipts. The fixture loads employee 10 with four periods and four receipts, and employee
// 11 with none, on an active connection that reports to a trace. The tests read the returned list
// row by row, or count statements, trace events and data warnings around the calls. Each list
// belongs to the caller, who must release it. Cases that depend on values or keys a server would
// refuse are skipped on PostgreSQL.
class VacationTest : public ::testing::Test {
 protected:
  // The period starting in 2020 has two receipts, inserted with Seq 2 first, and the one starting
  // in 2022 has none, so four periods and four receipts make five rows. The trace is attached
  // before the scripts run, yet they add no event to it: a later test counts exactly one event for
  // each list.
  VacationTest() : FConnection(OpenTestDatabase()), FActive(*FConnection) {
    FConnection->SetTrace(&FTrace);
    FConnection->Backend().ExecuteScript(SchemaSql());
    FConnection->Backend().ExecuteScript(R"(
      INSERT INTO TipoFerias VALUES (1, 'Individual'), (2, 'Coletiva');
      INSERT INTO Empresa (CodigoEmpresa, NomeEmpresa) VALUES (1, 'Empresa Um');
      INSERT INTO Estabelecimento (CodigoEmpresa, CodigoEstab, NomeFantasia, InscrFederal)
        VALUES (1, 1, 'Matriz', '12.345.678/0001-90');
      INSERT INTO Cargo (CodigoEmpresa, CodigoCargo, DescrCargo) VALUES (1, 'C1', 'Auxiliar');
      INSERT INTO FuncContrato (CodigoEmpresa, CodigoFuncContr, CodigoEstab, NomeFunc, Sexo, DataAdm, CodigoCargo)
        VALUES (1, 10, 1, 'Ana', 2, '2019-02-01', 'C1'), (1, 11, 1, 'Bruno', 1, '2023-05-02', 'C1');
      -- Inserted out of order: the list orders by period and receipt.
      INSERT INTO PeriodoFerias VALUES (1, 10, '2021-02-01', '2022-01-31', 0, 0, 0, 0, 0);
      INSERT INTO PeriodoFerias VALUES (1, 10, '2019-02-01', '2020-01-31', 3, 0, 0, 0, 0);
      INSERT INTO PeriodoFerias VALUES (1, 10, '2020-02-01', '2021-01-31', 0, 12, 2, 0, 0);
      INSERT INTO PeriodoFerias VALUES (1, 10, '2022-02-01', '2023-01-31', 0, 0, 0, 120, 0);
      INSERT INTO ReciboFerias (CodigoEmpresa, CodigoFuncContr, DataInicial, Seq, DataInicialFerias,
                                DataFinalFerias, DiasFerias, DiasAbono, DataAbono, DataFimAbono, TipoFerias)
        VALUES (1, 10, '2020-02-01', 2, '2021-12-01', '2021-12-10', 10, 0, NULL, NULL, 2),
               (1, 10, '2020-02-01', 1, '2021-07-01', '2021-07-20', 10, 10, '2021-07-11', '2021-07-20', 1),
               (1, 10, '2019-02-01', 1, '2020-07-01', '2020-07-30', 30, 0, NULL, NULL, 1),
               (1, 10, '2021-02-01', 1, '2022-03-01', '2022-03-30', 30, 0, NULL, NULL, 1);
    )");
  }

  // Turns each row into its field texts joined by bars. An empty field adds nothing between its
  // bars, so it looks the same as an empty string. The walk leaves the cursor past the last row,
  // and a caller that goes on reading must move it first.
  static std::vector<std::string> Lines(TDataSet* ADataSet) {
    std::vector<std::string> L;
    for (ADataSet->First(); !ADataSet->Eof(); ADataSet->Next()) {
      std::string LLine;
      for (int I = 0; I < ADataSet->FieldCount(); ++I) {
        if (I > 0) LLine += '|';
        const TField& F = ADataSet->Fields(I);
        LLine += F.IsNull() ? "" : F.IsDateTimeField() ? DateToStr(F.AsDateTime()) : F.AsString();
      }
      L.push_back(LLine);
    }
    return L;
  }

  // Declared before the connection, which is given a pointer to it, so that it is destroyed after
  // the connection.
  TTrace FTrace{nullptr, true};
  std::unique_ptr<TConnection> FConnection;
  TActiveConnection FActive;
};

TEST_F(VacationTest, ListsEveryEntryEarliestFirstWithTheDeclaredFields) {
  TnClientDataSet* L = ListarFerias(1, 10, false);
  // The order counts: the loop below compares names by position, and the types too: the first four
  // are dates, position 6 is text, the rest are integers.
  const std::vector<std::string> KFields = {"DataInicial", "DataFinal",  "DataInicialFerias", "DataFinalFerias",
                                            "DiasFerias",  "DiasAbono",  "TipoFerias",        "DiasFaltas",
                                            "DiasAfast",   "DiasLicRem", "DiasLicMatern",     "DiasServMilit"};
  ASSERT_EQ(L->FieldCount(), static_cast<int>(KFields.size()));
  for (int I = 0; I < L->FieldCount(); ++I) {
    EXPECT_EQ(L->Fields(I).FieldName(), KFields[I]);
    // TipoFerias is text because the list shows the name of the kind, such as "Coletiva", where
    // the receipt stores the code 2.
    EXPECT_EQ(L->Fields(I).DataType(), I < 4    ? TFieldType::ftDateTime
                                       : I == 6 ? TFieldType::ftString
                                                : TFieldType::ftInteger)
        << KFields[I];
  }
  // Checked before Lines moves the cursor: the list comes back already standing on its first row.
  EXPECT_EQ(L->RecNo(), 1);
  // The current period (2022) has no receipt yet: listed with empty vacation fields.
  EXPECT_THAT(Lines(L),
              ::testing::ElementsAre("01/02/2019|31/01/2020|01/07/2020|30/07/2020|30|0|Individual|3|0|0|0|0",
                                     "01/02/2020|31/01/2021|01/07/2021|20/07/2021|10|10|Individual|0|12|2|0|0",
                                     "01/02/2020|31/01/2021|01/12/2021|10/12/2021|10|0|Coletiva|0|12|2|0|0",
                                     "01/02/2021|31/01/2022|01/03/2022|30/03/2022|30|0|Individual|0|0|0|0|0",
                                     "01/02/2022|31/01/2023||||||0|0|0|120|0"));
  // Needed because Lines left the cursor at the end.
  L->First();
  EXPECT_DOUBLE_EQ(L->FieldByName("DataInicialFerias").AsDateTime(), EncodeDate(2020, 7, 1));
  L->Last();
  // The last row is the period without a receipt: its vacation fields are null and read as empty
  // text, while the 120 days come from the period itself and are still there.
  EXPECT_TRUE(L->FieldByName("DataInicialFerias").IsNull());
  EXPECT_EQ(L->FieldByName("DiasFerias").AsString(), "");
  EXPECT_EQ(L->FieldByName("DiasLicMatern").AsString(), "120");
  TDataSet* LDataSet = L;
  DestruirSQL(LDataSet);
}

TEST_F(VacationTest, LastTwoKeepsTheLatestInTheirOrder) {
  struct TCase {
    int Contrato;
    std::vector<std::string> Start;  // DataInicial|DataInicialFerias of each row
  };
  // Of the five rows of employee 10 the last two stay, still earliest first; the bar with nothing
  // after it is the period without a receipt. Employee 11 has no periods and expects no rows.
  const TCase KCases[] = {
      {10, {"01/02/2021|01/03/2022", "01/02/2022|"}},
      {11, {}},
  };
  for (const auto& C : KCases) {
    TnClientDataSet* L = ListarFerias(1, C.Contrato, true);
    std::vector<std::string> LStart;
    for (L->First(); !L->Eof(); L->Next()) {
      const TField& F = L->FieldByName("DataInicialFerias");
      LStart.push_back(DateToStr(L->FieldByName("DataInicial").AsDateTime()) + "|" +
                       (F.IsNull() ? "" : DateToStr(F.AsDateTime())));
    }
    EXPECT_EQ(LStart, C.Start) << C.Contrato;
    // Holds for employee 11 as well: a list without rows is still an open dataset, not a null
    // pointer or a closed one.
    EXPECT_TRUE(L->Active());
    delete L;
  }
}

TEST_F(VacationTest, OneStatementServesEveryEmployeeAndEachCallIsTraced) {
  const long LBefore = FConnection->Statistics().Prepared;
  TnClientDataSet* LPrevious = nullptr;
  // Employees 10 and 11 take turns, and the fourth call, for employee 11, asks for the last two.
  // The count below therefore shows that neither another employee nor the other flag prepares a
  // new statement.
  for (int I = 0; I < 5; ++I) {
    // The previous list is still alive, as the record keeps it until the next one replaces it.
    TnClientDataSet* L = ListarFerias(1, I % 2 ? 11 : 10, I == 3);
    // Freed only after the next list exists, so two lists from the same statement are alive at
    // once. On the first pass the pointer is null and delete does nothing.
    delete LPrevious;
    LPrevious = L;
  }
  delete LPrevious;
  EXPECT_EQ(FConnection->Statistics().Prepared, LBefore + 1);
  // Must stop the test on failure, since the number of events shows that repeated runs of a
  // statement already prepared are traced too.
  ASSERT_EQ(FTrace.Events().size(), 5u);
  for (const auto& E : FTrace.Events()) {
    EXPECT_EQ(E["ev"], "sql");
    EXPECT_EQ(E["call"], "ListarFerias");
    EXPECT_THAT(E["text"].get<std::string>(), ::testing::HasSubstr("PeriodoFerias"));
  }
}

// A day count that is no whole number reads as empty, with a warning naming the employee the list
// was asked for, and the list goes on.
TEST_F(VacationTest, ADayCountThatIsNoWholeNumberReadsAsEmptyNamingTheEmployee) {
  if (TestingPostgres()) GTEST_SKIP() << "o servidor não guarda uma fração numa coluna INTEGER";
  // SQLite keeps 12.5 and 1e300 as they are in an INTEGER column, because neither converts to an
  // integer without loss. They land in DiasFaltas and DiasAfast; the zero after them must still
  // read as 0.
  FConnection->Backend().ExecuteScript(
      "INSERT INTO PeriodoFerias VALUES (1, 11, '2023-05-02', '2024-05-01', 12.5, 1e300, 0, 0, 0);");
  std::vector<std::string> Warnings;
  SetDataWarning([&](const std::string& A) { Warnings.push_back(A); });
  std::unique_ptr<TnClientDataSet> L(ListarFerias(1, 11, false));
  // The handler refers to a local vector, so it is taken away once the list is built. Both
  // warnings must have come by then, as the fields are looked at only afterwards.
  SetDataWarning(nullptr);
  ASSERT_EQ(L->RecordCount(), 1);
  EXPECT_TRUE(L->FieldByName("DiasFaltas").IsNull());
  EXPECT_TRUE(L->FieldByName("DiasAfast").IsNull());
  EXPECT_EQ(L->FieldByName("DiasLicRem").AsInteger(), 0);
  ASSERT_EQ(Warnings.size(), 2u);
  // The list has no company or contract column, so these numbers can come only from the values the
  // query was run with.
  EXPECT_THAT(Warnings[0], ::testing::HasSubstr("tabela PeriodoFerias, campo DiasFaltas, empresa 1, contrato 11"));
  EXPECT_THAT(Warnings[0], ::testing::HasSubstr(": 12.5 não é um número inteiro"));
  EXPECT_THAT(Warnings[1], ::testing::HasSubstr("campo DiasAfast, empresa 1, contrato 11"));
}

TEST(VacationWithoutTable, MissingTablesRaiseWithTheRoutineName) {
  // Opened directly as SQLite because the text checked below is that engine's own. No schema is
  // created, and the connection is passed to the call since none is made active.
  auto LConnection = TConnection::OpenSQLite(":memory:");
  try {
    // Should the call return instead of throwing, the list is freed and the next line fails the
    // test.
    delete ListarFerias(1, 1, false, LConnection.get());
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError& E) {
    EXPECT_THAT(E.Message(), ::testing::HasSubstr("ListarFerias"));
    EXPECT_THAT(E.Message(), ::testing::HasSubstr("no such table"));
  }
}

}  // namespace

TEST_F(VacationTest, AKindWithoutANameShowsItsCode) {
  if (TestingPostgres()) GTEST_SKIP() << "o PostgreSQL sempre exige a chave estrangeira: o caso só existe no SQLite";
  // A receipt whose kind the table does not name (a foreign key the database did not enforce).
  FConnection->Backend().ExecuteScript(R"(
    PRAGMA foreign_keys = OFF;
    INSERT INTO PeriodoFerias VALUES (1, 11, '2023-05-02', '2024-05-01', 0, 0, 0, 0, 0);
    INSERT INTO ReciboFerias (CodigoEmpresa, CodigoFuncContr, DataInicial, Seq, DataInicialFerias, DataFinalFerias,
                              DiasFerias, TipoFerias) VALUES (1, 11, '2023-05-02', 1, '2024-07-01', '2024-07-30', 30, 7);)");
  TnClientDataSet* L = ListarFerias(1, 11, false);
  // The receipt must not drop out of the list for want of a kind name; its code 7 stands in as
  // text, since the field is a string.
  ASSERT_EQ(L->RecordCount(), 1);
  EXPECT_EQ(L->FieldByName("TipoFerias").AsString(), "7");
  TDataSet* LDataSet = L;
  DestruirSQL(LDataSet);
}

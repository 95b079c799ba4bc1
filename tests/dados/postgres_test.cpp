// The PostgreSQL backend: what tells a connection text from a file, the refused password, and,
// on the server NHOST_TESTE_PG names, markers, values, the snapshot of a print, the demo copy and
// the failures a server brings (lost connection, statement timeout, missing table).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "SchemaFixture.h"
#include "host/dados/DatabaseCopy.h"
#include "demo/Demo.h"
#include "host/dados/SQL.h"
#include "host/dados/SQLCursor.h"
#include "host/dados/SQLDataSet.h"

using ::testing::HasSubstr;

namespace {

#define REQUIRE_SERVER()                                                   \
  if (!TestingPostgres())                                                  \
  GTEST_SKIP() << "NHOST_TESTE_PG não definido: sem servidor PostgreSQL " \
                  "(o estágio tools/stages.d/50-postgresql.sh o inicia)"

// A build without libpq (the Windows cross-build) still tells connection texts apart and refuses
// them in one line, without the password; what libpq itself would say cannot be asked there.
#if defined(NHOST_COM_POSTGRES)
#define EXIGIR_BACKEND()
#else
#define EXIGIR_BACKEND() GTEST_SKIP() << "compilado sem o backend PostgreSQL (libpq)"
#endif

TEST(PostgresConnection, ConnectionTextsAndPathsAreToldApart) {
  const struct {
    const char* Database;
    bool Server;
  } KCases[] = {
      {"postgresql://folha@servidor:5432/folha", true},
      {"postgres://servidor/folha", true},
      {"POSTGRESQL://servidor/folha", true},
      {"host=/tmp dbname=folha", true},
      {"service=folha", true},
      {"/dados/folha.db", false},
      {"folha.db", false},
      {":memory:", false},
      {"C:\\folha\\demo.db", false},
      {"/dados/copia=2024.db", false},
      {"dbname = folha", true},
  };
  for (const auto& C : KCases) EXPECT_EQ(IsPostgresConnection(C.Database), C.Server) << C.Database;
}

TEST(PostgresConnection, APasswordInTheConnectionTextIsRefusedAndNeverRepeated) {
  const char* KCases[] = {
      "postgresql://folha:Segredo123@127.0.0.1:1/folha",
      "host=127.0.0.1 port=1 dbname=folha user=folha password=Segredo123",
  };
  for (const char* C : KCases) {
    try {
      OpenPostgresBackend(C);
      ADD_FAILURE() << "aceitou " << C;
    } catch (const EDatabaseError& E) {
#if defined(NHOST_COM_POSTGRES)
      EXPECT_THAT(E.Message(), HasSubstr("não pode trazer a senha")) << C;
#else
      EXPECT_THAT(E.Message(), HasSubstr("compilado sem suporte a PostgreSQL")) << C;
#endif
      EXPECT_THAT(E.Message(), ::testing::Not(HasSubstr("Segredo123"))) << C;
    }
  }
}

// The TLS settings are libpq's own: they reach it as written, and what it refuses is said as it says it.
TEST(PostgresConnection, TlsSettingsReachTheClientLibraryAsWritten) {
  EXIGIR_BACKEND();
  const struct {
    const char* Connection;
    const char* Expected;
  } KCases[] = {
      {"host=/nao/existe dbname=folha sslmode=nenhum", "invalid sslmode value: \"nenhum\""},
      {"postgresql:///folha?host=/nao/existe&sslmode=nenhum", "invalid sslmode value: \"nenhum\""},
  };
  for (const auto& C : KCases) {
    try {
      OpenPostgresBackend(C.Connection);
      ADD_FAILURE() << "conectou: " << C.Connection;
    } catch (const EDatabaseError& E) {
      EXPECT_THAT(E.Message(), HasSubstr("conexão PostgreSQL inválida")) << C.Connection;
      EXPECT_THAT(E.Message(), HasSubstr(C.Expected)) << C.Connection;
      EXPECT_EQ(E.Message().find('\n'), std::string::npos) << C.Connection;
    }
  }
}

TEST(PostgresConnection, UnreachableServerIsOneLineNamingIt) {
  EXIGIR_BACKEND();
  try {
    OpenPostgresBackend("host=/nao/existe/nhost dbname=folha user=folha connect_timeout=2");
    ADD_FAILURE() << "conectou";
  } catch (const EDatabaseError& E) {
    EXPECT_THAT(E.Message(), HasSubstr("servidor PostgreSQL inacessível"));
    EXPECT_THAT(E.Message(), HasSubstr("/nao/existe/nhost"));
    EXPECT_EQ(E.Message().find('\n'), std::string::npos);
  }
}

class PostgresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_SERVER();
    FConnection = OpenTestDatabase();
    FActive = std::make_unique<TActiveConnection>(*FConnection);
    FConnection->Backend().ExecuteScript(
        "CREATE TABLE Func (Codigo INTEGER, Nome VARCHAR(40), DataAdm DATE, Valor NUMERIC(15,2), Nota TEXT);"
        "INSERT INTO Func VALUES (1, 'Ana', '2020-03-01', 1500, 'a:b'), (2, 'Bruno', NULL, 2750.55, NULL)");
  }
  void TearDown() override {
    FActive.reset();
    FConnection.reset();
  }

  std::unique_ptr<TConnection> FConnection;
  std::unique_ptr<TActiveConnection> FActive;
};

TEST_F(PostgresTest, MarkersBecomeBoundParametersOutsideStringsCommentsAndCasts) {
  const struct {
    const char* Sql;
    Variant Values;
    const char* Expected;
  } KCases[] = {
      // A marker repeated in another case is one parameter.
      {"select Nome from Func where Codigo = :Cod or Codigo = :COD + 10", VarArrayOf({2}), "Bruno"},
      // ":b" inside a string, "::" a cast and a marker in a comment are not parameters.
      {"select Nome from Func where Nota = 'a:b' and Codigo::text = :C -- :Comentario", VarArrayOf({"1"}), "Ana"},
      {"select Nome from Func /* :X */ where Nome = :N", VarArrayOf({"O'Brien' or 1=1 --"}), nullptr},
      {"select Nome from Func where Valor = :V", VarArrayOf({2750.55}), "Bruno"},
      {"select Nome from Func where DataAdm = :D", VarArrayOf({Variant::FromDateTime(EncodeDate(2020, 3, 1))}), "Ana"},
  };
  for (const auto& C : KCases) {
    std::unique_ptr<TDataSet> L(ExecutarSQL(C.Sql, C.Values));
    if (C.Expected == nullptr) {
      EXPECT_EQ(L->RecordCount(), 0) << C.Sql;
    } else {
      ASSERT_EQ(L->RecordCount(), 1) << C.Sql;
      EXPECT_EQ(L->FieldByName("Nome").AsString(), C.Expected) << C.Sql;
    }
  }
}

TEST_F(PostgresTest, ColumnNamesKeepTheCaseOfTheTextAndValuesTheirTypes) {
  std::unique_ptr<TDataSet> L(
      ExecutarSQL("select F.Codigo fcCodigo, F.DataAdm fcDataAdm, F.Valor fcValor, F.Nome, count(*) over () Total,"
                  " F.Valor * 2 Dobro, max(F.DataAdm) over () UltimaData from Func F order by 1",
                  Variant()));
  const struct {
    const char* Nome;
    TFieldType Tipo;
    const char* Text;
  } KCases[] = {
      {"fcCodigo", TFieldType::ftInteger, "1"},
      {"fcDataAdm", TFieldType::ftDate, "01/03/2020"},
      {"fcValor", TFieldType::ftFloat, "1500"},
      {"Nome", TFieldType::ftString, "Ana"},
      {"Total", TFieldType::ftInteger, "2"},
      {"Dobro", TFieldType::ftFloat, "3000"},
      // A date out of an expression stays ISO text, as SQLite gives it.
      {"UltimaData", TFieldType::ftString, "2020-03-01"},
  };
  for (int I = 0; I < static_cast<int>(std::size(KCases)); ++I) {
    EXPECT_EQ(L->FieldDefs()[I].Name, KCases[I].Nome);
    EXPECT_EQ(L->Fields(I).DataType(), KCases[I].Tipo) << KCases[I].Nome;
    EXPECT_EQ(L->Fields(I).AsString(), KCases[I].Text) << KCases[I].Nome;
  }
  L->Next();
  EXPECT_DOUBLE_EQ(L->FieldByName("fcValor").AsFloat(), 2750.55);
  EXPECT_TRUE(L->FieldByName("fcDataAdm").IsNull());
  EXPECT_EQ(L->FieldDefs()[0].Size, 0);
  EXPECT_EQ(L->FieldByName("Nome").Size(), 40);
}

TEST_F(PostgresTest, APrintReadsOneSnapshotWhateverCommitsMeanwhile) {
  FConnection->Backend().BeginSnapshot();
  std::unique_ptr<TDataSet> L(ExecutarSQL("select count(*) N from Func", Variant()));
  EXPECT_EQ(L->FieldByName("N").AsInteger(), 2);
  {
    // A payroll calculation on another connection commits a row.
    auto LOtherOne = OpenPostgresBackend(TestPgConnection());
    std::unique_ptr<TDataSet> LSchema(ExecutarSQL("select current_schema() S", Variant()));
    LOtherOne->ExecuteScript("INSERT INTO " + LSchema->FieldByName("S").AsString() +
                             ".Func VALUES (3, 'Carla', '2021-01-01', 10, NULL)");
  }
  RefreshSQL(L.get(), Variant());
  EXPECT_EQ(L->FieldByName("N").AsInteger(), 2);
  // Read only: a write inside the print's transaction is refused by the server.
  EXPECT_THROW(ExecutarSQL("update Func set Nome = Nome", Variant(), false), EDatabaseError);
  FConnection->Backend().Rollback();
  RefreshSQL(L.get(), Variant());
  EXPECT_EQ(L->FieldByName("N").AsInteger(), 3);
}

TEST_F(PostgresTest, TheForwardCursorReadsInBatchesInsideTheSnapshotAndWholeOutside) {
  TParams LParams;
  LParams.CreateParam(TFieldType::ftInteger, "Ate").SetAsInteger(1234);
  for (bool LSnapshot : {true, false}) {
    if (LSnapshot) FConnection->Backend().BeginSnapshot();
    TSQLCursor L(*FConnection, "select g Numero, 'n' || g Texto from generate_series(1, :Ate) g order by g", &LParams);
    EXPECT_EQ(L.RecordCount(), 1234) << LSnapshot;
    std::unique_ptr<TDataSet> LCursors(
        ExecutarSQL("select count(*) N from pg_cursors where name like 'cur_nhost_%'", Variant()));
    EXPECT_EQ(LCursors->FieldByName("N").AsInteger(), LSnapshot ? 1 : 0);
    long LSum = 0;
    int LReadOnes = 0;
    for (; !L.Eof(); L.Next()) {
      ++LReadOnes;
      LSum += L.FieldByName("Numero").AsInteger();
      if (LReadOnes == 777) {
        EXPECT_EQ(L.FieldByName("Texto").AsString(), "n777");
      }
    }
    EXPECT_EQ(LReadOnes, 1234) << LSnapshot;
    EXPECT_EQ(LSum, 1234L * 1235 / 2) << LSnapshot;
    L.First();  // starts over: the cursor is declared again
    EXPECT_EQ(L.FieldByName("Numero").AsInteger(), 1) << LSnapshot;
    L.Next();
    EXPECT_EQ(L.FieldByName("Numero").AsInteger(), 2) << LSnapshot;
    if (LSnapshot) FConnection->Backend().Commit();
  }
}

TEST_F(PostgresTest, ASetUpTableServedInStepComesInBatchesThroughACursorOfTheSnapshot) {
  FConnection->Backend().ExecuteScript(
      "CREATE TABLE Passo (E INTEGER, C INTEGER, Nome VARCHAR(20));"
      "INSERT INTO Passo SELECT g, 1 + g % 2, 'n' || g FROM generate_series(1, 1234) g");
  FConnection->SetServeInStep(true);
  FConnection->Backend().BeginSnapshot();
  std::unique_ptr<TDataSet> L(ExecutarSQL("select E, C, Nome from Passo order by E, C", Variant()));
  auto* LStep = dynamic_cast<TSQLDataSet*>(L.get());
  ASSERT_NE(LStep, nullptr);
  LStep->SetIndexFieldNames("E;C");
  const auto Cursors = [] {
    // With a value, so that this count is not itself served in step through a cursor.
    std::unique_ptr<TDataSet> N(
        ExecutarSQL("select count(*) N from pg_cursors where name like :Nome", VarArrayOf({"cur_nhost_%"})));
    return N->FieldByName("N").AsInteger();
  };
  EXPECT_EQ(Cursors(), 1);
  // Past several batches, holding only the rows from the key searched before to the one after.
  for (int E = 1; E <= 1234; E += 97) {
    ASSERT_TRUE(LStep->FindKey({Variant(E), Variant(1 + E % 2)})) << E;
    EXPECT_EQ(LStep->FieldByName("Nome").AsString(), "n" + std::to_string(E));
    EXPECT_LE(LStep->LinesHeld(), 98u) << E;
  }
  EXPECT_TRUE(LStep->InStep());
  // A count needs everything: read whole, in one go, and the cursor is gone.
  EXPECT_EQ(LStep->RecordCount(), 1234);
  EXPECT_FALSE(LStep->InStep());
  EXPECT_EQ(Cursors(), 0);
  EXPECT_TRUE(LStep->FindKey({Variant(5), Variant(2)}));
  EXPECT_EQ(LStep->FieldByName("Nome").AsString(), "n5");
  FConnection->Backend().Commit();
}

TEST_F(PostgresTest, ARefusedStatementInsideTheSnapshotLeavesItUsable) {
  FConnection->Backend().BeginSnapshot();
  EXPECT_THROW(ExecutarSQL("select * from TabelaQueFalta", Variant()), EDatabaseError);
  std::unique_ptr<TDataSet> L(ExecutarSQL("select count(*) N from Func", Variant()));
  EXPECT_EQ(L->FieldByName("N").AsInteger(), 2);
  FConnection->Backend().Commit();
}

// One run of a prepared statement: its rows, each as the text of its values ("-" for null).
std::vector<std::string> Answer(ISqlStatement& AStmt, const std::vector<Variant>& AValues) {
  for (std::size_t I = 0; I < AValues.size(); ++I) AStmt.Bind(static_cast<int>(I), AValues[I]);
  AStmt.Execute();
  std::vector<std::string> L;
  while (AStmt.Fetch()) {
    std::string LLine;
    for (int C = 0; C < static_cast<int>(AStmt.Columns().size()); ++C) {
      const Variant V = AStmt.ColumnValue(C);
      LLine += (V.IsNull() ? std::string("-") : V.AsString()) + "|";
    }
    L.push_back(LLine);
  }
  return L;
}

std::vector<std::string> Expected(std::initializer_list<const char*> ALines) { return {ALines.begin(), ALines.end()}; }

// Inside the snapshot the statements that followed one with its values go to the server as soon
// as it runs with new ones. Whatever was guessed, every run answers for the values it was given:
// a run skipped, a run with other values, a null, a statement run twice.
TEST_F(PostgresTest, StatementsSentAheadAnswerForTheValuesEachRunGives) {
  ISqlBackend& B = FConnection->Backend();
  B.BeginSnapshot();
  auto A = B.Prepare("select :e * 10 A");
  auto S = B.Prepare("select g, 'n' || g from generate_series(1, :e) g order by g");
  auto C = B.Prepare("select Nome from Func where Codigo = :e");
  auto D = B.Prepare("select :e::integer + 1000 D");
  for (int E = 1; E <= 24; ++E) {
    const Variant V = E == 13 ? Variant() : Variant(E % 3);
    const std::string T = V.IsNull() ? "-" : std::to_string(E % 3);
    EXPECT_EQ(Answer(*A, {V}), Expected({V.IsNull() ? "-|" : (std::to_string(E % 3 * 10) + "|").c_str()})) << E;
    if (E % 5 != 0) {
      std::vector<std::string> LRows;
      for (int G = 1; !V.IsNull() && G <= E % 3; ++G)
        LRows.push_back(std::to_string(G) + "|n" + std::to_string(G) + "|");
      EXPECT_EQ(Answer(*S, {V}), LRows) << E;
    }
    // Another value than the one the others ran with, now and then.
    const int LCode = E % 7 == 0 ? 2 : (V.IsNull() ? 0 : E % 3);
    const auto LName = Answer(*C, {E % 7 == 0 ? Variant(2) : V});
    EXPECT_EQ(LName, LCode == 1 ? Expected({"Ana|"}) : LCode == 2 ? Expected({"Bruno|"}) : Expected({})) << E;
    for (int Twice = 0; Twice < (E % 4 == 0 ? 2 : 1); ++Twice)
      EXPECT_EQ(Answer(*D, {V}), Expected({V.IsNull() ? "-|" : (std::to_string(1000 + E % 3) + "|").c_str()})) << E;
  }
  B.Commit();
}

// What the server did is seen from another session: a lock taken by a statement that the
// client has not run yet. A statement sent ahead that fails (a division by zero here) leaves the
// snapshot usable, and its failure comes, as the server words it, only when it is really run.
TEST_F(PostgresTest, AStatementSentAheadRunsBeforeItsTurnAndItsFailureComesOnlyWhenRun) {
  ISqlBackend& B = FConnection->Backend();
  std::unique_ptr<TDataSet> LPid(ExecutarSQL("select pg_backend_pid() P", Variant()));
  const std::string LPidText = LPid->FieldByName("P").AsString();
  auto LOther = OpenPostgresBackend(TestPgConnection());
  const auto Locked = [&](int AKey) {
    auto Q = LOther->Prepare("select count(*) from pg_locks where locktype = 'advisory' and objid = :k and pid = " +
                             LPidText);
    return Answer(*Q, {Variant(AKey)}) == Expected({"1|"});
  };
  B.BeginSnapshot();
  auto A = B.Prepare("select :e + 0 A");
  auto L = B.Prepare("select pg_advisory_xact_lock_shared(:e + 4000)::text");
  auto Z = B.Prepare("select 12 / (:e - 5) Z");
  auto Other = B.Prepare("select count(*) N from Func");
  const char* KQuotients[] = {"-3|", "-4|", "-6|", "-12|"};
  for (int E = 1; E <= 3; ++E) {
    EXPECT_EQ(Answer(*A, {Variant(E)}), Expected({(std::to_string(E) + "|").c_str()}));
    EXPECT_EQ(Answer(*L, {Variant(E)}), Expected({"|"}));
    EXPECT_EQ(Answer(*Z, {Variant(E)}), Expected({KQuotients[E - 1]}));
  }
  EXPECT_FALSE(Locked(4004));
  Answer(*A, {Variant(4)});                         // the lock and the division go ahead with 4
  EXPECT_EQ(Answer(*Other, {}), Expected({"2|"}));  // not guessed: every answer ahead is read first
  EXPECT_TRUE(Locked(4004));
  EXPECT_EQ(Answer(*L, {Variant(4)}), Expected({"|"}));
  EXPECT_EQ(Answer(*Z, {Variant(4)}), Expected({"-12|"}));
  Answer(*A, {Variant(5)});  // now the division ahead fails
  EXPECT_EQ(Answer(*Other, {}), Expected({"2|"}));
  EXPECT_EQ(Answer(*L, {Variant(5)}), Expected({"|"}));
  EXPECT_TRUE(Locked(4005));
  try {
    Answer(*Z, {Variant(5)});
    ADD_FAILURE() << "a divisão por zero não falhou";
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(E.Message(), "division by zero");
  }
  B.Rollback();
}

TEST_F(PostgresTest, ServerFailuresAreOneLineNamingTheCause) {
  try {
    ExecutarSQL("SET statement_timeout = 50", Variant(), false);
    ExecutarSQL("select pg_sleep(5)", Variant(), false);
    ADD_FAILURE() << "sem tempo limite";
  } catch (const EDatabaseError& E) {
    EXPECT_THAT(E.Message(), HasSubstr("tempo limite do comando esgotado"));
  }
  ExecutarSQL("SET statement_timeout = 0", Variant(), false);
  std::unique_ptr<TDataSet> LPid(ExecutarSQL("select pg_backend_pid() P", Variant()));
  OpenPostgresBackend(TestPgConnection())
      ->ExecuteScript("select pg_terminate_backend(" + LPid->FieldByName("P").AsString() + ")");
  try {
    ExecutarSQL("select Nome from Func", Variant());
    ADD_FAILURE() << "a conexão encerrada não falhou";
  } catch (const EDatabaseError& E) {
    EXPECT_THAT(E.Message(), HasSubstr("conexão com o servidor PostgreSQL perdida"));
    EXPECT_EQ(E.Message().find('\n'), std::string::npos) << E.Message();
  }
}

// Every row as the text of its fields, sorted: ties of the order may come in any order. The names
// of "select *" come from the server in lower case (no text spells them), hence compared so.
std::vector<std::string> Lines(TDataSet& ADataSet) {
  std::vector<std::string> L;
  for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next()) {
    std::string LLine;
    for (int C = 0; C < ADataSet.FieldCount(); ++C)
      LLine += LowerCase(ADataSet.Fields(C).FieldName()) + "=" + ADataSet.Fields(C).AsString() + "|";
    L.push_back(LLine);
  }
  std::sort(L.begin(), L.end());
  return L;
}

TEST(PostgresDemo, TheDemoCopiedIntoTheServerHoldsTheSameRows) {
  REQUIRE_SERVER();
  TTestDatabase LOrigin(false);
  GenerateDemoDatabase(LOrigin.Connection(), SchemaSql(), 30, 3);
  auto LDestination = OpenTestDatabase();
  const auto LTables = SchemaTables(SchemaSql());
  ASSERT_GT(LTables.size(), 30u);
  EXPECT_EQ(LTables.front(), "Nacionalidade");
  EXPECT_FALSE(LDestination->Backend().HasTable("FuncContrato"));
  LDestination->Backend().Begin();
  LDestination->Backend().ExecuteScript(SchemaSql());
  CopyTables(LOrigin.Connection().Backend(), LDestination->Backend(), LTables);
  LDestination->Backend().Commit();
  EXPECT_TRUE(LDestination->Backend().HasTable("funccontrato"));
  for (const std::string& T : LTables) {
    // Every column of every row, read through the data services on each side, as text.
    const std::string LSql = "select * from " + T + " order by 1, 2";
    std::unique_ptr<TDataSet> A(ExecutarSQL(LSql, Variant(), true, true, -1, "", &LOrigin.Connection()));
    std::unique_ptr<TDataSet> B(ExecutarSQL(LSql, Variant(), true, true, -1, "", LDestination.get()));
    ASSERT_EQ(A->RecordCount(), B->RecordCount()) << T;
    if (T == "Dependente" || T == "FuncSalario") {
      EXPECT_GT(A->RecordCount(), 0) << T;
    }
    EXPECT_EQ(Lines(*A), Lines(*B)) << T;
  }
  std::unique_ptr<TDataSet> LWage(ExecutarSQL("select sum(ValorSal) S, min(DataInicial) D from FuncSalario", Variant(),
                                              true, true, -1, "", LDestination.get()));
  std::unique_ptr<TDataSet> LSalSource(ExecutarSQL("select sum(ValorSal) S, min(DataInicial) D from FuncSalario",
                                                   Variant(), true, true, -1, "", &LOrigin.Connection()));
  EXPECT_NEAR(LWage->FieldByName("S").AsFloat(), LSalSource->FieldByName("S").AsFloat(), 0.001);
  EXPECT_EQ(LWage->FieldByName("D").AsString(), LSalSource->FieldByName("D").AsString());
}

}  // namespace

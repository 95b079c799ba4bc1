// The SQL calls on a :memory: database the tests fill: field types, binding, re-runs on the same
// statement, error messages, the script library, the loader and the trace.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <type_traits>

#include "SchemaFixture.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "host/dados/SQL.h"
#include "host/trace/Trace.h"
#include "tests/support/TempDir.h"

using ::testing::HasSubstr;

namespace {

// The engine's own wording of an error, where the two differ.
const char* Engine(const char* ASQLite, const char* APostgres) { return TestingPostgres() ? APostgres : ASQLite; }

// Each test gets a fresh connection, made current so that calls without a connection argument use
// it, and the same three employees. The NULLs are spread out: Bruno lacks both dates and Carla
// lacks the salary, so one table serves the type, binding and null cases.
class SqlTest : public ::testing::Test {
 protected:
  SqlTest() : FConnection(OpenTestDatabase()), FActive(*FConnection) {
    // The trace is attached before the set-up script, yet the trace test expects just the four
    // calls it makes itself: ExecuteScript on the backend must add no event.
    FConnection->SetTrace(&FTrace);
    FConnection->Backend().ExecuteScript(
        "CREATE TABLE Func (Codigo INTEGER, Nome VARCHAR(40), DataAdm DATE, Registro TIMESTAMP,"
        " Salario NUMERIC(15,2), Ativo BOOLEAN);"
        "INSERT INTO Func VALUES (1, 'Ana', '2020-03-01', '2020-03-01 08:30:00', 1500, TRUE);"
        "INSERT INTO Func VALUES (2, 'Bruno', NULL, NULL, 2750.5, FALSE);"
        "INSERT INTO Func VALUES (3, 'Carla', '2021-07-15', '2021-07-15 00:00:00', NULL, TRUE);");
  }

  // Goes back to the first row before collecting, so the result does not depend on where the
  // caller left the cursor; the dataset ends at Eof.
  std::vector<std::string> Nomes(TDataSet* ADataSet) {
    std::vector<std::string> L;
    for (ADataSet->First(); !ADataSet->Eof(); ADataSet->Next()) L.push_back(ADataSet->FieldByName("Nome").AsString());
    return L;
  }

  // The order of these members matters, because they are destroyed in reverse: the guard FActive
  // goes while the connection still exists, and the connection goes before the trace whose address
  // it was given.
  TTrace FTrace{nullptr, true};
  std::unique_ptr<TConnection> FConnection;
  TActiveConnection FActive;
};

TEST_F(SqlTest, FieldTypesFollowDeclaredTypesAndValuesOfExpressions) {
  TDataSet* L = ExecutarSQL(
      "SELECT Codigo, Nome, DataAdm, Registro, Salario, Codigo + 1 AS Soma, Salario * 2 AS Dobro,"
      " DataAdm AS DataAlias, '2024-01-31' AS DataTexto, NULL AS Nada FROM Func ORDER BY Codigo",
      Variant());
  struct TCase {
    const char* Campo;
    TFieldType Tipo;
  };
  // Columns taken from the table follow their declared type, even under an alias; expressions
  // follow their values. On SQLite, Dobro is the integer 3000 in the first row and 5501.0 in the
  // second, and the column must still be ftFloat. A text that looks like a date stays ftString,
  // and so does a column with nothing but NULL.
  const TCase KCases[] = {
      {"Codigo", TFieldType::ftInteger},    {"Nome", TFieldType::ftString},    {"DataAdm", TFieldType::ftDate},
      {"Registro", TFieldType::ftDateTime}, {"Salario", TFieldType::ftFloat},  {"Soma", TFieldType::ftInteger},
      {"Dobro", TFieldType::ftFloat},       {"DataAlias", TFieldType::ftDate}, {"DataTexto", TFieldType::ftString},
      {"Nada", TFieldType::ftString},
  };
  for (const auto& C : KCases) EXPECT_EQ(L->FieldByName(C.Campo).DataType(), C.Tipo) << C.Campo;
  // Index 1 is Nome, whose Size comes from VARCHAR(40); index 4 is Salario, whose Scale comes from
  // NUMERIC(15,2).
  EXPECT_EQ(L->FieldDefs()[1].Size, 40);
  EXPECT_EQ(L->FieldDefs()[4].Scale, 2);

  ASSERT_EQ(L->RecNo(), 1);  // a result stands on its first row
  EXPECT_DOUBLE_EQ(L->FieldByName("DataAdm").AsDateTime(), EncodeDate(2020, 3, 1));
  EXPECT_DOUBLE_EQ(L->FieldByName("Registro").AsDateTime(), EncodeDate(2020, 3, 1) + EncodeTime(8, 30, 0, 0));
  EXPECT_EQ(L->FieldByName("Salario").Value().Kind(), Variant::TKind::Float);  // 1500 was stored as an integer
  EXPECT_EQ(L->FieldByName("DataTexto").Value().Kind(), Variant::TKind::Text);
  L->Next();
  EXPECT_TRUE(L->FieldByName("DataAdm").IsNull());
  EXPECT_TRUE(L->FieldByName("Registro").IsNull());
  // A null date must read as empty text, not as the formatted zero date.
  EXPECT_EQ(L->FieldByName("DataAdm").AsString(), "");
  L->Next();
  EXPECT_TRUE(L->FieldByName("Salario").IsNull());
  EXPECT_EQ(CDS(L), L);
  DestruirSQL(L);
  // DestruirSQL also clears the variable it is given, so no dangling pointer is left in L.
  EXPECT_EQ(L, nullptr);
}

TEST_F(SqlTest, NamedBindingIgnoresCaseAndPositionalFollowsFirstAppearance) {
  TParams LParams;
  LParams.CreateParam(TFieldType::ftInteger, "codigomin").SetAsInteger(2);
  LParams.CreateParam(TFieldType::ftString, "Sobra").SetAsString("não usado");
  // Both spellings take the one value 2, so the condition is Codigo >= 2 OR Codigo = -3, which
  // gives Bruno and Carla. The parameter Sobra appears nowhere in the SQL and must be ignored
  // rather than refused.
  TDataSet* L = ExecutarSQL(
      "SELECT Nome FROM Func WHERE Codigo >= :CodigoMin OR Codigo = :CODIGOMIN - 5"
      " ORDER BY Codigo",
      &LParams);
  EXPECT_THAT(Nomes(L), ::testing::ElementsAre("Bruno", "Carla"));
  DestruirSQL(L);

  // :Max appears first, :Min second; the repeated :Max takes no second value.
  L = ExecutarSQL("SELECT Nome FROM Func WHERE Codigo <= :Max AND Codigo >= :Min AND :Max > 0 ORDER BY Codigo",
                  VarArrayOf({2, 1}));
  // The values bind as Max = 2 and Min = 1, which keeps codes 1 and 2. Bound the other way round,
  // the query would ask for Codigo <= 1 and >= 2 and return nothing.
  EXPECT_THAT(Nomes(L), ::testing::ElementsAre("Ana", "Bruno"));
  DestruirSQL(L);
}

TEST_F(SqlTest, BoundValuesCompareWithStoredValues) {
  struct TCase {
    const char* Sql;
    Variant Valor;
    const char* Expected;
  };
  const TCase KCases[] = {
      {"SELECT Nome FROM Func WHERE DataAdm = :V", Variant::FromDateTime(EncodeDate(2021, 7, 15)), "Carla"},
      {"SELECT Nome FROM Func WHERE Registro = :V",
       Variant::FromDateTime(EncodeDate(2020, 3, 1) + EncodeTime(8, 30, 0, 0)), "Ana"},
      {"SELECT Nome FROM Func WHERE Ativo = :V AND Codigo > 1", Variant(false), "Bruno"},
      {"SELECT Nome FROM Func WHERE Salario = :V", Variant(2750.5), "Bruno"},
      {"SELECT Nome FROM Func WHERE Nome = :V", Variant("Ana"), "Ana"},
      {"SELECT Nome FROM Func WHERE Codigo = :V", Variant(3), "Carla"},
  };
  for (const auto& C : KCases) {
    TDataSet* L = ExecutarSQL(C.Sql, VarArrayOf({C.Valor}));
    EXPECT_THAT(Nomes(L), ::testing::ElementsAre(C.Expected)) << C.Sql;
    DestruirSQL(L);
  }
  // A plain = never matches NULL, so the null value is tried with IS NOT DISTINCT FROM; it finds
  // the one row without DataAdm, Bruno's.
  TDataSet* L =
      ExecutarSQL("SELECT COUNT(*) AS N FROM Func WHERE DataAdm IS NOT DISTINCT FROM :V", VarArrayOf({Variant()}));
  EXPECT_EQ(L->FieldByName("N").AsInteger(), 1);
  DestruirSQL(L);
}

TEST_F(SqlTest, RefreshSQLReusesTheStatementAndReplacesTheRows) {
  TDataSet* L = ExecutarSQL("SELECT Nome FROM Func WHERE Codigo >= :C ORDER BY Codigo", VarArrayOf({1}));
  // The field's address is kept across the refresh: code that holds a TField pointer must see the
  // new row's value through the same object.
  TField* LField = &L->FieldByName("Nome");
  // Leaving the first row makes the later RecNo check meaningful: it is the refresh that has to go
  // back to row 1.
  L->Last();
  const long LPrepared = FConnection->Statistics().Prepared;
  const long LExecuted = FConnection->Statistics().Executed;

  RefreshSQL(L, VarArrayOf({2}));
  EXPECT_EQ(L->RecNo(), 1);
  EXPECT_EQ(L->RecordCount(), 2);
  EXPECT_EQ(LField->AsString(), "Bruno");
  EXPECT_EQ(&L->FieldByName("Nome"), LField);

  TParams LParams;
  LParams.CreateParam(TFieldType::ftInteger, "c").SetAsInteger(3);
  RefreshSQL(L, &LParams);
  EXPECT_THAT(Nomes(L), ::testing::ElementsAre("Carla"));
  RefreshSQL(L, VarArrayOf({9}));
  EXPECT_TRUE(L->Eof());

  EXPECT_EQ(FConnection->Statistics().Prepared, LPrepared);
  // The three refreshes, with 2, 3 and 9, each execute once and prepare nothing. The last one
  // matches no row, and the dataset must then be at Eof instead of keeping the old rows.
  EXPECT_EQ(FConnection->Statistics().Executed, LExecuted + 3);
  DestruirSQL(L);

  // This dataset did not come from a query, so there is no statement to run again and the call is
  // refused.
  TnClientDataSet LOccasional;
  EXPECT_THROW(RefreshSQL(&LOccasional, VarArrayOf({1})), EConvertError);
}

TEST_F(SqlTest, CachedStatementIsSharedOnlyWhenFree) {
  const std::string KSql = "SELECT Nome FROM Func WHERE Codigo = :C";
  const long LBefore = FConnection->Statistics().Prepared;
  TDataSet* A = ExecutarSQL(KSql, VarArrayOf({1}));
  TDataSet* B = ExecutarSQL(KSql, VarArrayOf({2}));  // A still reads its statement
  EXPECT_EQ(FConnection->Statistics().Prepared, LBefore + 2);
  EXPECT_EQ(A->FieldByName("Nome").AsString(), "Ana");
  EXPECT_EQ(B->FieldByName("Nome").AsString(), "Bruno");
  DestruirSQL(A);
  DestruirSQL(B);
  // Destroying A and B freed their two statements, so these three runs must take one from the
  // cache and the count stays at LBefore + 2.
  for (int I = 1; I <= 3; ++I) {
    TDataSet* C = ExecutarSQL(KSql, VarArrayOf({I}));
    DestruirSQL(C);
  }
  EXPECT_EQ(FConnection->Statistics().Prepared, LBefore + 2);

  // With the fourth argument false the cache is passed over: a new statement is prepared although
  // two for the same SQL are free.
  TDataSet* D = ExecutarSQL(KSql, VarArrayOf({1}), true, false);  // a statement of its own
  EXPECT_EQ(FConnection->Statistics().Prepared, LBefore + 3);
  DestruirSQL(D);
}

TEST_F(SqlTest, RejectedQueryNamesTheScriptOrTheStartOfTheSql) {
  FConnection->Scripts().Add("Quebrado01", "SELECT Inexistente FROM Func");
  struct TCase {
    const char* Sql;
    const char* Contexto;
    std::vector<const char*> Pieces;
  };
  // The label in the message is the script's name, the context passed by the caller, or else the
  // start of the SQL. That start is put on one line, with the line break and its indentation
  // reduced to a single space, and a long text is cut and ends in "...". The last case checks that
  // two commands in one text are refused.
  const TCase KCases[] = {
      {"Quebrado01",
       "",
       {"Quebrado01", Engine("no such column: Inexistente", "column \"inexistente\" does not exist")}},
      {"SELECT Nome,\n       Coluna_Que_Falta FROM Func WHERE Codigo > 0 AND Nome <> 'x' AND Codigo < 99999",
       "",
       {"SQL \"SELECT Nome, Coluna_Que_Falta FROM Func WHERE Codigo > 0 AND...\"",
        Engine("no such column: Coluna_Que_Falta", "column \"coluna_que_falta\" does not exist")}},
      {"SELECT * FROM TabelaQueFalta",
       "histórico de cargos",
       {"histórico de cargos",
        Engine("no such table: TabelaQueFalta", "tabela inexistente: relation \"tabelaquefalta\"")}},
      {"SELECT 1; SELECT 2", "", {"SELECT 1; SELECT 2", "mais de um comando"}},
  };
  for (const auto& C : KCases) {
    try {
      TDataSet* L = ExecutarSQL(C.Sql, Variant(), true, true, -1, C.Contexto);
      DestruirSQL(L);
      // Reached only when nothing was thrown. A gtest failure is recorded and is not an
      // EDatabaseError, so the catch below cannot hide it.
      ADD_FAILURE() << "no error for " << C.Sql;
    } catch (const EDatabaseError& E) {
      for (const char* T : C.Pieces) EXPECT_THAT(E.Message(), HasSubstr(T)) << C.Sql;
    }
  }
  // A failure while running (not while compiling) carries the label too.
  FConnection->Backend().ExecuteScript("CREATE TABLE Unica (X INTEGER NOT NULL)");
  try {
    // The statement compiles; only the NULL bound to X breaks the constraint, so the error arises
    // when it is executed.
    ExecutarSQL("INSERT INTO Unica VALUES (:X)", VarArrayOf({Variant()}), false);
    ADD_FAILURE() << "NOT NULL was not enforced";
  } catch (const EDatabaseError& E) {
    EXPECT_THAT(E.Message(), HasSubstr("INSERT INTO Unica"));
    EXPECT_THAT(E.Message(), HasSubstr(Engine("NOT NULL", "not-null constraint")));
  }
}

TEST_F(SqlTest, MissingParameterIsNamedUnlessNullIsAllowed) {
  try {
    TParams LParams;
    LParams.CreateParam(TFieldType::ftInteger, "CodigoEmpresa").SetAsInteger(1);
    ExecutarSQL("SELECT Nome FROM Func WHERE Codigo = :CodigoEmpresa AND Nome <> :NomeFaltando", &LParams);
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError& E) {
    EXPECT_THAT(E.Message(), HasSubstr("NomeFaltando"));
  }
  // Two markers with one value, and then a marker with no parameters at all: both are errors, not
  // silent NULLs.
  EXPECT_THROW(ExecutarSQL("SELECT Nome FROM Func WHERE Codigo IN (:A, :B)", VarArrayOf({1})), EDatabaseError);
  EXPECT_THROW(ExecutarSQL("SELECT Nome FROM Func WHERE Codigo = :A", nullptr), EDatabaseError);

  // The final false lets :A go without a value and bind as NULL, so the count is 1, for Bruno's
  // row. The nullptr before it leaves the current connection in use.
  TDataSet* L = ExecutarSQL("SELECT COUNT(*) AS N FROM Func WHERE DataAdm IS NOT DISTINCT FROM :A", VarArrayOf({}),
                            true, true, -1, "", nullptr, false);
  EXPECT_EQ(L->FieldByName("N").AsInteger(), 1);
  DestruirSQL(L);
}

TEST_F(SqlTest, ScriptNamesResolveWithoutCaseAndFromAFolder) {
  const TTempDir LFolder("dados_scripts");
  const std::filesystem::path LDir = LFolder / "roteiros";
  std::filesystem::create_directories(LDir);
  // The script's name is the file name without .sql, and neither the leading comment nor the
  // closing semicolon may count as a second command. The .txt beside it must not be loaded.
  std::ofstream(LDir / "FuncNome01.sql") << "-- nomes\nSELECT Nome FROM Func WHERE Codigo = :Codigo;\n";
  std::ofstream(LDir / "leiame.txt") << "SELECT 1";
  FConnection->Scripts().LoadDir(LDir.string());
  // The folder is deleted before the first lookup, so LoadDir must already have read the texts
  // into memory.
  std::filesystem::remove_all(LDir);

  TDataSet* L = ExecutarSQL("funcnome01", VarArrayOf({2}));
  EXPECT_THAT(Nomes(L), ::testing::ElementsAre("Bruno"));
  DestruirSQL(L);
  EXPECT_THAT(PegarSQL("FUNCNOME01"), HasSubstr("SELECT Nome FROM Func"));
  EXPECT_EQ(FConnection->Scripts().Fetch("leiame"), nullptr);
  EXPECT_THROW(PegarSQL("Escala99"), ENotFound);
  EXPECT_THROW(FConnection->Scripts().LoadDir((LDir / "falta").string()), ENotFound);
}

TEST_F(SqlTest, TraceNamesTheCallAndTheScriptOrSql) {
  FConnection->Scripts().Add("FuncNome01", "SELECT Nome FROM Func WHERE Codigo = :Codigo");
  TDataSet* L = ExecutarSQL("FuncNome01", VarArrayOf({1}));
  RefreshSQL(L, VarArrayOf({2}));
  TDataSet* V = nullptr;
  TnUtilSQL LUtil;
  LUtil.CarregarSQL(V, "FuncNome01", VarArrayOf({3}));
  // The condition is never true, so the command is traced without changing a row.
  ExecutarSQL("UPDATE Func SET Nome = Nome WHERE 0 = 1", Variant(), false);
  const std::vector<nlohmann::json> KExpected = {
      {{"ev", "sql"}, {"call", "ExecutarSQL"}, {"text", "FuncNome01"}},
      {{"ev", "sql"}, {"call", "RefreshSQL"}, {"text", "FuncNome01"}},
      {{"ev", "sql"}, {"call", "CarregarSQL"}, {"text", "FuncNome01"}},
      {{"ev", "sql"}, {"call", "ExecutarSQL"}, {"text", "UPDATE Func SET Nome = Nome WHERE 0 = 1"}},
  };
  // The whole list is compared, so an extra or reordered event fails too. RefreshSQL is given only
  // the dataset, yet its event names the script: the label has to stay with the dataset.
  EXPECT_EQ(FTrace.Events(), KExpected);
  DestruirSQL(L);
  DestruirSQL(V);
}

TEST_F(SqlTest, CarregarSQLRunsAgainInTheSameObject) {
  FConnection->Scripts().Add("FuncNome01", "SELECT Nome FROM Func WHERE Codigo >= :Codigo ORDER BY Codigo");
  FConnection->Scripts().Add("FuncNome02", "SELECT Nome FROM Func WHERE Codigo = :Codigo");
  TnUtilSQL LUtil;
  TDataSet* V = nullptr;
  LUtil.CarregarSQL(V, "FuncNome01", VarArrayOf({1}));
  TDataSet* LFirst = V;
  V->Last();
  const long LPrepared = FConnection->Statistics().Prepared;
  // V still holds this loader's dataset for the same script, so it is run again in place: same
  // object, back on row 1, nothing prepared.
  LUtil.CarregarSQL(V, "FuncNome01", VarArrayOf({2}));
  EXPECT_EQ(V, LFirst);
  EXPECT_EQ(V->RecNo(), 1);
  EXPECT_THAT(Nomes(V), ::testing::ElementsAre("Bruno", "Carla"));
  EXPECT_EQ(FConnection->Statistics().Prepared, LPrepared);

  // Another script into the same variable: a new dataset, the old one released (the sanitizer
  // build would report a leak otherwise).
  LUtil.CarregarSQL(V, "FuncNome02", VarArrayOf({3}));
  EXPECT_THAT(Nomes(V), ::testing::ElementsAre("Carla"));

  // A dataset that another loader gave is not re-run in place.
  TnUtilSQL LOther;
  // LOther does not release a dataset it did not load, so the old pointer is kept here; without it
  // the test could not destroy that dataset once V is replaced.
  TDataSet* LOfTheOther = V;
  LOther.CarregarSQL(V, "FuncNome02", VarArrayOf({1}));
  EXPECT_NE(V, LOfTheOther);
  DestruirSQL(LOfTheOther);
  DestruirSQL(V);
}

TEST_F(SqlTest, CommandsRunAndRowsCanBeLimited) {
  // A command has no rows to give, so the result is nullptr and there is nothing to destroy.
  EXPECT_EQ(ExecutarSQL("UPDATE Func SET Nome = :N WHERE Codigo = :C", VarArrayOf({"Ana Maria", 1}), false), nullptr);
  // The last argument limits the rows: two of the three come back. The -1 passed in other tests
  // sets no limit.
  TDataSet* L = ExecutarSQL("SELECT Nome FROM Func ORDER BY Codigo", Variant(), true, true, 2);
  EXPECT_THAT(Nomes(L), ::testing::ElementsAre("Ana Maria", "Bruno"));
  DestruirSQL(L);
  // Asked for as a query, a command is refused before it runs.
  EXPECT_THROW(ExecutarSQL("DELETE FROM Func", Variant()), EDatabaseError);
  // Still three rows, which shows the DELETE was refused before it ran and not after.
  L = ExecutarSQL("SELECT COUNT(*) AS N FROM Func", Variant());
  EXPECT_EQ(L->FieldByName("N").AsInteger(), 3);
  DestruirSQL(L);
}

// Does not use the fixture, whose guard would already have made a connection current.
TEST(SqlConnection, CurrentConnectionIsSetAndRestoredByTheGuard) {
  EXPECT_EQ(CurrentConnectionOrNull(), nullptr);
  EXPECT_THROW(CurrentConnection(), EDatabaseError);
  EXPECT_THROW(ExecutarSQL("SELECT 1", Variant()), EDatabaseError);
  auto A = TConnection::OpenSQLite(":memory:");
  auto B = TConnection::OpenSQLite(":memory:");
  {
    TActiveConnection LGuardA(*A);
    {
      TActiveConnection LGuardB(*B);
      EXPECT_EQ(&CurrentConnection(), B.get());
    }
    // The inner guard puts back the connection that was current before it, A, rather than clearing
    // it; only the outer one returns to none.
    EXPECT_EQ(&CurrentConnection(), A.get());
  }
  EXPECT_EQ(CurrentConnectionOrNull(), nullptr);
}

TEST(SqlConnection, MissingFileIsRefusedUnlessCreated) {
  const TTempDir LFolder("dados_arquivo");
  const std::filesystem::path LPath = LFolder / "dados.db";
  try {
    TConnection::OpenSQLite(LPath.string(), false);
    ADD_FAILURE() << "opened a missing file";
  } catch (const EDatabaseError& E) {
    EXPECT_THAT(E.Message(), HasSubstr("banco de dados não encontrado"));
    EXPECT_THAT(E.Message(), HasSubstr(LPath.string()));
  }
  // The refused open must not leave an empty file behind, or the next attempt would find a
  // database without tables.
  EXPECT_FALSE(std::filesystem::exists(LPath));
  {
    // Created inside a block so that this connection is closed before the file is opened again. No
    // connection is current in this test, so the ExecutarSQL calls name theirs.
    auto LCreated = TConnection::OpenSQLite(LPath.string(), true);
    LCreated->Backend().ExecuteScript(
        "CREATE TABLE Pai (Id INTEGER PRIMARY KEY); CREATE TABLE Filho (Pai INTEGER REFERENCES Pai(Id));");
    // Foreign keys are enforced on every connection.
    EXPECT_THROW(ExecutarSQL("INSERT INTO Filho VALUES (7)", Variant(), false, true, -1, "", LCreated.get()),
                 EDatabaseError);
  }
  auto LReopened = TConnection::OpenSQLite(LPath.string(), false);
  TDataSet* L = ExecutarSQL("SELECT COUNT(*) AS N FROM Pai", Variant(), true, true, -1, "", LReopened.get());
  EXPECT_EQ(L->FieldByName("N").AsInteger(), 0);
  DestruirSQL(L);
  // The dataset is destroyed first, then the connection is closed, and only then is the file
  // removed.
  LReopened.reset();
  std::filesystem::remove(LPath);
}

}  // namespace

namespace {
// ExecutarSQL(sql, 0) would otherwise bind the literal as a null TParams* and mean "no parameters";
// a pointer would otherwise become a Boolean Variant.
template <class T>
concept TAcceptsAsValues = requires(T AValue) {
  ExecutarSQL(std::string(), AValue);
};
// These checks run at compile time, so an overload or conversion that breaks the rule stops the
// build. Rejecting pointers in general must not cost the text literals: const char* still has to
// become a Variant.
static_assert(!TAcceptsAsValues<int>);
static_assert(TAcceptsAsValues<Variant>);
static_assert(TAcceptsAsValues<const TParams*>);
static_assert(!std::is_convertible_v<TParams*, Variant>);
static_assert(std::is_convertible_v<const char*, Variant>);
}  // namespace

// Which engine ran the cases: the stage that starts a PostgreSQL server sets NHOST_TESTE_PG, and a
// run without it says so instead of passing as if both had been tried.
TEST(TestDatabaseEngine, RunsOnTheEngineAskedFor) {
  auto L = OpenTestDatabase();
  // GTEST_SKIP returns from the test, so the PostgreSQL check below is reached only when that
  // engine was asked for.
  if (!TestingPostgres()) {
    EXPECT_EQ(L->Backend().Nome(), "SQLite");
    GTEST_SKIP() << "NHOST_TESTE_PG não definido: estes casos rodaram só no SQLite";
  }
  EXPECT_EQ(L->Backend().Nome(), "PostgreSQL");
}

// The SQL calls on a :memory: database the tests fill: field types, binding, re-runs on the same
// statement, error messages, the script library, the loader and the trace.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <type_traits>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "host/dados/SQL.h"
#include "host/trace/Trace.h"

using ::testing::HasSubstr;

namespace {

class SqlTest : public ::testing::Test {
 protected:
  SqlTest() : FConexao(TConexao::AbrirSQLite(":memory:", true)), FAtiva(*FConexao) {
    FConexao->SetTrace(&FTrace);
    FConexao->Backend().ExecuteScript(
        "CREATE TABLE Func (Codigo INTEGER, Nome VARCHAR(40), DataAdm DATE, Registro TIMESTAMP,"
        " Salario NUMERIC(15,2), Ativo BOOLEAN);"
        "INSERT INTO Func VALUES (1, 'Ana', '2020-03-01', '2020-03-01 08:30:00', 1500, 1);"
        "INSERT INTO Func VALUES (2, 'Bruno', NULL, NULL, 2750.5, 0);"
        "INSERT INTO Func VALUES (3, 'Carla', '2021-07-15', '2021-07-15 00:00:00', NULL, 1);");
  }

  std::vector<std::string> Nomes(TDataSet* ADataSet) {
    std::vector<std::string> L;
    for (ADataSet->First(); !ADataSet->Eof(); ADataSet->Next()) L.push_back(ADataSet->FieldByName("Nome").AsString());
    return L;
  }

  TTrace FTrace{nullptr, true};
  std::unique_ptr<TConexao> FConexao;
  TConexaoAtiva FAtiva;
};

TEST_F(SqlTest, FieldTypesFollowDeclaredTypesAndValuesOfExpressions) {
  TDataSet* L = ExecutarSQL(
      "SELECT Codigo, Nome, DataAdm, Registro, Salario, Codigo + 1 AS Soma, Salario * 2 AS Dobro,"
      " DataAdm AS DataAlias, '2024-01-31' AS DataTexto, NULL AS Nada FROM Func ORDER BY Codigo",
      Variant());
  struct TCaso {
    const char* Campo;
    TFieldType Tipo;
  };
  const TCaso KCasos[] = {
      {"Codigo", TFieldType::ftInteger},   {"Nome", TFieldType::ftString},     {"DataAdm", TFieldType::ftDate},
      {"Registro", TFieldType::ftDateTime}, {"Salario", TFieldType::ftFloat},   {"Soma", TFieldType::ftInteger},
      {"Dobro", TFieldType::ftFloat},      {"DataAlias", TFieldType::ftDate},  {"DataTexto", TFieldType::ftString},
      {"Nada", TFieldType::ftString},
  };
  for (const auto& C : KCasos) EXPECT_EQ(L->FieldByName(C.Campo).DataType(), C.Tipo) << C.Campo;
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
  EXPECT_EQ(L->FieldByName("DataAdm").AsString(), "");
  L->Next();
  EXPECT_TRUE(L->FieldByName("Salario").IsNull());
  EXPECT_EQ(CDS(L), L);
  DestruirSQL(L);
  EXPECT_EQ(L, nullptr);
}

TEST_F(SqlTest, NamedBindingIgnoresCaseAndPositionalFollowsFirstAppearance) {
  TParams LParams;
  LParams.CreateParam(TFieldType::ftInteger, "codigomin").SetAsInteger(2);
  LParams.CreateParam(TFieldType::ftString, "Sobra").SetAsString("não usado");
  TDataSet* L = ExecutarSQL("SELECT Nome FROM Func WHERE Codigo >= :CodigoMin OR Codigo = :CODIGOMIN - 5"
                            " ORDER BY Codigo",
                            &LParams);
  EXPECT_THAT(Nomes(L), ::testing::ElementsAre("Bruno", "Carla"));
  DestruirSQL(L);

  // :Max appears first, :Min second; the repeated :Max takes no second value.
  L = ExecutarSQL("SELECT Nome FROM Func WHERE Codigo <= :Max AND Codigo >= :Min AND :Max > 0 ORDER BY Codigo",
                  VarArrayOf({2, 1}));
  EXPECT_THAT(Nomes(L), ::testing::ElementsAre("Ana", "Bruno"));
  DestruirSQL(L);
}

TEST_F(SqlTest, BoundValuesCompareWithStoredValues) {
  struct TCaso {
    const char* Sql;
    Variant Valor;
    const char* Esperado;
  };
  const TCaso KCasos[] = {
      {"SELECT Nome FROM Func WHERE DataAdm = :V", Variant::FromDateTime(EncodeDate(2021, 7, 15)), "Carla"},
      {"SELECT Nome FROM Func WHERE Registro = :V",
       Variant::FromDateTime(EncodeDate(2020, 3, 1) + EncodeTime(8, 30, 0, 0)), "Ana"},
      {"SELECT Nome FROM Func WHERE Ativo = :V AND Codigo > 1", Variant(false), "Bruno"},
      {"SELECT Nome FROM Func WHERE Salario = :V", Variant(2750.5), "Bruno"},
      {"SELECT Nome FROM Func WHERE Nome = :V", Variant("Ana"), "Ana"},
      {"SELECT Nome FROM Func WHERE Codigo = :V", Variant(3), "Carla"},
  };
  for (const auto& C : KCasos) {
    TDataSet* L = ExecutarSQL(C.Sql, VarArrayOf({C.Valor}));
    EXPECT_THAT(Nomes(L), ::testing::ElementsAre(C.Esperado)) << C.Sql;
    DestruirSQL(L);
  }
  TDataSet* L = ExecutarSQL("SELECT COUNT(*) AS N FROM Func WHERE DataAdm IS :V", VarArrayOf({Variant()}));
  EXPECT_EQ(L->FieldByName("N").AsInteger(), 1);
  DestruirSQL(L);
}

TEST_F(SqlTest, RefreshSQLReusesTheStatementAndReplacesTheRows) {
  TDataSet* L = ExecutarSQL("SELECT Nome FROM Func WHERE Codigo >= :C ORDER BY Codigo", VarArrayOf({1}));
  TField* LCampo = &L->FieldByName("Nome");
  L->Last();
  const long LPreparados = FConexao->Estatisticas().Preparados;
  const long LExecutados = FConexao->Estatisticas().Executados;

  RefreshSQL(L, VarArrayOf({2}));
  EXPECT_EQ(L->RecNo(), 1);
  EXPECT_EQ(L->RecordCount(), 2);
  EXPECT_EQ(LCampo->AsString(), "Bruno");
  EXPECT_EQ(&L->FieldByName("Nome"), LCampo);

  TParams LParams;
  LParams.CreateParam(TFieldType::ftInteger, "c").SetAsInteger(3);
  RefreshSQL(L, &LParams);
  EXPECT_THAT(Nomes(L), ::testing::ElementsAre("Carla"));
  RefreshSQL(L, VarArrayOf({9}));
  EXPECT_TRUE(L->Eof());

  EXPECT_EQ(FConexao->Estatisticas().Preparados, LPreparados);
  EXPECT_EQ(FConexao->Estatisticas().Executados, LExecutados + 3);
  DestruirSQL(L);

  TnClientDataSet LAvulso;
  EXPECT_THROW(RefreshSQL(&LAvulso, VarArrayOf({1})), EConvertError);
}

TEST_F(SqlTest, CachedStatementIsSharedOnlyWhenFree) {
  const std::string KSql = "SELECT Nome FROM Func WHERE Codigo = :C";
  const long LAntes = FConexao->Estatisticas().Preparados;
  TDataSet* A = ExecutarSQL(KSql, VarArrayOf({1}));
  TDataSet* B = ExecutarSQL(KSql, VarArrayOf({2}));  // A still reads its statement
  EXPECT_EQ(FConexao->Estatisticas().Preparados, LAntes + 2);
  EXPECT_EQ(A->FieldByName("Nome").AsString(), "Ana");
  EXPECT_EQ(B->FieldByName("Nome").AsString(), "Bruno");
  DestruirSQL(A);
  DestruirSQL(B);
  for (int I = 1; I <= 3; ++I) {
    TDataSet* C = ExecutarSQL(KSql, VarArrayOf({I}));
    DestruirSQL(C);
  }
  EXPECT_EQ(FConexao->Estatisticas().Preparados, LAntes + 2);

  TDataSet* D = ExecutarSQL(KSql, VarArrayOf({1}), true, false);  // a statement of its own
  EXPECT_EQ(FConexao->Estatisticas().Preparados, LAntes + 3);
  DestruirSQL(D);
}

TEST_F(SqlTest, RejectedQueryNamesTheScriptOrTheStartOfTheSql) {
  FConexao->Scripts().Adicionar("Quebrado01", "SELECT Inexistente FROM Func");
  struct TCaso {
    const char* Sql;
    const char* Contexto;
    std::vector<const char*> Trechos;
  };
  const TCaso KCasos[] = {
      {"Quebrado01", "", {"Quebrado01", "no such column: Inexistente"}},
      {"SELECT Nome,\n       Coluna_Que_Falta FROM Func WHERE Codigo > 0 AND Nome <> 'x' AND Codigo < 99999", "",
       {"SQL \"SELECT Nome, Coluna_Que_Falta FROM Func WHERE Codigo > 0 AND...\"", "no such column: Coluna_Que_Falta"}},
      {"SELECT * FROM TabelaQueFalta", "histórico de cargos", {"histórico de cargos", "no such table: TabelaQueFalta"}},
      {"SELECT 1; SELECT 2", "", {"SELECT 1; SELECT 2", "mais de um comando"}},
  };
  for (const auto& C : KCasos) {
    try {
      TDataSet* L = ExecutarSQL(C.Sql, Variant(), true, true, -1, C.Contexto);
      DestruirSQL(L);
      ADD_FAILURE() << "no error for " << C.Sql;
    } catch (const EDatabaseError& E) {
      for (const char* T : C.Trechos) EXPECT_THAT(E.Message(), HasSubstr(T)) << C.Sql;
    }
  }
  // A failure while running (not while compiling) carries the label too.
  FConexao->Backend().ExecuteScript("CREATE TABLE Unica (X INTEGER NOT NULL)");
  try {
    ExecutarSQL("INSERT INTO Unica VALUES (:X)", VarArrayOf({Variant()}), false);
    ADD_FAILURE() << "NOT NULL was not enforced";
  } catch (const EDatabaseError& E) {
    EXPECT_THAT(E.Message(), HasSubstr("INSERT INTO Unica"));
    EXPECT_THAT(E.Message(), HasSubstr("NOT NULL"));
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
  EXPECT_THROW(ExecutarSQL("SELECT Nome FROM Func WHERE Codigo IN (:A, :B)", VarArrayOf({1})), EDatabaseError);
  EXPECT_THROW(ExecutarSQL("SELECT Nome FROM Func WHERE Codigo = :A", nullptr), EDatabaseError);

  TDataSet* L = ExecutarSQL("SELECT COUNT(*) AS N FROM Func WHERE DataAdm IS :A", VarArrayOf({}), true, true, -1,
                            "", nullptr, false);
  EXPECT_EQ(L->FieldByName("N").AsInteger(), 1);
  DestruirSQL(L);
}

TEST_F(SqlTest, ScriptNamesResolveWithoutCaseAndFromAFolder) {
  const auto LPasta = std::filesystem::temp_directory_path() / ("dados_scripts_" + std::to_string(::getpid()));
  std::filesystem::create_directories(LPasta);
  std::ofstream(LPasta / "FuncNome01.sql") << "-- nomes\nSELECT Nome FROM Func WHERE Codigo = :Codigo;\n";
  std::ofstream(LPasta / "leiame.txt") << "SELECT 1";
  FConexao->Scripts().CarregarPasta(LPasta.string());
  std::filesystem::remove_all(LPasta);

  TDataSet* L = ExecutarSQL("funcnome01", VarArrayOf({2}));
  EXPECT_THAT(Nomes(L), ::testing::ElementsAre("Bruno"));
  DestruirSQL(L);
  EXPECT_THAT(PegarSQL("FUNCNOME01"), HasSubstr("SELECT Nome FROM Func"));
  EXPECT_EQ(FConexao->Scripts().Buscar("leiame"), nullptr);
  EXPECT_THROW(PegarSQL("Escala99"), ENotFound);
  EXPECT_THROW(FConexao->Scripts().CarregarPasta((LPasta / "falta").string()), ENotFound);
}

TEST_F(SqlTest, TraceNamesTheCallAndTheScriptOrSql) {
  FConexao->Scripts().Adicionar("FuncNome01", "SELECT Nome FROM Func WHERE Codigo = :Codigo");
  TDataSet* L = ExecutarSQL("FuncNome01", VarArrayOf({1}));
  RefreshSQL(L, VarArrayOf({2}));
  TDataSet* V = nullptr;
  TnUtilSQL LUtil;
  LUtil.CarregarSQL(V, "FuncNome01", VarArrayOf({3}));
  ExecutarSQL("UPDATE Func SET Nome = Nome WHERE 0", Variant(), false);
  const std::vector<nlohmann::json> KEsperado = {
      {{"ev", "sql"}, {"call", "ExecutarSQL"}, {"text", "FuncNome01"}},
      {{"ev", "sql"}, {"call", "RefreshSQL"}, {"text", "FuncNome01"}},
      {{"ev", "sql"}, {"call", "CarregarSQL"}, {"text", "FuncNome01"}},
      {{"ev", "sql"}, {"call", "ExecutarSQL"}, {"text", "UPDATE Func SET Nome = Nome WHERE 0"}},
  };
  EXPECT_EQ(FTrace.Events(), KEsperado);
  DestruirSQL(L);
  DestruirSQL(V);
}

TEST_F(SqlTest, CarregarSQLRunsAgainInTheSameObject) {
  FConexao->Scripts().Adicionar("FuncNome01", "SELECT Nome FROM Func WHERE Codigo >= :Codigo ORDER BY Codigo");
  FConexao->Scripts().Adicionar("FuncNome02", "SELECT Nome FROM Func WHERE Codigo = :Codigo");
  TnUtilSQL LUtil;
  TDataSet* V = nullptr;
  LUtil.CarregarSQL(V, "FuncNome01", VarArrayOf({1}));
  TDataSet* LPrimeiro = V;
  V->Last();
  const long LPreparados = FConexao->Estatisticas().Preparados;
  LUtil.CarregarSQL(V, "FuncNome01", VarArrayOf({2}));
  EXPECT_EQ(V, LPrimeiro);
  EXPECT_EQ(V->RecNo(), 1);
  EXPECT_THAT(Nomes(V), ::testing::ElementsAre("Bruno", "Carla"));
  EXPECT_EQ(FConexao->Estatisticas().Preparados, LPreparados);

  // Another script into the same variable: a new dataset, the old one released (the sanitizer
  // build would report a leak otherwise).
  LUtil.CarregarSQL(V, "FuncNome02", VarArrayOf({3}));
  EXPECT_THAT(Nomes(V), ::testing::ElementsAre("Carla"));

  // A dataset that another loader gave is not re-run in place.
  TnUtilSQL LOutro;
  TDataSet* LDoOutro = V;
  LOutro.CarregarSQL(V, "FuncNome02", VarArrayOf({1}));
  EXPECT_NE(V, LDoOutro);
  DestruirSQL(LDoOutro);
  DestruirSQL(V);
}

TEST_F(SqlTest, CommandsRunAndRowsCanBeLimited) {
  EXPECT_EQ(ExecutarSQL("UPDATE Func SET Nome = :N WHERE Codigo = :C", VarArrayOf({"Ana Maria", 1}), false), nullptr);
  TDataSet* L = ExecutarSQL("SELECT Nome FROM Func ORDER BY Codigo", Variant(), true, true, 2);
  EXPECT_THAT(Nomes(L), ::testing::ElementsAre("Ana Maria", "Bruno"));
  DestruirSQL(L);
  // Asked for as a query, a command is refused before it runs.
  EXPECT_THROW(ExecutarSQL("DELETE FROM Func", Variant()), EDatabaseError);
  L = ExecutarSQL("SELECT COUNT(*) AS N FROM Func", Variant());
  EXPECT_EQ(L->FieldByName("N").AsInteger(), 3);
  DestruirSQL(L);
}

TEST(SqlConexao, CurrentConnectionIsSetAndRestoredByTheGuard) {
  EXPECT_EQ(ConexaoAtualOuNula(), nullptr);
  EXPECT_THROW(ConexaoAtual(), EDatabaseError);
  EXPECT_THROW(ExecutarSQL("SELECT 1", Variant()), EDatabaseError);
  auto A = TConexao::AbrirSQLite(":memory:");
  auto B = TConexao::AbrirSQLite(":memory:");
  {
    TConexaoAtiva LGuardaA(*A);
    {
      TConexaoAtiva LGuardaB(*B);
      EXPECT_EQ(&ConexaoAtual(), B.get());
    }
    EXPECT_EQ(&ConexaoAtual(), A.get());
  }
  EXPECT_EQ(ConexaoAtualOuNula(), nullptr);
}

TEST(SqlConexao, MissingFileIsRefusedUnlessCreated) {
  const auto LCaminho = std::filesystem::temp_directory_path() / ("dados_" + std::to_string(::getpid()) + ".db");
  std::filesystem::remove(LCaminho);
  try {
    TConexao::AbrirSQLite(LCaminho.string(), false);
    ADD_FAILURE() << "opened a missing file";
  } catch (const EDatabaseError& E) {
    EXPECT_THAT(E.Message(), HasSubstr("banco de dados não encontrado"));
    EXPECT_THAT(E.Message(), HasSubstr(LCaminho.string()));
  }
  EXPECT_FALSE(std::filesystem::exists(LCaminho));
  {
    auto LCriada = TConexao::AbrirSQLite(LCaminho.string(), true);
    LCriada->Backend().ExecuteScript(
        "CREATE TABLE Pai (Id INTEGER PRIMARY KEY); CREATE TABLE Filho (Pai INTEGER REFERENCES Pai(Id));");
    // Foreign keys are enforced on every connection.
    EXPECT_THROW(ExecutarSQL("INSERT INTO Filho VALUES (7)", Variant(), false, true, -1, "", LCriada.get()),
                 EDatabaseError);
  }
  auto LReaberta = TConexao::AbrirSQLite(LCaminho.string(), false);
  TDataSet* L = ExecutarSQL("SELECT COUNT(*) AS N FROM Pai", Variant(), true, true, -1, "", LReaberta.get());
  EXPECT_EQ(L->FieldByName("N").AsInteger(), 0);
  DestruirSQL(L);
  LReaberta.reset();
  std::filesystem::remove(LCaminho);
}

}  // namespace

namespace {
// ExecutarSQL(sql, 0) would otherwise bind the literal as a null TParams* and mean "no parameters";
// a pointer would otherwise become a Boolean Variant.
template <class T>
concept TAceitaComoValores = requires(T AValor) { ExecutarSQL(std::string(), AValor); };
static_assert(!TAceitaComoValores<int>);
static_assert(TAceitaComoValores<Variant>);
static_assert(TAceitaComoValores<const TParams*>);
static_assert(!std::is_convertible_v<TParams*, Variant>);
static_assert(std::is_convertible_v<const char*, Variant>);
}  // namespace

// A payroll database for tests: a :memory: connection with the schema of db/schema.sql and the
// named scripts of db/scripts, made current for the test's lifetime. Copy the pattern, or derive
// from SchemaFixture and fill the tables with Executar.
//
// With NHOST_TESTE_PG set to a libpq connection text, AbrirBancoDeTeste() gives instead a schema of
// its own on that PostgreSQL server (dropped at the end), so the same cases run on both backends.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "host/dados/Conexao.h"

inline std::string LerArquivoDoProjeto(const std::string& ACaminhoRelativo) {
  const std::string LCaminho = std::string(FICHA_SOURCE_DIR) + "/" + ACaminhoRelativo;
  std::ifstream LEntrada(LCaminho, std::ios::binary);
  if (!LEntrada) throw std::runtime_error("cannot read " + LCaminho);
  std::ostringstream L;
  L << LEntrada.rdbuf();
  return L.str();
}

inline std::string SchemaSql() { return LerArquivoDoProjeto("db/schema.sql"); }

inline const char* ConexaoPgDeTeste() {
  const char* L = std::getenv("NHOST_TESTE_PG");
  return L && *L ? L : nullptr;
}
inline bool TestandoPostgres() { return ConexaoPgDeTeste() != nullptr; }

// A server backend confined to a schema of its own, dropped with it.
class TBackendIsolado final : public ISqlBackend {
 public:
  explicit TBackendIsolado(std::unique_ptr<ISqlBackend> ABackend) : F(std::move(ABackend)) {
    static std::atomic<int> GContador{0};
    FSchema = "nhost_teste_" + std::to_string(::getpid()) + "_" + std::to_string(++GContador);
    F->ExecuteScript("CREATE SCHEMA " + FSchema + "; SET search_path TO " + FSchema);
  }
  ~TBackendIsolado() override {
    try {
      F->ExecuteScript("ROLLBACK");
    } catch (const std::exception&) {
    }
    try {
      F->ExecuteScript("DROP SCHEMA " + FSchema + " CASCADE");
    } catch (const std::exception&) {
    }
  }
  std::unique_ptr<ISqlStatement> Prepare(const std::string& ASql) override { return F->Prepare(ASql); }
  void ExecuteScript(const std::string& ASql) override { F->ExecuteScript(ASql); }
  void Begin() override { F->Begin(); }
  void BeginSnapshot() override { F->BeginSnapshot(); }
  void Commit() override { F->Commit(); }
  void Rollback() override { F->Rollback(); }
  std::string Nome() const override { return F->Nome(); }
  bool HasTable(const std::string& ANome) override { return F->HasTable(ANome); }
  void InsertRows(const std::string& ATabela, const std::vector<std::string>& AColunas,
                  const std::function<bool(std::vector<Variant>&)>& AProxima) override {
    F->InsertRows(ATabela, AColunas, AProxima);
  }

 private:
  std::unique_ptr<ISqlBackend> F;
  std::string FSchema;
};

// The empty database of one test: SQLite in memory, or a fresh schema on the PostgreSQL server.
inline std::unique_ptr<TConexao> AbrirBancoDeTeste() {
  if (const char* LPg = ConexaoPgDeTeste())
    return std::make_unique<TConexao>(std::make_unique<TBackendIsolado>(AbrirBackendPostgres(LPg)));
  return TConexao::AbrirSQLite(":memory:", true);
}

class TBancoDeTeste {
 public:
  // ACriarSchema false leaves the database empty (for the demo generator, which creates it; the
  // generator writes SQLite only, so that database is always SQLite).
  explicit TBancoDeTeste(bool ACriarSchema = true)
      : FConexao(ACriarSchema ? AbrirBancoDeTeste() : TConexao::AbrirSQLite(":memory:", true)) {
    if (ACriarSchema) FConexao->Backend().ExecuteScript(SchemaSql());
    FConexao->Scripts().CarregarPasta(std::string(FICHA_SOURCE_DIR) + "/db/scripts");
    FAtiva = std::make_unique<TConexaoAtiva>(*FConexao);
  }

  TConexao& Conexao() { return *FConexao; }
  void Executar(const std::string& ASql) { FConexao->Backend().ExecuteScript(ASql); }

 private:
  std::unique_ptr<TConexao> FConexao;
  std::unique_ptr<TConexaoAtiva> FAtiva;  // declared last: released before the connection
};

class SchemaFixture : public ::testing::Test {
 protected:
  TBancoDeTeste Banco;
};

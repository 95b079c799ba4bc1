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
#include "support/BancoDeTeste.h"

inline std::string LerArquivoDoProjeto(const std::string& ACaminhoRelativo) {
  const std::string LCaminho = std::string(FICHA_SOURCE_DIR) + "/" + ACaminhoRelativo;
  std::ifstream LEntrada(LCaminho, std::ios::binary);
  if (!LEntrada) throw std::runtime_error("cannot read " + LCaminho);
  std::ostringstream L;
  L << LEntrada.rdbuf();
  return L.str();
}

inline std::string SchemaSql() { return LerArquivoDoProjeto("db/schema.sql"); }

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

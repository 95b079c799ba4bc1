// A payroll database for tests: a :memory: connection with the schema of db/schema.sql and the
// named scripts of db/scripts, made current for the test's lifetime. Copy the pattern, or derive
// from SchemaFixture and fill the tables with Executar.
//
// With NHOST_TESTE_PG set to a libpq connection text, OpenTestDatabase() gives instead a schema of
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
#include <vector>

#include <unistd.h>

#include "host/dados/Connection.h"
#include "support/TestDatabase.h"

inline std::string ReadProjectFile(const std::string& ARelativePath) {
  const std::string LPath = std::string(FICHA_SOURCE_DIR) + "/" + ARelativePath;
  std::ifstream LInput(LPath, std::ios::binary);
  if (!LInput) throw std::runtime_error("cannot read " + LPath);
  std::ostringstream L;
  L << LInput.rdbuf();
  return L.str();
}

inline std::string SchemaSql() { return ReadProjectFile("db/schema.sql"); }

// The history scripts, which take the employee's parameters by name, and the scripts that take
// company and contract by position, in that order.
inline const std::vector<std::string> KHistoryScripts{"FuncSalario05",
                                                      "FuncSalarioUltimosDoisHistoricos",
                                                      "Afastamento16",
                                                      "AfastamentoUltimosDoisHistoricos",
                                                      "FuncCargo06",
                                                      "FuncCargoUltimosDoisHistoricos",
                                                      "FuncEscala06",
                                                      "FuncEscalaUltimosDoisHistoricos",
                                                      "FuncLocal07",
                                                      "FuncLocalUltimosDoisHistoricos",
                                                      "FuncEstabil05",
                                                      "FuncEstabilUltimosDoisHistoricos",
                                                      "FuncAnotacao02",
                                                      "FuncAnotacaoUltimosDoisHistoricos",
                                                      "FuncEscala07",
                                                      "FuncAdicional03",
                                                      "FuncAdicionalUltimosDoisHistoricos"};
inline const std::vector<std::string> KPositionalScripts{"Rescisao14",  "ReciboFerias08", "ContribSind",
                                                         "FuncCargo11", "FuncSalario10",  "Afastamento27"};

class TTestDatabase {
 public:
  // ACreateSchema false leaves the database empty (for the demo generator, which creates it; the
  // generator writes SQLite only, so that database is always SQLite).
  explicit TTestDatabase(bool ACreateSchema = true)
      : FConnection(ACreateSchema ? OpenTestDatabase() : TConnection::OpenSQLite(":memory:", true)) {
    if (ACreateSchema) FConnection->Backend().ExecuteScript(SchemaSql());
    FConnection->Scripts().LoadDir(std::string(FICHA_SOURCE_DIR) + "/db/scripts");
    FActive = std::make_unique<TActiveConnection>(*FConnection);
  }

  TConnection& Connection() { return *FConnection; }
  void Execute(const std::string& ASql) { FConnection->Backend().ExecuteScript(ASql); }

 private:
  std::unique_ptr<TConnection> FConnection;
  std::unique_ptr<TActiveConnection> FActive;  // declared last: released before the connection
};

class SchemaFixture : public ::testing::Test {
 protected:
  TTestDatabase Database;
};

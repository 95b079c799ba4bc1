// The empty database of one test: SQLite in memory, or, when NHOST_TESTE_PG holds a libpq connection
// text, a schema of its own on that PostgreSQL server (dropped at the end), so that the same tables
// of cases run on both backends.
#pragma once
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/dados/Connection.h"

inline const char* TestPgConnection() {
  const char* L = std::getenv("NHOST_TESTE_PG");
  return L && *L ? L : nullptr;
}
inline bool TestingPostgres() { return TestPgConnection() != nullptr; }

// A server backend confined to a schema of its own, dropped with it.
class TIsolatedBackend final : public ISqlBackend {
 public:
  explicit TIsolatedBackend(std::unique_ptr<ISqlBackend> ABackend) : F(std::move(ABackend)) {
    static std::atomic<int> GCounter{0};
    FSchema = "nhost_teste_" + std::to_string(::getpid()) + "_" + std::to_string(++GCounter);
    F->ExecuteScript("CREATE SCHEMA " + FSchema + "; SET search_path TO " + FSchema);
  }
  ~TIsolatedBackend() override {
    try {
      F->ExecuteScript("ROLLBACK");
    } catch (const std::exception&) {}
    try {
      F->ExecuteScript("DROP SCHEMA " + FSchema + " CASCADE");
    } catch (const std::exception&) {}
  }
  std::unique_ptr<ISqlStatement> Prepare(const std::string& ASql) override { return F->Prepare(ASql); }
  void ExecuteScript(const std::string& ASql) override { F->ExecuteScript(ASql); }
  void Begin() override { F->Begin(); }
  void BeginSnapshot() override { F->BeginSnapshot(); }
  void Commit() override { F->Commit(); }
  void Rollback() override { F->Rollback(); }
  std::string Nome() const override { return F->Nome(); }
  bool HasTable(const std::string& AName) override { return F->HasTable(AName); }
  void InsertRows(const std::string& ATable, const std::vector<std::string>& AColumns,
                  const std::function<bool(std::vector<Variant>&)>& ANextOne) override {
    F->InsertRows(ATable, AColumns, ANextOne);
  }

 private:
  std::unique_ptr<ISqlBackend> F;
  std::string FSchema;
};

// The empty database of one test: SQLite in memory, or a fresh schema on the PostgreSQL server.
inline std::unique_ptr<TConnection> OpenTestDatabase() {
  if (const char* LPg = TestPgConnection())
    return std::make_unique<TConnection>(std::make_unique<TIsolatedBackend>(OpenPostgresBackend(LPg)));
  return TConnection::OpenSQLite(":memory:", true);
}

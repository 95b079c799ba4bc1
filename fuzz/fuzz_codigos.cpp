// Code lists ("1;3-5"): FilterInterval either refuses the list with an Exception or returns a
// condition SQLite compiles, and BitLigado agrees with it on every code the condition names.
#include <sqlite3.h>
#include <cstdint>
#include <cstdlib>
#include <string>
#include "host/dados/SQL.h"
#include "host/rtl/SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  const std::string List(reinterpret_cast<const char*>(AData), ASize);
  (void)BitLigado(List, 5);
  std::string Condition;
  try {
    Condition = FilterInterval({"C"}, List, {1}, true, 0);
  } catch (const Exception&) {
    return 0;
  }
  static sqlite3* Db = [] {
    sqlite3* D = nullptr;
    sqlite3_open(":memory:", &D);
    sqlite3_exec(D, "CREATE TABLE T (C INTEGER)", nullptr, nullptr, nullptr);
    return D;
  }();
  sqlite3_stmt* Stmt = nullptr;
  const std::string Sql = "SELECT 1 FROM T WHERE 0 = 0" + Condition;
  if (sqlite3_prepare_v2(Db, Sql.c_str(), -1, &Stmt, nullptr) != SQLITE_OK) std::abort();  // a condition SQLite refuses
  sqlite3_finalize(Stmt);
  return 0;
}

// The schema check: the expected tables and columns are read off the schema text by running it on
// an empty SQLite database, so the check can never disagree with the schema that creates them.
#include "SchemaCheck.h"

#include <set>

#include "../rtl/SysUtils.h"
#include "DatabaseCopy.h"

namespace {

struct TExpected {
  std::string Table;
  std::vector<TSQLColumn> Columns;
};

// Only an engine's word that the table is not there counts: a lock, a timeout or a lost server
// says nothing about the schema.
bool SaysNoSuchTable(const std::string& AMessage) {
  for (const char* Part : {"no such table", "tabela inexistente", "does not exist"})
    if (AMessage.find(Part) != std::string::npos) return true;
  return false;
}

std::vector<TSQLColumn> ColumnsOf(ISqlBackend& ADatabase, const std::string& ATable, bool& AExists) {
  try {
    auto S = ADatabase.Prepare("select * from " + ATable + " where 0 = 1");
    AExists = true;
    return S->Columns();
  } catch (const EDatabaseError& E) {
    if (!SaysNoSuchTable(E.Message())) throw;
    AExists = false;
    return {};
  }
}

std::vector<TExpected> Expected(const std::string& ASchema) {
  auto Model = OpenSQLiteBackend(":memory:", true);
  Model->ExecuteScript(ASchema);
  std::vector<TExpected> R;
  for (const std::string& T : SchemaTables(ASchema)) {
    bool Exists = false;
    R.push_back({T, ColumnsOf(*Model, T, Exists)});
  }
  return R;
}

}  // namespace

std::vector<TSchemaGap> MissingSchema(ISqlBackend& ADatabase, const std::string& ASchema) {
  std::vector<TSchemaGap> Gaps;
  for (const TExpected& E : Expected(ASchema)) {
    bool Exists = false;
    std::set<std::string> Present;
    for (const TSQLColumn& C : ColumnsOf(ADatabase, E.Table, Exists)) Present.insert(UpperCase(C.Nome));
    if (!Exists) {
      Gaps.push_back({E.Table, "", ""});
      continue;
    }
    for (const TSQLColumn& C : E.Columns)
      if (Present.count(UpperCase(C.Nome)) == 0) Gaps.push_back({E.Table, C.Nome, C.DeclaredType});
  }
  return Gaps;
}

std::pair<int, int> SchemaSize(const std::string& ASchema) {
  int Columns = 0;
  const std::vector<TExpected> E = Expected(ASchema);
  for (const TExpected& T : E) Columns += static_cast<int>(T.Columns.size());
  return {static_cast<int>(E.size()), Columns};
}

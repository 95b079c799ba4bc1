// The table copy and the backend operations every engine can do the plain way.
#include "DatabaseCopy.h"

#include <cctype>

#include "../rtl/SysUtils.h"

namespace {
// A leading digit, an empty text or a character such as a space, quote or dot makes the name
// unfit, so "FuncCargo" and "GRCS" pass while "a.b" does not.
bool SimpleName(const std::string& AName) {
  if (AName.empty() || std::isdigit(static_cast<unsigned char>(AName[0]))) return false;
  for (char C : AName)
    if (!std::isalnum(static_cast<unsigned char>(C)) && C != '_') return false;
  return true;
}

void RequireName(const std::string& AName) {
  if (!SimpleName(AName)) throw EDatabaseError("nome de tabela ou coluna inválido: " + AName);
}
}  // namespace

// Absence is inferred from a failed Prepare, so another EDatabaseError raised there also reads as
// false. The name check comes before the try, and its exception therefore reaches the caller.
bool ISqlBackend::HasTable(const std::string& AName) {
  RequireName(AName);
  try {
    Prepare("select * from " + AName + " where 0 = 1");
    return true;
  } catch (const EDatabaseError&) {
    return false;
  }
}

// ANextOne fills the row it is given and returns false when there are no more; nothing is executed
// for that last call. The same vector is handed over each time, so the callback has to replace the
// previous values.
void ISqlBackend::InsertRows(const std::string& ATable, const std::vector<std::string>& AColumns,
                             const std::function<bool(std::vector<Variant>&)>& ANextOne) {
  RequireName(ATable);
  std::string LSql = "insert into " + ATable + " (";
  std::string LMarks;
  for (std::size_t I = 0; I < AColumns.size(); ++I) {
    RequireName(AColumns[I]);
    LSql += (I ? ", " : "") + AColumns[I];
    LMarks += I ? ", ?" : "?";
  }
  LSql += ") values (" + LMarks + ")";
  const auto LStmt = Prepare(LSql);
  std::vector<Variant> LLine;
  while (ANextOne(LLine)) {
    // Bind positions start at 0 and follow AColumns, so a row must hold its values in that order
    // and number.
    for (std::size_t I = 0; I < LLine.size(); ++I) LStmt->Bind(static_cast<int>(I), LLine[I]);
    LStmt->Execute();
  }
}

std::vector<std::string> SchemaTables(const std::string& ASchema) {
  std::vector<std::string> LTables;
  const std::string LUpper = UpperCase(ASchema);
  const std::string KKey = "CREATE TABLE";
  for (std::size_t P = LUpper.find(KKey); P != std::string::npos; P = LUpper.find(KKey, P + 1)) {
    // Only at the start of a line: a comment may mention the words.
    if (P > 0 && LUpper[P - 1] != '\n') continue;
    std::size_t I = P + KKey.size();
    while (I < ASchema.size() && std::isspace(static_cast<unsigned char>(ASchema[I]))) ++I;
    std::size_t F = I;
    while (F < ASchema.size() && (std::isalnum(static_cast<unsigned char>(ASchema[F])) || ASchema[F] == '_')) ++F;
    // Nothing is added when no plain name follows the keyword, as with a quoted one.
    if (F > I) LTables.push_back(ASchema.substr(I, F - I));
  }
  return LTables;
}

// Deletes in reverse and inserts in the given order, so ATables must list referenced tables first.
// Rows are streamed one at a time from the open read statement, which the lambda borrows and which
// therefore has to outlive InsertRows.
void CopyTables(ISqlBackend& AOrigin, ISqlBackend& ATarget, const std::vector<std::string>& ATables) {
  // The schema itself may fill code tables; the copy brings them too, so what was there goes first,
  // referring tables before the ones they refer to.
  for (auto T = ATables.rbegin(); T != ATables.rend(); ++T) {
    RequireName(*T);
    ATarget.ExecuteScript("delete from " + *T);
  }
  for (const std::string& LTable : ATables) {
    RequireName(LTable);
    const auto LRead = AOrigin.Prepare("select * from " + LTable);
    std::vector<std::string> LColumns;
    for (const TSQLColumn& C : LRead->Columns()) LColumns.push_back(C.Nome);
    LRead->Execute();
    const std::size_t N = LColumns.size();
    ATarget.InsertRows(LTable, LColumns, [&LRead, N](std::vector<Variant>& ALine) {
      if (!LRead->Fetch()) return false;
      ALine.resize(N);
      for (std::size_t I = 0; I < N; ++I) ALine[I] = LRead->ColumnValue(static_cast<int>(I));
      return true;
    });
  }
}

void RecreateAndCopy(ISqlBackend& AOrigin, ISqlBackend& ATarget, const std::string& ASchema) {
  const std::vector<std::string> LTables = SchemaTables(ASchema);
  // A server's tables may be referred to by tables of the user's own; SQLite has no CASCADE.
  const std::string LCascade = ATarget.Nome() == "SQLite" ? "" : " CASCADE";
  ATarget.Begin();
  try {
    for (auto T = LTables.rbegin(); T != LTables.rend(); ++T)
      if (ATarget.HasTable(*T)) ATarget.ExecuteScript("DROP TABLE " + *T + LCascade);
    ATarget.ExecuteScript(ASchema);
    CopyTables(AOrigin, ATarget, LTables);
    // The planner's statistics, so the first print does not run on guesses.
    ATarget.ExecuteScript("ANALYZE");
    ATarget.Commit();
  } catch (...) {
    try {
      ATarget.Rollback();
    } catch (const std::exception&) {
      // The connection is gone: the server drops the transaction by itself.
    }
    throw;
  }
}

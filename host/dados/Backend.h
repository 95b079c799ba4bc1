// The one small interface between the data services and a database engine. SQLite is the embedded
// backend, PostgreSQL the server one; both implement the same two classes and nothing else changes.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "../db/Variant.h"

// A column as the engine describes it: name and declared type ("DATE", "NUMERIC(15,2)", ...; empty
// for an expression).
struct TSQLColumn {
  std::string Nome;
  std::string DeclaredType;
};

class NHOST_API ISqlStatement {
 public:
  virtual ~ISqlStatement();
  // Distinct ":Name" parameters in order of first appearance, without the colon.
  virtual const std::vector<std::string>& ParamNames() const = 0;
  virtual void Bind(int AIndex, const Variant& AValue) = 0;  // index into ParamNames
  // Runs the statement with the bound values; the cursor stands before the first row.
  virtual void Execute() = 0;
  virtual bool Fetch() = 0;  // next row; false past the last one
  virtual const std::vector<TSQLColumn>& Columns() const = 0;
  // Value of column AIndex of the fetched row: null, integer, float or text as stored.
  virtual Variant ColumnValue(int AIndex) const = 0;
  virtual const std::string& Sql() const = 0;
  // The table column AIndex comes from, as the engine names it; empty for an expression. Asked only
  // when a warning names it, so a server backend may look it up then.
  virtual std::string ColumnTable(int) const { return {}; }
  // A long result read once from start to end (the report's employees): a server backend may then
  // fetch it in batches instead of holding all of it. The rows and their order do not change.
  virtual void SetStreaming(bool) {}
};

class NHOST_API ISqlBackend {
 public:
  virtual ~ISqlBackend();
  // EDatabaseError with the engine's message when the text does not compile.
  virtual std::unique_ptr<ISqlStatement> Prepare(const std::string& ASql) = 0;
  // Runs a text of several statements (schema, demo data); EDatabaseError on failure.
  virtual void ExecuteScript(const std::string& ASql) = 0;
  virtual void Begin() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  virtual std::string Nome() const = 0;
  // A print reads one consistent snapshot: a read-only transaction held until Commit or Rollback.
  virtual void BeginSnapshot() { Begin(); }
  // Whether the database holds a table of that name (any case).
  virtual bool HasTable(const std::string& AName);
  // Appends rows to a table inside the open transaction: ANextOne fills the next row (one value per
  // column of AColumns) and answers false past the last one. The default runs one prepared INSERT
  // per row; a server backend streams them in one go.
  virtual void InsertRows(const std::string& ATable, const std::vector<std::string>& AColumns,
                          const std::function<bool(std::vector<Variant>&)>& ANextOne);
};

// SQLite: a file, or ":memory:". ACreate false refuses a file that does not exist; AReadOnly
// opens the file for reading only (a print never writes to the payroll database).
NHOST_API std::unique_ptr<ISqlBackend> OpenSQLiteBackend(const std::string& APath, bool ACreate,
                                                         bool AReadOnly = false);
// A SQLite file in rollback-journal mode on which another process holds a read lock for as long as
// this connection lives (the parent of a split run): no writer can commit meanwhile, so the file is
// read as it stands, without taking locks of its own. A writer already waiting for that lock would
// keep out a reader that asks for one, and fail it after the busy timeout.
NHOST_API std::unique_ptr<ISqlBackend> OpenSQLiteHeldBackend(const std::string& APath);
// Receives one line for each value read that was not as stored should be and was repaired or read as
// empty (text that is not UTF-8, a value not of its field's kind), naming where it was, once per
// value; none set: silent. The same sink takes the engine's warnings (rtl/Warning.h).
NHOST_API void SetDataWarning(std::function<void(const std::string&)> AWarning);
// What a backend or the data services call with such a line.
NHOST_API void WarnData(const std::string& AWarning);

// PostgreSQL through libpq: AConnection is a libpq connection string or URI. The password comes only
// the libpq ways (PGPASSWORD, ~/.pgpass, a service file, peer authentication): a connection text
// that carries one is refused. EDatabaseError with one line naming the cause when the server cannot
// be reached, refuses the login or lacks the database.
NHOST_API std::unique_ptr<ISqlBackend> OpenPostgresBackend(const std::string& AConnection);
// True when ADatabase is a libpq connection text (a postgresql:// or postgres:// URI, or keyword=value
// pairs) rather than the path of a SQLite file.
NHOST_API bool IsPostgresConnection(const std::string& ADatabase);

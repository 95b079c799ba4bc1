// The one small interface between the data services and a database engine. SQLite is the embedded
// backend; a server backend implements the same two classes and nothing else changes.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "../db/Variant.h"

// A column as the engine describes it: name and declared type ("DATE", "NUMERIC(15,2)", ...; empty
// for an expression).
struct TColunaSQL {
  std::string Nome;
  std::string TipoDeclarado;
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
  virtual const std::vector<TColunaSQL>& Columns() const = 0;
  // Value of column AIndex of the fetched row: null, integer, float or text as stored.
  virtual Variant ColumnValue(int AIndex) const = 0;
  virtual const std::string& Sql() const = 0;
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
};

// SQLite: a file, or ":memory:". ACriar false refuses a file that does not exist; ASomenteLeitura
// opens the file for reading only (a print never writes to the payroll database).
NHOST_API std::unique_ptr<ISqlBackend> AbrirBackendSQLite(const std::string& ACaminho, bool ACriar,
                                                          bool ASomenteLeitura = false);
// Receives one line for each value read that was not as stored should be and was repaired (text
// that is not UTF-8, a date that is not a date), naming where it was; none set: silent.
NHOST_API void DefinirAvisoDeDados(std::function<void(const std::string&)> AAviso);
// What a backend or the data services call with such a line.
NHOST_API void AvisarDados(const std::string& AAviso);

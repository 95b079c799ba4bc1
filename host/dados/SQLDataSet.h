// A query result: a client dataset that keeps the prepared statement it came from, so RefreshSQL
// and CarregarSQL run the same statement again into the same object. Internal to the host library,
// with the helpers the SQL calls, the vacation list and the schedule summariser share.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "../db/ClientDataSet.h"
#include "../db/Params.h"
#include "Backend.h"
#include "Connection.h"

// Values for a statement's markers: by name from a TParams, or by position from a Variant array.
struct TSQLValues {
  const TParams* Params = nullptr;
  const Variant* Values = nullptr;
};

// Where the rows being read come from, for the warning about a value that is not what its field
// holds: the statement (its columns' tables) and the employee its values name, for rows that carry
// no company and contract of their own.
struct TValueOrigin {
  const ISqlStatement* Statement = nullptr;
  std::string Employee;  // "empresa 1, contrato 5", or empty
};

class NHOST_API TSQLDataSet final : public TnClientDataSet {
 public:
  TSQLDataSet(TConnection& AConnection, std::shared_ptr<ISqlStatement> AStmt, std::string AScriptName,
              std::string AContext, int AMaxLines, bool ACheckParams);

  // Binds the values and runs the statement; the first run defines the fields, later runs replace
  // the rows. Always ends on the first row.
  void Execute(const TSQLValues& AValues);

  TConnection& Connection() const { return *FConnection; }
  const std::string& ScriptName() const { return FScriptName; }
  const std::string& Sql() const { return FStmt->Sql(); }
  // What the trace shows for this dataset: the script name, else the SQL text.
  const std::string& TraceText() const { return FScriptName.empty() ? FStmt->Sql() : FScriptName; }
  void SetOptions(int AMaxLines, bool ACheckParams) {
    FMaxLines = AMaxLines;
    FCheckParams = ACheckParams;
  }
  // The TnUtilSQL that loaded it into a variable (identity only, never dereferenced).
  const void* Loader() const { return FLoader; }
  void SetLoader(const void* ALoader) { FLoader = ALoader; }

  // On a connection that serves in step (TConnection::SetServeInStep), a query without parameters
  // (a set-up table read once per run, like the dependents of every selected employee) is served
  // in step: rows are read from the statement as the caller's key searches move forward, and the
  // rows behind the last key searched are let go. Only a result whose own order is the key order
  // is served so. The caller gets exactly the rows, order and answers of a dataset that read
  // everything: any use this does not cover (a search backwards, a count, a move back, an edit)
  // first reads the whole result again and goes on from the same row.
  bool InStep() const { return FInStep; }
  std::size_t LinesHeld() const { return StoredRows(); }

  void SetIndexFieldNames(std::string_view AFields) override;
  bool FindKey(const std::vector<Variant>& AValues) override;
  void SetRange(const std::vector<Variant>& AStartValues, const std::vector<Variant>& AEndValues) override;
  void CancelRange() override;
  void First() override;
  void Next() override;
  void Prior() override;
  void Last() override;
  bool Eof() const override;
  bool Bof() const override;
  int RecordCount() const override;
  int RecNo() const override;
  void Append() override;
  void Edit() override;
  void Delete() override;
  Variant GetFieldValue(int AIndex) const override;

 private:
  bool Pull();  // one more row; false when it came out of key order and everything was read
  bool ReadLine(std::vector<Variant>& ALine);         // the next row of the result, not stored; false at its end
  bool FetchLine();                                   // ReadLine in two: on to the next row; false at the end
  void TakeLine(std::vector<Variant>& ALine);         // and the row it is on, whole
  bool SkipBehind(const std::vector<Variant>& AKey);  // with nothing held: rows before AKey, never stored
  bool AdvanceTo(const std::vector<Variant>& AKey);   // rows up to past AKey; false as Pull
  void Discard(const std::vector<Variant>& AKey);     // lets go of the rows before AKey
  void Materialize();
  bool KeyOrder() const;
  void Lose(std::size_t ALine, bool ABof, bool AEof);
  std::vector<Variant> KeyOf(const std::vector<Variant>& ALine) const;

  bool FInStep = false;
  bool FExhausted = false;
  std::size_t FDiscarded = 0;     // rows of the result let go, from its start
  std::vector<Variant> FLastKey;  // the last key searched: searches go forward from it
  std::vector<Variant> FFirst;    // the result's first row (the cursor's place after First)
  // The cursor on a row already let go (after First, CancelRange or a search that found nothing):
  // its place in the result, its values and flags, until the next search or a full read.
  bool FLost = false;
  std::size_t FLineLost = 0;
  std::vector<Variant> FValuesLost;
  bool FBofLost = true, FEofLost = false;
  std::string FLabel;
  TValueOrigin FOrigin;

  TConnection* FConnection;
  std::shared_ptr<ISqlStatement> FStmt;
  std::string FScriptName;
  std::string FContext;
  int FMaxLines;
  bool FCheckParams;
  const void* FLoader = nullptr;
};

using TSQLLines = std::vector<std::vector<Variant>>;

// Label of a statement in messages: AContext, else the script name, else the start of the SQL.
std::string SQLLabel(const std::string& AScriptName, const std::string& ASql, const std::string& AContext);
// Binds every marker of AStmt; a marker without a value raises naming it when ACheck, else gets null.
void BindValues(ISqlStatement& AStmt, const TSQLValues& AValues, bool ACheck, const std::string& ALabel);
// Runs a bound statement and hands each of at most AMaxLines rows (-1: all) to ALine as it is read.
void ReadLines(TConnection& AConnection, ISqlStatement& AStmt, int AMaxLines, const std::string& ALabel, bool ACount,
               const std::function<void(std::vector<Variant>&&)>& ALine);
// Runs a bound statement and reads at most AMaxLines rows (-1: all). ACount: the execution counts
// in the connection's statistics, which count the record's own calls and not the helpers' reads.
TSQLLines ExecuteLines(TConnection& AConnection, ISqlStatement& AStmt, int AMaxLines, const std::string& ALabel,
                       bool ACount = true);
// Types the fields of a result as its rows go by, so a reader that keeps no rows types them as
// one that keeps them all: a declared type decides at once; an expression is typed by its values.
class TFieldTyping {
 public:
  explicit TFieldTyping(const std::vector<TSQLColumn>& AColumns);
  // The columns whose type still depends on the values to come.
  const std::vector<int>& Pending() const { return FPending; }
  void Watch(int AColumn, const Variant& AValue);
  void Watch(const std::vector<Variant>& ALine);
  void Define(TFieldDefs& ADefs) const;

 private:
  const std::vector<TSQLColumn>* FColumns;
  std::vector<TFieldType> FTypes;
  std::vector<int> FPending;
};

// The field type of a declared column type ("DATE", "NUMERIC(15,2)"); ftUnknown when none is declared.
TFieldType FieldType(const std::string& ADeclaredType);
// Date and date-time fields hold date-times, float fields floats, whatever the engine stored.
// "empresa E, contrato C" from the values bound to a statement's CodigoEmpresa and CodigoFuncContr.
std::string EmployeeOfValues(const ISqlStatement& AStmt, const TSQLValues& AValues);
void NormaliseLines(TSQLLines& ALines, const TFieldDefs& ADefs, const TValueOrigin* AOrigin = nullptr);
// ALineNo: the row's number in its result (1 is the first; 0 unknown), for warnings.
void NormaliseLine(std::vector<Variant>& ALine, const TFieldDefs& ADefs, std::size_t ALineNo = 0,
                   const TValueOrigin* AOrigin = nullptr);
// A {"ev":"sql"} event on the connection's trace, when it has one.
void EmitSQLTrace(TConnection& AConnection, const char* ACall, const std::string& AText);

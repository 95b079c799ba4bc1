// The SQL calls of the record: ExecutarSQL, RefreshSQL, PegarSQL, DestruirSQL and TnUtilSQL.
// Values are always bound to the statement's markers; no value ever becomes part of the SQL text.
#include "SQL.h"

#include <memory>

#include "SQLDataSet.h"

namespace {

// Each public call wraps its named or positional values in a TSQLValues and picks the given
// connection or the current one. Execute then finds the text, prepares it and either runs a
// command, returning nullptr, or hands the statement to a new TSQLDataSet that the caller owns.
// RefreshSQL, and CarregarSQL when its variable already holds the same script, skip those steps
// and run the dataset's own statement again.
TConnection& Resolver(TConnection* AConnection) { return AConnection ? *AConnection : CurrentConnection(); }

struct TResolvedText {
  std::string ScriptName;  // empty when ASQL is SQL text
  std::string Sql;
};

// A name the library does not hold is no error here: it goes on as SQL text, so a mistyped script
// name fails later, in Prepare.
TResolvedText Resolver(TConnection& AConnection, const std::string& ASQL) {
  if (const std::string* LText = AConnection.Scripts().Fetch(ASQL)) return {Trim(ASQL), *LText};
  return {"", ASQL};
}

// The one path of every query and command; ACall names the caller in the trace.
TDataSet* Execute(TConnection& AConnection, const char* ACall, const std::string& ASQL, const TSQLValues& AValues,
                  bool AOpen, bool AUseCache, int AMaxLines, const std::string& AContext, bool ACheckParams,
                  const void* ALoader) {
  const TResolvedText LText = Resolver(AConnection, ASQL);
  // Emitted before Prepare, so a statement the database refuses still appears in the trace.
  EmitSQLTrace(AConnection, ACall, LText.ScriptName.empty() ? LText.Sql : LText.ScriptName);
  const std::string LLabel = SQLLabel(LText.ScriptName, LText.Sql, AContext);
  std::shared_ptr<ISqlStatement> LStmt;
  try {
    LStmt = AConnection.Prepare(LText.Sql, AUseCache);
  } catch (const EDatabaseError& E) {
    throw EDatabaseError("erro no banco de dados em " + LLabel + ": " + E.Message());
  }
  if (!AOpen) {
    BindValues(*LStmt, AValues, ACheckParams, LLabel);
    // With a limit of 0 no row is kept; if the command does return rows, they are read and dropped
    // so that the statement ends.
    ExecuteLines(AConnection, *LStmt, 0, LLabel);
    return nullptr;
  }
  // Refused before running: a command asked for as a query would change data and then fail.
  if (LStmt->Columns().empty())
    throw EDatabaseError("erro em " + LLabel + ": o comando não devolve linhas e foi pedido como consulta");
  // Held by a unique_ptr until release(), so a missing parameter or a database error in Execute
  // frees the dataset.
  auto LDataSet =
      std::make_unique<TSQLDataSet>(AConnection, std::move(LStmt), LText.ScriptName, AContext, AMaxLines, ACheckParams);
  // CarregarSQL later compares this mark with itself; datasets from ExecutarSQL carry nullptr and
  // never match.
  LDataSet->SetLoader(ALoader);
  LDataSet->Execute(AValues);
  return LDataSet.release();
}

TSQLDataSet& DataSetOfSQL(TDataSet* ADataSet) {
  auto* L = dynamic_cast<TSQLDataSet*>(ADataSet);
  if (!L)
    throw EConvertError("RefreshSQL: " + (ADataSet ? ADataSet->ClassName() : std::string("nenhum conjunto de dados")) +
                        " não veio de ExecutarSQL");
  return *L;
}

// The row limit and parameter check stay those of the call that created the dataset.
void Refresh(TDataSet* ADataSet, const TSQLValues& AValues) {
  TSQLDataSet& L = DataSetOfSQL(ADataSet);
  EmitSQLTrace(L.Connection(), "RefreshSQL", L.TraceText());
  L.Execute(AValues);
}

}  // namespace

TDataSet* ExecutarSQL(const std::string& ASQL, const TParams* AParams, bool AOpen, bool AUseCache, int AMaxLines,
                      const std::string& AContext, TConnection* AConnection, bool ACheckParams) {
  TSQLValues LValues;
  LValues.Params = AParams;
  return Execute(Resolver(AConnection), "ExecutarSQL", ASQL, LValues, AOpen, AUseCache, AMaxLines, AContext,
                 ACheckParams, nullptr);
}

// A Variant that is not an array counts as one value, for the first marker; a null one supplies no
// values.
TDataSet* ExecutarSQL(const std::string& ASQL, const Variant& AValues, bool AOpen, bool AUseCache, int AMaxLines,
                      const std::string& AContext, TConnection* AConnection, bool ACheckParams) {
  TSQLValues LValues;
  LValues.Values = &AValues;
  return Execute(Resolver(AConnection), "ExecutarSQL", ASQL, LValues, AOpen, AUseCache, AMaxLines, AContext,
                 ACheckParams, nullptr);
}

void RefreshSQL(TDataSet* ADataSet, const TParams* AParams, bool /*AFirst*/) {
  TSQLValues LValues;
  LValues.Params = AParams;
  Refresh(ADataSet, LValues);
}

void RefreshSQL(TDataSet* ADataSet, const Variant& AValues, bool /*AFirst*/) {
  TSQLValues LValues;
  LValues.Values = &AValues;
  Refresh(ADataSet, LValues);
}

std::string PegarSQL(const std::string& AName, TConnection* AConnection) {
  if (const std::string* LText = Resolver(AConnection).Scripts().Fetch(AName)) return *LText;
  throw ENotFound("script não encontrado: " + AName);
}

// Other copies of the pointer are not emptied and must not be used afterwards.
void DestruirSQL(TDataSet*& ADataSet) {
  delete ADataSet;
  ADataSet = nullptr;
}

TnUtilSQL::TnUtilSQL(TConnection* AConnection) : FConnection(AConnection) {}

void TnUtilSQL::CarregarSQL(TDataSet*& AVariable, const std::string& AScript, const Variant& AValues, bool AOpen,
                            bool AUseCache, int AMaxLines, bool ACheckParams) {
  TConnection& LConnection = Resolver(FConnection);
  TSQLValues LValues;
  LValues.Values = &AValues;
  auto* LCurrent = dynamic_cast<TSQLDataSet*>(AVariable);
  const bool LMine = LCurrent && LCurrent->Loader() == this && &LCurrent->Connection() == &LConnection;
  // Script names match trimmed and without regard to case, but SQL text must be identical: one
  // extra blank prepares a new dataset.
  const bool LSameText = LMine && (LCurrent->ScriptName().empty() ? LCurrent->Sql() == AScript
                                                                  : SameText(LCurrent->ScriptName(), Trim(AScript)));
  if (AOpen && LSameText) {
    EmitSQLTrace(LConnection, "CarregarSQL", LCurrent->TraceText());
    // Set before Execute, which reads both; AUseCache plays no part here because the statement is
    // already prepared.
    LCurrent->SetOptions(AMaxLines, ACheckParams);
    LCurrent->Execute(LValues);
    return;
  }
  // Built before the old dataset is released, so if this raises, the variable still holds its
  // earlier rows.
  TDataSet* LNew =
      Execute(LConnection, "CarregarSQL", AScript, LValues, AOpen, AUseCache, AMaxLines, "", ACheckParams, this);
  if (!AOpen) return;  // a command loads nothing: the variable keeps what it held
  // The variable's earlier dataset came from this loader and only the variable refers to it.
  if (LMine) DestruirSQL(AVariable);
  AVariable = LNew;
}

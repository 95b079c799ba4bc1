// The forward-only query. Its row count and the types of expression columns need every row, so the
// statement runs once to count and type without keeping anything, then again to be read. A query
// that fails therefore fails when it is opened, not halfway through a print.
#include "SQLCursor.h"

#include <climits>

#include "SQLDataSet.h"

TSQLCursor::TSQLCursor(TConnection& AConnection, const std::string& ASQL, const TParams* AParams,
                       const std::string& AContext)
    : FConnection(&AConnection), FLabel(SQLLabel("", ASQL, AContext)) {
  EmitSQLTrace(AConnection, "ExecutarSQL", ASQL);
  try {
    FStmt = AConnection.Prepare(ASQL, false);
    FStmt->SetStreaming(true);  // its own statement (not cached): read from start to end, never kept
  } catch (const EDatabaseError& E) {
    throw EDatabaseError("erro no banco de dados em " + FLabel + ": " + E.Message());
  }
  if (FStmt->Columns().empty())
    throw EDatabaseError("erro em " + FLabel + ": o comando não devolve linhas e foi pedido como consulta");
  TSQLValues LValues;
  LValues.Params = AParams;
  BindValues(*FStmt, LValues, true, FLabel);

  const auto& LColumns = FStmt->Columns();
  TFieldTyping LTyping(LColumns);
  long long LTotal = 0;
  try {
    // The counting run is the cursor's own read; the one the caller asked for is counted below.
    FStmt->Execute();
    while (FStmt->Fetch()) {
      ++LTotal;
      if (LTyping.Pending().empty()) continue;
      const std::vector<int> LPending = LTyping.Pending();
      for (int C : LPending) LTyping.Watch(C, FStmt->ColumnValue(C));
    }
  } catch (const EDatabaseError& E) {
    throw EDatabaseError("erro no banco de dados em " + FLabel + ": " + E.Message());
  }
  if (LTotal > INT_MAX) throw EDatabaseError("erro em " + FLabel + ": linhas demais para uma consulta");
  FTotal = static_cast<int>(LTotal);
  LTyping.Define(FieldDefs());
  CreateFields();
  SetState(TDataSetState::dsBrowse);
  Restart();
}

TSQLCursor::~TSQLCursor() = default;

void TSQLCursor::Restart() {
  ++FConnection->Statistics().Executed;
  try {
    FStmt->Execute();
  } catch (const EDatabaseError& E) {
    throw EDatabaseError("erro no banco de dados em " + FLabel + ": " + E.Message());
  }
  FRecNo = 0;
  FLinha.clear();
  Fetch();
  FBof = true;
}

void TSQLCursor::Fetch() {
  try {
    if (!FStmt->Fetch()) {
      FEof = true;
      return;
    }
    const int LColumns = FieldCount();
    FLinha.resize(static_cast<std::size_t>(LColumns));
    for (int C = 0; C < LColumns; ++C) FLinha[static_cast<std::size_t>(C)] = FStmt->ColumnValue(C);
  } catch (const EDatabaseError& E) {
    FEof = true;
    throw EDatabaseError("erro no banco de dados em " + FLabel + ": " + E.Message());
  }
  const TValueOrigin LOrigin{FStmt.get(), {}};
  NormaliseLine(FLinha, FieldDefs(), static_cast<std::size_t>(FRecNo) + 1, &LOrigin);
  FEof = false;
  ++FRecNo;
}

void TSQLCursor::First() {
  if (FRecNo <= 1) {
    FBof = true;
    return;
  }
  Restart();
}

void TSQLCursor::Next() {
  FBof = false;
  if (!FEof) Fetch();
}

void TSQLCursor::Prior() {
  if (FRecNo <= 1) {
    FBof = true;
    return;
  }
  throw EDatabaseError("O conjunto de dados " + DataSetName() + " só avança: não volta ao registro anterior (" +
                       FLabel + ")");
}

void TSQLCursor::Last() {
  FBof = false;
  while (!FEof) Fetch();
}

void TSQLCursor::ReadOnlyAccess(const char* AOperation) const {
  throw EDatabaseError(std::string("Não é possível ") + AOperation + ": o conjunto de dados " + DataSetName() +
                       " é só de leitura (" + FLabel + ")");
}

void TSQLCursor::Append() { ReadOnlyAccess("incluir"); }
void TSQLCursor::Edit() { ReadOnlyAccess("editar"); }
void TSQLCursor::Post() { ReadOnlyAccess("gravar"); }
void TSQLCursor::Delete() { ReadOnlyAccess("excluir"); }
void TSQLCursor::SetFieldValue(int, const Variant&) { ReadOnlyAccess("alterar um campo"); }

Variant TSQLCursor::GetFieldValue(int AIndex) const {
  if (AIndex < 0 || AIndex >= FieldCount())
    throw EDatabaseError("Índice de campo fora do intervalo: " + std::to_string(AIndex) + " (em " + DataSetName() +
                         ")");
  return FLinha.empty() ? Variant() : FLinha[static_cast<std::size_t>(AIndex)];
}

// The forward-only query. Its row count and the types of expression columns need every row, so the
// statement runs once to count and type without keeping anything, then again to be read. A query
// that fails therefore fails when it is opened, not halfway through a print.
#include "SQLCursor.h"

#include <climits>

#include "SQLDataSet.h"

TSQLCursor::TSQLCursor(TConexao& AConexao, const std::string& ASQL, const TParams* AParams,
                       const std::string& AContexto)
    : FConexao(&AConexao), FRotulo(RotuloSQL("", ASQL, AContexto)) {
  EmitirTraceSQL(AConexao, "ExecutarSQL", ASQL);
  try {
    FStmt = AConexao.Preparar(ASQL, false);
  } catch (const EDatabaseError& E) {
    throw EDatabaseError("erro no banco de dados em " + FRotulo + ": " + E.Message());
  }
  if (FStmt->Columns().empty())
    throw EDatabaseError("erro em " + FRotulo + ": o comando não devolve linhas e foi pedido como consulta");
  TValoresSQL LValores;
  LValores.Params = AParams;
  VincularValores(*FStmt, LValores, true, FRotulo);

  const auto& LColunas = FStmt->Columns();
  TTipagemCampos LTipagem(LColunas);
  long long LTotal = 0;
  try {
    // The counting run is the cursor's own read; the one the caller asked for is counted below.
    FStmt->Execute();
    while (FStmt->Fetch()) {
      ++LTotal;
      if (LTipagem.Pendentes().empty()) continue;
      const std::vector<int> LPendentes = LTipagem.Pendentes();
      for (int C : LPendentes) LTipagem.Observar(C, FStmt->ColumnValue(C));
    }
  } catch (const EDatabaseError& E) {
    throw EDatabaseError("erro no banco de dados em " + FRotulo + ": " + E.Message());
  }
  if (LTotal > INT_MAX) throw EDatabaseError("erro em " + FRotulo + ": linhas demais para uma consulta");
  FTotal = static_cast<int>(LTotal);
  LTipagem.Definir(FieldDefs());
  CreateFields();
  SetState(TDataSetState::dsBrowse);
  Reiniciar();
}

TSQLCursor::~TSQLCursor() = default;

void TSQLCursor::Reiniciar() {
  ++FConexao->Estatisticas().Executados;
  try {
    FStmt->Execute();
  } catch (const EDatabaseError& E) {
    throw EDatabaseError("erro no banco de dados em " + FRotulo + ": " + E.Message());
  }
  FRecNo = 0;
  FLinha.clear();
  Buscar();
  FBof = true;
}

void TSQLCursor::Buscar() {
  try {
    if (!FStmt->Fetch()) {
      FEof = true;
      return;
    }
    const int LColunas = FieldCount();
    FLinha.resize(static_cast<std::size_t>(LColunas));
    for (int C = 0; C < LColunas; ++C) FLinha[static_cast<std::size_t>(C)] = FStmt->ColumnValue(C);
  } catch (const EDatabaseError& E) {
    FEof = true;
    throw EDatabaseError("erro no banco de dados em " + FRotulo + ": " + E.Message());
  }
  NormalizarLinha(FLinha, FieldDefs(), static_cast<std::size_t>(FRecNo) + 1);
  FEof = false;
  ++FRecNo;
}

void TSQLCursor::First() {
  if (FRecNo <= 1) {
    FBof = true;
    return;
  }
  Reiniciar();
}

void TSQLCursor::Next() {
  FBof = false;
  if (!FEof) Buscar();
}

void TSQLCursor::Prior() {
  if (FRecNo <= 1) {
    FBof = true;
    return;
  }
  throw EDatabaseError("O conjunto de dados " + DataSetName() + " só avança: não volta ao registro anterior (" +
                       FRotulo + ")");
}

void TSQLCursor::Last() {
  FBof = false;
  while (!FEof) Buscar();
}

void TSQLCursor::SoLeitura(const char* AOperacao) const {
  throw EDatabaseError(std::string("Não é possível ") + AOperacao + ": o conjunto de dados " + DataSetName() +
                       " é só de leitura (" + FRotulo + ")");
}

void TSQLCursor::Append() { SoLeitura("incluir"); }
void TSQLCursor::Edit() { SoLeitura("editar"); }
void TSQLCursor::Post() { SoLeitura("gravar"); }
void TSQLCursor::Delete() { SoLeitura("excluir"); }
void TSQLCursor::SetFieldValue(int, const Variant&) { SoLeitura("alterar um campo"); }

Variant TSQLCursor::GetFieldValue(int AIndex) const {
  if (AIndex < 0 || AIndex >= FieldCount())
    throw EDatabaseError("Índice de campo fora do intervalo: " + std::to_string(AIndex) + " (em " + DataSetName() + ")");
  return FLinha.empty() ? Variant() : FLinha[static_cast<std::size_t>(AIndex)];
}

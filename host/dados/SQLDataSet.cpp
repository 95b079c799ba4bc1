// Turning statement results into client datasets: field types from the declared column types,
// ISO date texts into date-times, parameter binding by name or position, and the sql trace event.
#include "SQLDataSet.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <utility>

#include "../trace/Trace.h"
#include "Backend.h"
#include "../rtl/SysUtils.h"

namespace {

constexpr std::size_t KInicioSQL = 60;  // characters of the SQL text a message shows

// "VARCHAR(40)" -> {40}, "NUMERIC(15,2)" -> {15, 2}.
std::vector<int> Dimensoes(const std::string& ATipo) {
  std::vector<int> LNumeros;
  const auto LAbre = ATipo.find('(');
  if (LAbre == std::string::npos) return LNumeros;
  int LAtual = -1;
  for (std::size_t I = LAbre + 1; I < ATipo.size() && ATipo[I] != ')'; ++I) {
    const char C = ATipo[I];
    if (std::isdigit(static_cast<unsigned char>(C))) {
      LAtual = (LAtual < 0 ? 0 : LAtual * 10) + (C - '0');
    } else if (C == ',') {
      LNumeros.push_back(LAtual < 0 ? 0 : LAtual);
      LAtual = -1;
    }
  }
  if (LAtual >= 0) LNumeros.push_back(LAtual);
  return LNumeros;
}

TFieldType TipoDoValor(const Variant& AValor) {
  switch (AValor.Kind()) {
    case Variant::TKind::Integer:
    case Variant::TKind::Boolean:
      return TFieldType::ftInteger;
    case Variant::TKind::Float:
      return TFieldType::ftFloat;
    case Variant::TKind::DateTime:
      return TFieldType::ftDateTime;
    default:
      return TFieldType::ftString;
  }
}

void DefinirCampos(TFieldDefs& ADefs, const std::vector<TColunaSQL>& AColunas, const TLinhasSQL& ALinhas) {
  TTipagemCampos LTipagem(AColunas);
  for (const auto& LLinha : ALinhas) {
    if (LTipagem.Pendentes().empty()) break;
    LTipagem.Observar(LLinha);
  }
  LTipagem.Definir(ADefs);
}

std::string RecortarSQL(const std::string& ASql) {
  std::string LUmaLinha;
  bool LBranco = false;
  for (char C : ASql) {
    if (C == ' ' || C == '\t' || C == '\r' || C == '\n') {
      LBranco = !LUmaLinha.empty();
    } else {
      if (LBranco) LUmaLinha += ' ';
      LBranco = false;
      LUmaLinha += C;
    }
  }
  if (Utf8Length(LUmaLinha) <= KInicioSQL) return LUmaLinha;
  return TrimRight(LeftStr(LUmaLinha, KInicioSQL)) + "...";
}

}  // namespace

TTipagemCampos::TTipagemCampos(const std::vector<TColunaSQL>& AColunas) : FColunas(&AColunas) {
  FTipos.reserve(AColunas.size());
  for (std::size_t C = 0; C < AColunas.size(); ++C) {
    FTipos.push_back(TipoDeCampo(AColunas[C].TipoDeclarado));
    if (FTipos.back() == TFieldType::ftUnknown) FPendentes.push_back(static_cast<int>(C));
  }
}

void TTipagemCampos::Observar(int AColuna, const Variant& AValor) {
  // An expression has no declared type: its first value decides, and a column that holds only
  // nulls (or no rows yet) stays text. An ISO date text here stays text, as the engine gave it.
  // Integers followed by a fraction make a float field: a product of amounts is not whole
  // because its first row happened to be.
  if (AValor.IsNull()) return;
  TFieldType& LTipo = FTipos[static_cast<std::size_t>(AColuna)];
  const TFieldType LDoValor = TipoDoValor(AValor);
  bool LDecidido = false;
  if (LTipo == TFieldType::ftUnknown) {
    LTipo = LDoValor;
    LDecidido = LTipo != TFieldType::ftInteger;
  } else if (LDoValor == TFieldType::ftFloat) {
    LTipo = TFieldType::ftFloat;
    LDecidido = true;
  }
  if (LDecidido) std::erase(FPendentes, AColuna);
}

void TTipagemCampos::Observar(const std::vector<Variant>& ALinha) {
  // A copy: deciding a column takes it out of the list being walked.
  const std::vector<int> LPendentes = FPendentes;
  for (int C : LPendentes) Observar(C, ALinha[static_cast<std::size_t>(C)]);
}

void TTipagemCampos::Definir(TFieldDefs& ADefs) const {
  ADefs.Clear();
  for (std::size_t C = 0; C < FColunas->size(); ++C) {
    const TColunaSQL& LColuna = (*FColunas)[C];
    const TFieldType LTipo = FTipos[C] == TFieldType::ftUnknown ? TFieldType::ftString : FTipos[C];
    TFieldDef& LDef = ADefs.Add(LColuna.Nome, LTipo);
    const auto LDim = Dimensoes(LColuna.TipoDeclarado);
    if (LTipo == TFieldType::ftString && !LDim.empty()) LDef.Size = LDim[0];
    if (LTipo == TFieldType::ftFloat && !LDim.empty()) {
      LDef.Precision = LDim[0];
      if (LDim.size() > 1) LDef.Scale = LDim[1];
    }
  }
}

TFieldType TipoDeCampo(const std::string& ATipoDeclarado) {
  const std::string T = UpperCase(Trim(ATipoDeclarado));
  if (T.empty()) return TFieldType::ftUnknown;
  if (T.find("TIMESTAMP") != std::string::npos || T.find("DATETIME") != std::string::npos)
    return TFieldType::ftDateTime;
  if (T.find("DATE") != std::string::npos) return TFieldType::ftDate;
  if (T.find("INT") != std::string::npos) return TFieldType::ftInteger;
  for (const char* LNumero : {"NUMERIC", "DECIMAL", "REAL", "FLOAT", "DOUBLE"})
    if (T.find(LNumero) != std::string::npos) return TFieldType::ftFloat;
  return TFieldType::ftString;
}

// A date column holding something that is no date: one record's broken value must not end the
// whole print, so it reads as empty, with a warning that says where it was.
void AvisarDataInvalida(const std::vector<Variant>& ALinha, const TFieldDefs& ADefs, int AColuna, std::size_t ALinhaNr) {
  std::string LChave;
  for (int C = 0; C < 2 && C < ADefs.Count() && C != AColuna; ++C) {
    const Variant& K = ALinha[static_cast<std::size_t>(C)];
    if (K.Kind() != Variant::TKind::Integer) break;
    LChave += (LChave.empty() ? "" : ", ") + ADefs[C].Name + " = " + IntToStr(K.AsInteger());
  }
  AvisarDados("data inválida lida como vazia: campo " + ADefs[AColuna].Name +
              (ALinhaNr > 0 ? ", registro " + std::to_string(ALinhaNr) : std::string()) + (LChave.empty() ? "" : " (" + LChave + ")") + ": " + Citar(ALinha[static_cast<std::size_t>(AColuna)].AsString()));
}

void NormalizarLinha(std::vector<Variant>& ALinha, const TFieldDefs& ADefs, std::size_t ALinhaNr) {
  for (int C = 0; C < ADefs.Count(); ++C) {
    const TFieldType LTipo = ADefs[C].DataType;
    Variant& V = ALinha[static_cast<std::size_t>(C)];
    if (LTipo == TFieldType::ftDate || LTipo == TFieldType::ftDateTime) {
      TDateTime LData = 0;
      if (V.Kind() == Variant::TKind::Text) {
        const std::string T = V.AsString();
        if (TryIsoToDateTime(T, LData) || TryStrToDateTime(T, LData)) {
          V = Variant::FromDateTime(LData);
        } else if (!Trim(T).empty()) {
          AvisarDataInvalida(ALinha, ADefs, C, ALinhaNr);
          V = Variant();
        } else {
          V = Variant();
        }
      }
    } else if (LTipo == TFieldType::ftFloat) {
      if (V.Kind() == Variant::TKind::Integer) V = Variant(static_cast<double>(V.AsInteger()));
    }
  }
}

void NormalizarLinhas(TLinhasSQL& ALinhas, const TFieldDefs& ADefs) {
  std::size_t LNr = 0;
  for (auto& LLinha : ALinhas) NormalizarLinha(LLinha, ADefs, ++LNr);
}

std::string RotuloSQL(const std::string& ANomeScript, const std::string& ASql, const std::string& AContexto) {
  if (!AContexto.empty()) return AContexto;
  if (!ANomeScript.empty()) return "script \"" + ANomeScript + "\"";
  return "SQL \"" + RecortarSQL(ASql) + "\"";
}

void VincularValores(ISqlStatement& AStmt, const TValoresSQL& AValores, bool AChecar, const std::string& ARotulo) {
  const auto& LNomes = AStmt.ParamNames();
  std::vector<Variant> LPosicionais;
  if (AValores.Valores) {
    if (AValores.Valores->IsArray()) {
      LPosicionais = AValores.Valores->AsArray();
    } else if (!AValores.Valores->IsNull()) {
      LPosicionais.push_back(*AValores.Valores);  // one value passed without an array
    }
  }
  // Every value is checked before the first one is bound, so a refused call leaves nothing half done.
  std::vector<Variant> LLigados(LNomes.size());
  for (std::size_t I = 0; I < LNomes.size(); ++I) {
    bool LTem = false;
    if (AValores.Params) {
      if (const TParam* P = AValores.Params->FindParam(LNomes[I])) {
        LLigados[I] = P->Value();
        LTem = true;
      }
    } else if (I < LPosicionais.size()) {
      LLigados[I] = LPosicionais[I];
      LTem = true;
    }
    if (!LTem && AChecar) throw EDatabaseError("parâmetro sem valor: " + LNomes[I] + " (" + ARotulo + ")");
  }
  try {
    for (std::size_t I = 0; I < LNomes.size(); ++I) AStmt.Bind(static_cast<int>(I), LLigados[I]);
  } catch (const EDatabaseError& E) {
    throw EDatabaseError("erro no banco de dados em " + ARotulo + ": " + E.Message());
  }
}

void LerLinhas(TConexao& AConexao, ISqlStatement& AStmt, int AMaxLinhas, const std::string& ARotulo, bool AContar,
               const std::function<void(std::vector<Variant>&&)>& ALinha) {
  try {
    if (AContar) ++AConexao.Estatisticas().Executados;
    AStmt.Execute();
    const int LColunas = static_cast<int>(AStmt.Columns().size());
    int LLidas = 0;
    while (AStmt.Fetch()) {
      if (AMaxLinhas >= 0 && LLidas >= AMaxLinhas) {
        // The rest is read and dropped so the statement ends and holds no read lock on the file.
        while (AStmt.Fetch()) {
        }
        break;
      }
      std::vector<Variant> LLinha;
      LLinha.reserve(static_cast<std::size_t>(LColunas));
      for (int C = 0; C < LColunas; ++C) LLinha.push_back(AStmt.ColumnValue(C));
      ++LLidas;
      ALinha(std::move(LLinha));
    }
  } catch (const EDatabaseError& E) {
    throw EDatabaseError("erro no banco de dados em " + ARotulo + ": " + E.Message());
  }
}

TLinhasSQL ExecutarLinhas(TConexao& AConexao, ISqlStatement& AStmt, int AMaxLinhas, const std::string& ARotulo,
                          bool AContar) {
  TLinhasSQL LLinhas;
  LerLinhas(AConexao, AStmt, AMaxLinhas, ARotulo, AContar,
            [&LLinhas](std::vector<Variant>&& ALinha) { LLinhas.push_back(std::move(ALinha)); });
  return LLinhas;
}

void EmitirTraceSQL(TConexao& AConexao, const char* ACall, const std::string& ATexto) {
  if (TTrace* LTrace = AConexao.Trace()) LTrace->Emit({{"ev", "sql"}, {"call", ACall}, {"text", ATexto}});
}

TSQLDataSet::TSQLDataSet(TConexao& AConexao, std::shared_ptr<ISqlStatement> AStmt, std::string ANomeScript,
                         std::string AContexto, int AMaxLinhas, bool AChecarParams)
    : FConexao(&AConexao),
      FStmt(std::move(AStmt)),
      FNomeScript(std::move(ANomeScript)),
      FContexto(std::move(AContexto)),
      FMaxLinhas(AMaxLinhas),
      FChecarParams(AChecarParams) {}

void TSQLDataSet::Executar(const TValoresSQL& AValores) {
  const std::string LRotulo = RotuloSQL(FNomeScript, FStmt->Sql(), FContexto);
  VincularValores(*FStmt, AValores, FChecarParams, LRotulo);
  // A re-run reads everything, as any query with values does.
  FEmPasso = false;
  FPerdido = false;
  if (const TTipagemCampos LTipagem(FStmt->Columns()); !Active() && LTipagem.Pendentes().empty()) {
    // Every type is declared: each row goes into the dataset as it is read, so a long result is
    // never held twice.
    LTipagem.Definir(FieldDefs());
    CreateDataSet();
    if (FConexao->ServirEmPasso() && FMaxLinhas < 0 && FStmt->ParamNames().empty()) {
      FRotulo = LRotulo;
      try {
        ++FConexao->Estatisticas().Executados;
        FStmt->Execute();
      } catch (const EDatabaseError& E) {
        Close();
        throw EDatabaseError("erro no banco de dados em " + LRotulo + ": " + E.Message());
      }
      FEmPasso = true;
      FEsgotado = false;
      FDescartadas = 0;
      FUltimaChave.clear();
      FPrimeira.clear();
      try {
        Puxar();
      } catch (...) {
        FEmPasso = false;
        Close();
        throw;
      }
      TnClientDataSet::First();
      return;
    }
    try {
      std::size_t LNr = 0;
      LerLinhas(*FConexao, *FStmt, FMaxLinhas, LRotulo, true, [this, &LNr](std::vector<Variant>&& ALinha) {
        NormalizarLinha(ALinha, FieldDefs(), ++LNr);
        LoadRow(std::move(ALinha));
      });
    } catch (...) {
      Close();
      throw;
    }
    First();
    return;
  }
  TLinhasSQL LLinhas = ExecutarLinhas(*FConexao, *FStmt, FMaxLinhas, LRotulo);
  if (!Active()) {
    DefinirCampos(FieldDefs(), FStmt->Columns(), LLinhas);
    NormalizarLinhas(LLinhas, FieldDefs());
    CreateDataSet();
    for (auto& LLinha : LLinhas) LoadRow(std::move(LLinha));
  } else {
    // The fields stay as the first run typed them: callers may hold them across re-runs.
    NormalizarLinhas(LLinhas, FieldDefs());
    ReplaceRows(std::move(LLinhas));
  }
  First();
}

// Rows served in step. The result is read in its own order, which the caller's key order must
// follow (every row's key at least the one before it) for the rows let go to be behind every later
// search; the first row that does not follow it ends the reading in step.

std::vector<Variant> TSQLDataSet::ChaveDe(const std::vector<Variant>& ALinha) const {
  std::vector<Variant> LChave;
  for (std::size_t K = 0; K < KeyFieldCount(); ++K) LChave.push_back(ALinha[static_cast<std::size_t>(KeyField(K))]);
  return LChave;
}

namespace {
int CompararChaves(const std::vector<Variant>& A, const std::vector<Variant>& B) {
  for (std::size_t K = 0; K < A.size() && K < B.size(); ++K)
    if (const int C = Variant::Compare(A[K], B[K])) return C;
  return 0;
}
}  // namespace

bool TSQLDataSet::Puxar() {
  std::vector<Variant> LLinha;
  try {
    if (!FStmt->Fetch()) {
      FEsgotado = true;
      return true;
    }
    const int LColunas = static_cast<int>(FStmt->Columns().size());
    LLinha.reserve(static_cast<std::size_t>(LColunas));
    for (int C = 0; C < LColunas; ++C) LLinha.push_back(FStmt->ColumnValue(C));
  } catch (const EDatabaseError& E) {
    throw EDatabaseError("erro no banco de dados em " + FRotulo + ": " + E.Message());
  }
  NormalizarLinha(LLinha, FieldDefs(), FDescartadas + StoredRows() + 1);
  if (FDescartadas == 0 && StoredRows() == 0) FPrimeira = LLinha;
  if (KeyFieldCount() > 0 && StoredRows() > 0 && CompareKey(StoredRows() - 1, ChaveDe(LLinha)) > 0) {
    Materializar();
    return false;
  }
  LoadRow(std::move(LLinha));
  return true;
}

void TSQLDataSet::Perder(std::size_t ALinha, bool ABof, bool AEof) {
  FPerdido = true;
  FLinhaPerdida = ALinha;
  FBofPerdido = ABof;
  FEofPerdido = AEof;
}

void TSQLDataSet::Descartar(const std::vector<Variant>& AChave) {
  // Stored rows are in the result's order, which is the key order here.
  std::size_t N = 0;
  while (N < StoredRows() && CompareKey(N, AChave) < 0) ++N;
  if (N == 0) return;
  std::vector<std::vector<Variant>> LResto(StoredRows() - N);
  for (std::size_t I = N; I < StoredRows(); ++I) StoredRow(I, LResto[I - N]);
  // ReplaceRows goes to the first row it holds; where the caller's cursor stands is kept apart.
  const bool LPerdido = FPerdido;
  FEmPasso = false;
  ReplaceRows(std::move(LResto));
  FEmPasso = true;
  FPerdido = LPerdido;
  FDescartadas += N;
}

bool TSQLDataSet::Avancar(const std::vector<Variant>& AChave) {
  Descartar(AChave);
  while (!FEsgotado && (StoredRows() == 0 || CompareKey(StoredRows() - 1, AChave) <= 0)) {
    if (!Puxar()) return false;
  }
  return true;
}

void TSQLDataSet::Materializar() {
  if (!FEmPasso) return;
  const TCursorState LEstado = SaveCursor();
  std::size_t LLinha = LEstado.Row + FDescartadas;
  TCursorState LDestino = LEstado;
  if (FPerdido) {
    LDestino.OnRow = true;
    LDestino.Bof = FBofPerdido;
    LDestino.Eof = FEofPerdido;
    LDestino.Range = false;
    LLinha = FLinhaPerdida;
  }
  FEmPasso = false;
  FPerdido = false;
  // The same statement from its start, not counted again: to the caller it is the one run it asked for.
  TLinhasSQL LLinhas = ExecutarLinhas(*FConexao, *FStmt, -1, FRotulo, false);
  NormalizarLinhas(LLinhas, FieldDefs());
  ReplaceRows(std::move(LLinhas));
  RestoreCursor(LDestino, LLinha);
}

// True when the query's own order puts its rows in the key order: its closing "order by" starts
// with the key fields, named or by position, ascending, and the keys are whole numbers (the
// engine and the dataset order those alike). A row seen out of order still ends the reading in
// step, but only this tells beforehand that no row still to come belongs before one let go.
bool TSQLDataSet::OrdemDaChave() const {
  const std::string LSql = LowerCase(FStmt->Sql());
  const std::size_t LPos = LSql.rfind("order by");
  if (LPos == std::string::npos) return false;
  const std::string LResto = LSql.substr(LPos + 8);
  for (const char* LProibido : {")", "desc", "collate", "limit", "'", "\""})
    if (LResto.find(LProibido) != std::string::npos) return false;
  std::vector<std::string> LItens;
  std::size_t LInicio = 0;
  while (LInicio <= LResto.size()) {
    const std::size_t LFim = std::min(LResto.find(',', LInicio), LResto.size());
    LItens.push_back(Trim(LResto.substr(LInicio, LFim - LInicio)));
    LInicio = LFim + 1;
  }
  if (LItens.size() < KeyFieldCount()) return false;
  for (std::size_t K = 0; K < KeyFieldCount(); ++K) {
    const int LCampo = KeyField(K);
    if (FieldDefs()[LCampo].DataType != TFieldType::ftInteger) return false;
    std::string LItem = LItens[K];
    if (const auto LAsc = LItem.rfind(" asc"); LAsc != std::string::npos && LAsc + 4 == LItem.size())
      LItem = Trim(LItem.substr(0, LAsc));
    if (!LItem.empty() && std::all_of(LItem.begin(), LItem.end(), [](char C) { return C >= '0' && C <= '9'; })) {
      if (std::stoi(LItem) != LCampo + 1) return false;
    } else {
      if (const auto LPonto = LItem.rfind('.'); LPonto != std::string::npos) LItem = LItem.substr(LPonto + 1);
      if (!SameText(LItem, FieldDefs()[LCampo].Name)) return false;
    }
  }
  return true;
}

void TSQLDataSet::SetIndexFieldNames(std::string_view AFields) {
  if (FEmPasso && FDescartadas > 0) Materializar();
  TnClientDataSet::SetIndexFieldNames(AFields);
  if (FEmPasso && KeyFieldCount() > 0 && !OrdemDaChave()) {
    Materializar();
    TnClientDataSet::First();
  }
}

bool TSQLDataSet::FindKey(const std::vector<Variant>& AValues) {
  if (FEmPasso) {
    const std::vector<Variant> LChave = KeyValues(AValues);
    if (HasRange() || LChave.size() != KeyFieldCount() ||
        (!FUltimaChave.empty() && CompararChaves(LChave, FUltimaChave) < 0)) {
      Materializar();
    } else {
      // Where the cursor stands now, in case nothing is found (it then stays there).
      const TCursorState LAntes = SaveCursor();
      const bool LPerdido = FPerdido;
      const std::size_t LLinha = FPerdido ? FLinhaPerdida : LAntes.Row + FDescartadas;
      std::vector<Variant> LValores;
      if (FPerdido) {
        LValores = FValoresPerdidos;
      } else if (LAntes.OnRow) {
        StoredRow(LAntes.Row, LValores);
      }
      if (Avancar(LChave)) {
        FUltimaChave = LChave;
        if (TnClientDataSet::FindKey(LChave)) {
          FPerdido = false;
          return true;
        }
        if (!LAntes.OnRow && !LPerdido) return false;
        if (!LPerdido && LLinha >= FDescartadas) {
          RestoreCursor(LAntes, LLinha - FDescartadas);
        } else {
          Perder(LLinha, LPerdido ? FBofPerdido : LAntes.Bof, LPerdido ? FEofPerdido : LAntes.Eof);
          FValoresPerdidos = std::move(LValores);
        }
        return false;
      }
    }
  }
  return TnClientDataSet::FindKey(AValues);
}

void TSQLDataSet::SetRange(const std::vector<Variant>& AStartValues, const std::vector<Variant>& AEndValues) {
  if (FEmPasso) {
    const std::vector<Variant> LInicio = KeyValues(AStartValues);
    const std::vector<Variant> LFim = KeyValues(AEndValues);
    if (LInicio.size() != KeyFieldCount() || LFim.size() != LInicio.size() || CompararChaves(LInicio, LFim) != 0 ||
        (!FUltimaChave.empty() && CompararChaves(LInicio, FUltimaChave) < 0)) {
      Materializar();
    } else if (Avancar(LInicio)) {
      FUltimaChave = LInicio;
      FPerdido = false;
    }
  }
  TnClientDataSet::SetRange(AStartValues, AEndValues);
}

void TSQLDataSet::CancelRange() {
  TnClientDataSet::CancelRange();
  if (FEmPasso && FDescartadas > 0) {
    Perder(0, true, false);
    FValoresPerdidos = FPrimeira;
  }
}

void TSQLDataSet::First() {
  TnClientDataSet::First();
  if (FEmPasso && FDescartadas > 0 && !HasRange()) {
    Perder(0, true, false);
    FValoresPerdidos = FPrimeira;
  }
}

void TSQLDataSet::Next() {
  if (FEmPasso && FPerdido) Materializar();
  // A range holds every row of its key already; past the last row held, the next one is read.
  if (FEmPasso && !HasRange() && !FEsgotado && StoredRows() > 0 && OnLastVisible()) Puxar();
  TnClientDataSet::Next();
}

void TSQLDataSet::Prior() {
  Materializar();
  TnClientDataSet::Prior();
}

void TSQLDataSet::Last() {
  Materializar();
  TnClientDataSet::Last();
}

// Counting and numbering need every row: read them all (the answer is the same; only the rows
// held change, hence the cast).
int TSQLDataSet::RecordCount() const {
  const_cast<TSQLDataSet*>(this)->Materializar();
  return TnClientDataSet::RecordCount();
}

int TSQLDataSet::RecNo() const {
  const_cast<TSQLDataSet*>(this)->Materializar();
  return TnClientDataSet::RecNo();
}

bool TSQLDataSet::Eof() const { return FEmPasso && FPerdido ? FEofPerdido : TnClientDataSet::Eof(); }

bool TSQLDataSet::Bof() const { return FEmPasso && FPerdido ? FBofPerdido : TnClientDataSet::Bof(); }

void TSQLDataSet::Append() {
  Materializar();
  TnClientDataSet::Append();
}

void TSQLDataSet::Edit() {
  Materializar();
  TnClientDataSet::Edit();
}

void TSQLDataSet::Delete() {
  Materializar();
  TnClientDataSet::Delete();
}

Variant TSQLDataSet::GetFieldValue(int AIndex) const {
  if (FEmPasso && FPerdido && State() == TDataSetState::dsBrowse && AIndex >= 0 &&
      static_cast<std::size_t>(AIndex) < FValoresPerdidos.size()) {
    return FValoresPerdidos[static_cast<std::size_t>(AIndex)];
  }
  return TnClientDataSet::GetFieldValue(AIndex);
}

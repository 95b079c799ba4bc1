// The in-memory client dataset. Rows live in FRows in insertion order and never move while the
// dataset is open (a deleted row leaves a dead slot until compaction); FView holds the live
// rows in key order, ties by insertion order, so key search is a binary search and a range is
// a window [FLo, FHi) of it.
#include "ClientDataSet.h"

#include <algorithm>
#include <bit>
#include <numeric>

namespace {
// Blocks of 4, 8, ... 2048 rows, then of 4096: a small result stays small, a long one wastes at
// most one block.
constexpr std::size_t KFirstBlockRows = 4;
constexpr std::size_t KGrowingBlocks = 10;
constexpr std::size_t KGrowingRows = KFirstBlockRows * ((std::size_t{1} << KGrowingBlocks) - 1);
constexpr std::size_t KLargeBlockRows = KFirstBlockRows << KGrowingBlocks;

std::size_t BlockRows(std::size_t ABlock) {
  return ABlock < KGrowingBlocks ? KFirstBlockRows << ABlock : KLargeBlockRows;
}

const std::vector<Variant>& Flatten(const std::vector<Variant>& AValues) {
  // FindKey({VarArrayOf({1, 2})}) means the same as FindKey({1, 2}).
  if (AValues.size() == 1 && AValues[0].IsArray()) return AValues[0].AsArray();
  return AValues;
}
}  // namespace

void TnClientDataSet::TRowStore::Reset(std::size_t AFields) {
  FBlocks.clear();
  FLive.clear();
  FFields = AFields;
}

const Variant* TnClientDataSet::TRowStore::Row(std::size_t ARow) const {
  std::size_t Block = 0, Offset = 0;
  if (ARow < KGrowingRows) {
    Block = static_cast<std::size_t>(std::bit_width(ARow / KFirstBlockRows + 1)) - 1;
    Offset = ARow - KFirstBlockRows * ((std::size_t{1} << Block) - 1);
  } else {
    Block = KGrowingBlocks + (ARow - KGrowingRows) / KLargeBlockRows;
    Offset = (ARow - KGrowingRows) % KLargeBlockRows;
  }
  return FBlocks[Block].get() + Offset * FFields;
}

std::size_t TnClientDataSet::TRowStore::Append() {
  const std::size_t Row = FLive.size();
  std::size_t Capacity = 0;
  for (std::size_t B = 0; B < FBlocks.size(); ++B) Capacity += BlockRows(B);
  if (Row == Capacity) FBlocks.push_back(std::make_unique<Variant[]>(BlockRows(FBlocks.size()) * FFields));
  FLive.push_back(true);
  return Row;
}

void TnClientDataSet::TRowStore::Kill(std::size_t ARow) {
  Variant* R = Row(ARow);
  for (std::size_t C = 0; C < FFields; ++C) R[C] = Variant();
  FLive[ARow] = false;
}

void TnClientDataSet::TRowStore::Truncate(std::size_t ASize) {
  for (std::size_t R = ASize; R < FLive.size(); ++R) Kill(R);
  FLive.resize(ASize);
  std::size_t Start = 0, Keep = 0;
  while (Keep < FBlocks.size() && Start < ASize) Start += BlockRows(Keep++);
  FBlocks.resize(Keep);
}

void TnClientDataSet::StoreRow(std::size_t ARow, TRow&& AValues) {
  Variant* R = FRows.Row(ARow);
  for (std::size_t C = 0; C < AValues.size(); ++C) R[C] = std::move(AValues[C]);
}

TnClientDataSet::TnClientDataSet(TObject*) {}
TnClientDataSet::~TnClientDataSet() = default;

void TnClientDataSet::CheckActive() const {
  if (!Active())
    throw EDatabaseError("Operação impossível: o conjunto de dados " + DataSetName() + " está fechado");
}

void TnClientDataSet::CheckBrowse() {
  if (State() == TDataSetState::dsEdit || State() == TDataSetState::dsInsert) Post();
}

void TnClientDataSet::ResolveIndex() {
  FIndexFields.clear();
  std::string_view Names(FIndexFieldNames);
  while (!Names.empty()) {
    const std::size_t Semi = Names.find(';');
    const std::string Name = Trim(Names.substr(0, Semi));
    Names = Semi == std::string_view::npos ? std::string_view() : Names.substr(Semi + 1);
    if (Name.empty()) continue;
    const int I = FieldDefs().IndexOf(Name);
    if (I < 0 || I >= FieldCount()) throw ENotFound("Campo não encontrado: " + Name + " (em " + DataSetName() + ")");
    FIndexFields.push_back(I);
  }
}

int TnClientDataSet::CompareRows(std::size_t A, std::size_t B) const {
  const Variant* RA = FRows.Row(A);
  const Variant* RB = FRows.Row(B);
  for (int F : FIndexFields)
    if (int C = Variant::Compare(RA[static_cast<std::size_t>(F)], RB[static_cast<std::size_t>(F)])) return C;
  return 0;
}

int TnClientDataSet::CompareKey(std::size_t ARow, const std::vector<Variant>& AValues) const {
  const Variant* R = FRows.Row(ARow);
  for (std::size_t K = 0; K < AValues.size() && K < FIndexFields.size(); ++K)
    if (int C = Variant::Compare(R[static_cast<std::size_t>(FIndexFields[K])], AValues[K])) return C;
  return 0;
}

std::vector<Variant> TnClientDataSet::KeyValues(const std::vector<Variant>& AValues) const {
  if (FIndexFields.empty())
    throw EDatabaseError("Busca por chave sem campos de índice definidos (em " + DataSetName() + ")");
  const std::vector<Variant>& V = Flatten(AValues);
  if (V.size() > FIndexFields.size())
    throw EDatabaseError("Busca por chave com " + std::to_string(V.size()) + " valores para " +
                         std::to_string(FIndexFields.size()) + " campos de índice (" + FIndexFieldNames + ") em " +
                         DataSetName());
  return V;
}

void TnClientDataSet::RebuildView() {
  FView.clear();
  FView.reserve(FRows.Size() - FDeletedCount);
  for (std::size_t I = 0; I < FRows.Size(); ++I)
    if (FRows.Live(I)) FView.push_back(I);
  if (!FIndexFields.empty())
    std::stable_sort(FView.begin(), FView.end(),
                     [this](std::size_t A, std::size_t B) { return CompareRows(A, B) < 0; });
  FViewDirty = false;
  ComputeRange();
}

void TnClientDataSet::EnsureOrder() {
  if (FViewDirty) RebuildView();
}

void TnClientDataSet::ComputeRange() {
  if (!FRangeActive || FIndexFields.empty()) {
    FLo = 0;
    FHi = FView.size();
  } else {
    auto Lo = std::partition_point(FView.begin(), FView.end(),
                                   [this](std::size_t R) { return CompareKey(R, FRangeValues) < 0; });
    auto Hi = std::partition_point(Lo, FView.end(), [this](std::size_t R) { return CompareKey(R, FRangeEnd) <= 0; });
    FLo = static_cast<std::size_t>(Lo - FView.begin());
    FHi = static_cast<std::size_t>(Hi - FView.begin());
  }
  if (FCursor < FLo || FCursor >= FHi) FCursor = FLo;
}

void TnClientDataSet::Compact() {
  if (FDeletedCount < 1024 || FDeletedCount * 2 < FRows.Size()) return;
  std::vector<std::size_t> NewIndex(FRows.Size(), 0);
  std::size_t N = 0;
  const std::size_t Fields = static_cast<std::size_t>(FieldCount());
  for (std::size_t I = 0; I < FRows.Size(); ++I) {
    if (!FRows.Live(I)) continue;
    NewIndex[I] = N;
    if (N != I) {
      Variant* From = FRows.Row(I);
      Variant* To = FRows.Row(N);
      for (std::size_t C = 0; C < Fields; ++C) To[C] = std::move(From[C]);
    }
    ++N;
  }
  // Rows below N are all live now; the moved-from ones above it go.
  FRows.Truncate(N);
  for (std::size_t I = 0; I < N; ++I) FRows.Revive(I);
  for (std::size_t& V : FView) V = NewIndex[V];
  FDeletedCount = 0;
}

const Variant* TnClientDataSet::CurrentRow() const {
  if (!Active() || FLo >= FHi) return nullptr;
  return FRows.Row(FView[FCursor]);
}

void TnClientDataSet::CreateDataSet() {
  if (FieldDefs().Count() == 0)
    throw EDatabaseError("Não há definições de campo para criar o conjunto de dados " + DataSetName());
  if (Active()) Close();
  CreateFields();
  try {
    ResolveIndex();
  } catch (...) {
    DestroyFields();
    throw;
  }
  FRows.Reset(static_cast<std::size_t>(FieldCount()));
  FDeletedCount = 0;
  FRangeActive = false;
  SetState(TDataSetState::dsBrowse);
  RebuildView();
  First();
}

void TnClientDataSet::EmptyDataSet() {
  CheckActive();
  Cancel();
  FRows.Reset(static_cast<std::size_t>(FieldCount()));
  FDeletedCount = 0;
  RebuildView();
  First();
}

void TnClientDataSet::Close() {
  FBuffer.clear();
  FRows.Reset(0);
  FView.clear();
  FIndexFields.clear();
  FRangeActive = false;
  FRangeValues.clear();
  FRangeEnd.clear();
  FDeletedCount = 0;
  FViewDirty = false;
  FLo = FHi = FCursor = 0;
  FBof = FEof = true;
  DestroyFields();
  SetState(TDataSetState::dsInactive);
}

void TnClientDataSet::SetIndexFieldNames(std::string_view AFields) {
  if (Active()) CheckBrowse();
  if (Active() && SameText(AFields, FIndexFieldNames)) {
    EnsureOrder();
    First();
    return;
  }
  FIndexFieldNames = std::string(AFields);
  FRangeActive = false;
  if (!Active()) return;
  ResolveIndex();
  RebuildView();
  First();
}

bool TnClientDataSet::FindKey(const std::vector<Variant>& AValues) {
  CheckActive();
  const std::vector<Variant> Key = KeyValues(AValues);
  CheckBrowse();
  EnsureOrder();
  auto Begin = FView.begin() + static_cast<std::ptrdiff_t>(FLo);
  auto End = FView.begin() + static_cast<std::ptrdiff_t>(FHi);
  auto It = std::partition_point(Begin, End, [&](std::size_t R) { return CompareKey(R, Key) < 0; });
  if (It == End || CompareKey(*It, Key) != 0) return false;
  FCursor = static_cast<std::size_t>(It - FView.begin());
  FBof = FEof = false;
  return true;
}

void TnClientDataSet::SetRange(const std::vector<Variant>& AStartValues, const std::vector<Variant>& AEndValues) {
  CheckActive();
  std::vector<Variant> Start = KeyValues(AStartValues);
  std::vector<Variant> End = KeyValues(AEndValues);
  CheckBrowse();
  EnsureOrder();
  FRangeValues = std::move(Start);
  FRangeEnd = std::move(End);
  FRangeActive = true;
  ComputeRange();
  First();
}

void TnClientDataSet::CancelRange() {
  FRangeActive = false;
  FRangeValues.clear();
  FRangeEnd.clear();
  if (!Active()) return;
  CheckBrowse();
  EnsureOrder();
  ComputeRange();
  First();
}

void TnClientDataSet::First() {
  CheckActive();
  CheckBrowse();
  EnsureOrder();
  FCursor = FLo;
  FBof = true;
  FEof = FLo >= FHi;
}

void TnClientDataSet::Next() {
  CheckActive();
  CheckBrowse();
  if (FCursor + 1 < FHi) {
    ++FCursor;
    FEof = false;
  } else {
    FEof = true;
  }
  FBof = FLo >= FHi;
}

void TnClientDataSet::Prior() {
  CheckActive();
  CheckBrowse();
  if (FCursor > FLo && FLo < FHi) {
    --FCursor;
    FBof = false;
  } else {
    FBof = true;
  }
  FEof = FLo >= FHi;
}

void TnClientDataSet::Last() {
  CheckActive();
  CheckBrowse();
  EnsureOrder();
  FCursor = FHi > FLo ? FHi - 1 : FLo;
  FEof = true;
  FBof = FLo >= FHi;
}

bool TnClientDataSet::Eof() const { return !Active() || FLo >= FHi || FEof; }
bool TnClientDataSet::Bof() const { return !Active() || FLo >= FHi || FBof; }
int TnClientDataSet::RecordCount() const { return Active() ? static_cast<int>(FHi - FLo) : 0; }
int TnClientDataSet::RecNo() const { return CurrentRow() ? static_cast<int>(FCursor - FLo) + 1 : 0; }

void TnClientDataSet::Append() {
  CheckActive();
  CheckBrowse();
  FBuffer.assign(static_cast<std::size_t>(FieldCount()), Variant());
  SetState(TDataSetState::dsInsert);
}

void TnClientDataSet::Edit() {
  CheckActive();
  if (State() == TDataSetState::dsEdit || State() == TDataSetState::dsInsert) return;
  if (!CurrentRow())
    throw EDatabaseError("Não é possível editar: o conjunto de dados " + DataSetName() + " não tem registro atual");
  FEditRow = FView[FCursor];
  const Variant* Row = FRows.Row(FEditRow);
  FBuffer.assign(Row, Row + FieldCount());
  SetState(TDataSetState::dsEdit);
}

std::size_t TnClientDataSet::PositionOfEdited() const {
  if (FCursor < FView.size() && FView[FCursor] == FEditRow) return FCursor;
  return static_cast<std::size_t>(std::find(FView.begin(), FView.end(), FEditRow) - FView.begin());
}

void TnClientDataSet::Post() {
  CheckActive();
  const bool Inserting = State() == TDataSetState::dsInsert;
  if (!Inserting && State() != TDataSetState::dsEdit)
    throw EDatabaseError("O conjunto de dados " + DataSetName() + " não está em edição nem em inclusão");
  for (int I = 0; I < FieldCount(); ++I)
    if (FieldDefs()[I].Required && FBuffer[static_cast<std::size_t>(I)].IsNull())
      throw EDatabaseError("O campo " + FieldDefs()[I].Name + " precisa de um valor");
  EnsureOrder();
  std::size_t Row = 0;
  Row = Inserting ? FRows.Append() : FEditRow;
  StoreRow(Row, std::move(FBuffer));
  FBuffer.clear();
  std::size_t Pos = 0;
  if (FIndexFields.empty()) {
    if (Inserting) FView.push_back(Row);
    Pos = Inserting ? FView.size() - 1 : PositionOfEdited();
  } else {
    if (!Inserting) FView.erase(FView.begin() + static_cast<std::ptrdiff_t>(PositionOfEdited()));
    // After its equals in key order, among them by insertion order.
    auto It = std::partition_point(FView.begin(), FView.end(), [&](std::size_t R) {
      const int C = CompareRows(R, Row);
      return C < 0 || (C == 0 && R < Row);
    });
    Pos = static_cast<std::size_t>(It - FView.begin());
    FView.insert(It, Row);
  }
  SetState(TDataSetState::dsBrowse);
  ComputeRange();
  if (Pos >= FLo && Pos < FHi) FCursor = Pos;
  FBof = FEof = FLo >= FHi;
}

void TnClientDataSet::Cancel() {
  if (State() != TDataSetState::dsEdit && State() != TDataSetState::dsInsert) return;
  FBuffer.clear();
  SetState(TDataSetState::dsBrowse);
}

void TnClientDataSet::Delete() {
  CheckActive();
  if (State() == TDataSetState::dsInsert) {
    Cancel();
    return;
  }
  Cancel();
  // No EnsureOrder here: the current row is the one the cursor shows, sorted or not.
  if (!CurrentRow())
    throw EDatabaseError("Não é possível excluir: o conjunto de dados " + DataSetName() + " não tem registro atual");
  const std::size_t Row = FView[FCursor];
  FRows.Kill(Row);
  ++FDeletedCount;
  FView.erase(FView.begin() + static_cast<std::ptrdiff_t>(FCursor));
  --FHi;
  FBof = false;
  if (FCursor < FHi) {
    FEof = false;
  } else if (FHi > FLo) {
    FCursor = FHi - 1;
    FEof = true;
  } else {
    FCursor = FLo;
    FBof = FEof = true;
  }
  Compact();
}

Variant TnClientDataSet::GetFieldValue(int AIndex) const {
  if (AIndex < 0 || AIndex >= FieldCount())
    throw EDatabaseError("Índice de campo fora do intervalo: " + std::to_string(AIndex) + " (em " + DataSetName() + ")");
  if (State() == TDataSetState::dsEdit || State() == TDataSetState::dsInsert)
    return FBuffer[static_cast<std::size_t>(AIndex)];
  const Variant* R = CurrentRow();
  return R ? R[AIndex] : Variant();
}

void TnClientDataSet::SetFieldValue(int AIndex, const Variant& AValue) {
  if (State() != TDataSetState::dsEdit && State() != TDataSetState::dsInsert)
    throw EDatabaseError("O conjunto de dados " + DataSetName() + " não está em edição nem em inclusão");
  if (AIndex < 0 || AIndex >= FieldCount())
    throw EDatabaseError("Índice de campo fora do intervalo: " + std::to_string(AIndex) + " (em " + DataSetName() + ")");
  FBuffer[static_cast<std::size_t>(AIndex)] = AValue;
}

void TnClientDataSet::LoadRow(std::vector<Variant> ARow) {
  CheckActive();
  if (ARow.size() > static_cast<std::size_t>(FieldCount()))
    throw EDatabaseError("Registro com " + std::to_string(ARow.size()) + " valores para " +
                         std::to_string(FieldCount()) + " campos (em " + DataSetName() + ")");
  ARow.resize(static_cast<std::size_t>(FieldCount()));
  const bool WasEmpty = FView.empty();
  const std::size_t Row = FRows.Append();
  StoreRow(Row, std::move(ARow));
  FView.push_back(Row);
  if (FRangeActive) {  // the window is found again when the rows are put in key order
    FViewDirty = true;
    return;
  }
  FHi = FView.size();
  if (!FIndexFields.empty()) {
    FViewDirty = true;
  } else if (WasEmpty) {
    FCursor = 0;
    FBof = FEof = false;
  }
}

void TnClientDataSet::ReplaceRows(std::vector<std::vector<Variant>> ARows) {
  CheckActive();
  const std::size_t N = static_cast<std::size_t>(FieldCount());
  for (auto& R : ARows) {
    if (R.size() > N)
      throw EDatabaseError("Registro com " + std::to_string(R.size()) + " valores para " + std::to_string(N) +
                           " campos (em " + DataSetName() + ")");
    R.resize(N);
  }
  Cancel();
  FRows.Reset(N);
  for (auto& R : ARows) StoreRow(FRows.Append(), std::move(R));
  ARows.clear();
  FDeletedCount = 0;
  FRangeActive = false;
  FRangeValues.clear();
  FRangeEnd.clear();
  RebuildView();
  First();
}

TnClientDataSet* CDS(TDataSet* ADataSet) {
  if (!ADataSet)
    throw EConvertError("Conversão inválida: conjunto de dados vazio (nil), esperado um TnClientDataSet");
  if (auto* C = dynamic_cast<TnClientDataSet*>(ADataSet)) return C;
  throw EConvertError("Conversão inválida: " + ADataSet->ClassName() + " não é um TnClientDataSet");
}

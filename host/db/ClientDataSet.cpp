// The in-memory client dataset. Rows live packed in FRows in insertion order and keep their
// index while the dataset is open (a deleted row leaves a dead slot until compaction); FView
// holds the live rows in key order, ties by insertion order, so key search is a binary search
// and a range is a window [FLo, FHi) of it.
#include "ClientDataSet.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numeric>

namespace {
// A packed cell is a tag and its value: integers zigzag varints, whole dates and floats as
// integers too (most dates carry no time), other numbers their 8 bytes, text its length and bytes.
enum TTag : unsigned char { KNull, KInteger, KFloat, KWholeFloat, KText, KDate, KWholeDate, KFalse, KTrue, KArray };

// A store that holds few rows costs 256 bytes. Place doubles the chunk size from there, 256, 512,
// 1024 and so on, up to KLargestChunk.
constexpr std::size_t KFirstChunk = 256;
constexpr std::size_t KLargestChunk = 64 * 1024;

// Seven bits go out per byte, lowest first, with the high bit set while more follow. 300 becomes
// 0xAC 0x02: the low seven bits (44) with the flag, then 300 >> 7 = 2.
void PutVarint(std::vector<unsigned char>& AOut, std::uint64_t AValue) {
  while (AValue >= 0x80) {
    AOut.push_back(static_cast<unsigned char>(AValue | 0x80));
    AValue >>= 7;
  }
  AOut.push_back(static_cast<unsigned char>(AValue));
}

// Reads back what PutVarint wrote and leaves AIn on the byte after it, so cells can be read one
// behind the other. 0xAC 0x02 gives 44 + (2 << 7) = 300.
std::uint64_t GetVarint(const unsigned char*& AIn) {
  std::uint64_t V = 0;
  for (int Shift = 0;; Shift += 7) {
    const unsigned char B = *AIn++;
    V |= static_cast<std::uint64_t>(B & 0x7F) << Shift;
    if (!(B & 0x80)) return V;
  }
}

// Small magnitudes of either sign become small unsigned numbers, which keeps their varints short:
// 0, -1, 1, -2 map to 0, 1, 2, 3. Without this a -1 would have its top bits set and take ten
// bytes.
std::uint64_t ZigZag(std::int64_t V) {
  return (static_cast<std::uint64_t>(V) << 1) ^ static_cast<std::uint64_t>(V >> 63);
}
std::int64_t UnZigZag(std::uint64_t U) { return static_cast<std::int64_t>(U >> 1) ^ -static_cast<std::int64_t>(U & 1); }

// Whole within the range where a double holds every integer, and not a negative zero.
bool Whole(double D, std::int64_t& AOut) {
  // Written as a negated test so that NaN, for which both comparisons are false, is refused too.
  // It has to come before the cast, which is undefined for values an int64 cannot hold.
  if (!(D >= -9.0e15 && D <= 9.0e15)) return false;
  const auto I = static_cast<std::int64_t>(D);
  // 2.5 casts to 2 and fails the first test. -0.0 equals 0 but would lose its sign as an integer,
  // so it keeps its 8 bytes.
  if (static_cast<double>(I) != D || (I == 0 && std::signbit(D))) return false;
  AOut = I;
  return true;
}

// Cells start at any byte offset, so the value is copied bytewise here and in GetDouble rather
// than accessed through a double pointer, which would need alignment.
void PutDouble(std::vector<unsigned char>& AOut, double D) {
  unsigned char B[sizeof D];
  std::memcpy(B, &D, sizeof D);
  AOut.insert(AOut.end(), B, B + sizeof D);
}

double GetDouble(const unsigned char*& AIn) {
  double D;
  std::memcpy(&D, AIn, sizeof D);
  AIn += sizeof D;
  return D;
}

// Appends one cell to AOut. SkipCell and GetCell must follow the same layout: a new tag or a
// changed encoding has to be made in the three of them together, or the cells after it in the row
// are misread.
void PutCell(std::vector<unsigned char>& AOut, const Variant& V) {
  std::int64_t I = 0;
  switch (V.Kind()) {
    case Variant::TKind::Null: AOut.push_back(KNull); return;
    case Variant::TKind::Integer:
      AOut.push_back(KInteger);
      PutVarint(AOut, ZigZag(V.AsInteger()));
      return;
    case Variant::TKind::Float:
    case Variant::TKind::DateTime: {
      // Dates and floats share the number encoding but have separate tags, so GetCell can give
      // back the same kind. A whole date of 45000 zigzags to 90000 and takes 1 + 3 bytes instead
      // of 1 + 8.
      const bool IsDate = V.Kind() == Variant::TKind::DateTime;
      const double D = V.AsFloat();
      if (Whole(D, I)) {
        AOut.push_back(IsDate ? KWholeDate : KWholeFloat);
        PutVarint(AOut, ZigZag(I));
      } else {
        AOut.push_back(IsDate ? KDate : KFloat);
        PutDouble(AOut, D);
      }
      return;
    }
    case Variant::TKind::Boolean: AOut.push_back(V.AsBoolean() ? KTrue : KFalse); return;
    case Variant::TKind::Text: {
      const std::string S = V.AsString();
      AOut.push_back(KText);
      PutVarint(AOut, S.size());
      AOut.insert(AOut.end(), S.begin(), S.end());
      return;
    }
    case Variant::TKind::Array: {
      const auto& Items = V.AsArray();
      AOut.push_back(KArray);
      // The item count comes first and the items follow as complete cells, so arrays can nest;
      // SkipCell and GetCell recurse in the same way.
      PutVarint(AOut, Items.size());
      for (const Variant& Item : Items) PutCell(AOut, Item);
      return;
    }
  }
}

// Steps over a cell without building a Variant. Reaching a field or measuring a row depends on
// this, as a row stores neither field offsets nor its length.
const unsigned char* SkipCell(const unsigned char* P) {
  switch (*P++) {
    case KInteger:
    case KWholeFloat:
    case KWholeDate: GetVarint(P); return P;
    case KFloat:
    case KDate: return P + sizeof(double);
    case KText: {
      // The length is read in its own statement because GetVarint moves P; the addition must start
      // from the moved pointer.
      const std::uint64_t N = GetVarint(P);
      return P + N;
    }
    case KArray: {
      std::uint64_t N = GetVarint(P);
      while (N--) P = SkipCell(P);
      return P;
    }
    // Null, false and true are just the tag, which has been stepped over already.
    default: return P;
  }
}

// Decodes the cell at P and leaves P on the next one, so Decode can read a row with one call per
// field.
Variant GetCell(const unsigned char*& P) {
  switch (*P++) {
    case KInteger: return Variant(UnZigZag(GetVarint(P)));
    case KWholeFloat: return Variant(static_cast<double>(UnZigZag(GetVarint(P))));
    case KWholeDate: return Variant::FromDateTime(static_cast<double>(UnZigZag(GetVarint(P))));
    case KFloat: return Variant(GetDouble(P));
    case KDate: return Variant::FromDateTime(GetDouble(P));
    case KFalse: return Variant(false);
    case KTrue: return Variant(true);
    case KText: {
      // P stands on the first text byte once the length is read, and must be moved past the text
      // by hand.
      const auto N = static_cast<std::size_t>(GetVarint(P));
      std::string S(reinterpret_cast<const char*>(P), N);
      P += N;
      return Variant(std::move(S));
    }
    case KArray: {
      std::vector<Variant> Items(static_cast<std::size_t>(GetVarint(P)));
      for (Variant& Item : Items) Item = GetCell(P);
      return Variant(std::move(Items));
    }
    default: return Variant();
  }
}

// Returns a reference to the argument or into it, so the result is good only while AValues lives;
// KeyValues copies it on return.
const std::vector<Variant>& Flatten(const std::vector<Variant>& AValues) {
  // FindKey({VarArrayOf({1, 2})}) means the same as FindKey({1, 2}).
  if (AValues.size() == 1 && AValues[0].IsArray()) return AValues[0].AsArray();
  return AValues;
}
}  // namespace

// Drops the rows and sets the field count that later packing and walking rely on. It must run
// before the first Append, since FFields and FNextChunk start at zero. Pointers obtained from Row
// are invalid afterwards.
void TnClientDataSet::TRowStore::Reset(std::size_t AFields) {
  FChunks.clear();
  FRowAt.clear();
  FScratch.clear();
  FScratch.shrink_to_fit();
  FFree = nullptr;
  FLeft = FUsed = FWasted = 0;
  FNextChunk = KFirstChunk;
  FFields = AFields;
}

unsigned char* TnClientDataSet::TRowStore::Place(const Variant* AValues) {
  // The row is packed into scratch first because its size is not known until its cells are
  // encoded, and a row must lie in one piece within a chunk.
  FScratch.clear();
  for (std::size_t C = 0; C < FFields; ++C) PutCell(FScratch, AValues[C]);
  const std::size_t N = FScratch.size();
  if (N > FLeft) {
    // A row larger than the planned chunk gets a chunk of exactly its size. With FNextChunk at
    // 256, a 1000-byte row gets 1000 bytes and the next chunk is planned at 512. What was left of
    // the previous chunk stays unused.
    const std::size_t Size = std::max(FNextChunk, N);
    FChunks.push_back(std::make_unique_for_overwrite<unsigned char[]>(Size));
    FFree = FChunks.back().get();
    FLeft = Size;
    FNextChunk = std::min(FNextChunk * 2, KLargestChunk);
  }
  unsigned char* P = FFree;
  std::memcpy(P, FScratch.data(), N);
  FFree += N;
  FLeft -= N;
  FUsed += N;
  return P;
}

// Existing rows do not move, and the new row's index is the next slot, so a higher index means a
// later insertion. Post relies on that to order equal keys.
std::size_t TnClientDataSet::TRowStore::Append(const Variant* AValues) {
  FRowAt.push_back(Place(AValues));
  return FRowAt.size() - 1;
}

namespace {
std::size_t RowBytes(const unsigned char* ARow, std::size_t AFields) {
  const unsigned char* P = ARow;
  for (std::size_t C = 0; C < AFields; ++C) P = SkipCell(P);
  return static_cast<std::size_t>(P - ARow);
}
}  // namespace

// The new version goes to fresh space, as its size may differ, and the old bytes are counted as
// waste. The row keeps its index, but its address changes and Repack may move the other rows too,
// so pointers from Row must not be kept across this call.
void TnClientDataSet::TRowStore::Store(std::size_t ARow, const Variant* AValues) {
  if (FRowAt[ARow]) {
    const std::size_t Old = RowBytes(FRowAt[ARow], FFields);
    FUsed -= Old;
    FWasted += Old;
  }
  FRowAt[ARow] = Place(AValues);
  // Repack comes after the new pointer is in place: it copies whatever FRowAt points to into a
  // chunk of exactly FUsed bytes, so the two must agree.
  Repack();
}

// Leaves a null slot so that the other rows keep their indexes. A second call for the same row
// does nothing, which keeps the byte counts right.
void TnClientDataSet::TRowStore::Kill(std::size_t ARow) {
  if (!FRowAt[ARow]) return;
  const std::size_t Old = RowBytes(FRowAt[ARow], FFields);
  FUsed -= Old;
  FWasted += Old;
  FRowAt[ARow] = nullptr;
  Repack();
}

// Rows edited or deleted over and over would otherwise keep their old bytes for good.
void TnClientDataSet::TRowStore::Repack() {
  // Copying waits until the waste is at least 64 KB and at least as large as the live data. With
  // 100 KB wasted and 300 KB live nothing happens; with 300 KB of each the rows are copied.
  if (FWasted < KLargestChunk || FWasted < FUsed) return;
  // The old chunks are held here until the function returns, because the loop below still reads
  // the rows from them.
  std::vector<std::unique_ptr<unsigned char[]>> Old = std::move(FChunks);
  FChunks.clear();
  FFree = nullptr;
  // With nothing left, the next Place opens a new chunk. The one allocated below is filled exactly
  // by the live rows and has no room to spare.
  FLeft = 0;
  FWasted = 0;
  if (FUsed == 0) return;
  FChunks.push_back(std::make_unique_for_overwrite<unsigned char[]>(FUsed));
  unsigned char* P = FChunks.back().get();
  for (unsigned char*& R : FRowAt) {
    if (!R) continue;
    const std::size_t N = RowBytes(R, FFields);
    std::memcpy(P, R, N);
    R = P;
    P += N;
  }
}

// Removes the null slots and keeps the order of the live rows. Slots {a, null, b} become {a, b}
// and ANewIndex is {0, 0, 1}. The entry of a dead row is a meaningless 0, so callers must look up
// live rows only. The packed bytes stay where they are.
void TnClientDataSet::TRowStore::Compact(std::vector<std::size_t>& ANewIndex) {
  ANewIndex.assign(FRowAt.size(), 0);
  std::size_t N = 0;
  for (std::size_t I = 0; I < FRowAt.size(); ++I) {
    if (!FRowAt[I]) continue;
    ANewIndex[I] = N;
    FRowAt[N++] = FRowAt[I];
  }
  FRowAt.resize(N);
  FRowAt.shrink_to_fit();
}

// Fields have no stored offsets, so those before AField are skipped one at a time; later fields
// cost more to read.
Variant TnClientDataSet::TRowStore::Cell(const unsigned char* ARow, std::size_t AField) {
  const unsigned char* P = ARow;
  for (std::size_t C = 0; C < AField; ++C) P = SkipCell(P);
  return GetCell(P);
}

void TnClientDataSet::TRowStore::Decode(const unsigned char* ARow, std::vector<Variant>& AOut) const {
  AOut.clear();
  AOut.reserve(FFields);
  const unsigned char* P = ARow;
  for (std::size_t C = 0; C < FFields; ++C) AOut.push_back(GetCell(P));
}

TnClientDataSet::TnClientDataSet(TComponent* AOwner) : TDataSet(AOwner) {}
TnClientDataSet::~TnClientDataSet() = default;

void TnClientDataSet::CheckActive() const {
  if (!Active()) throw EDatabaseError("Operação impossível: o conjunto de dados " + DataSetName() + " está fechado");
}

// Post can throw, for instance on a required field left null. The caller's move then does not
// happen and the row stays in edit or insert with its buffer intact.
void TnClientDataSet::CheckBrowse() {
  if (State() == TDataSetState::dsEdit || State() == TDataSetState::dsInsert) Post();
}

// Turns the names into field indexes, in key order. Empty parts are skipped, so "A;;B" and "A;B;"
// are accepted.
void TnClientDataSet::ResolveIndex() {
  FIndexFields.clear();
  std::string_view Names(FIndexFieldNames);
  while (!Names.empty()) {
    const std::size_t Semi = Names.find(';');
    const std::string Name = Trim(Names.substr(0, Semi));
    Names = Semi == std::string_view::npos ? std::string_view() : Names.substr(Semi + 1);
    if (Name.empty()) continue;
    const int I = FieldDefs().IndexOf(Name);
    // A definition beyond the open fields is refused as well: rows hold FieldCount cells, and
    // reading further would run off the row.
    if (I < 0 || I >= FieldCount()) throw ENotFound("Campo não encontrado: " + Name + " (em " + DataSetName() + ")");
    FIndexFields.push_back(I);
  }
}

// Decodes the key cells of both rows, field by field, until one differs. Zero means equal keys,
// and the caller decides the tie by insertion order.
int TnClientDataSet::CompareRows(std::size_t A, std::size_t B) const {
  const unsigned char* RA = FRows.Row(A);
  const unsigned char* RB = FRows.Row(B);
  for (int F : FIndexFields)
    if (int C = Variant::Compare(TRowStore::Cell(RA, static_cast<std::size_t>(F)),
                                 TRowStore::Cell(RB, static_cast<std::size_t>(F))))
      return C;
  return 0;
}

// Compares just as many leading key fields as there are values. With key A;B and values {5}, each
// row with A = 5 compares equal, whatever its B; this is how partial keys work in FindKey and
// SetRange.
int TnClientDataSet::CompareKey(std::size_t ARow, const std::vector<Variant>& AValues) const {
  const unsigned char* R = FRows.Row(ARow);
  for (std::size_t K = 0; K < AValues.size() && K < FIndexFields.size(); ++K)
    if (int C = Variant::Compare(TRowStore::Cell(R, static_cast<std::size_t>(FIndexFields[K])), AValues[K])) return C;
  return 0;
}

// Checks the key values and returns a copy of them. Fewer values than key fields are allowed, even
// none, which matches any row; more are an error.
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

TnClientDataSet::TCursorState TnClientDataSet::SaveCursor() const {
  TCursorState S;
  S.OnRow = Active() && FLo < FHi && FCursor < FView.size();
  // The storage index is kept instead of the position in FView, because a re-sort changes
  // positions but not indexes.
  if (S.OnRow) S.Row = FView[FCursor];
  S.Bof = FBof;
  S.Eof = FEof;
  S.Range = FRangeActive;
  S.RangeStart = FRangeValues;
  S.RangeEnd = FRangeEnd;
  return S;
}

// ARow says which row to return to; AState.Row is not read here, so the caller can pass a
// different index if the row is now stored elsewhere.
void TnClientDataSet::RestoreCursor(const TCursorState& AState, std::size_t ARow) {
  FRangeActive = AState.Range;
  FRangeValues = AState.RangeStart;
  FRangeEnd = AState.RangeEnd;
  EnsureOrder();
  // EnsureOrder computes the window only when it rebuilds the view, so the restored range has to
  // be applied here for a view already in order.
  ComputeRange();
  if (AState.OnRow) {
    const auto Begin = FView.begin() + static_cast<std::ptrdiff_t>(FLo);
    const auto End = FView.begin() + static_cast<std::ptrdiff_t>(FHi);
    const auto It = std::find(Begin, End, ARow);
    // If the row is not in the window, the cursor stays where ComputeRange left it.
    if (It != End) FCursor = static_cast<std::size_t>(It - FView.begin());
  }
  FBof = AState.Bof;
  FEof = AState.Eof;
}

// Collects the live rows in storage order, which is insertion order, and sorts them stably, so
// that equal keys stay in that order. Without key fields the first pass is already the result.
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

// Finds the window by binary search, so FView must be in key order. For keys 1, 2, 2, 3 and a
// range of 2 to 2, FLo is 1 and FHi is 3; for 5 to 5 both are 4 and the window is empty.
void TnClientDataSet::ComputeRange() {
  if (!FRangeActive || FIndexFields.empty()) {
    FLo = 0;
    FHi = FView.size();
  } else {
    auto Lo = std::partition_point(FView.begin(), FView.end(),
                                   [this](std::size_t R) { return CompareKey(R, FRangeValues) < 0; });
    // Searching from Lo keeps FHi from falling below FLo, even when the end values sort before the
    // start values.
    auto Hi = std::partition_point(Lo, FView.end(), [this](std::size_t R) { return CompareKey(R, FRangeEnd) <= 0; });
    FLo = static_cast<std::size_t>(Lo - FView.begin());
    FHi = static_cast<std::size_t>(Hi - FView.begin());
  }
  // A cursor still inside the window is left alone; otherwise it goes to the start, which in an
  // empty window is not a row.
  if (FCursor < FLo || FCursor >= FHi) FCursor = FLo;
}

void TnClientDataSet::Compact() {
  // Runs only with at least 1024 dead slots that make up at least half of the total: 1024 of 2048
  // qualifies, 1024 of 2049 does not. This spreads the cost of renumbering over many deletions.
  if (FDeletedCount < 1024 || FDeletedCount * 2 < FRows.Size()) return;
  std::vector<std::size_t> NewIndex;
  FRows.Compact(NewIndex);
  // FView holds live rows only, so the zero entries for dead rows are not used. Positions do not
  // change, and FCursor, FLo and FHi stay valid.
  for (std::size_t& V : FView) V = NewIndex[V];
  FDeletedCount = 0;
}

const unsigned char* TnClientDataSet::CurrentRow() const {
  if (!Active() || FLo >= FHi) return nullptr;
  return FRows.Row(FView[FCursor]);
}

void TnClientDataSet::CreateDataSet() {
  if (FieldDefs().Count() == 0)
    throw EDatabaseError("Não há definições de campo para criar o conjunto de dados " + DataSetName());
  if (Active()) Close();
  CreateFields();
  try {
    // The key names may have been set while the dataset was closed, so they are checked against
    // the fields here. On failure the fields are destroyed again before the error goes on.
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

// FIndexFieldNames is kept, so a later CreateDataSet opens with the same key order.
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
  // Setting the same order again does not sort rows already in order. It puts bulk-loaded rows in
  // order, goes to the first row and leaves a range in force.
  if (Active() && SameText(AFields, FIndexFieldNames)) {
    EnsureOrder();
    First();
    return;
  }
  FIndexFieldNames = std::string(AFields);
  // The range values belong to the old key fields and mean nothing under the new ones.
  FRangeActive = false;
  if (!Active()) return;
  ResolveIndex();
  RebuildView();
  First();
}

bool TnClientDataSet::FindKey(const std::vector<Variant>& AValues) {
  CheckActive();
  // The key is checked and copied before CheckBrowse, so a bad key throws before a pending edit is
  // posted.
  const std::vector<Variant> Key = KeyValues(AValues);
  CheckBrowse();
  EnsureOrder();
  auto Begin = FView.begin() + static_cast<std::ptrdiff_t>(FLo);
  auto End = FView.begin() + static_cast<std::ptrdiff_t>(FHi);
  // Searches only the window, so a row outside the range is not found. This lands on the first row
  // not below the key, which may be a larger one; hence the equality test. On failure the cursor
  // and its flags stay as they were.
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

// On the last row the cursor stays and FEof is set, so a loop until Eof still visits that row.
// With one row, the first Next sets FEof with FCursor still 0.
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

// An empty window is at both ends whatever the flags say.
bool TnClientDataSet::Eof() const { return !Active() || FLo >= FHi || FEof; }
bool TnClientDataSet::Bof() const { return !Active() || FLo >= FHi || FBof; }
int TnClientDataSet::RecordCount() const { return Active() ? static_cast<int>(FHi - FLo) : 0; }
// Counts from 1 within the range: with FLo 5 and FCursor 7 the result is 3.
int TnClientDataSet::RecNo() const { return CurrentRow() ? static_cast<int>(FCursor - FLo) + 1 : 0; }

// The new row exists just in FBuffer, with null cells, until Post stores it. The cursor does not
// move, so Cancel returns to the row that was current.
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
  // The storage index identifies the row at Post even if the view is sorted again in the meantime.
  FEditRow = FView[FCursor];
  FRows.Decode(FRows.Row(FEditRow), FBuffer);
  SetState(TDataSetState::dsEdit);
}

// The row is normally still under the cursor; if a rebuild has moved it, it is looked for by
// storage index. This works after its key has changed, which a key search would not.
std::size_t TnClientDataSet::PositionOfEdited() const {
  if (FCursor < FView.size() && FView[FCursor] == FEditRow) return FCursor;
  return static_cast<std::size_t>(std::find(FView.begin(), FView.end(), FEditRow) - FView.begin());
}

void TnClientDataSet::Post() {
  CheckActive();
  const bool Inserting = State() == TDataSetState::dsInsert;
  if (!Inserting && State() != TDataSetState::dsEdit)
    throw EDatabaseError("O conjunto de dados " + DataSetName() + " não está em edição nem em inclusão");
  // Required fields are checked before anything is stored, so after an error the row can be
  // corrected and posted again.
  for (int I = 0; I < FieldCount(); ++I)
    if (FieldDefs()[I].Required && FBuffer[static_cast<std::size_t>(I)].IsNull())
      throw EDatabaseError("O campo " + FieldDefs()[I].Name + " precisa de um valor");
  // Must come before the append: a rebuild after it would pick up the new row, and the insertion
  // below would then put it in the view twice.
  EnsureOrder();
  std::size_t Row = FEditRow;
  if (Inserting)
    Row = FRows.Append(FBuffer.data());
  else
    FRows.Store(Row, FBuffer.data());
  FBuffer.clear();
  std::size_t Pos = 0;
  if (FIndexFields.empty()) {
    if (Inserting) FView.push_back(Row);
    Pos = Inserting ? FView.size() - 1 : PositionOfEdited();
  } else {
    // The edited row already has its new key in FRows and may be out of place, so it leaves the
    // view before the binary search, which needs the rest in order.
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
  // A posted row whose key falls outside the range is no longer visible; the cursor then stays
  // where ComputeRange put it.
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
  // The erased row was inside the window, so only its end moves. The cursor now stands on the row
  // that followed; if there is none, it goes back to the new last row with FEof set.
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
  // Comes last because it renumbers the entries of FView, and the deleted row, whose new index
  // would be wrong, must be gone from it.
  Compact();
}

Variant TnClientDataSet::GetFieldValue(int AIndex) const {
  if (AIndex < 0 || AIndex >= FieldCount())
    throw EDatabaseError("Índice de campo fora do intervalo: " + std::to_string(AIndex) + " (em " + DataSetName() +
                         ")");
  // While editing, the buffer is read, so values set but not yet posted are seen. Otherwise just
  // the requested cell is decoded, and without a current row the result is an empty Variant.
  if (State() == TDataSetState::dsEdit || State() == TDataSetState::dsInsert)
    return FBuffer[static_cast<std::size_t>(AIndex)];
  const unsigned char* R = CurrentRow();
  return R ? TRowStore::Cell(R, static_cast<std::size_t>(AIndex)) : Variant();
}

void TnClientDataSet::SetFieldValue(int AIndex, const Variant& AValue) {
  if (State() != TDataSetState::dsEdit && State() != TDataSetState::dsInsert)
    throw EDatabaseError("O conjunto de dados " + DataSetName() + " não está em edição nem em inclusão");
  if (AIndex < 0 || AIndex >= FieldCount())
    throw EDatabaseError("Índice de campo fora do intervalo: " + std::to_string(AIndex) + " (em " + DataSetName() +
                         ")");
  FBuffer[static_cast<std::size_t>(AIndex)] = AValue;
}

void TnClientDataSet::LoadRow(std::vector<Variant> ARow) {
  CheckActive();
  if (ARow.size() > static_cast<std::size_t>(FieldCount()))
    throw EDatabaseError("Registro com " + std::to_string(ARow.size()) + " valores para " +
                         std::to_string(FieldCount()) + " campos (em " + DataSetName() + ")");
  // Short rows are filled with empty Variants, since packing reads FieldCount values from the
  // array.
  ARow.resize(static_cast<std::size_t>(FieldCount()));
  const bool WasEmpty = FView.empty();
  const std::size_t Row = FRows.Append(ARow.data());
  FView.push_back(Row);
  if (FRangeActive) {  // the window is found again when the rows are put in key order
    // FHi is left alone, so the new row, at the end of FView, stays out of the window until
    // EnsureOrder sorts it in.
    FViewDirty = true;
    return;
  }
  FHi = FView.size();
  if (!FIndexFields.empty()) {
    FViewDirty = true;
  } else if (WasEmpty) {
    // The first row loaded becomes current at once when there is no key order; later ones leave
    // the cursor where it is.
    FCursor = 0;
    FBof = FEof = false;
  }
}

void TnClientDataSet::ReplaceRows(std::vector<std::vector<Variant>> ARows) {
  CheckActive();
  const std::size_t N = static_cast<std::size_t>(FieldCount());
  // The sizes of the new rows are checked before the old ones are dropped, so a row that is too
  // long leaves the dataset unchanged.
  for (auto& R : ARows) {
    if (R.size() > N)
      throw EDatabaseError("Registro com " + std::to_string(R.size()) + " valores para " + std::to_string(N) +
                           " campos (em " + DataSetName() + ")");
    R.resize(N);
  }
  Cancel();
  FRows.Reset(N);
  for (auto& R : ARows) {
    FRows.Append(R.data());
    // Frees each source row as soon as it is packed, so that the full result is not held in both
    // forms at once.
    std::vector<Variant>().swap(R);
  }
  ARows.clear();
  FDeletedCount = 0;
  FRangeActive = false;
  FRangeValues.clear();
  FRangeEnd.clear();
  RebuildView();
  First();
}

// A null pointer gets its own error, because the message for a wrong class calls ClassName on the
// object.
TnClientDataSet* CDS(TDataSet* ADataSet) {
  if (!ADataSet) throw EConvertError("Conversão inválida: conjunto de dados vazio (nil), esperado um TnClientDataSet");
  if (auto* C = dynamic_cast<TnClientDataSet*>(ADataSet)) return C;
  throw EConvertError("Conversão inválida: " + ADataSet->ClassName() + " não é um TnClientDataSet");
}

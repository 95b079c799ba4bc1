// Conversions and the total order of Variant values (index order and key search depend on it),
// and the compact storage that keeps dataset rows small.
#include "Variant.h"

#include <atomic>
#include <cmath>
#include <new>

#include "../rtl/SysUtils.h"

namespace {
// Order of the kinds that do not compare by value with each other.
int KindRank(Variant::TKind K) {
  switch (K) {
    case Variant::TKind::Null: return 0;
    // These four share a rank so that Compare weighs them by value: True equals 1, and a date
    // equals the number of its days.
    case Variant::TKind::Integer:
    case Variant::TKind::Float:
    case Variant::TKind::DateTime:
    case Variant::TKind::Boolean: return 1;
    case Variant::TKind::Text: return 2;
    case Variant::TKind::Array: return 3;
  }
  return 4;
}

std::int64_t RoundToInt(double V, const char* AWhat) {
  // The limit sits just under 2^63, about 9.223e18, beyond which the conversion has no defined
  // result. NaN and infinities are refused too.
  if (!std::isfinite(V) || std::fabs(V) >= 9.2e18)
    throw EConvertError(std::string("Valor (") + AWhat + ") fora do intervalo dos números inteiros");
  // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
  return static_cast<std::int64_t>(std::llround(V));
}

int Sign(double A, double B) { return A < B ? -1 : (A > B ? 1 : 0); }

// Exact for every int64, where converting it to double would merge neighbours above 2^53 and
// break the transitivity key search relies on. Y is not NaN.
int CompareIntDouble(std::int64_t X, double Y) {
  // The constant is 2^63, which a double holds exactly. These two tests keep the cast below in
  // range; -2^63 itself is a valid int64 and passes.
  if (Y < -9.2233720368547758e18) return 1;
  if (Y >= 9.2233720368547758e18) return -1;
  const double T = std::trunc(Y);
  const auto I = static_cast<std::int64_t>(T);
  if (X != I) return X < I ? -1 : 1;
  // Whole parts are equal, so the fraction decides. For X = 2 and Y = 2.5, T is 2 and the result
  // is -1; for -2 and -2.5 it is 1.
  return Sign(T, Y);
}
}  // namespace

// Copies share a long text, so reading a cell out of a row does not allocate.
struct Variant::TLongText {
  // Number of Variants pointing at this block; atomic because copies may live in different
  // threads.
  std::atomic<std::size_t> References;
  std::size_t Size;
  // The characters follow the header in the same allocation. They have no terminator, so Size must
  // go with them.
  char* Data() { return reinterpret_cast<char*>(this + 1); }
};

// Doesn't release an earlier value, so it may only run on a fresh Variant, as the constructors do.
void Variant::StoreText(const char* AText, std::size_t ASize) {
  // Up to 14 bytes stay inline, with FSize as the length; 15 or more go to a shared block. KLong
  // is 255, which no inline length can reach.
  if (ASize <= KShort) {
    if (ASize > 0) std::memcpy(FData, AText, ASize);
    FSize = static_cast<std::uint8_t>(ASize);
  } else {
    void* LBlock = ::operator new(sizeof(TLongText) + ASize);
    auto* LLong = new (LBlock) TLongText{{1}, ASize};
    std::memcpy(LLong->Data(), AText, ASize);
    Store(TKind::Text, LLong);
    FSize = KLong;
  }
  FKind = TKind::Text;
}

// The view points into this Variant or its shared block, so it must not outlive either or a new
// assignment.
std::string_view Variant::Text() const {
  if (FSize != KLong) return std::string_view(FData, FSize);
  auto* LLong = Ler<TLongText*>();
  return std::string_view(LLong->Data(), LLong->Size);
}

void Variant::Release() noexcept {
  if (FKind == TKind::Array) {
    delete Ler<std::vector<Variant>*>();
  } else if (FKind == TKind::Text && FSize == KLong) {
    auto* LLong = Ler<TLongText*>();
    // The holder that takes the count from 1 to 0 frees the block. Acquire-release order makes the
    // other holders' use of it finish first.
    if (LLong->References.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      // The block was built by placement new in raw memory, so it is destroyed and freed in two
      // steps.
      LLong->~TLongText();
      ::operator delete(LLong);
    }
  }
  // Leaves a Variant that can be released again or filled without freeing twice.
  FKind = TKind::Null;
}

Variant::Variant(std::vector<Variant> AItems) { Store(TKind::Array, new std::vector<Variant>(std::move(AItems))); }

// Numbers and short texts are copied as bytes, a long text gains a reference, and a list is copied
// in full, so changes to one list don't reach the other.
Variant::Variant(const Variant& AOther) : FKind(AOther.FKind), FSize(AOther.FSize) {
  if (FKind == TKind::Array) {
    Store(TKind::Array, new std::vector<Variant>(AOther.AsArray()));
    return;
  }
  std::memcpy(FData, AOther.FData, KShort);
  // Relaxed order is enough, as AOther already keeps the block alive.
  if (FKind == TKind::Text && FSize == KLong) Ler<TLongText*>()->References.fetch_add(1, std::memory_order_relaxed);
}

Variant& Variant::operator=(const Variant& AOther) {
  // The copy is made first, so a failed allocation leaves this value unchanged.
  if (this != &AOther) *this = Variant(AOther);
  return *this;
}

Variant& Variant::operator=(Variant&& AOther) noexcept {
  if (this != &AOther) {
    // AOther may live inside the list this one holds: take it over before releasing that list.
    char LData[KShort];
    std::memcpy(LData, AOther.FData, KShort);
    const TKind LKind = AOther.FKind;
    const std::uint8_t LSize = AOther.FSize;
    // Ownership has passed to the local bytes; if AOther still owned them, its destructor would
    // free them a second time.
    AOther.FKind = TKind::Null;
    Release();
    std::memcpy(FData, LData, KShort);
    FKind = LKind;
    FSize = LSize;
  }
  return *this;
}

Variant Variant::FromDateTime(TDateTime AValue) {
  Variant R;
  R.Store(TKind::DateTime, AValue);
  return R;
}

std::int64_t Variant::AsInteger() const {
  switch (Kind()) {
    case TKind::Null: return 0;
    case TKind::Integer: return Ler<std::int64_t>();
    case TKind::Float: return RoundToInt(Ler<double>(), "número");
    // Rounds rather than cuts the time: 45000.75 gives 45001.
    case TKind::DateTime: return RoundToInt(Ler<double>(), "data");
    case TKind::Boolean: return Ler<bool>() ? 1 : 0;
    case TKind::Text: {
      const std::string S(Text());
      std::int64_t I = 0;
      // The integer parse comes first because going through double would lose digits above 2^53.
      if (TryStrToInt(S, I)) return I;
      double D = 0;
      if (TryStrToFloat(S, D)) return RoundToInt(D, "texto");
      throw EConvertError(QuoteIdent(S) + " não é um número inteiro");
    }
    case TKind::Array: break;
  }
  throw EConvertError("Uma lista de valores não pode ser lida como número inteiro");
}

double Variant::AsFloat() const {
  switch (Kind()) {
    case TKind::Null: return 0;
    // Integers above 2^53 may come out rounded to a neighbouring double.
    case TKind::Integer: return static_cast<double>(Ler<std::int64_t>());
    case TKind::Float: return Ler<double>();
    case TKind::DateTime: return Ler<double>();
    case TKind::Boolean: return Ler<bool>() ? 1 : 0;
    case TKind::Text: {
      const std::string S(Text());
      double D = 0;
      if (TryStrToFloat(S, D)) return D;
      throw EConvertError(QuoteIdent(S) + " não é um número");
    }
    case TKind::Array: break;
  }
  throw EConvertError("Uma lista de valores não pode ser lida como número");
}

std::string Variant::AsString() const {
  switch (Kind()) {
    case TKind::Null: return std::string();
    case TKind::Integer: return IntToStr(Ler<std::int64_t>());
    case TKind::Float: return FloatToStr(Ler<double>());
    case TKind::DateTime: {
      const TDateTime D = Ler<double>();
      // A whole number of days has no time part and prints as the date alone.
      return DateOf(D) == D ? DateToStr(D) : DateTimeToStr(D);
    }
    case TKind::Boolean: return Ler<bool>() ? "True" : "False";
    case TKind::Text: return std::string(Text());
    case TKind::Array: break;
  }
  throw EConvertError("Uma lista de valores não pode ser lida como texto");
}

TDateTime Variant::AsDateTime() const {
  switch (Kind()) {
    case TKind::Null: return 0;
    case TKind::Integer: return static_cast<double>(Ler<std::int64_t>());
    case TKind::Float: return Ler<double>();
    case TKind::DateTime: return Ler<double>();
    case TKind::Boolean: return Ler<bool>() ? 1 : 0;
    case TKind::Text: {
      const std::string S(Text());
      TDateTime D = 0;
      // The regular date format is tried first, so ISO text is read only when that fails.
      if (TryStrToDateTime(S, D) || TryIsoToDateTime(S, D)) return D;
      throw EConvertError(QuoteIdent(S) + " não é uma data");
    }
    case TKind::Array: break;
  }
  throw EConvertError("Uma lista de valores não pode ser lida como data");
}

bool Variant::AsBoolean() const {
  switch (Kind()) {
    case TKind::Null: return false;
    case TKind::Integer: return Ler<std::int64_t>() != 0;
    case TKind::Float: return Ler<double>() != 0;
    case TKind::DateTime: return Ler<double>() != 0;
    case TKind::Boolean: return Ler<bool>();
    case TKind::Text: {
      const std::string S(Text());
      // Besides these two words, in any case, only numbers are accepted: 0 is false and other
      // values are true.
      if (SameText(S, "true")) return true;
      if (SameText(S, "false")) return false;
      double D = 0;
      if (TryStrToFloat(S, D)) return D != 0;
      throw EConvertError(QuoteIdent(S) + " não é um valor lógico (verdadeiro ou falso)");
    }
    case TKind::Array: break;
  }
  throw EConvertError("Uma lista de valores não pode ser lida como valor lógico");
}

const std::vector<Variant>& Variant::AsArray() const {
  if (FKind == TKind::Array) return *Ler<std::vector<Variant>*>();
  throw EConvertError("O valor não é uma lista de valores");
}

// Equality follows Compare, so two nulls are equal, two NaNs are equal, and Integer 1 equals True.
bool Variant::operator==(const Variant& AOther) const { return Compare(*this, AOther) == 0; }

int Variant::Compare(const Variant& A, const Variant& B) {
  const TKind KA = A.Kind(), KB = B.Kind();
  const int RA = KindRank(KA), RB = KindRank(KB);
  // Different ranks never convert: Integer 9 sorts before the text 10 because numbers precede
  // text.
  if (RA != RB) return RA < RB ? -1 : 1;
  switch (RA) {
    case 0: return 0;
    case 1: {
      // Compared as integers, since 2^53 and 2^53 + 1 become the same double.
      if (KA == TKind::Integer && KB == TKind::Integer) {
        const auto X = A.Ler<std::int64_t>(), Y = B.Ler<std::int64_t>();
        return X < Y ? -1 : (X > Y ? 1 : 0);
      }
      const double X = A.AsFloat(), Y = B.AsFloat();
      // NaN sorts before every number so that the order stays total.
      const bool NX = std::isnan(X), NY = std::isnan(Y);
      if (NX || NY) return NX == NY ? 0 : (NX ? -1 : 1);
      if (KA == TKind::Integer) return CompareIntDouble(A.Ler<std::int64_t>(), Y);
      // The arguments are swapped here, so the sign is turned back.
      if (KB == TKind::Integer) return -CompareIntDouble(B.Ler<std::int64_t>(), X);
      return Sign(X, Y);
    }
    case 2: {
      // Bytewise and case-sensitive: the text 10 sorts before the text 9.
      const int C = A.Text().compare(B.Text());
      return C < 0 ? -1 : (C > 0 ? 1 : 0);
    }
    default: {
      const auto& X = A.AsArray();
      const auto& Y = B.AsArray();
      for (std::size_t I = 0; I < X.size() && I < Y.size(); ++I)
        if (int C = Compare(X[I], Y[I])) return C;
      // All shared positions are equal, so the shorter list comes first: (1) before (1, 2). The
      // empty list precedes every other list.
      return X.size() < Y.size() ? -1 : (X.size() > Y.size() ? 1 : 0);
    }
  }
}

// The items are copied out of the initializer list, whose elements are const and can't be moved.
Variant VarArrayOf(std::initializer_list<Variant> AItems) { return Variant(std::vector<Variant>(AItems)); }

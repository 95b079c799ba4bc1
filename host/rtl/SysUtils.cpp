// Root object, exceptions, locale settings and the text and integer helpers of the class library.
// Number patterns live in FormatFloat.cpp, dates in DateUtils.cpp.
#include "SysUtils.h"
#include <algorithm>

#include <cxxabi.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

// Implements an ownership tree of components, an exception that carries its text, and stateless
// helpers that trim, fold, cut, parse and escape text. A component enters its owner's list on
// construction and leaves it on destruction, so the two sides must change together. The throwing
// and defaulting parsers wrap the Try versions, which trim first and write their output only on
// success. Text is handled as UTF-8 bytes: case changes touch ASCII letters only, and character
// counts skip continuation bytes.
TObject::~TObject() = default;

// The owner frees its list with delete, so a component given an owner must come from new unless it
// is destroyed before that owner.
TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {
  if (FOwner) FOwner->FComponents.push_back(this);
}

TComponent::~TComponent() {
  // The list is read afresh on each pass, so an owned destructor that frees a sibling and thereby
  // shortens the list does no harm.
  while (!FComponents.empty()) {
    TComponent* Owned = FComponents.back();
    FComponents.pop_back();
    // Clearing the link first keeps the owned destructor from searching and editing the list being
    // emptied here.
    Owned->FOwner = nullptr;
    delete Owned;
  }
  if (FOwner) {
    auto& List = FOwner->FComponents;
    // Erasing keeps the order of the remaining components, but the indexes after the removed one
    // shift down by one.
    List.erase(std::remove(List.begin(), List.end(), this), List.end());
  }
}

TComponent* TComponent::Components(int AIndex) const {
  if (AIndex < 0 || AIndex >= ComponentCount())
    throw Exception("Components: índice fora da lista: " + std::to_string(AIndex));
  return FComponents[static_cast<std::size_t>(AIndex)];
}

std::string TObject::ClassName() const {
  const char* Mangled = typeid(*this).name();
  int Status = 0;
  // The demangler allocates its result with malloc, hence free as the deleter; if it fails, the
  // mangled name is used.
  std::unique_ptr<char, void (*)(void*)> Demangled(abi::__cxa_demangle(Mangled, nullptr, nullptr, &Status), std::free);
  std::string Name = (Status == 0 && Demangled) ? Demangled.get() : Mangled;
  // Namespaces go, template arguments stay: cut at the last "::" before any '<'.
  std::size_t Limit = Name.find('<');
  // For "ns::TList<ns::TItem>" the search runs backwards from the "<" at 9, finds the "::" at 2
  // and leaves "TList<ns::TItem>".
  std::size_t Cut = Name.rfind("::", Limit == std::string::npos ? std::string::npos : Limit);
  if (Cut != std::string::npos) Name.erase(0, Cut + 2);
  return Name;
}

Exception::Exception(std::string AMessage) : FMessage(std::move(AMessage)) {}
Exception::~Exception() = default;
const char* Exception::what() const noexcept { return FMessage.c_str(); }

TFormatSettings& FormatSettings() {
  // Built on the first call and shared by the whole process, so a change made through the
  // reference affects later parsing too.
  static TFormatSettings Settings;
  return Settings;
}

namespace {
// The class library trims every control character and the blank, not only white space.
bool IsTrimmed(char C) { return static_cast<unsigned char>(C) <= ' '; }
char AsciiUpper(char C) { return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C; }
char AsciiLower(char C) { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C; }
// UTF-8 bytes of the form 10xxxxxx continue a character; any other byte starts one.
bool IsContinuation(char C) { return (static_cast<unsigned char>(C) & 0xC0) == 0x80; }
}  // namespace

std::string TrimLeft(std::string_view S) {
  std::size_t I = 0;
  while (I < S.size() && IsTrimmed(S[I])) ++I;
  return std::string(S.substr(I));
}

std::string TrimRight(std::string_view S) {
  std::size_t N = S.size();
  while (N > 0 && IsTrimmed(S[N - 1])) --N;
  return std::string(S.substr(0, N));
}

std::string Trim(std::string_view S) {
  std::size_t I = 0;
  std::size_t N = S.size();
  while (I < N && IsTrimmed(S[I])) ++I;
  while (N > I && IsTrimmed(S[N - 1])) --N;
  return std::string(S.substr(I, N - I));
}

// Folding never changes the length, so unequal sizes settle the answer at once. Accented letters
// must match byte for byte.
bool SameText(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (std::size_t I = 0; I < A.size(); ++I)
    if (AsciiUpper(A[I]) != AsciiUpper(B[I])) return false;
  return true;
}

std::string UpperCase(std::string_view S) {
  std::string R(S);
  for (char& C : R) C = AsciiUpper(C);
  return R;
}

std::string LowerCase(std::string_view S) {
  std::string R(S);
  for (char& C : R) C = AsciiLower(C);
  return R;
}

std::size_t Utf8Length(std::string_view S) {
  std::size_t N = 0;
  for (char C : S)
    if (!IsContinuation(C)) ++N;
  return N;
}

std::string LeftStr(std::string_view S, std::size_t ACount) {
  std::size_t Chars = 0;
  for (std::size_t I = 0; I < S.size(); ++I) {
    if (!IsContinuation(S[I])) {
      // The cut waits for the start of the next character, so no sequence is split: "ação" with 2
      // stops at byte 3 and gives "aç".
      if (Chars == ACount) return std::string(S.substr(0, I));
      ++Chars;
    }
  }
  return std::string(S);
}

std::string IntToStr(std::int64_t AValue) { return std::to_string(AValue); }

std::string IntToHex(std::uint64_t AValue, int ADigits) {
  char Buf[32];
  // The width is held to 0..16: printf would read a negative one as left alignment, and 16 digits
  // hold any 64-bit value.
  std::snprintf(Buf, sizeof Buf, "%0*llX", ADigits < 0 ? 0 : (ADigits > 16 ? 16 : ADigits),
                static_cast<unsigned long long>(AValue));
  std::string R(Buf);
  // R has exactly 16 digits here, so a request for 20 puts 4 more zeros in front.
  if (ADigits > 16) R.insert(0, static_cast<std::size_t>(ADigits) - R.size(), '0');
  return R;
}

bool TryStrToInt(std::string_view S, std::int64_t& AValue) {
  std::string T = Trim(S);
  std::string_view V(T);
  // from_chars accepts no leading plus sign, so it is removed first.
  if (!V.empty() && V[0] == '+') V.remove_prefix(1);
  if (V.empty() || V[0] == '+') return false;
  std::int64_t R = 0;
  auto [End, Ec] = std::from_chars(V.data(), V.data() + V.size(), R);
  // Overflow shows in Ec and trailing text in End: "12abc" stops at the "a" and is refused.
  if (Ec != std::errc() || End != V.data() + V.size()) return false;
  AValue = R;
  return true;
}

std::int64_t StrToInt(std::string_view S) {
  std::int64_t R = 0;
  if (!TryStrToInt(S, R)) throw EConvertError(QuoteIdent(S) + " não é um número inteiro");
  return R;
}

std::int64_t StrToIntDef(std::string_view S, std::int64_t ADefault) {
  std::int64_t R = 0;
  return TryStrToInt(S, R) ? R : ADefault;
}

bool TryStrToFloat(std::string_view S, double& AValue) {
  std::string T = Trim(S);
  const char Dec = FormatSettings().DecimalSeparator;
  // from_chars knows only the point. With the default comma "1,5" reads as 1.5, while "1.234,56"
  // becomes "1.234.56" and fails the end check below: thousands separators are not skipped.
  for (char& C : T)
    if (C == Dec) C = '.';
  std::string_view V(T);
  if (!V.empty() && V[0] == '+') V.remove_prefix(1);
  if (V.empty() || V[0] == '+') return false;
  // Only plain decimal texts: from_chars would also take "inf", "nan" and hexadecimal floats.
  for (char C : V)
    if (!((C >= '0' && C <= '9') || C == '.' || C == '-' || C == 'e' || C == 'E' || C == '+')) return false;
  double R = 0;
  auto [End, Ec] = std::from_chars(V.data(), V.data() + V.size(), R, std::chars_format::general);
  if (Ec != std::errc() || End != V.data() + V.size()) return false;
  AValue = R;
  return true;
}

double StrToFloat(std::string_view S) {
  double R = 0;
  if (!TryStrToFloat(S, R)) throw EConvertError(QuoteIdent(S) + " não é um número");
  return R;
}

namespace {
// AMax counts characters of the source, not of the result, so an escape such as \x1B counts as
// one.
std::string Escape(std::string_view S, std::size_t AMax, bool AQuotes) {
  std::string R;
  std::size_t Characters = 0;
  for (std::size_t I = 0; I < S.size(); ++I) {
    const unsigned char C = static_cast<unsigned char>(S[I]);
    if ((C & 0xC0) == 0x80) {  // a continuation byte belongs to the character already counted
      R += S[I];
      continue;
    }
    // Tested only when another character begins, so a text of exactly AMax characters gets no
    // ellipsis: with 3, "abc" stays and "abcd" becomes "abc…".
    if (Characters == AMax) {
      R += "…";
      break;
    }
    ++Characters;
    if (C == '\n')
      R += "\\n";
    else if (C == '\r')
      R += "\\r";
    else if (C == '\t')
      R += "\\t";
    else if (AQuotes && (C == '"' || C == '\\'))
      (R += '\\') += S[I];
    else if (C < 0x20 || C == 0x7F) {
      static const char Hex[] = "0123456789ABCDEF";
      ((R += "\\x") += Hex[C >> 4]) += Hex[C & 15];
    } else
      R += S[I];
  }
  return R;
}
}  // namespace

// Quotes and backslashes inside are escaped as well, so the closing quote stays unambiguous.
std::string QuoteIdent(std::string_view S, std::size_t AMax) { return "\"" + Escape(S, AMax, true) + "\""; }

// Quotes and backslashes pass unchanged here, since nothing encloses the text.
std::string SingleLine(std::string_view S, std::size_t AMax) { return Escape(S, AMax, false); }

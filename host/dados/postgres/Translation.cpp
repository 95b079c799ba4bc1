// The dialect between the data services and the server: SQL markers to the server's "$n", bound
// values to the text form the server reads, and the server's column types and numbers back to
// what SQLite gives for the same data.
#include "Session.h"

#include <charconv>
#include <cstdint>
#include <cstring>

#include "../../rtl/DateUtils.h"
#include "../../rtl/SysUtils.h"

namespace pg {

// Only ASCII letters count, so a byte of an accented letter ends a word, and a digit after ":" (as
// in the slice "[1:2]") starts no marker.
bool IdentStart(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_'; }
bool IdentPart(char C) { return IdentStart(C) || (C >= '0' && C <= '9'); }

namespace {

// One past the end of the string, quoted name or comment that starts at I, copied as written (a
// ":" or "?" inside is no marker); I itself when none starts there.
std::size_t UntouchedEnd(const std::string& ASql, std::size_t I) {
  const std::size_t N = ASql.size();
  const char C = ASql[I];
  if (C == '\'' || C == '"') {
    std::size_t J = I + 1;
    while (J < N) {
      if (ASql[J] == C) {
        // A doubled quote is a quote inside the text, so 'a'':b' is skipped as one piece.
        if (J + 1 < N && ASql[J + 1] == C) {
          J += 2;
          continue;
        }
        break;
      }
      ++J;
    }
    // An unclosed quote runs to the end of the text, which leaves the error for the server to
    // report.
    return J < N ? J + 1 : N;
  }
  if (C == '-' && I + 1 < N && ASql[I + 1] == '-') {
    const std::size_t J = ASql.find('\n', I);
    return J == std::string::npos ? N : J;
  }
  if (C == '/' && I + 1 < N && ASql[I + 1] == '*') {
    const std::size_t J = ASql.find("*/", I + 2);
    return J == std::string::npos ? N : J + 2;
  }
  return I;
}

}  // namespace

// Scans once from left to right. Nomes[n - 1] names the marker "$n", the order in which
// TPgStatement sends its values.
TServerText Translate(const std::string& ASql) {
  TServerText R;
  const std::size_t N = ASql.size();
  // Gives the 1-based number of a named marker. A name already seen keeps its number, so ":a + :b
  // + :a" becomes "$1 + $2 + $1" and is bound once.
  auto LParameter = [&R](const std::string& AName) {
    for (std::size_t J = 0; J < R.Nomes.size(); ++J)
      if (SameText(R.Nomes[J], AName)) return J + 1;
    R.Nomes.push_back(AName);
    return R.Nomes.size();
  };
  std::size_t I = 0;
  while (I < N) {
    const char C = ASql[I];
    if (const std::size_t F = UntouchedEnd(ASql, I); F != I) {
      R.Sql.append(ASql, I, F - I);
      I = F;
    } else if (C == ':' && I + 1 < N && ASql[I + 1] == ':') {
      // Both colons of a cast are taken together; otherwise the second one in "x::text" would read
      // as a marker named "text".
      R.Sql += "::";
      I += 2;
    } else if (C == ':' && I + 1 < N && IdentStart(ASql[I + 1])) {
      std::size_t J = I + 1;
      while (J < N && IdentPart(ASql[J])) ++J;
      R.Sql += '$' + std::to_string(LParameter(ASql.substr(I + 1, J - I - 1)));
      I = J;
    } else if (C == '?') {
      // SQLite numbers an anonymous marker by its position among all markers.
      R.Nomes.push_back(std::to_string(R.Nomes.size() + 1));
      R.Sql += '$' + std::to_string(R.Nomes.size());
      ++I;
    } else if (IdentStart(C)) {
      std::size_t J = I;
      while (J < N && IdentPart(ASql[J])) ++J;
      const std::string LWord = ASql.substr(I, J - I);
      // The key is in lower case because the server folds unquoted names to it; TPgStatement looks
      // its column names up here. The first spelling in the text wins.
      R.Spellings.emplace(LowerCase(LWord), LWord);
      R.Sql += LWord;
      I = J;
    } else {
      R.Sql += C;
      ++I;
    }
  }
  return R;
}

std::string DeclaredType(Oid AType, int AModificador) {
  switch (AType) {
    case KOidInt8: return "BIGINT";
    case KOidInt2:
    case KOidInt4:
    case KOidOid:
    case KOidBool: return "INTEGER";
    case KOidNumeric:
      // The modifier is precision * 65536 + scale + 4, or -1 when none was declared. NUMERIC(10,2)
      // arrives as 655366: less 4, the high half is 10 and the low half 2.
      if (AModificador >= 4) {
        const int M = AModificador - 4;
        return "NUMERIC(" + std::to_string((M >> 16) & 0xFFFF) + "," + std::to_string(M & 0xFFFF) + ")";
      }
      return "NUMERIC";
    case KOidFloat4:
    case KOidFloat8: return "DOUBLE PRECISION";
    case KOidDate: return "DATE";
    case KOidTimestamp:
    case KOidTimestampTz: return "TIMESTAMP";
    case KOidVarchar:
    // The length also carries 4 extra: VARCHAR(40) arrives as 44.
    case KOidBpchar: return AModificador >= 4 ? "VARCHAR(" + std::to_string(AModificador - 4) + ")" : "VARCHAR";
    default: return "TEXT";
  }
}

// For result columns that come from no table; types outside this list get an empty name, where
// DeclaredType would say "TEXT".
std::string ExpressionType(Oid AType) {
  switch (AType) {
    case KOidInt2:
    case KOidInt4: return "INTEGER";
    case KOidInt8: return "BIGINT";
    case KOidNumeric: return "NUMERIC";
    case KOidFloat4:
    case KOidFloat8: return "DOUBLE PRECISION";
    default: return "";
  }
}

namespace {

// The shortest text that reads back as the same double, with a point whatever the locale; it fits
// well within the buffer.
std::string NumberText(double AValue) {
  char LBuf[64];
  const auto R = std::to_chars(LBuf, LBuf + sizeof LBuf, AValue);
  return std::string(LBuf, R.ptr);
}

}  // namespace

// False means null and leaves AText as it was; Bind records the null and Execute then sends a null
// pointer instead of the old text.
bool ValueText(const Variant& AValue, std::string& AText) {
  switch (AValue.Kind()) {
    case Variant::TKind::Null: return false;
    case Variant::TKind::Integer: AText = std::to_string(AValue.AsInteger()); return true;
    case Variant::TKind::Boolean: AText = AValue.AsBoolean() ? "1" : "0"; return true;
    case Variant::TKind::Float: AText = NumberText(AValue.AsFloat()); return true;
    case Variant::TKind::DateTime: {
      const TDateTime LData = AValue.AsDateTime();
      AText = DateTimeToIso(LData, LData != DateOf(LData));
      return true;
    }
    case Variant::TKind::Text: AText = AValue.AsString(); return true;
    case Variant::TKind::Array: break;
  }
  throw EDatabaseError("um vetor não é um valor de parâmetro");
}

// "12.00" comes back as the integer 12, "12.50" as the double 12.5.
Variant Numeric(const char* AText, int ABytes) {
  const char* LEnd = AText + ABytes;
  const char* LPoint = static_cast<const char*>(std::memchr(AText, '.', static_cast<std::size_t>(ABytes)));
  bool LWhole = true;
  if (LPoint)
    for (const char* P = LPoint + 1; P < LEnd; ++P)
      if (*P != '0') LWhole = false;
  if (LWhole) {
    std::int64_t L = 0;
    const auto R = std::from_chars(AText, LPoint ? LPoint : LEnd, L);
    // The whole part must be read to its end: "NaN" or a number beyond 64 bits fails here and is
    // read as a double below.
    if (R.ec == std::errc() && R.ptr == (LPoint ? LPoint : LEnd)) return Variant(L);
  }
  double D = 0;
  std::from_chars(AText, LEnd, D);
  return Variant(D);
}

}  // namespace pg

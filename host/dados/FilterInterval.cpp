// Code lists of the parameter form ("1;2;5-9") read as numbers and ranges: as an SQL condition
// built only from validated digits (FilterInterval) and as a membership test (BitLigado).
// The list is user input; nothing of it reaches SQL text but the digits of numbers it parsed to.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "../rtl/SysUtils.h"
#include "SQL.h"

namespace {

bool Blank(char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n'; }

std::string_view Trimmed(std::string_view S) {
  while (!S.empty() && Blank(S.front())) S.remove_prefix(1);
  while (!S.empty() && Blank(S.back())) S.remove_suffix(1);
  return S;
}

struct TCodeRange {
  std::int64_t From, To;
};

// Digits only (no sign: "-" is the range mark), within 32 bits as the code columns are.
bool ReadCode(std::string_view S, std::int64_t& AValue) {
  S = Trimmed(S);
  if (S.empty() || S.size() > 10) return false;
  for (char C : S)
    if (C < '0' || C > '9') return false;
  std::from_chars(S.data(), S.data() + S.size(), AValue);
  return AValue <= INT32_MAX;
}

enum class TReading { Empty, Valid, Invalid, Reversed };

TReading ReadItem(std::string_view AItem, TCodeRange& ARange) {
  AItem = Trimmed(AItem);
  if (AItem.empty()) return TReading::Empty;
  std::size_t Dash = AItem.find('-');
  if (Dash == std::string_view::npos) {
    if (!ReadCode(AItem, ARange.From)) return TReading::Invalid;
    ARange.To = ARange.From;
    return TReading::Valid;
  }
  if (!ReadCode(AItem.substr(0, Dash), ARange.From) || !ReadCode(AItem.substr(Dash + 1), ARange.To))
    return TReading::Invalid;
  return ARange.From <= ARange.To ? TReading::Valid : TReading::Reversed;
}

template <class F>
void ForEachItem(std::string_view AList, F AAction) {
  std::size_t Start = 0;
  while (Start <= AList.size()) {
    std::size_t End = AList.find(';', Start);
    if (End == std::string_view::npos) End = AList.size();
    AAction(AList.substr(Start, End - Start));
    Start = End + 1;
  }
}

// An identifier, optionally qualified by a table alias ("GC.TIPOGRCS"). The field name is the
// program's, but it is spliced into SQL, so it is held to that shape as well.
bool FieldName(std::string_view S) {
  if (S.empty() || S.front() == '.' || S.back() == '.') return false;
  bool PartStart = true;
  for (char C : S) {
    const bool Letter = (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_';
    const bool Digit = C >= '0' && C <= '9';
    if (C == '.') {
      if (PartStart) return false;
      PartStart = true;
    } else if (Letter || (Digit && !PartStart)) {
      PartStart = false;
    } else {
      return false;
    }
  }
  return true;
}

// SQLite parses "a OR b OR c ..." into a tree as deep as the list is long and refuses one
// deeper than 1000; halving the list at each level keeps a few thousand ranges about 12 deep.
std::string OrBalanced(const std::vector<std::string>& ATerms, std::size_t AFrom, std::size_t ATo) {
  if (ATo - AFrom == 1) return ATerms.size() == 1 ? "(" + ATerms[AFrom] + ")" : ATerms[AFrom];
  if (ATo - AFrom <= 8) {
    std::string R = "(";
    for (std::size_t I = AFrom; I < ATo; ++I) R += (I > AFrom ? " OR " : "") + ATerms[I];
    return R + ")";
  }
  const std::size_t Middle = AFrom + (ATo - AFrom) / 2;
  return "(" + OrBalanced(ATerms, AFrom, Middle) + " OR " + OrBalanced(ATerms, Middle, ATo) + ")";
}

}  // namespace

std::string FilterInterval(const std::vector<std::string>& AFields, const std::string& AList,
                           const std::vector<int>& ATypes, bool AIncludeAnd, int AListType) {
  if (AFields.empty() || !FieldName(AFields[0]))
    throw EConvertError("Nome de campo inválido para o filtro: " +
                        QuoteIdent(AFields.empty() ? std::string() : AFields[0]));
  const std::string& Column = AFields[0];
  if (ATypes.empty() || ATypes[0] != 1)
    throw EConvertError("Tipo de campo não suportado no filtro de " + Column + ": só códigos inteiros (1)");
  if (AListType != 0 && AListType != 3)
    throw EConvertError("Tipo de lista não suportado no filtro de " + Column + ": " + std::to_string(AListType));

  std::vector<TCodeRange> Ranges;
  ForEachItem(AList, [&](std::string_view AItem) {
    TCodeRange F{};
    switch (ReadItem(AItem, F)) {
      case TReading::Empty: return;
      case TReading::Valid: Ranges.push_back(F); return;
      case TReading::Reversed:
        throw EConvertError("Faixa invertida na lista de códigos de " + Column + ": " + QuoteIdent(Trimmed(AItem)));
      case TReading::Invalid:
        throw EConvertError("Item inválido na lista de códigos de " + Column + ": " + QuoteIdent(Trimmed(AItem)));
    }
  });
  if (Ranges.empty()) return std::string();

  // Sorted, overlaps merged: a short condition whatever the user repeated, and a stable text.
  std::sort(Ranges.begin(), Ranges.end(),
            [](const TCodeRange& A, const TCodeRange& B) { return A.From != B.From ? A.From < B.From : A.To < B.To; });
  std::vector<TCodeRange> Joined;
  for (const TCodeRange& F : Ranges) {
    // A range also takes in what touches it ("1-5;6-9" is 1-9, "1-5;6" is 1-6); lone codes stay
    // in the IN list.
    const bool Touches =
        !Joined.empty() && F.From == Joined.back().To + 1 && (F.From != F.To || Joined.back().From != Joined.back().To);
    if (!Joined.empty() && (F.From <= Joined.back().To || Touches))
      Joined.back().To = std::max(Joined.back().To, F.To);
    else
      Joined.push_back(F);
  }
  std::string Codes;
  std::vector<std::string> Terms;
  for (const TCodeRange& F : Joined) {
    if (F.From == F.To) {
      Codes += (Codes.empty() ? "" : ",") + std::to_string(F.From);
    } else {
      Terms.push_back(Column + " BETWEEN " + std::to_string(F.From) + " AND " + std::to_string(F.To));
    }
  }
  if (!Codes.empty()) Terms.insert(Terms.begin(), Column + " IN (" + Codes + ")");
  return (AIncludeAnd ? " AND " : "") + OrBalanced(Terms, 0, Terms.size());
}

bool BitLigado(std::string_view AList, int ACode) {
  bool FoundIt = false;
  ForEachItem(AList, [&](std::string_view AItem) {
    TCodeRange F{};
    if (!FoundIt && ReadItem(AItem, F) == TReading::Valid) FoundIt = F.From <= ACode && ACode <= F.To;
  });
  return FoundIt;
}

// The parameter collection and its form model.
#include "PowerParam.h"
#include "../rtl/SysUtils.h"

// Must agree with TNoCaseEqual: names that compare equal have to hash alike, or a lookup would
// miss them. Folding a to z to capitals makes "Data" and "DATA" give one hash; other bytes go in
// unchanged.
std::size_t TnpqPowerParam::TNoCaseHash::operator()(std::string_view AName) const noexcept {
  std::size_t Hash = 14695981039346656037ULL;
  for (const char C : AName) {
    // Without the cast a byte above 127 could be sign-extended and disturb the high bits too.
    Hash ^= static_cast<unsigned char>((C >= 'a' && C <= 'z') ? C - 'a' + 'A' : C);
    Hash *= 1099511628211ULL;
  }
  return Hash;
}

// FDef is declared before FValue, so it is already filled when FValue copies its default; keep
// that order in the class.
TnpqParamItem::TnpqParamItem(TParamDef ADef) : FDef(std::move(ADef)), FValue(FDef.Default) {
  // The editor only starts with the same text. Later changes to the value do not reach it, nor the
  // other way round.
  FEditor.SetAsString(FValue);
}

int TnpqParamItem::GetAsInteger() const {
  std::int64_t Valor = 0;
  // Parsed into 64 bits first, so 3000000000 is refused by the range check instead of being
  // wrapped by the cast.
  if (!TryStrToInt(Trim(FValue), Valor) || Valor < INT32_MIN || Valor > INT32_MAX)
    throw EConvertError("O parâmetro " + FDef.Name + " não tem um valor inteiro: " + QuoteIdent(FValue));
  return static_cast<int>(Valor);
}

TnpqParamItem& TnpqPowerParam::Add(TParamDef ADef) {
  if (ADef.Name.empty()) throw EConvertError("Parâmetro sem nome");
  // The limit is in characters: a name with accents takes more bytes than characters.
  if (Utf8Length(ADef.Name) > 128) throw EConvertError("Nome de parâmetro com mais de 128 caracteres: " + ADef.Name);
  // Found without case, so "data" is refused once "DATA" exists. All the checks come before any
  // change: a refused definition leaves the collection as it was.
  if (FByName.find(std::string_view(ADef.Name)) != FByName.end())
    throw EConvertError("Parâmetro duplicado: " + ADef.Name);
  // Copied now, because the next line moves ADef away.
  std::string Key = ADef.Name;
  // Each item has its own allocation, so the pointers in FByName and the references handed out
  // survive the growth of FItems.
  FItems.push_back(std::make_unique<TnpqParamItem>(std::move(ADef)));
  FByName.emplace(std::move(Key), FItems.back().get());
  return *FItems.back();
}

TnpqParamItem* TnpqPowerParam::ParamUnCheck(std::string_view AName) {
  auto It = FByName.find(AName);
  return It == FByName.end() ? nullptr : It->second;
}

const TnpqParamItem* TnpqPowerParam::ParamUnCheck(std::string_view AName) const {
  auto It = FByName.find(AName);
  return It == FByName.end() ? nullptr : It->second;
}

TnpqParamItem& TnpqPowerParam::Param(std::string_view AName) {
  TnpqParamItem* Item = ParamUnCheck(AName);
  if (Item == nullptr) throw ENotFound("Parâmetro não encontrado no relatório: " + std::string(AName));
  return *Item;
}

std::string TnpqPowerParam::GetValues(std::string_view AName) const {
  const TnpqParamItem* Item = ParamUnCheck(AName);
  if (Item == nullptr) throw ENotFound("Parâmetro não encontrado no relatório: " + std::string(AName));
  return Item->GetAsString();
}

void TnpqPowerParam::SetValues(std::string_view AName, std::string AValue) {
  // Sets the value the report reads; the text in the form's editor stays as it is.
  Param(AName).SetAsString(std::move(AValue));
}

TnFraControle* TnpqPowerParam::EdFindFieldControl(std::string_view AName) {
  TnpqParamItem* Item = ParamUnCheck(AName);
  return Item == nullptr ? nullptr : &Item->Editor();
}

void TnpqPowerParam::EdEnabledField(std::string_view AName, bool AEnabled) {
  Param(AName).Editor().SetEnabled(AEnabled);
}

// Field definitions, fields and the cursor-independent part of TDataSet. Field reads convert the
// stored Variant by the field's declared type, so a date column reads as a date whatever the
// backend stored.
#include "DB.h"

#include <cmath>
#include <limits>

namespace {
// Gate for every write through TField::SetValue: browsing and inactive datasets both give false.
bool Editing(const TDataSet& ADataSet) {
  return ADataSet.State() == TDataSetState::dsEdit || ADataSet.State() == TDataSetState::dsInsert;
}

// A value as the field's type stores it; empty text in a non-text field is null.
Variant Coerce(TFieldType AType, const Variant& AValue) {
  // Null leaves before the conversions, which would turn it into 0, false or the zero date.
  if (AValue.IsNull()) return AValue;
  // The kind is tested first because AsString raises on a list. Only zero-length text counts;
  // blanks go on to the conversion.
  const bool EmptyText = AValue.Kind() == Variant::TKind::Text && AValue.AsString().empty();
  switch (AType) {
    // Text columns keep the empty text distinct from null; a number such as 5 is stored as its
    // text.
    case TFieldType::ftString: return Variant(AValue.AsString());
    // Conversion rounds halves away from zero, so a Float 2.5 is stored as 3. Text that holds no
    // number raises EConvertError.
    case TFieldType::ftInteger: return EmptyText ? Variant() : Variant(AValue.AsInteger());
    case TFieldType::ftFloat: return EmptyText ? Variant() : Variant(AValue.AsFloat());
    case TFieldType::ftBoolean: return EmptyText ? Variant() : Variant(AValue.AsBoolean());
    case TFieldType::ftDate:
    // Both date types store the DateTime kind. A time of day is kept even for ftDate; the text
    // readers decide what to show.
    case TFieldType::ftDateTime: return EmptyText ? Variant() : Variant::FromDateTime(AValue.AsDateTime());
    // Without a declared type the value is stored as it came.
    case TFieldType::ftUnknown: break;
  }
  return AValue;
}
}  // namespace

const char* FieldTypeName(TFieldType AType) {
  switch (AType) {
    case TFieldType::ftUnknown: return "ftUnknown";
    case TFieldType::ftString: return "ftString";
    case TFieldType::ftInteger: return "ftInteger";
    case TFieldType::ftFloat: return "ftFloat";
    case TFieldType::ftBoolean: return "ftBoolean";
    case TFieldType::ftDate: return "ftDate";
    case TFieldType::ftDateTime: return "ftDateTime";
  }
  // Reached only by a value outside the enumeration.
  return "ftUnknown";
}

// --- TFieldDefs

TFieldDef& TFieldDefs::operator[](int AIndex) {
  // Checked as a signed int, before the cast below would turn -1 into a huge index.
  if (AIndex < 0 || AIndex >= Count())
    throw EDatabaseError("Índice de definição de campo fora do intervalo: " + std::to_string(AIndex));
  return FItems[static_cast<std::size_t>(AIndex)];
}

const TFieldDef& TFieldDefs::operator[](int AIndex) const {
  if (AIndex < 0 || AIndex >= Count())
    throw EDatabaseError("Índice de definição de campo fora do intervalo: " + std::to_string(AIndex));
  return FItems[static_cast<std::size_t>(AIndex)];
}

// The reference points into the vector, so a later Add, AddCopy or Clear may leave it dangling.
// Precision and Scale stay 0 for the caller to fill. Duplicate names are accepted.
TFieldDef& TFieldDefs::Add(std::string AName, TFieldType AType, int ASize, bool ARequired) {
  TFieldDef D;
  D.Name = std::move(AName);
  D.DataType = AType;
  D.Size = ASize;
  D.Required = ARequired;
  FItems.push_back(std::move(D));
  return FItems.back();
}

// ASource may be an element of this same list: push_back copes with that even when it reallocates.
TFieldDef& TFieldDefs::AddCopy(const TFieldDef& ASource) {
  FItems.push_back(ASource);
  return FItems.back();
}

// With duplicate names the lowest index wins, here and in Find and FindOrRaise, which build on it.
int TFieldDefs::IndexOf(std::string_view AName) const {
  for (std::size_t I = 0; I < FItems.size(); ++I)
    if (SameText(FItems[I].Name, AName)) return static_cast<int>(I);
  return -1;
}

TFieldDef* TFieldDefs::Find(std::string_view AName) {
  const int I = IndexOf(AName);
  return I < 0 ? nullptr : &FItems[static_cast<std::size_t>(I)];
}

TFieldDef& TFieldDefs::FindOrRaise(std::string_view AName) {
  if (TFieldDef* D = Find(AName)) return *D;
  throw ENotFound("Campo não encontrado: " + std::string(AName));
}

// --- TField

const std::string& TField::FieldName() const { return FDataSet->FieldDefs()[FIndex].Name; }
// Attributes are read from the definition on each call, so a changed definition shows at once.
// Clearing the definitions while fields exist makes these getters raise the index error.
TFieldType TField::DataType() const { return FDataSet->FieldDefs()[FIndex].DataType; }
int TField::Size() const { return FDataSet->FieldDefs()[FIndex].Size; }
bool TField::Required() const { return FDataSet->FieldDefs()[FIndex].Required; }
bool TField::IsDateTimeField() const {
  const TFieldType T = DataType();
  return T == TFieldType::ftDate || T == TFieldType::ftDateTime;
}

bool TField::IsNull() const { return Value().IsNull(); }
// The field holds no data of its own; the dataset answers for its current row. One TField
// therefore serves the whole walk through the rows.
Variant TField::Value() const { return FDataSet->GetFieldValue(FIndex); }

// The declared type picks the format: an Integer 45000 stored in an ftDate column comes out as a
// date, not as digits.
std::string TField::AsString() const {
  const Variant V = Value();
  // Without this a null date would print as the zero date and a null number as 0.
  if (V.IsNull()) return std::string();
  switch (DataType()) {
    case TFieldType::ftDate: return DateToStr(V.AsDateTime());
    case TFieldType::ftDateTime: return DateTimeToStr(V.AsDateTime());
    case TFieldType::ftFloat: return FloatToStr(V.AsFloat());
    case TFieldType::ftInteger: return IntToStr(V.AsInteger());
    // Text, Boolean and unknown columns take the Variant's own text, which for a Boolean is True
    // or False.
    default: return V.AsString();
  }
}

// Null gives 0. A failed conversion is raised again with the field's name and the offending text,
// which the Variant alone can't supply; the other typed readers do the same.
std::int64_t TField::AsLargeInt() const {
  try {
    return Value().AsInteger();
  } catch (const EConvertError&) {
    throw EConvertError("Valor inválido no campo " + FieldName() + ": " + QuoteIdent(Value().AsString()) +
                        " não é um número inteiro");
  }
}

int TField::AsInteger() const {
  const std::int64_t V = AsLargeInt();
  // Refuses to wrap: 3000000000 fits in 64 bits but exceeds the 32-bit maximum of 2147483647, so
  // it raises.
  if (V < std::numeric_limits<int>::min() || V > std::numeric_limits<int>::max())
    throw EConvertError("Valor inválido no campo " + FieldName() + ": " + IntToStr(V) +
                        " está fora do intervalo dos números inteiros");
  return static_cast<int>(V);
}

double TField::AsFloat() const {
  try {
    return Value().AsFloat();
  } catch (const EConvertError&) {
    throw EConvertError("Valor inválido no campo " + FieldName() + ": " + QuoteIdent(Value().AsString()) +
                        " não é um número");
  }
}

TDateTime TField::AsDateTime() const {
  try {
    return Value().AsDateTime();
  } catch (const EConvertError&) {
    throw EConvertError("Valor inválido no campo " + FieldName() + ": " + QuoteIdent(Value().AsString()) +
                        " não é uma data");
  }
}

bool TField::AsBoolean() const {
  try {
    return Value().AsBoolean();
  } catch (const EConvertError&) {
    throw EConvertError("Valor inválido no campo " + FieldName() + ": " + QuoteIdent(Value().AsString()) +
                        " não é um valor lógico (verdadeiro ou falso)");
  }
}

// Differs from AsString only for ftDateTime, where a time of midnight is dropped.
std::string TField::EditText() const {
  const Variant V = Value();
  if (V.IsNull()) return std::string();
  if (DataType() == TFieldType::ftDate) return DateToStr(V.AsDateTime());
  if (DataType() == TFieldType::ftDateTime) {
    const TDateTime D = V.AsDateTime();
    // DateOf strips the fraction: 45000.0 equals its date and shows the date alone, while 45000.5
    // shows noon as well.
    return DateOf(D) == D ? DateToStr(D) : DateTimeToStr(D);
  }
  return AsString();
}

void TField::SetValue(const Variant& AValue) {
  if (!Editing(*FDataSet))
    throw EDatabaseError("O conjunto de dados " + FDataSet->ClassName() +
                         " não está em edição nem em inclusão (campo " + FieldName() + ")");
  // Coerce runs first, so a value that fails to convert raises before the row is touched.
  FDataSet->SetFieldValue(FIndex, Coerce(DataType(), AValue));
}

// This and the setters below go through SetValue, so the state check and the conversion hold for
// them too. Empty text in a numeric field thus stores null.
void TField::SetAsString(std::string_view AValue) { SetValue(Variant(std::string(AValue))); }
void TField::SetAsInteger(std::int64_t AValue) { SetValue(Variant(AValue)); }
void TField::SetAsFloat(double AValue) { SetValue(Variant(AValue)); }
// The DateTime kind matters when the field is text: Coerce then stores a formatted date instead of
// a number.
void TField::SetAsDateTime(TDateTime AValue) { SetValue(Variant::FromDateTime(AValue)); }
// Stores null in a text field too, unlike SetAsString with empty text.
void TField::Clear() { SetValue(Variant()); }

// --- TDataSet

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner) {}
TDataSet::~TDataSet() = default;

// Fields exist only between CreateFields and DestroyFields; outside that span every index raises.
TField& TDataSet::Fields(int AIndex) {
  if (AIndex < 0 || AIndex >= FieldCount())
    throw EDatabaseError("Índice de campo fora do intervalo: " + std::to_string(AIndex) + " (em " + DataSetName() +
                         ")");
  return *FFields[static_cast<std::size_t>(AIndex)];
}

// The pointer stays good until CreateFields or DestroyFields runs; the dataset owns the object.
TField* TDataSet::FindField(std::string_view AName) {
  for (auto& F : FFields)
    if (SameText(F->FieldName(), AName)) return F.get();
  return nullptr;
}

TField& TDataSet::FieldByName(std::string_view AName) {
  if (TField* F = FindField(AName)) return *F;
  throw ENotFound("Campo não encontrado: " + std::string(AName) + " (em " + DataSetName() + ")");
}

void TDataSet::CreateFields() {
  FFields.clear();
  for (int I = 0; I < FFieldDefs.Count(); ++I) FFields.push_back(std::make_unique<TField>(*this, I));
}

void TDataSet::DestroyFields() { FFields.clear(); }

std::string TDataSet::DataSetName() const { return ClassName(); }

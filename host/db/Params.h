// Query parameters: named, typed values bound to ":Name" in SQL; names compare without case.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include "DB.h"

// Models query parameters as a name, a declared type, a direction and a Variant value. Callers
// create each one through the list, which owns it, and then fill it with a setter; until then it
// is null. Setters store what they are given without consulting the declared type, and readers
// convert at the call, so an unsuitable value raises on reading, not on writing.
enum class TParamType : std::uint8_t { ptUnknown, ptInput, ptOutput, ptInputOutput };

class NHOST_API TParam {
 public:
  TParam(std::string AName, TFieldType ADataType, TParamType AParamType)
      : FName(std::move(AName)), FDataType(ADataType), FParamType(AParamType) {}
  const std::string& Name() const { return FName; }
  TFieldType DataType() const { return FDataType; }
  TParamType ParamType() const { return FParamType; }
  const Variant& Value() const { return FValue; }
  void SetValue(const Variant& AValue) { FValue = AValue; }
  // True before the first setter call as well as after a null was stored; empty text is not null.
  bool IsNull() const { return FValue.IsNull(); }
  int AsInteger() const { return static_cast<int>(FValue.AsInteger()); }
  std::string AsString() const { return FValue.AsString(); }
  double AsFloat() const { return FValue.AsFloat(); }
  TDateTime AsDateTime() const { return FValue.AsDateTime(); }
  void SetAsInteger(std::int64_t AValue) { FValue = Variant(AValue); }
  // Text 5 in an ftInteger parameter stays Text, and AsInteger still reads it as 5.
  void SetAsString(std::string AValue) { FValue = Variant(std::move(AValue)); }
  void SetAsFloat(double AValue) { FValue = Variant(AValue); }
  void SetAsDateTime(TDateTime AValue) { FValue = Variant::FromDateTime(AValue); }

 private:
  std::string FName;
  TFieldType FDataType;
  TParamType FParamType;
  Variant FValue;
};

class NHOST_API TParams : public TObject {
 public:
  TParam& CreateParam(TFieldType ADataType, std::string AName, TParamType AParamType = TParamType::ptInput);
  int Count() const { return static_cast<int>(FItems.size()); }
  TParam& Items(int AIndex);
  const TParam& Items(int AIndex) const;
  TParam* FindParam(std::string_view AName);
  const TParam* FindParam(std::string_view AName) const;
  TParam& ParamByName(std::string_view AName);  // ENotFound naming the parameter
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<TParam>> FItems;
};

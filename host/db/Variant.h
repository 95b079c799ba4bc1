// A small Variant: null, integer, float, text, date-time, boolean or an array of Variants.
// Values of query parameters, dataset cells and key searches.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>
#include "../rtl/DateUtils.h"
#include "../rtl/nhost_export.h"

class NHOST_API Variant {
 public:
  enum class TKind : std::uint8_t { Null, Integer, Float, Text, DateTime, Boolean, Array };

  Variant() = default;
  Variant(int AValue) : FValue(static_cast<std::int64_t>(AValue)) {}
  Variant(std::int64_t AValue) : FValue(AValue) {}
  Variant(double AValue) : FValue(AValue) {}
  Variant(bool AValue) : FValue(AValue) {}
  Variant(const char* AValue) : FValue(std::string(AValue)) {}
  Variant(std::string AValue) : FValue(std::move(AValue)) {}
  Variant(std::vector<Variant> AItems) : FValue(std::move(AItems)) {}
  static Variant FromDateTime(TDateTime AValue);
  static Variant Null() { return Variant(); }

  TKind Kind() const;
  bool IsNull() const { return Kind() == TKind::Null; }
  bool IsArray() const { return Kind() == TKind::Array; }

  // Conversions follow the class library: null reads as 0, empty text or the zero date;
  // text converts when it holds a number or a date, otherwise EConvertError.
  std::int64_t AsInteger() const;
  double AsFloat() const;
  std::string AsString() const;  // numbers as FloatToStr, dates as short date (and time when it has one)
  TDateTime AsDateTime() const;
  bool AsBoolean() const;
  const std::vector<Variant>& AsArray() const;  // EConvertError when not an array

  bool operator==(const Variant& AOther) const;
  // Total order for key search and index order: null first, numbers and dates by value, text bytewise.
  static int Compare(const Variant& A, const Variant& B);

 private:
  struct TDate { TDateTime Value; bool operator==(const TDate&) const = default; };
  std::variant<std::monostate, std::int64_t, double, std::string, TDate, bool, std::vector<Variant>> FValue;
};

// VarArrayOf({1, 2}): the Variant array of values passed by position.
NHOST_API Variant VarArrayOf(std::initializer_list<Variant> AItems);

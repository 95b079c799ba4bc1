// A small Variant: null, integer, float, text, date-time, boolean or an array of Variants.
// Values of query parameters, dataset cells and key searches.
#pragma once
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>
#include "../rtl/DateUtils.h"
#include "../rtl/nhost_export.h"

class NHOST_API Variant {
 public:
  enum class TKind : std::uint8_t { Null, Integer, Float, Text, DateTime, Boolean, Array };

  Variant() = default;
  Variant(int AValue) : Variant(static_cast<std::int64_t>(AValue)) {}
  Variant(std::int64_t AValue) { Store(TKind::Integer, AValue); }
  Variant(double AValue) { Store(TKind::Float, AValue); }
  Variant(bool AValue) { Store(TKind::Boolean, AValue); }
  // Any other pointer would become a Boolean through the standard conversion.
  template <class T>
  Variant(T*) = delete;
  Variant(const char* AValue) { StoreText(AValue, std::strlen(AValue)); }
  Variant(std::string AValue) { StoreText(AValue.data(), AValue.size()); }
  Variant(std::vector<Variant> AItems);
  Variant(const Variant& AOther);
  Variant(Variant&& AOther) noexcept : FKind(AOther.FKind), FSize(AOther.FSize) {
    std::memcpy(FData, AOther.FData, KShort);
    AOther.FKind = TKind::Null;
  }
  Variant& operator=(const Variant& AOther);
  Variant& operator=(Variant&& AOther) noexcept;
  ~Variant() {
    if (FKind == TKind::Text || FKind == TKind::Array) Release();
  }
  static Variant FromDateTime(TDateTime AValue);
  static Variant Null() { return Variant(); }

  TKind Kind() const { return FKind; }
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
  struct TLongText;                          // text too long to keep inline, shared by the copies of a value
  static constexpr std::size_t KShort = 14;  // bytes of payload, and the longest inline text
  static constexpr std::uint8_t KLong = 0xFF;

  template <typename T>
  void Store(TKind AKind, T AValue) {
    static_assert(sizeof(T) <= KShort);
    std::memcpy(FData, &AValue, sizeof(T));
    FKind = AKind;
  }
  template <typename T>
  T Ler() const {
    T LValue;
    std::memcpy(&LValue, FData, sizeof(T));
    return LValue;
  }
  void StoreText(const char* AText, std::size_t ASize);
  std::string_view Text() const;
  void Release() noexcept;

  // A dataset row is its fields times a Variant, so a Variant is 16 bytes: the payload (a number,
  // a short text, or a pointer to a long text or a list), the kind, and the short text's length.
  alignas(8) char FData[KShort] = {};
  TKind FKind = TKind::Null;
  std::uint8_t FSize = 0;
};

// VarArrayOf({1, 2}): the Variant array of values passed by position.
NHOST_API Variant VarArrayOf(std::initializer_list<Variant> AItems);

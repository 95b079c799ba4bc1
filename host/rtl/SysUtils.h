// Class-library core: the root object, the exception hierarchy, locale settings and the
// text/number helpers the record and the host share. Every formatter reads FormatSettings().
#pragma once
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>
#include "nhost_export.h"

class NHOST_API TObject {
 public:
  virtual ~TObject();
  // The class name of the most derived type, without namespaces (for messages and the trace).
  std::string ClassName() const;
};

// An object that an owner may hold: the owner frees what it owns when it is freed itself (newest
// first), and an owned object freed earlier leaves its owner's list. Whoever creates a component
// without an owner frees it.
class NHOST_API TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner = nullptr);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return FOwner; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int AIndex) const;

 private:
  TComponent* FOwner = nullptr;
  std::vector<TComponent*> FComponents;
};

// Base of every error the host, the data services and the class library raise; passes through
// the plug-in unchanged. Message is UTF-8.
class NHOST_API Exception : public std::exception {
 public:
  explicit Exception(std::string AMessage);
  ~Exception() override;
  const char* what() const noexcept override;
  const std::string& Message() const noexcept { return FMessage; }

 private:
  std::string FMessage;
};

class NHOST_API EConvertError : public Exception {
  using Exception::Exception;
};
class NHOST_API EDatabaseError : public Exception {
  using Exception::Exception;
};
// A report parameter, field or script that was asked for by name and does not exist.
class NHOST_API ENotFound : public Exception {
  using Exception::Exception;
};

struct NHOST_API TFormatSettings {
  char DecimalSeparator = ',';
  char ThousandSeparator = '.';
  char DateSeparator = '/';
  char TimeSeparator = ':';
  std::string ShortDateFormat = "dd/mm/yyyy";
  std::string LongTimeFormat = "hh:nn:ss";
};

// The one place every formatter takes its separators from; Brazilian Portuguese by default.
NHOST_API TFormatSettings& FormatSettings();

NHOST_API std::string Trim(std::string_view S);
NHOST_API std::string TrimLeft(std::string_view S);
NHOST_API std::string TrimRight(std::string_view S);
NHOST_API bool SameText(std::string_view A, std::string_view B);  // ASCII case-insensitive
NHOST_API std::string UpperCase(std::string_view S);
NHOST_API std::string LowerCase(std::string_view S);
// First ACount characters (UTF-8 code points, not bytes); the whole text when shorter.
NHOST_API std::string LeftStr(std::string_view S, std::size_t ACount);
NHOST_API std::size_t Utf8Length(std::string_view S);
// User input echoed in a message: in double quotes, control characters escaped (\n, \t, \xNN) and
// cut to AMax characters with "…", so the message stays one readable line.
NHOST_API std::string QuoteIdent(std::string_view S, std::size_t AMax = 80);
// A whole message made one line: control characters escaped, cut to AMax characters.
NHOST_API std::string SingleLine(std::string_view S, std::size_t AMax = 400);

NHOST_API std::string IntToStr(std::int64_t AValue);
// Upper-case hexadecimal, zero-padded on the left to at least ADigits digits.
NHOST_API std::string IntToHex(std::uint64_t AValue, int ADigits);
NHOST_API std::int64_t StrToInt(std::string_view S);  // EConvertError when not an integer
NHOST_API std::int64_t StrToIntDef(std::string_view S, std::int64_t ADefault);
NHOST_API bool TryStrToInt(std::string_view S, std::int64_t& AValue);
// Accepts the locale's decimal separator and also "."; EConvertError when not a number.
NHOST_API double StrToFloat(std::string_view S);
NHOST_API bool TryStrToFloat(std::string_view S, double& AValue);

// Pattern formatting with sections separated by ";" (positive;negative;zero), "0" (digit),
// "#" (optional digit), "," (thousands grouping), "." (decimal point), quoted and plain literals.
NHOST_API std::string FormatFloat(std::string_view AFormat, double AValue);
// General number text: up to 15 significant digits, decimal separator only when there are decimals.
NHOST_API std::string FloatToStr(double AValue);

// Conversions and the total order of Variant values (index order and key search depend on it).
#include "Variant.h"

#include <cmath>

#include "../rtl/SysUtils.h"

namespace {
// Order of the kinds that do not compare by value with each other.
int KindRank(Variant::TKind K) {
  switch (K) {
    case Variant::TKind::Null: return 0;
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
  if (!std::isfinite(V) || std::fabs(V) >= 9.2e18)
    throw EConvertError(std::string("Valor (") + AWhat + ") fora do intervalo dos números inteiros");
  return static_cast<std::int64_t>(std::llround(V));
}

int Sign(double A, double B) { return A < B ? -1 : (A > B ? 1 : 0); }

// Exact for every int64, where converting it to double would merge neighbours above 2^53 and
// break the transitivity key search relies on. Y is not NaN.
int CompareIntDouble(std::int64_t X, double Y) {
  if (Y < -9.2233720368547758e18) return 1;
  if (Y >= 9.2233720368547758e18) return -1;
  const double T = std::trunc(Y);
  const auto I = static_cast<std::int64_t>(T);
  if (X != I) return X < I ? -1 : 1;
  return Sign(T, Y);
}
}  // namespace

Variant Variant::FromDateTime(TDateTime AValue) {
  Variant R;
  R.FValue = TDate{AValue};
  return R;
}

Variant::TKind Variant::Kind() const { return static_cast<TKind>(FValue.index()); }

std::int64_t Variant::AsInteger() const {
  switch (Kind()) {
    case TKind::Null: return 0;
    case TKind::Integer: return std::get<std::int64_t>(FValue);
    case TKind::Float: return RoundToInt(std::get<double>(FValue), "número");
    case TKind::DateTime: return RoundToInt(std::get<TDate>(FValue).Value, "data");
    case TKind::Boolean: return std::get<bool>(FValue) ? 1 : 0;
    case TKind::Text: {
      const std::string& S = std::get<std::string>(FValue);
      std::int64_t I = 0;
      if (TryStrToInt(S, I)) return I;
      double D = 0;
      if (TryStrToFloat(S, D)) return RoundToInt(D, "texto");
      throw EConvertError("'" + S + "' não é um número inteiro");
    }
    case TKind::Array: break;
  }
  throw EConvertError("Uma lista de valores não pode ser lida como número inteiro");
}

double Variant::AsFloat() const {
  switch (Kind()) {
    case TKind::Null: return 0;
    case TKind::Integer: return static_cast<double>(std::get<std::int64_t>(FValue));
    case TKind::Float: return std::get<double>(FValue);
    case TKind::DateTime: return std::get<TDate>(FValue).Value;
    case TKind::Boolean: return std::get<bool>(FValue) ? 1 : 0;
    case TKind::Text: {
      const std::string& S = std::get<std::string>(FValue);
      double D = 0;
      if (TryStrToFloat(S, D)) return D;
      throw EConvertError("'" + S + "' não é um número");
    }
    case TKind::Array: break;
  }
  throw EConvertError("Uma lista de valores não pode ser lida como número");
}

std::string Variant::AsString() const {
  switch (Kind()) {
    case TKind::Null: return std::string();
    case TKind::Integer: return IntToStr(std::get<std::int64_t>(FValue));
    case TKind::Float: return FloatToStr(std::get<double>(FValue));
    case TKind::DateTime: {
      const TDateTime D = std::get<TDate>(FValue).Value;
      return DateOf(D) == D ? DateToStr(D) : DateTimeToStr(D);
    }
    case TKind::Boolean: return std::get<bool>(FValue) ? "True" : "False";
    case TKind::Text: return std::get<std::string>(FValue);
    case TKind::Array: break;
  }
  throw EConvertError("Uma lista de valores não pode ser lida como texto");
}

TDateTime Variant::AsDateTime() const {
  switch (Kind()) {
    case TKind::Null: return 0;
    case TKind::Integer: return static_cast<double>(std::get<std::int64_t>(FValue));
    case TKind::Float: return std::get<double>(FValue);
    case TKind::DateTime: return std::get<TDate>(FValue).Value;
    case TKind::Boolean: return std::get<bool>(FValue) ? 1 : 0;
    case TKind::Text: {
      const std::string& S = std::get<std::string>(FValue);
      TDateTime D = 0;
      if (TryStrToDateTime(S, D) || TryIsoToDateTime(S, D)) return D;
      throw EConvertError("'" + S + "' não é uma data");
    }
    case TKind::Array: break;
  }
  throw EConvertError("Uma lista de valores não pode ser lida como data");
}

bool Variant::AsBoolean() const {
  switch (Kind()) {
    case TKind::Null: return false;
    case TKind::Integer: return std::get<std::int64_t>(FValue) != 0;
    case TKind::Float: return std::get<double>(FValue) != 0;
    case TKind::DateTime: return std::get<TDate>(FValue).Value != 0;
    case TKind::Boolean: return std::get<bool>(FValue);
    case TKind::Text: {
      const std::string& S = std::get<std::string>(FValue);
      if (SameText(S, "true")) return true;
      if (SameText(S, "false")) return false;
      double D = 0;
      if (TryStrToFloat(S, D)) return D != 0;
      throw EConvertError("'" + S + "' não é um valor lógico (verdadeiro ou falso)");
    }
    case TKind::Array: break;
  }
  throw EConvertError("Uma lista de valores não pode ser lida como valor lógico");
}

const std::vector<Variant>& Variant::AsArray() const {
  if (const auto* A = std::get_if<std::vector<Variant>>(&FValue)) return *A;
  throw EConvertError("O valor não é uma lista de valores");
}

bool Variant::operator==(const Variant& AOther) const { return Compare(*this, AOther) == 0; }

int Variant::Compare(const Variant& A, const Variant& B) {
  const TKind KA = A.Kind(), KB = B.Kind();
  const int RA = KindRank(KA), RB = KindRank(KB);
  if (RA != RB) return RA < RB ? -1 : 1;
  switch (RA) {
    case 0: return 0;
    case 1: {
      if (KA == TKind::Integer && KB == TKind::Integer) {
        const auto X = std::get<std::int64_t>(A.FValue), Y = std::get<std::int64_t>(B.FValue);
        return X < Y ? -1 : (X > Y ? 1 : 0);
      }
      const double X = A.AsFloat(), Y = B.AsFloat();
      // NaN sorts before every number so that the order stays total.
      const bool NX = std::isnan(X), NY = std::isnan(Y);
      if (NX || NY) return NX == NY ? 0 : (NX ? -1 : 1);
      if (KA == TKind::Integer) return CompareIntDouble(std::get<std::int64_t>(A.FValue), Y);
      if (KB == TKind::Integer) return -CompareIntDouble(std::get<std::int64_t>(B.FValue), X);
      return Sign(X, Y);
    }
    case 2: {
      const int C = std::get<std::string>(A.FValue).compare(std::get<std::string>(B.FValue));
      return C < 0 ? -1 : (C > 0 ? 1 : 0);
    }
    default: {
      const auto& X = std::get<std::vector<Variant>>(A.FValue);
      const auto& Y = std::get<std::vector<Variant>>(B.FValue);
      for (std::size_t I = 0; I < X.size() && I < Y.size(); ++I)
        if (int C = Compare(X[I], Y[I])) return C;
      return X.size() < Y.size() ? -1 : (X.size() > Y.size() ? 1 : 0);
    }
  }
}

Variant VarArrayOf(std::initializer_list<Variant> AItems) { return Variant(std::vector<Variant>(AItems)); }

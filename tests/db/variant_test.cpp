// Variant conversions, the total order used by key search, and query parameters.
#include <gtest/gtest.h>

#include <cmath>

#include "host/db/Params.h"

namespace {

// Three independent tests pin down how values are ordered, converted and bound by name. Pairs are
// compared in both directions, so a row of the table checks the order and its mirror image.
// Conversions use a decimal comma and day-first dates, and a value with no such reading must throw
// EConvertError. Parameters are created in a list, then read back by name and by index.
TEST(VariantTest, CompareIsATotalOrder) {
  const TDateTime Dia = EncodeDate(2021, 3, 5);
  struct Case {
    Variant A, B;
    // Compared for equality, not just for sign, so Compare has to return exactly -1, 0 or 1.
    int Expected;
  };
  // An integer and a double must not be compared by turning the integer into a double: 2^62 + 1
  // would round to 2^62 and give 0 where 1 is expected. NaN needs a fixed place, here below
  // -1e300, because the built-in operators leave it unordered. An array that is a prefix of
  // another comes first.
  const Case Cases[] = {
      {Variant(), Variant(), 0},
      {Variant(), Variant(0), -1},
      {Variant(3), Variant(3.0), 0},
      {Variant(3), Variant(3.5), -1},
      {Variant(std::int64_t{1} << 62), Variant((std::int64_t{1} << 62) + 1), -1},
      {Variant((std::int64_t{1} << 62) + 1), Variant(4611686018427387904.0), 1},  // exact above 2^53
      {Variant(-3), Variant(-2.5), -1},
      {Variant(std::int64_t{9000000000000000000}), Variant(1e19), -1},
      {Variant(std::nan("")), Variant(-1e300), -1},
      {Variant(true), Variant(1), 0},
      {Variant::FromDateTime(Dia), Variant(Dia), 0},
      {Variant::FromDateTime(Dia + 1), Variant::FromDateTime(Dia), 1},
      {Variant(9), Variant("1"), -1},  // numbers before text
      {Variant("abc"), Variant("abd"), -1},
      {Variant("B"), Variant("a"), -1},  // bytewise
      {VarArrayOf({1, 2}), VarArrayOf({1, 3}), -1},
      {VarArrayOf({1}), VarArrayOf({1, 0}), -1},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(Variant::Compare(C.A, C.B), C.Expected) << C.A.AsString() << " vs " << C.B.AsString();
    EXPECT_EQ(Variant::Compare(C.B, C.A), -C.Expected);
  }
  EXPECT_TRUE(Variant(3) == Variant(3.0));
  // Null and empty text differ here although both read as "" through AsString.
  EXPECT_FALSE(Variant() == Variant(""));
}

TEST(VariantTest, Conversions) {
  const TDateTime Dia = EncodeDate(2021, 3, 5);
  EXPECT_EQ(Variant("12").AsInteger(), 12);
  EXPECT_EQ(Variant(" 2,5 ").AsFloat(), 2.5);
  EXPECT_EQ(Variant(2.5).AsString(), "2,5");
  EXPECT_EQ(Variant(Dia).AsDateTime(), Dia);
  EXPECT_EQ(Variant::FromDateTime(Dia).AsString(), "05/03/2021");
  // A TDateTime counts days, so the added 0.5 is noon; the time is written only when there is one.
  EXPECT_EQ(Variant::FromDateTime(Dia + 0.5).AsString(), "05/03/2021 12:00:00");
  EXPECT_EQ(Variant("05/03/2021").AsDateTime(), Dia);
  EXPECT_EQ(Variant("2021-03-05").AsDateTime(), Dia);
  // Null converts to the zero value of the type, unlike unreadable text, which throws below.
  EXPECT_EQ(Variant().AsInteger(), 0);
  EXPECT_EQ(Variant().AsString(), "");
  EXPECT_EQ(Variant().AsDateTime(), 0);
  EXPECT_TRUE(Variant("True").AsBoolean());
  EXPECT_FALSE(Variant(0).AsBoolean());
  EXPECT_EQ(VarArrayOf({1, "a"}).AsArray().size(), 2u);
  // An empty list stays an array and does not collapse to null.
  EXPECT_EQ(VarArrayOf({}).Kind(), Variant::TKind::Array);
  for (const Variant& Bad : {Variant("x"), VarArrayOf({1})}) {
    EXPECT_THROW(Bad.AsInteger(), EConvertError);
    EXPECT_THROW(Bad.AsFloat(), EConvertError);
    EXPECT_THROW(Bad.AsDateTime(), EConvertError);
  }
  EXPECT_THROW(Variant(1).AsArray(), EConvertError);
  // 1e300 is beyond any 64-bit integer, so the conversion must refuse it.
  EXPECT_THROW(Variant(1e300).AsInteger(), EConvertError);
}

TEST(ParamsTest, FindByNameWithoutCaseAndTypedValues) {
  TParams P;
  P.CreateParam(TFieldType::ftInteger, "CodigoEmpresa").SetAsInteger(12);
  P.CreateParam(TFieldType::ftDate, "DataBase").SetAsDateTime(EncodeDate(2021, 3, 5));
  // Never given a value, which is what the IsNull check below relies on.
  P.CreateParam(TFieldType::ftString, "Nome", TParamType::ptOutput);
  EXPECT_EQ(P.Count(), 3);
  ASSERT_NE(P.FindParam("codigoempresa"), nullptr);
  EXPECT_EQ(P.ParamByName("CODIGOEMPRESA").AsInteger(), 12);
  EXPECT_EQ(P.ParamByName("database").Value().Kind(), Variant::TKind::DateTime);
  EXPECT_EQ(P.ParamByName("DataBase").AsString(), "05/03/2021");
  EXPECT_TRUE(P.ParamByName("Nome").IsNull());
  EXPECT_EQ(P.Items(2).ParamType(), TParamType::ptOutput);
  EXPECT_EQ(P.Items(1).DataType(), TFieldType::ftDate);
  EXPECT_EQ(P.FindParam("Falta"), nullptr);
  try {
    P.ParamByName("Falta");
    // FAIL records the failure and returns without throwing, so the handler below cannot swallow
    // it.
    FAIL();
  } catch (const ENotFound& E) {
    EXPECT_STREQ(E.what(), "Parâmetro da consulta não encontrado: Falta");
  }
  // Three parameters make 0 to 2 the valid indexes; 3 is the first one past the end.
  EXPECT_THROW(P.Items(3), EDatabaseError);
}

}  // namespace

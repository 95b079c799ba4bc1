// Root object, exceptions and the text and integer helpers.
#include <gtest/gtest.h>

#include "host/rtl/SysUtils.h"

namespace fixture_ns {
// Compares class names, exception messages, hexadecimal texts, UTF-8 text helpers and number
// parsing with fixed results. This class sits in a named namespace so that ClassName has a
// qualifier to strip, and it overrides nothing, so its name can come only from the dynamic type.
class TAlgumaClasse : public TObject {};
}  // namespace fixture_ns

namespace {

TEST(SysUtilsTest, ClassNameIsTheDynamicTypeWithoutNamespace) {
  fixture_ns::TAlgumaClasse Obj;
  const TObject& AsBase = Obj;
  EXPECT_EQ(AsBase.ClassName(), "TAlgumaClasse");
  EXPECT_EQ(TObject().ClassName(), "TObject");
}

TEST(SysUtilsTest, ExceptionCarriesItsMessage) {
  try {
    throw EConvertError("Valor inválido");
  } catch (const std::exception& E) {
    EXPECT_STREQ(E.what(), "Valor inválido");
    // Caught as std::exception, so Message() is reachable only after the cast back to Exception.
    const auto* Ex = dynamic_cast<const Exception*>(&E);
    ASSERT_NE(Ex, nullptr);
    EXPECT_EQ(Ex->Message(), "Valor inválido");
  }
}

TEST(SysUtilsTest, IntToHex) {
  EXPECT_EQ(IntToHex(0x12AB3C, 8), "0012AB3C");
  // The width is a minimum: ten digits stay ten although eight were asked for.
  EXPECT_EQ(IntToHex(0x1234567890ULL, 8), "1234567890");
  EXPECT_EQ(IntToHex(0, 1), "0");
  EXPECT_EQ(IntToHex(255, 2), "FF");
  EXPECT_EQ(IntToHex(10, 0), "A");
  EXPECT_EQ(IntToHex(0xFFFFFFFFFFFFFFFFULL, 4), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(IntToHex(1, 20), "00000000000000000001");
}

TEST(SysUtilsTest, TextHelpers) {
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a "), "  a");
  EXPECT_TRUE(SameText("CodigoEmpresa", "CODIGOEMPRESA"));
  EXPECT_FALSE(SameText("abc", "abd"));
  EXPECT_FALSE(SameText("abc", "abcd"));
  EXPECT_EQ(UpperCase("abc1"), "ABC1");
  EXPECT_EQ(LowerCase("ABC1"), "abc1");
  // Counts characters, not bytes: these eight characters take ten bytes in UTF-8.
  EXPECT_EQ(LeftStr("Conceição da Silva", 8), "Conceiçã");
  EXPECT_EQ(LeftStr("ação", 10), "ação");
  EXPECT_EQ(LeftStr("ação", 0), "");
  EXPECT_EQ(Utf8Length("Conceição"), 9u);
}

TEST(SysUtilsTest, NumberTexts) {
  EXPECT_EQ(IntToStr(-42), "-42");
  EXPECT_EQ(StrToInt(" 42 "), 42);
  EXPECT_EQ(StrToInt("-7"), -7);
  EXPECT_EQ(StrToIntDef("x", 9), 9);
  // Blanks around a number are accepted, but the rest must be a whole integer with at least one
  // digit.
  for (const char* Bad : {"", "4x", "1.5", "--1", "+"}) EXPECT_THROW(StrToInt(Bad), EConvertError) << Bad;
  EXPECT_DOUBLE_EQ(StrToFloat("1,5"), 1.5);
  EXPECT_DOUBLE_EQ(StrToFloat("1.5"), 1.5);
  EXPECT_DOUBLE_EQ(StrToFloat("-2"), -2);
  // The C library's strtod accepts inf, nan and 0x10, so StrToFloat has to refuse them itself.
  for (const char* Bad : {"", "abc", "1,5x", "inf", "nan", "0x10"}) EXPECT_THROW(StrToFloat(Bad), EConvertError) << Bad;
}

}  // namespace

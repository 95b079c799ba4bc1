// Field definitions, field reads by declared type, field lookup by name and the checked conversion.
#include <gtest/gtest.h>

#include <string>

#include "host/db/ClientDataSet.h"

namespace {

// A dataset that is not a client dataset: one row, no fields of its own.
class TDataSetDeOutroTipo : public TDataSet {
 public:
  // Nothing here navigates or edits this dataset; it only gives CDS a TDataSet that is not a
  // TnClientDataSet, so the bodies do no more than satisfy the overrides.
  void First() override {}
  void Next() override {}
  void Prior() override {}
  void Last() override {}
  bool Eof() const override { return true; }
  bool Bof() const override { return true; }
  int RecordCount() const override { return 0; }
  int RecNo() const override { return 0; }
  void Append() override {}
  void Edit() override {}
  void Post() override {}
  void Cancel() override {}
  void Delete() override {}
  Variant GetFieldValue(int) const override { return Variant(); }
  void SetFieldValue(int, const Variant&) override {}
};

TEST(FieldDefsTest, FindAddAndWholeCopy) {
  TFieldDefs Defs;
  // Src refers to the definition held in Defs, so the Precision and Scale set through it are what
  // AddCopy later picks up.
  TFieldDef& Src = Defs.Add("ValorSal", TFieldType::ftFloat, 0, true);
  Src.Precision = 15;
  Src.Scale = 2;
  // The lookups ignore case and differ on a miss: IndexOf gives -1, Find gives a null pointer and
  // FindOrRaise throws.
  EXPECT_EQ(Defs.IndexOf("VALORSAL"), 0);
  EXPECT_EQ(Defs.IndexOf("Outro"), -1);
  EXPECT_EQ(Defs.Find("outro"), nullptr);

  TFieldDefs Other;
  Other.Add("DescrCargo", TFieldType::ftString, 60);
  // The search text is lower case but the copy keeps the declared spelling. Precision and Scale
  // are not arguments of Add, so repeating the Add call would lose them.
  TFieldDef& Copy = Other.AddCopy(Defs.FindOrRaise("valorsal"));
  EXPECT_EQ(Copy.Name, "ValorSal");
  EXPECT_EQ(Copy.DataType, TFieldType::ftFloat);
  EXPECT_EQ(Copy.Precision, 15);
  EXPECT_EQ(Copy.Scale, 2);
  EXPECT_TRUE(Copy.Required);
  EXPECT_EQ(Other[1].Name, "ValorSal");
  EXPECT_EQ(Other[0].Size, 60);
  EXPECT_THROW(Other[2], EDatabaseError);
  try {
    Defs.FindOrRaise("DataInicial");
    // FAIL records the failure and returns without throwing, so the catch only sees what the
    // lookup raised.
    FAIL();
  } catch (const ENotFound& E) {
    EXPECT_STREQ(E.what(), "Campo não encontrado: DataInicial");
  }
}

class FieldsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: tests reach Valor as index 2 and DataInicial as index 3, and index 6 must
    // be the first one out of range.
    D.FieldDefs().Add("Nome", TFieldType::ftString, 40);
    D.FieldDefs().Add("Codigo", TFieldType::ftInteger);
    D.FieldDefs().Add("Valor", TFieldType::ftFloat);
    D.FieldDefs().Add("DataInicial", TFieldType::ftDate);
    D.FieldDefs().Add("Momento", TFieldType::ftDateTime);
    D.FieldDefs().Add("Ativo", TFieldType::ftBoolean);
    D.CreateDataSet();
  }
  TnClientDataSet D;
};

TEST_F(FieldsTest, TextByDeclaredType) {
  // A TDateTime counts days, with the time as the fraction, so a date and a time combine by plain
  // addition.
  const TDateTime Dia = EncodeDate(2021, 3, 5);
  D.Append();
  D.FieldByName("Nome").SetAsString("José");
  D.FieldByName("Codigo").SetAsInteger(42);
  D.FieldByName("Valor").SetAsFloat(1234.5);
  D.FieldByName("DataInicial").SetAsDateTime(Dia);
  D.FieldByName("Momento").SetAsDateTime(Dia + EncodeTime(14, 30, 0, 0));
  D.FieldByName("Ativo").SetValue(Variant(true));
  D.Post();
  struct Case {
    const char* Field;
    const char* Text;
  };
  for (const Case& C :
       {Case{"Nome", "José"}, Case{"Codigo", "42"}, Case{"Valor", "1234,5"}, Case{"DataInicial", "05/03/2021"},
        Case{"Momento", "05/03/2021 14:30:00"}, Case{"Ativo", "True"}})
    EXPECT_EQ(D.FieldByName(C.Field).AsString(), C.Text) << C.Field;
  EXPECT_EQ(D.FieldByName("DataInicial").EditText(), "05/03/2021");
  // 1234.5 must give 1235; truncation or rounding halves to even would give 1234.
  EXPECT_EQ(D.FieldByName("Valor").AsInteger(), 1235);
  EXPECT_EQ(D.FieldByName("Codigo").AsFloat(), 42.0);
  EXPECT_EQ(D.FieldByName("Momento").AsDateTime(), Dia + EncodeTime(14, 30, 0, 0));
  EXPECT_TRUE(D.FieldByName("Ativo").AsBoolean());
  // Text that is no number raises instead of reading as 0, unlike a null field.
  EXPECT_THROW(D.FieldByName("Nome").AsInteger(), EConvertError);
  EXPECT_TRUE(D.FieldByName("Momento").IsDateTimeField());
  EXPECT_FALSE(D.FieldByName("Valor").IsDateTimeField());
  EXPECT_EQ(D.FieldByName("nome").Size(), 40);
  EXPECT_EQ(D.Fields(2).FieldName(), "Valor");
  EXPECT_EQ(D.Fields(2).DataType(), TFieldType::ftFloat);
  EXPECT_STREQ(FieldTypeName(D.Fields(3).DataType()), "ftDate");
}

// A stability that ends at midnight ends on a day: its text is the date alone, as the class
// library's date-and-time text is; any other moment keeps its time.
TEST_F(FieldsTest, DateTimeTextLeavesMidnightOut) {
  const TDateTime Dia = EncodeDate(2003, 12, 4);
  // The second moment is one second past midnight, so a test for "close to midnight" would wrongly
  // drop its time.
  for (const TDateTime Momento : {Dia, Dia + EncodeTime(0, 0, 1, 0)}) {
    D.Append();
    D.FieldByName("Momento").SetAsDateTime(Momento);
    D.Post();
  }
  // The loop leaves the second row current; with no key order set, First goes back to the midnight
  // row.
  D.First();
  EXPECT_EQ(D.FieldByName("Momento").AsString(), "04/12/2003");
  EXPECT_EQ(D.FieldByName("Momento").EditText(), "04/12/2003");
  D.Next();
  EXPECT_EQ(D.FieldByName("Momento").AsString(), "04/12/2003 00:00:01");
  EXPECT_EQ(D.FieldByName("Momento").EditText(), "04/12/2003 00:00:01");
}

TEST_F(FieldsTest, NullReadsAsEmptyAndZero) {
  // No field is written, and none is declared required, so Post accepts a row of nulls.
  D.Append();
  D.Post();
  for (int I = 0; I < D.FieldCount(); ++I) {
    EXPECT_TRUE(D.Fields(I).IsNull());
    EXPECT_EQ(D.Fields(I).AsString(), "");
    EXPECT_EQ(D.Fields(I).EditText(), "");
  }
  EXPECT_EQ(D.FieldByName("Codigo").AsInteger(), 0);
  // 0 is also a valid date value, so only IsNull tells a missing date from a stored 0.
  EXPECT_EQ(D.FieldByName("DataInicial").AsDateTime(), 0);
}

// Writes convert to the field's type, as text typed into an editor would be.
TEST_F(FieldsTest, WritesConvertToTheFieldType) {
  D.Append();
  D.FieldByName("Codigo").SetAsString("17");
  D.FieldByName("Valor").SetAsString("2,5");
  D.FieldByName("DataInicial").SetAsString("05/03/2021");
  D.FieldByName("Momento").SetAsString("2021-03-05 08:15:00");
  D.FieldByName("Nome").SetAsInteger(7);
  // The refused write leaves the insert open, so the Post that follows still stores the row.
  EXPECT_THROW(D.FieldByName("Codigo").SetAsString("x"), EConvertError);
  D.Post();
  EXPECT_EQ(D.FieldByName("Codigo").Value().Kind(), Variant::TKind::Integer);
  EXPECT_EQ(D.FieldByName("Valor").AsFloat(), 2.5);
  EXPECT_EQ(D.FieldByName("DataInicial").AsDateTime(), EncodeDate(2021, 3, 5));
  EXPECT_EQ(D.FieldByName("Momento").AsString(), "05/03/2021 08:15:00");
  EXPECT_EQ(D.FieldByName("Nome").AsString(), "7");
  D.Edit();
  // Empty text makes a numeric field null, where other text that is no number raises.
  D.FieldByName("Codigo").SetAsString("");
  D.FieldByName("Valor").Clear();
  D.Post();
  EXPECT_TRUE(D.FieldByName("Codigo").IsNull());
  EXPECT_TRUE(D.FieldByName("Valor").IsNull());
}

TEST_F(FieldsTest, MissingFieldIsNamed) {
  EXPECT_EQ(D.FindField("Falta"), nullptr);
  // Both lookups must return the same field object, not an equal copy.
  EXPECT_EQ(D.FindField("VALOR"), &D.Fields(2));
  try {
    D.FieldByName("CodigoFalta");
    FAIL();
  } catch (const ENotFound& E) {
    const std::string M = E.what();
    EXPECT_EQ(M, "Campo não encontrado: CodigoFalta (em TnClientDataSet)");
  }
  EXPECT_THROW(D.Fields(6), EDatabaseError);
}

TEST(CDSTest, CheckedConversion) {
  TnClientDataSet C;
  TDataSet* AsBase = &C;
  EXPECT_EQ(CDS(AsBase), &C);
  TDataSetDeOutroTipo Other;
  try {
    CDS(&Other);
    FAIL();
  } catch (const EConvertError& E) {
    // The message names the dynamic type of the object, although CDS receives it as a TDataSet
    // pointer.
    EXPECT_STREQ(E.what(), "Conversão inválida: TDataSetDeOutroTipo não é um TnClientDataSet");
  }
  // A null pointer is refused as well, so callers cannot use CDS to pass null through.
  EXPECT_THROW(CDS(nullptr), EConvertError);
}

}  // namespace

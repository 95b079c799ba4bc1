// Stored values that are not what their field holds, on each backend: each reads as empty with one
// warning naming table, field, employee and value, and the reading goes on; a number in a date
// column is a date only as a plain ISO date's digits.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "host/dados/SQL.h"
#include "support/TestDatabase.h"

namespace {

struct TCase {
  const char* Insert;   // the values after (CodigoEmpresa, CodigoFuncContr)
  const char* Field;    // the one field read
  const char* Read;     // its text, "-" for empty
  const char* Warning;  // what the warning says after "campo <Field>, empresa 1, contrato <n>", or ""
};

const TCase SQLiteCases[] = {
    {"20200101, 0, 0, 0", "Dia", "01/01/2020", ""},
    {"'2020-01-31', 0, 0, 0", "Dia", "31/01/2020", ""},
    {"2458849.5, 0, 0, 0", "Dia", "-", "2458849.5 não é uma data"},
    {"43831, 0, 0, 0", "Dia", "-", "43831 não é uma data"},
    {"20201399, 0, 0, 0", "Dia", "-", "20201399 não é uma data"},
    {"'2021-02-30', 0, 0, 0", "Dia", "-", "\"2021-02-30\" não é uma data"},
    {"NULL, 'NaN', 0, 0", "Valor", "-", "\"NaN\" não é um número"},
    {"NULL, 1e20, 0, 0", "Valor", "-", "1e+20 não cabe no campo"},
    {"NULL, 0, 12.5, 0", "Dias", "-", "12.5 não é um número inteiro"},
    {"NULL, 0, 1e300, 0", "Dias", "-", "1e+300 não é um número inteiro"},
    {"NULL, 0, 'doze', 0", "Dias", "-", "\"doze\" não é um número inteiro"},
    {"NULL, 0, 12.0, 0", "Dias", "12", ""},
    {"NULL, 0, 99999999999, 0", "Dias", "-", "99999999999 fora do intervalo dos números inteiros"},
    {"NULL, 0, -2147483648, 0", "Dias", "-2147483648", ""},
    {"NULL, 0, 0, 1e999", "Taxa", "-", "Infinity não é um número finito"},
    {"NULL, 0, 0, -1e999", "Taxa", "-", "-Infinity não é um número finito"},
    {"NULL, 1234.5, 0, 0", "Valor", "1234,5", ""},
};

// What a server keeps in typed columns: no text in a number or date column, but NaN, infinities
// and dates a print cannot show.
const TCase PostgresCases[] = {
    {"'2020-01-31', 0, 0, 0", "Dia", "31/01/2020", ""},
    {"'infinity', 0, 0, 0", "Dia", "-", "\"infinity\" não é uma data"},
    {"'-infinity', 0, 0, 0", "Dia", "-", "\"-infinity\" não é uma data"},
    {"'20000-01-01', 0, 0, 0", "Dia", "-", "\"20000-01-01\" não é uma data"},
    {"NULL, 'NaN', 0, 0", "Valor", "-", "NaN não é um número finito"},
    {"NULL, 0, 0, 'NaN'", "Taxa", "-", "NaN não é um número finito"},
    {"NULL, 0, 0, 'Infinity'", "Taxa", "-", "Infinity não é um número finito"},
    {"NULL, 0, 0, '-Infinity'", "Taxa", "-", "-Infinity não é um número finito"},
    {"NULL, 1234.5, 0, 0", "Valor", "1234,5", ""},
};

TEST(StoredValues, AValueOfTheWrongKindReadsAsEmptyWithOneWarningNamingWhereItWas) {
  auto Connection = OpenTestDatabase();
  TActiveConnection Active(*Connection);
  std::string Sql =
      "CREATE TABLE Valores (CodigoEmpresa INTEGER, CodigoFuncContr INTEGER, Dia DATE, Valor NUMERIC(15,2), "
      "Dias INTEGER, Taxa DOUBLE PRECISION);";
  std::vector<TCase> Cases;
  if (TestingPostgres()) {
    Cases.assign(std::begin(PostgresCases), std::end(PostgresCases));
  } else {
    Cases.assign(std::begin(SQLiteCases), std::end(SQLiteCases));
  }
  for (std::size_t I = 0; I < Cases.size(); ++I)
    Sql += "INSERT INTO Valores VALUES (1, " + std::to_string(I + 1) + ", " + Cases[I].Insert + ");";
  Connection->Backend().ExecuteScript(Sql);
  std::vector<std::string> Warnings;
  SetDataWarning([&](const std::string& A) { Warnings.push_back(A); });
  struct TNoWarning {
    ~TNoWarning() { SetDataWarning(nullptr); }
  } NoWarning;
  const std::string Query = "SELECT CodigoEmpresa, CodigoFuncContr, Dia, Valor, Dias, Taxa FROM Valores ORDER BY 2";
  std::unique_ptr<TDataSet> D(ExecutarSQL(Query, Variant(), true, false));
  std::vector<std::string> Expected, Read;
  for (std::size_t I = 0; I < Cases.size(); ++I, D->Next()) {
    ASSERT_FALSE(D->Eof());
    const TField& F = D->FieldByName(Cases[I].Field);
    Read.push_back(F.IsNull() ? "-" : F.AsString());
    Expected.push_back(Cases[I].Read);
  }
  EXPECT_EQ(Read, Expected);
  std::size_t W = 0;
  for (std::size_t I = 0; I < Cases.size(); ++I) {
    if (*Cases[I].Warning == '\0') continue;
    ASSERT_LT(W, Warnings.size()) << "no warning for case " << I + 1;
    const std::string Where = "tabela Valores, campo " + std::string(Cases[I].Field) + ", empresa 1, contrato " +
                              std::to_string(I + 1) + ", registro " + std::to_string(I + 1) + ": ";
    EXPECT_NE(Warnings[W].find(Where + Cases[I].Warning), std::string::npos) << Warnings[W];
    ++W;
  }
  EXPECT_EQ(Warnings.size(), W);
  // The same values read again are the same faults: nothing more is said.
  std::unique_ptr<TDataSet> Again(ExecutarSQL(Query, Variant(), true, false));
  EXPECT_EQ(Warnings.size(), W);
}

// A history read with the employee's values names the employee even when its rows do not carry him.
TEST(StoredValues, TheWarningNamesTheEmployeeTheQueryRanFor) {
  auto Connection = OpenTestDatabase();
  TActiveConnection Active(*Connection);
  Connection->Backend().ExecuteScript(
      "CREATE TABLE Hist (CodigoEmpresa INTEGER, CodigoFuncContr INTEGER, Valor DOUBLE PRECISION);"
      "INSERT INTO Hist VALUES (3, 9, 'NaN');");
  std::vector<std::string> Warnings;
  SetDataWarning([&](const std::string& A) { Warnings.push_back(A); });
  struct TNoWarning {
    ~TNoWarning() { SetDataWarning(nullptr); }
  } NoWarning;
  std::unique_ptr<TDataSet> D(
      ExecutarSQL("SELECT Valor FROM Hist WHERE CodigoEmpresa = :CodigoEmpresa AND CodigoFuncContr = :CodigoFuncContr",
                  VarArrayOf({3, 9}), true, false));
  EXPECT_TRUE(D->FieldByName("Valor").IsNull());
  ASSERT_EQ(Warnings.size(), 1u);
  EXPECT_NE(Warnings[0].find("tabela Hist, campo Valor, empresa 3, contrato 9"), std::string::npos) << Warnings[0];
}

}  // namespace

namespace {

// An expression has no declared type: its first run's whole numbers make an integer field, and a
// later run's fractions are still read as they are, not as faults.
TEST(StoredValues, AnExpressionTypedByItsFirstValuesReadsLaterFractions) {
  auto Connection = OpenTestDatabase();
  TActiveConnection Active(*Connection);
  Connection->Backend().ExecuteScript(
      "CREATE TABLE Contrib (CodigoEmpresa INTEGER, Valor NUMERIC(15,2));"
      "INSERT INTO Contrib VALUES (1, 10), (1, 20), (2, 12.5), (2, 0.25);");
  std::vector<std::string> Warnings;
  SetDataWarning([&](const std::string& A) { Warnings.push_back(A); });
  struct TNoWarning {
    ~TNoWarning() { SetDataWarning(nullptr); }
  } NoWarning;
  TDataSet* D = ExecutarSQL("SELECT sum(Valor) * 1 Total FROM Contrib WHERE CodigoEmpresa = :CodigoEmpresa",
                            VarArrayOf({1}), true, false);
  EXPECT_DOUBLE_EQ(D->FieldByName("Total").AsFloat(), 30.0);
  RefreshSQL(D, VarArrayOf({2}), true);
  EXPECT_DOUBLE_EQ(D->FieldByName("Total").AsFloat(), 12.75);
  DestruirSQL(D);
  EXPECT_TRUE(Warnings.empty()) << Warnings.front();
}

}  // namespace

// Reading a payroll database: legacy 8-bit text repaired as Latin-1 with a warning naming where it
// was, and a connection opened for reading that cannot write.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>
#include "host/dados/Connection.h"
#include "host/dados/SQL.h"
#include "host/db/DB.h"
#include "tests/support/TempDir.h"

namespace {

TEST(Reading, InvalidUtf8IsReadAsLatin1WithOneWarningPerValue) {
  auto C = TConnection::OpenSQLite(":memory:", true);
  // In X'4A6FE36F' the byte E3 starts a multi-byte UTF-8 sequence that the following 'o' cannot
  // continue, so the value is read as Latin-1 and E3 becomes ã. In X'C328E9' the byte 28 cannot
  // follow C3, so each byte maps to one character: Ã, (, é. Row 7 is valid UTF-8 and must raise no
  // warning.
  C->Backend().ExecuteScript(
      "CREATE TABLE Pessoa (Codigo INTEGER, Nome TEXT);"
      "INSERT INTO Pessoa VALUES (7, 'José'), (8, CAST(X'4A6FE36F' AS TEXT)), (9, CAST(X'C328E9' AS TEXT));");
  std::vector<std::string> Warnings;
  SetDataWarning([&](const std::string& A) { Warnings.push_back(A); });
  auto S = C->Backend().Prepare("SELECT Codigo, Nome FROM Pessoa ORDER BY Codigo");
  S->Execute();
  std::vector<std::string> Nomes;
  while (S->Fetch()) Nomes.push_back(S->ColumnValue(1).AsString());
  // The handler holds a reference to the local Warnings, so it must be removed before that vector
  // goes out of scope.
  SetDataWarning(nullptr);
  EXPECT_EQ(Nomes, (std::vector<std::string>{"José", "João", "Ã(é"}));
  ASSERT_EQ(Warnings.size(), 2u);
  EXPECT_NE(Warnings[0].find("tabela Pessoa, campo Nome, registro 2 (Codigo = 8)"), std::string::npos) << Warnings[0];
  EXPECT_NE(Warnings[1].find("registro 3 (Codigo = 9)"), std::string::npos) << Warnings[1];
}

TEST(Reading, AReadOnlyConnectionCannotWrite) {
  const TTempDir Folder("leitura");
  const std::filesystem::path Path = Folder / "leitura.db";
  {
    auto C = TConnection::OpenSQLite(Path.string(), true);
    C->Backend().ExecuteScript("CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (1);");
  }
  {
    // The writable connection above closed at the end of its block, so this one reopens an
    // existing file; reading must work while the INSERT throws.
    auto C = TConnection::OpenSQLite(Path.string(), false, true);
    auto S = C->Backend().Prepare("SELECT A FROM T");
    S->Execute();
    ASSERT_TRUE(S->Fetch());
    EXPECT_EQ(S->ColumnValue(0).AsInteger(), 1);
    EXPECT_THROW(C->Backend().ExecuteScript("INSERT INTO T VALUES (2)"), EDatabaseError);
  }
  std::filesystem::remove(Path);
}

// One broken date in one record reads as empty with a warning naming field and record; the
// rest of the result, and so the print, goes on.
TEST(Reading, ABadDateReadsAsEmptyWithAWarning) {
  auto C = TConnection::OpenSQLite(":memory:", true);
  TActiveConnection Active(*C);
  // All three rows share Codigo 1, so the warning has to give Contrato as well to single out a
  // record. The bad text holds a real line break, which the warning must show as a backslash and
  // an n.
  C->Backend().ExecuteScript(
      "CREATE TABLE Aviso (Codigo INTEGER, Contrato INTEGER, DataAviso DATE);"
      "INSERT INTO Aviso VALUES (1, 10, '2021-03-01'), (1, 11, '31/02/20x\n1'), (1, 12, NULL);");
  std::vector<std::string> Warnings;
  SetDataWarning([&](const std::string& A) { Warnings.push_back(A); });
  TDataSet* D = ExecutarSQL("SELECT Codigo, Contrato, DataAviso FROM Aviso ORDER BY Contrato", Variant(), true, false);
  // The handler goes before the rows are walked, so the one expected warning has to come while
  // ExecutarSQL runs. The NULL date gives none.
  SetDataWarning(nullptr);
  std::vector<std::string> DateTexts;
  for (; !D->Eof(); D->Next())
    DateTexts.push_back(D->FieldByName("DataAviso").IsNull() ? "-" : D->FieldByName("DataAviso").AsString());
  DestruirSQL(D);
  EXPECT_EQ(DateTexts, (std::vector<std::string>{"01/03/2021", "-", "-"}));
  ASSERT_EQ(Warnings.size(), 1u);
  EXPECT_NE(Warnings[0].find("tabela Aviso, campo DataAviso, Codigo = 1, Contrato = 11, registro 2: \"31/02/20x\\n1\""),
            std::string::npos)
      << Warnings[0];
}

}  // namespace

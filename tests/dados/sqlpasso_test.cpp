// Set-up tables served in step: a query without parameters on a connection that serves in step
// gives every key search, range, move and value a dataset reading everything gives, while it holds
// only the rows from the last key searched on; uses it does not cover read the whole result first.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/dados/SQL.h"
#include "host/dados/SQLDataSet.h"

namespace {

// What the record does with the dependents and teaching-contract rows, and then some.
using TUso = std::function<void(TnClientDataSet&, std::vector<std::string>&)>;

std::string Atual(TnClientDataSet& D) {
  if (D.Eof()) return "eof";
  std::string L = D.Bof() ? "bof:" : "";
  for (int C = 0; C < D.FieldCount(); ++C) L += D.Fields(C).AsString() + "|";
  return L;
}

void Buscar(TnClientDataSet& D, std::vector<std::string>& S, int E, int C) {
  const bool Achou = D.FindKey({Variant(E), Variant(C)});
  S.push_back("find " + std::to_string(E) + "," + std::to_string(C) + "=" + (Achou ? "1 " : "0 ") + Atual(D));
  if (!Achou) return;
  for (; !D.Eof() && D.FieldByName("E").AsInteger() == E && D.FieldByName("C").AsInteger() == C; D.Next())
    S.push_back(Atual(D));
  S.push_back("after " + Atual(D));
}

void Faixa(TnClientDataSet& D, std::vector<std::string>& S, int E, int C) {
  D.SetRange({Variant(E), Variant(C)}, {Variant(E), Variant(C)});
  for (D.First(); !D.Eof(); D.Next()) S.push_back("range " + Atual(D));
  D.CancelRange();
  S.push_back("cancel " + Atual(D));
}

class SqlEmPasso : public ::testing::Test {
 protected:
  SqlEmPasso() : FConexao(TConexao::AbrirSQLite(":memory:", true)), FAtiva(*FConexao) {
    std::string LSql = "CREATE TABLE Dep (E INTEGER, C INTEGER, D INTEGER, Nome VARCHAR(20));";
    // Companies 1 and 2, contracts 1..40 with 0..3 dependents each; contract 7 of company 1 has none.
    for (int E = 1; E <= 2; ++E)
      for (int C = 1; C <= 40; ++C)
        for (int D = 1; D <= (C * 7 + E) % 4; ++D)
          LSql += "INSERT INTO Dep VALUES (" + std::to_string(E) + "," + std::to_string(C) + "," + std::to_string(D) +
                  ",'n" + std::to_string(E * 1000 + C * 10 + D) + "');";
    FConexao->Backend().ExecuteScript(LSql);
  }

  // The same query served in step and read whole (a parameter turns serving in step off), used
  // alike: the same answers.
  void Comparar(const std::string& AOrdem, const TUso& AUso, bool AEsperaEmPasso, std::size_t AMaxRetidas = 0) {
    const std::string LSql = "select E, C, D, Nome from Dep where 0 = 0 ";
    FConexao->SetServirEmPasso(true);
    std::unique_ptr<TDataSet> LPasso(ExecutarSQL(LSql + AOrdem, static_cast<const TParams*>(nullptr)));
    TParams LParams;
    LParams.CreateParam(TFieldType::ftInteger, "Z").SetAsInteger(0);
    std::unique_ptr<TDataSet> LTudo(ExecutarSQL(LSql + " and :Z = 0 " + AOrdem, &LParams));
    auto* LEmPasso = dynamic_cast<TSQLDataSet*>(LPasso.get());
    ASSERT_NE(LEmPasso, nullptr);
    ASSERT_FALSE(dynamic_cast<TSQLDataSet*>(LTudo.get())->EmPasso());
    std::vector<std::string> A, B;
    CDS(LPasso.get())->SetIndexFieldNames("E;C");
    CDS(LTudo.get())->SetIndexFieldNames("E;C");
    AUso(*CDS(LPasso.get()), A);
    AUso(*CDS(LTudo.get()), B);
    EXPECT_EQ(A, B) << AOrdem;
    EXPECT_GT(A.size(), 3u);
    EXPECT_EQ(LEmPasso->EmPasso(), AEsperaEmPasso) << AOrdem;
    if (AMaxRetidas > 0) {
      EXPECT_LE(LEmPasso->LinhasRetidas(), AMaxRetidas) << AOrdem;
    }
  }

  std::unique_ptr<TConexao> FConexao;
  TConexaoAtiva FAtiva;
};

TEST_F(SqlEmPasso, GivesTheAnswersOfAWholeReadWhileHoldingOnlyTheRowsAhead) {
  // The record's own walk: every employee in order, some with nothing, the last past every row.
  const TUso Registro = [](TnClientDataSet& D, std::vector<std::string>& S) {
    for (int E = 1; E <= 2; ++E)
      for (int C = 1; C <= 41; C += (C % 3) + 1) {
        Buscar(D, S, E, C);
        if (C % 5 == 0) Faixa(D, S, E, C);
        // After a search that found nothing, or a cancelled range, the cursor is read where it stands.
        if (C % 7 == 0) S.push_back("here " + Atual(D));
      }
    Buscar(D, S, 3, 1);
    S.push_back("end " + Atual(D));
  };
  Comparar("order by 1, 2, 3", Registro, true, 8);
  Comparar("order by Dep.E asc, C", Registro, true, 8);
  // Not ordered by the key, or not only ascending: everything is read at once.
  Comparar("order by 3, 1, 2", Registro, false);
  Comparar("order by 1 desc, 2", Registro, false);
  Comparar("order by C, E", Registro, false);
  Comparar("", Registro, false);
}

TEST_F(SqlEmPasso, UsesItDoesNotCoverReadEverythingAndGoOnFromTheSameRow) {
  struct TCaso {
    const char* Nome;
    TUso Uso;
  };
  const TCaso Casos[] = {
      {"search backwards",
       [](TnClientDataSet& D, std::vector<std::string>& S) {
         Buscar(D, S, 2, 10);
         Buscar(D, S, 1, 5);
         Buscar(D, S, 2, 11);
       }},
      {"count and number",
       [](TnClientDataSet& D, std::vector<std::string>& S) {
         Buscar(D, S, 1, 20);
         S.push_back(std::to_string(D.RecNo()) + "/" + std::to_string(D.RecordCount()) + " " + Atual(D));
         D.Next();
         S.push_back(Atual(D));
       }},
      {"back and last",
       [](TnClientDataSet& D, std::vector<std::string>& S) {
         Buscar(D, S, 1, 30);
         D.Prior();
         S.push_back(Atual(D));
         D.Last();
         S.push_back(Atual(D));
       }},
      {"first after the rows behind went, then on",
       [](TnClientDataSet& D, std::vector<std::string>& S) {
         Buscar(D, S, 2, 3);
         D.First();
         S.push_back(Atual(D));
         D.Next();
         S.push_back(Atual(D));
       }},
      {"walk to the end from a search",
       [](TnClientDataSet& D, std::vector<std::string>& S) {
         Buscar(D, S, 2, 37);
         for (; !D.Eof(); D.Next()) S.push_back(Atual(D));
         S.push_back(Atual(D));
       }},
      {"edit",
       [](TnClientDataSet& D, std::vector<std::string>& S) {
         Buscar(D, S, 1, 12);
         D.Edit();
         D.FieldByName("Nome").SetAsString("outro");
         D.Post();
         Buscar(D, S, 1, 12);
       }},
  };
  for (const TCaso& C : Casos) {
    SCOPED_TRACE(C.Nome);
    // "walk to the end" never leaves the reading in step; the others do.
    Comparar("order by 1, 2, 3", C.Uso, std::string(C.Nome) == "walk to the end from a search");
  }
}

}  // namespace

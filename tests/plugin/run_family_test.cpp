// Family data: parents, spouse and the nine-row dependents table, from one dependents query per run.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "PluginFixture.h"
#include "host/dados/SQL.h"
#include "nfpaORFichaRegPaisagem/nfpaORFichaRegPaisagem.h"

namespace {

// Checks how one dependents query feeds two results in main section 8: the names of father, mother
// and spouse, taken from all dependents, and nine numbered table rows, limited to the relationship
// codes in pParente. Tests insert employees and dependents, call RunProgram and read the section
// by its order, 0 being the first employee printed. Linha and ExpectEmptyTable turn the numbered
// parameters into comparable rows. The query tests compare whole texts, so the spacing in this
// constant has to match what the plug-in sends.
const std::string DependentsBase =
    " select CodigoEmpresa,         CodigoFuncContr,         CodigoDepend,         NomeDepend,         DataNasc,    "
    "     Parentesco,         Sexo    from Dependente   where 0 = 0 ";

class TFamily : public TRecordTest {
 protected:
  void SetUp() override {
    TRecordTest::SetUp();
    DefineParam("pTipoCons", " ");
  }
  // The 36 numbered fields and the four headings of the k-th main section.
  void ExpectEmptyTable(int AOrder) {
    // Each heading name is also the stem of its numbered fields, so pCodDep covers pCodDep1 to
    // pCodDep9. Empty means an empty string here, not the single space used for the family names.
    for (const char* H : {"pCodDep", "pNomeDep", "pNascDep", "pParentDep"}) {
      EXPECT_EQ(SectionParam(8, H, AOrder), "") << H;
      for (int N = 1; N <= 9; ++N) EXPECT_EQ(SectionParam(8, H + std::to_string(N), AOrder), "") << H << N;
    }
  }
  // Returns code, name, birth date and relationship of table row N, which counts from 1 to 9,
  // while AOrder counts from 0.
  std::vector<std::string> Linha(int AOrder, int N) {
    const std::string S = std::to_string(N);
    return {SectionParam(8, "pCodDep" + S, AOrder), SectionParam(8, "pNomeDep" + S, AOrder),
            SectionParam(8, "pNascDep" + S, AOrder), SectionParam(8, "pParentDep" + S, AOrder)};
  }
};

using TLine = std::vector<std::string>;

// Code 03 is the father with sex 1 and the mother with sex 2; 02 is the spouse. The second
// employee has no dependents and is printed from the same parameters, so each value of the first
// must be cleared: names become a single space, headings and rows become empty.
TEST_F(TFamily, ParentsSpouseAndTableThenAnEmployeeWithoutDependentsGetsAllEmptyAgain) {
  InsertEmployee(1, 1);
  InsertEmployee(1, 2);
  InsertDependent(1, 1, 1, "Ana Filha", "01", 2, "2010-03-04");
  InsertDependent(1, 1, 2, "Bruno Conjuge", "02", 1, "1988-07-08");
  // Has a birth date so that the empty third column of his row comes from the parent rule and not
  // from absent data.
  InsertDependent(1, 1, 3, "Carlos Pai", "03", 1, "1960-01-01");
  InsertDependent(1, 1, 4, "Diana Mae", "03", 2, "");
  RunProgram();
  EXPECT_EQ(SectionParam(8, "pNomePai", 0), "Carlos Pai");
  EXPECT_EQ(SectionParam(8, "pNomeMae", 0), "Diana Mae");
  EXPECT_EQ(SectionParam(8, "pConjugue", 0), "Bruno Conjuge");
  EXPECT_EQ(SectionParam(8, "pCodDep", 0), "Ficha Familiar");
  EXPECT_EQ(SectionParam(8, "pNomeDep", 0), "Nome");
  EXPECT_EQ(SectionParam(8, "pNascDep", 0), "Nascimento");
  EXPECT_EQ(SectionParam(8, "pParentDep", 0), "Parentesco");
  EXPECT_EQ(Linha(0, 1), TLine({"1", "Ana Filha", "04/03/2010", "Filho/Filha"}));
  EXPECT_EQ(Linha(0, 2), TLine({"2", "Bruno Conjuge", "08/07/1988", "Cônjuge"}));
  EXPECT_EQ(Linha(0, 3), TLine({"3", "Carlos Pai", "", "Pai/Mãe"}));  // a parent's birth date is never shown
  EXPECT_EQ(Linha(0, 4), TLine({"4", "Diana Mae", "", "Pai/Mãe"}));
  EXPECT_EQ(Linha(0, 5), TLine({"", "", "", ""}));

  EXPECT_EQ(SectionParam(8, "pNomePai", 1), " ");
  EXPECT_EQ(SectionParam(8, "pNomeMae", 1), " ");
  EXPECT_EQ(SectionParam(8, "pConjugue", 1), " ");
  ExpectEmptyTable(1);
}

// Children 1 to 9 fill the table and the tenth finds no row. Father and spouse are numbers 11 and
// 12, so the reading has to go on after the table is full or their names would stay blank.
TEST_F(TFamily, TwelveDependentsFillNineRowsAndTheLastThreeStillNameParentAndSpouse) {
  InsertEmployee(1, 1);
  for (int D = 1; D <= 10; ++D) InsertDependent(1, 1, D, "Filho " + std::to_string(D), "01", 1);
  InsertDependent(1, 1, 11, "Pai Onze", "03", 1);
  InsertDependent(1, 1, 12, "Conjuge Doze", "02", 2);
  RunProgram();
  for (int N = 1; N <= 9; ++N) EXPECT_EQ(Linha(0, N)[1], "Filho " + std::to_string(N));
  EXPECT_EQ(SectionParam(8, "pNomePai", 0), "Pai Onze");
  EXPECT_EQ(SectionParam(8, "pConjugue", 0), "Conjuge Doze");
  EXPECT_EQ(SectionParam(8, "pNomeMae", 0), " ");
  EXPECT_FALSE(SectionParams(8, 0).contains("pCodDep10"));  // the table has nine rows, not ten
}

// The table and the names follow different rules. Esposa has code 02, which is not in pParente, so
// she is named as spouse but gets no row. Codes are compared as text: "1" and "3" do not match 01
// and 03, so dependents 3 and 4 are left out. The rows close up, which puts dependents 2 and 5 in
// rows 1 and 2. Code 23 is in the list and gets a row, though with an empty relationship.
TEST_F(TFamily, ASpouseNotListedIsStillTheSpouseAndUnknownCodesHaveNoName) {
  InsertEmployee(1, 1);
  InsertDependent(1, 1, 1, "Esposa", "02", 2);
  InsertDependent(1, 1, 2, "Primo", "23", 1, "2001-02-03");
  InsertDependent(1, 1, 3, "Filho Um Digito", "1", 1);
  InsertDependent(1, 1, 4, "Pai Um Digito", "3", 1);
  InsertDependent(1, 1, 5, "Neto", "08", 1, "2019-12-31");
  DefineParam("pParente", "01;03;08;23");
  RunProgram();
  EXPECT_EQ(SectionParam(8, "pConjugue", 0), "Esposa");
  EXPECT_EQ(SectionParam(8, "pNomePai", 0), " ");  // "3" is not the parent code "03"
  EXPECT_EQ(Linha(0, 1), TLine({"2", "Primo", "03/02/2001", ""}));
  EXPECT_EQ(Linha(0, 2), TLine({"5", "Neto", "31/12/2019", "Neto/Neta"}));
  EXPECT_EQ(Linha(0, 3), TLine({"", "", "", ""}));
}

// With "3" itself in the list the dependent gets a row and the name Pai/Mãe. He is still not the
// father, since that takes the text 03, and for the same reason his birth date is shown.
TEST_F(TFamily, OneDigitCodesAreListedOnlyWhenTheListHoldsThemSo) {
  InsertEmployee(1, 1);
  InsertDependent(1, 1, 1, "Pai Um Digito", "3", 1, "1950-05-05");
  DefineParam("pParente", "3");
  RunProgram();
  EXPECT_EQ(SectionParam(8, "pNomePai", 0), " ");
  EXPECT_EQ(Linha(0, 1), TLine({"1", "Pai Um Digito", "05/05/1950", "Pai/Mãe"}));
}

// An empty pParente allows no code at all, so even the headings are empty, while the mother is
// found without regard to the list.
TEST_F(TFamily, AnEmptyRelationshipListListsNobodyButKeepsTheFamily) {
  InsertEmployee(1, 1);
  InsertDependent(1, 1, 1, "Mae", "03", 2);
  InsertDependent(1, 1, 2, "Filho", "01", 1);
  DefineParam("pParente", "");
  RunProgram();
  EXPECT_EQ(SectionParam(8, "pNomeMae", 0), "Mae");
  ExpectEmptyTable(0);
}

// The same contract number in the next company is another person: their dependents stay theirs.
TEST_F(TFamily, TheTableStopsAtTheEmployeesOwnCompany) {
  // Both employees have contract 5. Matching by contract alone would give the first one the second
  // row and the mother of company 2.
  InsertEmployee(1, 5);
  InsertEmployee(2, 5);
  InsertDependent(1, 5, 1, "Filho da Empresa 1", "01", 1);
  InsertDependent(2, 5, 1, "Filho da Empresa 2", "01", 1);
  InsertDependent(2, 5, 2, "Mae na Empresa 2", "03", 2);
  RunProgram();
  EXPECT_EQ(Linha(0, 1)[1], "Filho da Empresa 1");
  EXPECT_EQ(Linha(0, 2)[1], "");
  EXPECT_EQ(SectionParam(8, "pNomeMae", 0), " ");
  EXPECT_EQ(Linha(1, 1)[1], "Filho da Empresa 2");
  EXPECT_EQ(SectionParam(8, "pNomeMae", 1), "Mae na Empresa 2");
}

// Three employees in two companies share a single query, ordered by company, contract and
// dependent. The second run shows that the lists narrow this query as well as the employee query.
TEST_F(TFamily, OneQueryPerRunWithTheListsConditions) {
  InsertEmployee(1, 1);
  InsertEmployee(1, 2);
  InsertEmployee(2, 1);
  InsertDependent(2, 1, 1, "Filho", "01", 1);
  // Reads the current trace at each call, so it has to be called after the run it is meant for.
  auto DependentQueries = [this] {
    std::vector<std::string> R;
    for (const auto& T : Sqls())
      if (T.find("from Dependente") != std::string::npos) R.push_back(T);
    return R;
  };
  RunProgram();
  EXPECT_EQ(DependentQueries(), std::vector<std::string>({DependentsBase + " order by 1,2,3"}));

  DefineParam("pCodigoEmpresa", " 2 ");
  DefineParam("pCodigoFuncContr", "1-3;7");
  RunProgram();
  // The company list is given as " 2 " and expected as "2", so blanks are trimmed before the
  // condition is built. A space follows each condition and another one begins the order clause.
  const std::string ExpectedText = DependentsBase + FilterInterval({"CodigoEmpresa"}, "2", {1}, true, 0) + " " +
                                   FilterInterval({"CodigoFuncContr"}, "1-3;7", {1}, true, 0) + " " + " order by 1,2,3";
  EXPECT_EQ(DependentQueries(), std::vector<std::string>({ExpectedText}));
  // With company 2 alone selected, its employee is the first one printed and has order 0.
  EXPECT_EQ(Linha(0, 1)[1], "Filho");
}

// A list the form did not validate, arriving after the employee dataset was opened.
class THostileList : public TnfpaORFichaRegPaisagem {
 public:
  using TnfpaORFichaRegPaisagem::TnfpaORFichaRegPaisagem;
  void ImprimirInterno() override {
    // RunProgram has built the employee query by now, so this text can only affect what the
    // plug-in builds from the parameter itself.
    SetP("pCodigoFuncContr", "1) or (1=1");
    TnfpaORFichaRegPaisagem::ImprimirInterno();
  }
};

// The list has to be refused while the condition is being built: the error quotes the text, no
// query on Dependente is recorded and no section is placed.
TEST_F(TFamily, AListThatIsNotCodesNeverReachesTheDependentsQuery) {
  static TnrwBaseDllClassOf<THostileList> Class("TnfpaORFichaRegPaisagem");
  InsertEmployee(1, 1);
  // Has to come before RunProgram, which takes the class for the run.
  SetClass(&Class);
  try {
    RunProgram();
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& E) {
    EXPECT_NE(E.Message().find("1) or (1=1"), std::string::npos) << E.Message();
  }
  for (const auto& T : Sqls()) EXPECT_EQ(T.find("Dependente"), std::string::npos) << T;
  EXPECT_TRUE(Sections().empty());
}

// The lookup is static and needs neither database nor report, hence no fixture. Valid codes run
// from 1 to 22; 0, 23 and -1 give an empty string, which is what a dependent with code 23 shows in
// the table.
TEST(TKinshipName, TheTwentyTwoNamesAndNothingOutside) {
  EXPECT_EQ(TnfpaORFichaRegPaisagem::NomeParentesco(0), "");
  EXPECT_EQ(TnfpaORFichaRegPaisagem::NomeParentesco(1), "Filho/Filha");
  EXPECT_EQ(TnfpaORFichaRegPaisagem::NomeParentesco(13), "Filho(a) Adotivo(a)");
  EXPECT_EQ(TnfpaORFichaRegPaisagem::NomeParentesco(19),
            "Irmão(ã), neto(a) ou bisneto(a) sem arrimo dos pais, com idade até 24 anos, se ainda estiver cursando "
            "estabelecimento de nível superior ou escola técnica de 2º grau, desde que tenha detido sua guarda "
            "judicial até os 21 anos");
  EXPECT_EQ(TnfpaORFichaRegPaisagem::NomeParentesco(22), "Ex-cônjuge que Receba Pensão de Alimentos");
  EXPECT_EQ(TnfpaORFichaRegPaisagem::NomeParentesco(23), "");
  EXPECT_EQ(TnfpaORFichaRegPaisagem::NomeParentesco(-1), "");
  // Checks that no code inside the range lacks a name, as only a few of them are compared in full
  // above.
  for (int C = 1; C <= 22; ++C) EXPECT_FALSE(TnfpaORFichaRegPaisagem::NomeParentesco(C).empty()) << C;
}

}  // namespace

// Family data: parents, spouse and the nine-row dependents table, from one dependents query per run.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "PluginFixture.h"
#include "host/dados/SQL.h"
#include "nfpaORFichaRegPaisagem/nfpaORFichaRegPaisagem.h"

namespace {

const std::string BaseDependentes =
    " select CodigoEmpresa,         CodigoFuncContr,         CodigoDepend,         NomeDepend,         DataNasc,    "
    "     Parentesco,         Sexo    from Dependente   where 0 = 0 ";

class TFamilia : public TFichaTeste {
 protected:
  void SetUp() override {
    TFichaTeste::SetUp();
    DefinirParam("pTipoCons", " ");
  }
  // The 36 numbered fields and the four headings of the k-th main section.
  void EsperarTabelaVazia(int AOrdem) {
    for (const char* H : {"pCodDep", "pNomeDep", "pNascDep", "pParentDep"}) {
      EXPECT_EQ(ParamSecao(8, H, AOrdem), "") << H;
      for (int N = 1; N <= 9; ++N) EXPECT_EQ(ParamSecao(8, H + std::to_string(N), AOrdem), "") << H << N;
    }
  }
  std::vector<std::string> Linha(int AOrdem, int N) {
    const std::string S = std::to_string(N);
    return {ParamSecao(8, "pCodDep" + S, AOrdem), ParamSecao(8, "pNomeDep" + S, AOrdem),
            ParamSecao(8, "pNascDep" + S, AOrdem), ParamSecao(8, "pParentDep" + S, AOrdem)};
  }
};

using TLinha = std::vector<std::string>;

TEST_F(TFamilia, ParentsSpouseAndTableThenAnEmployeeWithoutDependentsGetsAllEmptyAgain) {
  InserirFuncionario(1, 1);
  InserirFuncionario(1, 2);
  InserirDependente(1, 1, 1, "Ana Filha", "01", 2, "2010-03-04");
  InserirDependente(1, 1, 2, "Bruno Conjuge", "02", 1, "1988-07-08");
  InserirDependente(1, 1, 3, "Carlos Pai", "03", 1, "1960-01-01");
  InserirDependente(1, 1, 4, "Diana Mae", "03", 2, "");
  Rodar();
  EXPECT_EQ(ParamSecao(8, "pNomePai", 0), "Carlos Pai");
  EXPECT_EQ(ParamSecao(8, "pNomeMae", 0), "Diana Mae");
  EXPECT_EQ(ParamSecao(8, "pConjugue", 0), "Bruno Conjuge");
  EXPECT_EQ(ParamSecao(8, "pCodDep", 0), "Ficha Familiar");
  EXPECT_EQ(ParamSecao(8, "pNomeDep", 0), "Nome");
  EXPECT_EQ(ParamSecao(8, "pNascDep", 0), "Nascimento");
  EXPECT_EQ(ParamSecao(8, "pParentDep", 0), "Parentesco");
  EXPECT_EQ(Linha(0, 1), TLinha({"1", "Ana Filha", "04/03/2010", "Filho/Filha"}));
  EXPECT_EQ(Linha(0, 2), TLinha({"2", "Bruno Conjuge", "08/07/1988", "Cônjuge"}));
  EXPECT_EQ(Linha(0, 3), TLinha({"3", "Carlos Pai", "", "Pai/Mãe"}));  // a parent's birth date is never shown
  EXPECT_EQ(Linha(0, 4), TLinha({"4", "Diana Mae", "", "Pai/Mãe"}));
  EXPECT_EQ(Linha(0, 5), TLinha({"", "", "", ""}));

  EXPECT_EQ(ParamSecao(8, "pNomePai", 1), " ");
  EXPECT_EQ(ParamSecao(8, "pNomeMae", 1), " ");
  EXPECT_EQ(ParamSecao(8, "pConjugue", 1), " ");
  EsperarTabelaVazia(1);
}

TEST_F(TFamilia, TwelveDependentsFillNineRowsAndTheLastThreeStillNameParentAndSpouse) {
  InserirFuncionario(1, 1);
  for (int D = 1; D <= 10; ++D) InserirDependente(1, 1, D, "Filho " + std::to_string(D), "01", 1);
  InserirDependente(1, 1, 11, "Pai Onze", "03", 1);
  InserirDependente(1, 1, 12, "Conjuge Doze", "02", 2);
  Rodar();
  for (int N = 1; N <= 9; ++N) EXPECT_EQ(Linha(0, N)[1], "Filho " + std::to_string(N));
  EXPECT_EQ(ParamSecao(8, "pNomePai", 0), "Pai Onze");
  EXPECT_EQ(ParamSecao(8, "pConjugue", 0), "Conjuge Doze");
  EXPECT_EQ(ParamSecao(8, "pNomeMae", 0), " ");
  EXPECT_FALSE(ParamsSecao(8, 0).contains("pCodDep10"));  // the table has nine rows, not ten
}

TEST_F(TFamilia, ASpouseNotListedIsStillTheSpouseAndUnknownCodesHaveNoName) {
  InserirFuncionario(1, 1);
  InserirDependente(1, 1, 1, "Esposa", "02", 2);
  InserirDependente(1, 1, 2, "Primo", "23", 1, "2001-02-03");
  InserirDependente(1, 1, 3, "Filho Um Digito", "1", 1);
  InserirDependente(1, 1, 4, "Pai Um Digito", "3", 1);
  InserirDependente(1, 1, 5, "Neto", "08", 1, "2019-12-31");
  DefinirParam("pParente", "01;03;08;23");
  Rodar();
  EXPECT_EQ(ParamSecao(8, "pConjugue", 0), "Esposa");
  EXPECT_EQ(ParamSecao(8, "pNomePai", 0), " ");  // "3" is not the parent code "03"
  EXPECT_EQ(Linha(0, 1), TLinha({"2", "Primo", "03/02/2001", ""}));
  EXPECT_EQ(Linha(0, 2), TLinha({"5", "Neto", "31/12/2019", "Neto/Neta"}));
  EXPECT_EQ(Linha(0, 3), TLinha({"", "", "", ""}));
}

TEST_F(TFamilia, OneDigitCodesAreListedOnlyWhenTheListHoldsThemSo) {
  InserirFuncionario(1, 1);
  InserirDependente(1, 1, 1, "Pai Um Digito", "3", 1, "1950-05-05");
  DefinirParam("pParente", "3");
  Rodar();
  EXPECT_EQ(ParamSecao(8, "pNomePai", 0), " ");
  EXPECT_EQ(Linha(0, 1), TLinha({"1", "Pai Um Digito", "05/05/1950", "Pai/Mãe"}));
}

TEST_F(TFamilia, AnEmptyRelationshipListListsNobodyButKeepsTheFamily) {
  InserirFuncionario(1, 1);
  InserirDependente(1, 1, 1, "Mae", "03", 2);
  InserirDependente(1, 1, 2, "Filho", "01", 1);
  DefinirParam("pParente", "");
  Rodar();
  EXPECT_EQ(ParamSecao(8, "pNomeMae", 0), "Mae");
  EsperarTabelaVazia(0);
}

// The same contract number in the next company is another person: their dependents stay theirs.
TEST_F(TFamilia, TheTableStopsAtTheEmployeesOwnCompany) {
  InserirFuncionario(1, 5);
  InserirFuncionario(2, 5);
  InserirDependente(1, 5, 1, "Filho da Empresa 1", "01", 1);
  InserirDependente(2, 5, 1, "Filho da Empresa 2", "01", 1);
  InserirDependente(2, 5, 2, "Mae na Empresa 2", "03", 2);
  Rodar();
  EXPECT_EQ(Linha(0, 1)[1], "Filho da Empresa 1");
  EXPECT_EQ(Linha(0, 2)[1], "");
  EXPECT_EQ(ParamSecao(8, "pNomeMae", 0), " ");
  EXPECT_EQ(Linha(1, 1)[1], "Filho da Empresa 2");
  EXPECT_EQ(ParamSecao(8, "pNomeMae", 1), "Mae na Empresa 2");
}

TEST_F(TFamilia, OneQueryPerRunWithTheListsConditions) {
  InserirFuncionario(1, 1);
  InserirFuncionario(1, 2);
  InserirFuncionario(2, 1);
  InserirDependente(2, 1, 1, "Filho", "01", 1);
  auto ConsultasDependentes = [this] {
    std::vector<std::string> R;
    for (const auto& T : Sqls())
      if (T.find("from Dependente") != std::string::npos) R.push_back(T);
    return R;
  };
  Rodar();
  EXPECT_EQ(ConsultasDependentes(), std::vector<std::string>({BaseDependentes + " order by 1,2,3"}));

  DefinirParam("pCodigoEmpresa", " 2 ");
  DefinirParam("pCodigoFuncContr", "1-3;7");
  Rodar();
  const std::string Esperada = BaseDependentes + FilterInterval({"CodigoEmpresa"}, "2", {1}, true, 0) + " " +
                               FilterInterval({"CodigoFuncContr"}, "1-3;7", {1}, true, 0) + " " + " order by 1,2,3";
  EXPECT_EQ(ConsultasDependentes(), std::vector<std::string>({Esperada}));
  EXPECT_EQ(Linha(0, 1)[1], "Filho");
}

// A list the form did not validate, arriving after the employee dataset was opened.
class TListaHostil : public TnfpaORFichaRegPaisagem {
 public:
  using TnfpaORFichaRegPaisagem::TnfpaORFichaRegPaisagem;
  void ImprimirInterno() override {
    SetP("pCodigoFuncContr", "1) or (1=1");
    TnfpaORFichaRegPaisagem::ImprimirInterno();
  }
};

TEST_F(TFamilia, AListThatIsNotCodesNeverReachesTheDependentsQuery) {
  static TnrwBaseDllClassOf<TListaHostil> Classe("TnfpaORFichaRegPaisagem");
  InserirFuncionario(1, 1);
  SetClasse(&Classe);
  try {
    Rodar();
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& E) {
    EXPECT_NE(E.Message().find("1) or (1=1"), std::string::npos) << E.Message();
  }
  for (const auto& T : Sqls()) EXPECT_EQ(T.find("Dependente"), std::string::npos) << T;
  EXPECT_TRUE(Secoes().empty());
}

TEST(TNomeParentesco, TheTwentyTwoNamesAndNothingOutside) {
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
  for (int C = 1; C <= 22; ++C) EXPECT_FALSE(TnfpaORFichaRegPaisagem::NomeParentesco(C).empty()) << C;
}

}  // namespace

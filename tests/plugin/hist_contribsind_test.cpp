// Union contributions: the three query texts (pieces, 94-character lines, where the type filters
// go), the variants on real rows, and the line printer that merges the types of one competence.
#include <gtest/gtest.h>
#include <cstdint>
#include <set>
#include <string>
#include <vector>
#include "PluginFixture.h"
#include "host/dados/Rotinas.h"
#include "host/dados/SQL.h"
#include "nfpaORFichaRegPaisagem/nfpaORFichaRegPaisagem.h"

namespace {

// ---- Query texts ----------------------------------------------------------------------------

TEST(SQLContribSind, VariantByTheUnionOption) {
  TnrwReport R;
  TnfpaORFichaRegPaisagem F(&R);
  for (int V : {0, 1, 2, 7, 255}) {
    F.FListarHistoricoSindical = static_cast<std::uint8_t>(V);
    const std::string S = F.MontarSQLContribSind("1;3");
    const std::string E = V == 0 ? F.SQLContribSindUltima("1;3")
                                 : V == 1 ? F.SQLContribSindUltimasDuas("1;3") : F.SQLContribSindTodas("1;3");
    EXPECT_EQ(S, E) << V;
  }
  EXPECT_NE(F.SQLContribSindTodas("1"), F.SQLContribSindUltima("1"));
}

TEST(SQLContribSind, AllAndLatestPiecesWithTheFilterAfterTheQueryProper) {
  TnrwReport R;
  TnfpaORFichaRegPaisagem F(&R);
  const std::string Todas = F.SQLContribSindTodas("");
  const std::string Grupo = "GROUP BY PC.COMPET, GC.TIPOGRCS, GC.CODIGOSIND, S.NOMESIND ORDER BY 1 ";
  ASSERT_EQ(Todas.size(), 414 + Grupo.size());
  EXPECT_EQ(Todas.substr(414), Grupo);
  EXPECT_EQ(Todas.substr(0, 27), "SELECT PC.COMPET PCCOMPET, ");
  EXPECT_EQ(Todas.substr(414 - 42, 42), "AND GC.CODIGOFUNCCONTR = :CODIGOFUNCCONTR ");
  const std::string F1 = FilterInterval({"GC.TIPOGRCS"}, "1-2;5", {1}, true, 3);
  ASSERT_FALSE(F1.empty());
  EXPECT_EQ(F.SQLContribSindTodas("1-2;5"), Todas.substr(0, 414) + F1 + Grupo);

  const std::string Ultima = F.SQLContribSindUltima("1-2;5");
  const std::string FM = FilterInterval({"GCM.TIPOGRCS"}, "1-2;5", {1}, true, 3);
  EXPECT_EQ(Ultima.substr(0, 414 + F1.size()), Todas.substr(0, 414) + F1);
  EXPECT_NE(Ultima.find("AND GCM.CODIGOFUNCCONTR = :CODIGOFUNCCONTR " + FM + ") " + Grupo), std::string::npos);
  EXPECT_EQ(Ultima.substr(Ultima.size() - Grupo.size() - 2), ") " + Grupo);
}

TEST(SQLContribSind, LatestTwoInLinesOf94WithTheFiltersBetweenThem) {
  TnrwReport R;
  TnfpaORFichaRegPaisagem F(&R);
  const std::string Base = F.SQLContribSindUltimasDuas("");
  const std::string Fim = " ORDER BY 1 ";
  constexpr std::size_t Linhas = 46;
  ASSERT_EQ(Base.size(), Linhas * 94 + Fim.size());
  EXPECT_EQ(Base.substr(Linhas * 94), Fim);
  for (std::size_t L = 0; L < Linhas; ++L) EXPECT_EQ(Base[L * 94 + 93], ' ') << "line " << L + 1;
  EXPECT_EQ(Base.substr(0, 94), std::string("SELECT PC.COMPET PCCOMPET,") + std::string(94 - 26, ' '));
  EXPECT_EQ(Base.substr(9 * 94, 18), "  JOIN SINDICATO S");
  EXPECT_EQ(Base.substr(45 * 94, 20), "          S.NOMESIND");

  // Each filter follows the line that ends the conditions on its employee.
  auto Filtro = [](const char* ACampo) { return FilterInterval({ACampo}, "1;3", {1}, true, 3); };
  const std::string Esperado = Base.substr(0, 13 * 94) + Filtro("GC.TIPOGRCS") + Base.substr(13 * 94, 9 * 94) +
                               Filtro("GCM.TIPOGRCS") + Base.substr(22 * 94, 10 * 94) + Filtro("GCS.TIPOGRCS") +
                               Base.substr(32 * 94, 9 * 94) + Filtro("GCSS.TIPOGRCS") + Base.substr(41 * 94);
  EXPECT_EQ(Base.substr(12 * 94, 44), "   AND GC.CODIGOFUNCCONTR = :CODIGOFUNCCONTR");
  EXPECT_EQ(Base.substr(40 * 94, 87).substr(44), "AND GCSS.CODIGOFUNCCONTR = :CODIGOFUNCCONTR");
  EXPECT_EQ(F.SQLContribSindUltimasDuas("1;3"), Esperado);
}

// ---- The block on real rows -------------------------------------------------------------------

class TContribSind : public TFichaTeste {
 protected:
  void SetUp() override {
    TFichaTeste::SetUp();
    InserirEmpresa(1);
    DefinirParam("pImprimirRodape", "0");
    DefinirParam("pTipoCons", "4");
    Exec("INSERT INTO SINDICATO VALUES (12, 'Sindicato dos Comerciários'), (7, 'Sindicato B');"
         "INSERT INTO PERIODOCALCULO (CODIGOEMPRESA, CODIGOPERCALCULO, COMPET) VALUES"
         " (1, 1, '2024-01-01'), (1, 2, '2024-02-01'), (1, 3, '2024-03-01')");
  }
  void Contrib(int AContr, int APeriodo, int ATipo, Variant ASind, double AValor) {
    InserirFuncionarioUmaVez(AContr);
    Inserir("GRCS", {{"CODIGOEMPRESA", 1}, {"CODIGOFUNCCONTR", AContr}, {"CODIGOPERCALCULO", APeriodo},
                     {"CODIGOSIND", ASind}, {"TIPOGRCS", ATipo}, {"VALORCONTRIB", AValor}});
  }
  void InserirFuncionarioUmaVez(int AContr) {
    if (FContratos.insert(AContr).second) InserirFuncionario(1, AContr);
  }
  void RodarContrato(int AContr, const char* AVariante = "2") {
    DefinirParam("pCodigoFuncContr", std::to_string(AContr));
    DefinirParam("pListarHistoricoSindical", AVariante);
    Rodar();
  }
  std::vector<std::string> Coluna(const std::string& AParam) const {
    std::vector<std::string> R;
    for (const auto& E : Eventos("section"))
      if (E["n"] == 18) R.push_back(E["params"][AParam]);
    return R;
  }
  static std::string Mes(int AMes) {
    return nFormatStr("TD;FJT,SL,PL;MP(MM/CCYY);CDT=/", Variant::FromDateTime(EncodeDate(2024, AMes, 1)));
  }
  std::set<int> FContratos;
};

TEST_F(TContribSind, VariantsOnThreeCompetences) {
  for (int P : {1, 2, 3}) Contrib(1, P, 1, 12, 10.0 * P);
  const std::vector<std::pair<const char*, std::vector<std::string>>> Casos = {
      {"0", {Mes(3)}}, {"1", {Mes(2), Mes(3)}}, {"2", {Mes(1), Mes(2), Mes(3)}}, {"7", {Mes(1), Mes(2), Mes(3)}}};
  for (const auto& [Variante, Meses] : Casos) {
    SCOPED_TRACE(Variante);
    RodarContrato(1, Variante);
    EXPECT_EQ(Coluna("C1"), Meses);
    EXPECT_EQ(Coluna("C2").back(), "30,00");
    EXPECT_EQ(Coluna("C7").back(), "0012 - Sindicato dos Comerciários");
    int Cabecalhos = 0;
    for (int S : Secoes()) Cabecalhos += S == 17;
    EXPECT_EQ(Cabecalhos, 1);
  }
}

TEST_F(TContribSind, ContributionWithoutAUnionInEachVariant) {
  Contrib(2, 2, 1, 12, 8.0);
  Contrib(2, 3, 1, Variant(), 5.0);
  const std::vector<std::pair<const char*, std::vector<std::string>>> Casos = {
      {"2", {"0012 - Sindicato dos Comerciários", "(Sindicato não informado)"}},
      {"0", {"(Sindicato não informado)"}},
      // The latest-two text joins the unions: records without one never appear.
      {"1", {"0012 - Sindicato dos Comerciários"}}};
  for (const auto& [Variante, Sindicatos] : Casos) {
    SCOPED_TRACE(Variante);
    RodarContrato(2, Variante);
    EXPECT_EQ(Coluna("C7"), Sindicatos);
  }
}

TEST_F(TContribSind, TypesOfOneCompetenceShareALine) {
  Contrib(3, 1, 1, 12, 1234.5);
  Contrib(3, 1, 3, 12, 300.0);
  RodarContrato(3);
  ASSERT_EQ(Coluna("C1"), (std::vector<std::string>{Mes(1)}));
  const auto P = ParamsSecao(18);
  EXPECT_EQ(P["C2"], "1.234,50");
  EXPECT_EQ(P["C3"], "");
  EXPECT_EQ(P["C4"], "300,00");
  EXPECT_EQ(P["C5"], "");
  EXPECT_EQ(P["C6"], "");
  EXPECT_EQ(P["C7"], "0012 - Sindicato dos Comerciários");
}

TEST_F(TContribSind, TwoUnionsOfOneCompetenceMakeTwoLines) {
  Contrib(4, 2, 1, 7, 11.0);
  Contrib(4, 2, 1, 12, 12.0);
  Contrib(4, 3, 1, 12, 13.0);
  RodarContrato(4);
  EXPECT_EQ(Coluna("C1"), (std::vector<std::string>{Mes(2), " ", Mes(3)}));
  EXPECT_EQ(Coluna("C2"), (std::vector<std::string>{"11,00", "12,00", "13,00"}));
  EXPECT_EQ(Coluna("C7"), (std::vector<std::string>{"0007 - Sindicato B", "0012 - Sindicato dos Comerciários",
                                                    "0012 - Sindicato dos Comerciários"}));
}

// The rows of one competence come from the database type by type; a line still gathers one
// union's amounts only, and the order holds for the next employee's re-run as well.
TEST_F(TContribSind, EachLineHoldsTheAmountsOfOneUnion) {
  for (int Contr : {4, 9}) {
    Contrib(Contr, 2, 1, 7, 11.0 + Contr);
    Contrib(Contr, 2, 1, 12, 12.0 + Contr);
    Contrib(Contr, 2, 2, 7, 21.0 + Contr);
    Contrib(Contr, 2, 2, 12, 22.0 + Contr);
  }
  DefinirParam("pCodigoFuncContr", "");
  DefinirParam("pListarHistoricoSindical", "2");
  Rodar();
  EXPECT_EQ(Coluna("C2"), (std::vector<std::string>{"15,00", "16,00", "20,00", "21,00"}));
  EXPECT_EQ(Coluna("C3"), (std::vector<std::string>{"25,00", "26,00", "30,00", "31,00"}));
  EXPECT_EQ(Coluna("C7"), (std::vector<std::string>{"0007 - Sindicato B", "0012 - Sindicato dos Comerciários",
                                                    "0007 - Sindicato B", "0012 - Sindicato dos Comerciários"}));
  EXPECT_EQ(ParamSecao(18, "C1", 0), Mes(2));
  EXPECT_EQ(ParamSecao(18, "C1", 2), Mes(2));
}

// A chosen type without a column of its own ends a line without losing the amounts before it.
TEST_F(TContribSind, ALineEndingInATypeWithoutAColumnIsStillPrinted) {
  Contrib(5, 2, 1, 12, 5.0);
  Contrib(5, 2, 6, 12, 6.0);
  DefinirParam("pTipoGRCSCHeck", "1;6");
  RodarContrato(5);
  EXPECT_EQ(Coluna("C2"), (std::vector<std::string>{"5,00"}));
  EXPECT_EQ(Coluna("C7"), (std::vector<std::string>{"0012 - Sindicato dos Comerciários"}));
  // A line of such types alone has nothing to show.
  Contrib(6, 2, 6, 12, 6.0);
  RodarContrato(6);
  EXPECT_TRUE(Coluna("C1").empty());
}

TEST_F(TContribSind, ChosenTypesOnly) {
  for (int T = 1; T <= 5; ++T) Contrib(5, 1, T, 12, T);
  const std::vector<std::pair<const char*, std::vector<std::string>>> Casos = {
      {"1;2", {"1,00", "2,00", "", "", ""}}, {"", {"1,00", "2,00", "3,00", "4,00", "5,00"}}};
  for (const auto& [Tipos, Valores] : Casos) {
    SCOPED_TRACE(Tipos);
    DefinirParam("pTipoGRCSCHeck", Tipos);
    RodarContrato(5);
    ASSERT_EQ(Coluna("C1").size(), 1u);
    const auto P = ParamsSecao(18);
    for (int N = 0; N < 5; ++N) EXPECT_EQ(P["C" + std::to_string(N + 2)], Valores[N]) << N + 1;
  }
}

TEST_F(TContribSind, EveryLineStartsEmptyAndAnEmployeeWithoutRowsTouchesNothing) {
  Contrib(6, 1, 1, 12, 1.0);
  Contrib(6, 2, 2, 12, 2.0);
  InserirFuncionarioUmaVez(8);
  for (const char* N : {"C0", "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9"}) DefinirParam(N, "antes");
  RodarContrato(8);
  EXPECT_TRUE(Coluna("C1").empty());
  for (int S : Secoes()) EXPECT_NE(S, 17);
  for (const char* N : {"C0", "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9"}) EXPECT_EQ(LerParam(N), "antes") << N;

  RodarContrato(6);
  ASSERT_EQ(Coluna("C1").size(), 2u);
  for (int L = 0; L < 2; ++L)
    for (const char* N : {"C0", "C8", "C9"}) EXPECT_EQ(ParamSecao(18, N, L), "") << N << L;
  // The second line had type 2 only: the first line's type-1 amount is gone.
  EXPECT_EQ(ParamSecao(18, "C2", 1), "");
  EXPECT_EQ(ParamSecao(18, "C3", 1), "2,00");
}

TEST_F(TContribSind, OneQueryPerRunRerunForLaterEmployees) {
  Contrib(1, 1, 1, 12, 1.0);
  InserirFuncionarioUmaVez(2);
  Contrib(3, 1, 1, 12, 3.0);
  DefinirParam("pCodigoFuncContr", "");
  Rodar();
  std::vector<std::string> Chamadas;
  for (const auto& E : Eventos("sql"))
    if (E["text"].get<std::string>().rfind("SELECT PC.COMPET", 0) == 0) Chamadas.push_back(E["call"]);
  EXPECT_EQ(Chamadas, (std::vector<std::string>{"ExecutarSQL", "RefreshSQL", "RefreshSQL"}));
  EXPECT_EQ(Coluna("C2"), (std::vector<std::string>{"1,00", "3,00"}));
}

}  // namespace

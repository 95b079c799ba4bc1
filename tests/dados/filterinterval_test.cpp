// Code lists as SQL conditions (FilterInterval) and as membership tests (BitLigado): valid lists,
// ranges and blanks, and lists that try to smuggle SQL in.
#include <gtest/gtest.h>
#include "support/CaseName.h"
#include <memory>
#include <string>
#include <vector>
#include "host/dados/SQL.h"
#include "host/rtl/SysUtils.h"

namespace {

std::string Filtro(const std::string& ALista, const std::string& ACampo = "CodigoEmpresa", int ATipoLista = 0) {
  return FilterInterval({ACampo}, ALista, {1}, true, ATipoLista);
}

struct CasoFiltro {
  const char* Lista;
  const char* Esperado;
};

class ListasValidas : public ::testing::TestWithParam<CasoFiltro> {};

TEST_P(ListasValidas, DaACondicao) {
  EXPECT_EQ(Filtro(GetParam().Lista), GetParam().Esperado) << "lista \"" << GetParam().Lista << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, ListasValidas,
    ::testing::Values(
        CasoFiltro{"1;2;5-9", " AND (CodigoEmpresa IN (1,2) OR CodigoEmpresa BETWEEN 5 AND 9)"},
        CasoFiltro{" 1;2", " AND (CodigoEmpresa IN (1,2))"}, CasoFiltro{"1 ; 2 ", " AND (CodigoEmpresa IN (1,2))"},
        CasoFiltro{"1;;2;", " AND (CodigoEmpresa IN (1,2))"}, CasoFiltro{"3", " AND (CodigoEmpresa IN (3))"},
        CasoFiltro{"\t3\t", " AND (CodigoEmpresa IN (3))"}, CasoFiltro{"007", " AND (CodigoEmpresa IN (7))"},
        CasoFiltro{"5 - 9", " AND (CodigoEmpresa BETWEEN 5 AND 9)"}, CasoFiltro{"5-5", " AND (CodigoEmpresa IN (5))"},
        CasoFiltro{"9;1;5-9;6;2;1", " AND (CodigoEmpresa IN (1,2) OR CodigoEmpresa BETWEEN 5 AND 9)"},
        CasoFiltro{"1-3;2-8;20-30", " AND (CodigoEmpresa BETWEEN 1 AND 8 OR CodigoEmpresa BETWEEN 20 AND 30)"},
        CasoFiltro{"0;2147483647", " AND (CodigoEmpresa IN (0,2147483647))"}, CasoFiltro{"", ""},
        CasoFiltro{"1-5;6-9;10", " AND (CodigoEmpresa BETWEEN 1 AND 10)"},
        CasoFiltro{"1-3;5-6;4", " AND (CodigoEmpresa BETWEEN 1 AND 6)"},
        CasoFiltro{"1-2;4-5", " AND (CodigoEmpresa BETWEEN 1 AND 2 OR CodigoEmpresa BETWEEN 4 AND 5)"},
        CasoFiltro{"   ", ""}, CasoFiltro{";;", ""}, CasoFiltro{" ; ", ""}),
                         [](const auto& I) { return CaseName(I, I.param.Lista); });

TEST(FilterInterval, SemAndCampoQualificadoETiposSindicais) {
  EXPECT_EQ(FilterInterval({"CodigoEmpresa"}, "1", {1}, false, 0), "(CodigoEmpresa IN (1))");
  EXPECT_EQ(FilterInterval({"GC.TIPOGRCS"}, "1;2;3;4;5", {1}, true, 3), " AND (GC.TIPOGRCS IN (1,2,3,4,5))");
  EXPECT_EQ(FilterInterval({"GC.TIPOGRCS"}, "1-2;4", {1}, true, 3),
            " AND (GC.TIPOGRCS IN (4) OR GC.TIPOGRCS BETWEEN 1 AND 2)");
}

struct CasoRuim {
  const char* Lista;
  const char* Item;  // the item the message must name
};

class ListasRuins : public ::testing::TestWithParam<CasoRuim> {};

TEST_P(ListasRuins, LevantamNomeandoOItem) {
  try {
    std::string R = Filtro(GetParam().Lista);
    ADD_FAILURE() << "aceitou \"" << GetParam().Lista << "\" como " << R;
  } catch (const EConvertError& E) {
    EXPECT_NE(E.Message().find(std::string("\"") + GetParam().Item + "\""), std::string::npos) << E.Message();
  }
}

INSTANTIATE_TEST_SUITE_P(Tabela, ListasRuins,
                         ::testing::Values(CasoRuim{"1;2) or 1=1 --", "2) or 1=1 --"},
                                           CasoRuim{"1;2;0 OR 1=1", "0 OR 1=1"}, CasoRuim{"1'", "1'"},
                                           CasoRuim{"9-5", "9-5"}, CasoRuim{"1; 9 - 5 ;2", "9 - 5"},
                                           CasoRuim{"2147483648", "2147483648"},
                                           CasoRuim{"99999999999999999999", "99999999999999999999"},
                                           CasoRuim{"-1", "-1"}, CasoRuim{"+3", "+3"}, CasoRuim{"1.5", "1.5"},
                                           CasoRuim{"1,2", "1,2"}, CasoRuim{"abc", "abc"}, CasoRuim{"5-", "5-"},
                                           CasoRuim{"1-2-3", "1-2-3"}, CasoRuim{"1 2", "1 2"},
                                           CasoRuim{"0x10", "0x10"}),
                         [](const auto& I) { return CaseName(I, I.param.Lista); });

TEST(FilterInterval, CampoQueNaoEIdentificadorLevanta) {
  for (const char* Campo : {"", "Codigo Empresa", "1=1", "CodigoEmpresa;", "GC.", ".X", "a..b", "1abc", "A.1b",
                            "CodigoEmpresa--", "C(1)"})
    EXPECT_THROW(Filtro("1", Campo), EConvertError) << "campo \"" << Campo << "\"";
  EXPECT_EQ(Filtro("1", "_a1.B_2"), " AND (_a1.B_2 IN (1))");
  EXPECT_THROW(FilterInterval({}, "1", {1}, true, 0), EConvertError);
}

TEST(FilterInterval, TiposNaoSuportadosLevantam) {
  EXPECT_THROW(FilterInterval({"CodigoEmpresa"}, "1", {2}, true, 0), EConvertError);
  EXPECT_THROW(FilterInterval({"CodigoEmpresa"}, "1", {}, true, 0), EConvertError);
  EXPECT_THROW(FilterInterval({"CodigoEmpresa"}, "1", {1}, true, 1), EConvertError);
}

struct CasoBit {
  const char* Lista;
  int Codigo;
  bool Esperado;
};

class Bits : public ::testing::TestWithParam<CasoBit> {};

TEST_P(Bits, Responde) {
  EXPECT_EQ(BitLigado(GetParam().Lista, GetParam().Codigo), GetParam().Esperado)
      << "\"" << GetParam().Lista << "\" " << GetParam().Codigo;
}

INSTANTIATE_TEST_SUITE_P(Tabela, Bits,
                         ::testing::Values(CasoBit{"1;2;9", 9, true}, CasoBit{"1;2;10", 1, true},
                                           CasoBit{"10", 1, false}, CasoBit{"1;2;3", 4, false},
                                           CasoBit{"5-9", 5, true}, CasoBit{"5-9", 7, true},
                                           CasoBit{"5-9", 9, true}, CasoBit{"5-9", 10, false},
                                           CasoBit{" 9 ", 9, true}, CasoBit{"abc;9", 9, true},
                                           CasoBit{"1;2) or 1=1 --;3", 3, true}, CasoBit{"1;2) or 1=1 --", 2, false},
                                           CasoBit{"abc", 0, false}, CasoBit{"", 0, false}, CasoBit{";;", 0, false},
                                           CasoBit{"9-5", 7, false}, CasoBit{"x-9", 9, false},
                                           CasoBit{"0", 0, true}, CasoBit{"1;2", -1, false},
                                           CasoBit{"2147483647", 2147483647, true}, CasoBit{"009", 9, true}),
                         [](const auto& I) { return CaseName(I, std::string(I.param.Lista) + "_codigo" + std::to_string(I.param.Codigo)); });

// The conditions run for real: a table of codes 0..20, each list selects exactly the codes
// BitLigado chooses from it, and the injection attempt never reaches the database.
class FiltroNoBanco : public ::testing::Test {
 protected:
  void SetUp() override {
    Conexao = TConexao::AbrirSQLite(":memory:", true);
    Ativa = std::make_unique<TConexaoAtiva>(*Conexao);
    ExecutarSQL("CREATE TABLE Empresa (CodigoEmpresa INTEGER)", Variant(), false);
    for (int I = 0; I <= 20; ++I) ExecutarSQL("INSERT INTO Empresa VALUES (:C)", VarArrayOf({I}), false);
  }
  void TearDown() override {
    Ativa.reset();
    Conexao.reset();
  }
  std::vector<int> Codigos(const std::string& ACondicao) {
    TDataSet* DS = ExecutarSQL("SELECT CodigoEmpresa FROM Empresa WHERE 0 = 0" + ACondicao + " ORDER BY 1", Variant(),
                               true, false);
    std::vector<int> R;
    for (; !DS->Eof(); DS->Next()) R.push_back(DS->FieldByName("CodigoEmpresa").AsInteger());
    DestruirSQL(DS);
    return R;
  }
  std::unique_ptr<TConexao> Conexao;
  std::unique_ptr<TConexaoAtiva> Ativa;
};

TEST_F(FiltroNoBanco, SelecionaOsCodigosDaLista) {
  for (const char* Lista : {"1;2;5-9", " 1;2", "9;1;5-9;6", "1-3;2-8;20-30", "0", "", "15-20;3"}) {
    std::vector<int> Esperado;
    for (int I = 0; I <= 20; ++I)
      if (BitLigado(Lista, I) || Trim(Lista).empty()) Esperado.push_back(I);
    EXPECT_EQ(Codigos(Filtro(Lista)), Esperado) << "lista \"" << Lista << "\"";
  }
}

TEST_F(FiltroNoBanco, TentativaDeInjecaoNaoChegaAoBanco) {
  const long Antes = Conexao->Estatisticas().Executados;
  EXPECT_THROW(Codigos(Filtro("1;2) or 1=1 --")), EConvertError);
  EXPECT_THROW(Codigos(Filtro("1; DROP TABLE Empresa")), EConvertError);
  EXPECT_EQ(Conexao->Estatisticas().Executados, Antes);
  EXPECT_EQ(Codigos("").size(), 21u);
}

}  // namespace

// Thousands of ranges: SQLite refuses an OR chain deeper than 1000, so the condition is a balanced
// tree, and it still selects exactly the codes of the list.
TEST_F(FiltroNoBanco, ThousandsOfRangesBuildAConditionSQLiteAccepts) {
  std::string Lista;
  for (int K = 0; K < 3000; ++K) Lista += std::to_string(K * 10) + "-" + std::to_string(K * 10 + 2) + ";";
  Lista += "15;17";
  const std::string Condicao = FilterInterval({"CodigoEmpresa"}, Lista, {1}, true, 0);
  EXPECT_EQ(Codigos(Condicao), (std::vector<int>{0, 1, 2, 10, 11, 12, 15, 17, 20}));
}

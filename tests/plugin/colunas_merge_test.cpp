// The merged position-and-salary history and the cut to the last rows, driven directly on
// in-memory datasets shaped like the position and salary scripts.
#include <gtest/gtest.h>
#include "support/CaseName.h"
#include <memory>
#include <string>
#include <vector>
#include "nfpaORFichaRegPaisagem/nfpaORFichaRegPaisagem.h"

namespace {

TDateTime D(int AAno, int AMes, int ADia) { return EncodeDate(AAno, AMes, ADia); }

struct TCargo {
  TDateTime Data;
  std::string Descr, Cbo, Motivo;
};
struct TSalario {
  TDateTime Data;
  double Valor;
  int Tipo;
  std::string Motivo;
};
struct TMerged {
  TDateTime Data;
  std::string Descr, Cbo;
  double Valor;
  int Tipo;
  std::string Motivo;
  bool operator==(const TMerged&) const = default;
};

void PrintTo(const TMerged& M, std::ostream* O) {
  *O << "{" << DateToStr(M.Data) << ", " << M.Descr << ", " << M.Cbo << ", " << M.Valor << ", " << M.Tipo << ", \""
     << M.Motivo << "\"}";
}

// Shaped like "FuncCargo11": rows from the latest change to the earliest.
std::unique_ptr<TnClientDataSet> Cargos(const std::vector<TCargo>& ALinhas) {
  auto ds = std::make_unique<TnClientDataSet>();
  ds->FieldDefs().Add("DataInicial", TFieldType::ftDate, 0, true);
  ds->FieldDefs().Add("DescrCargo", TFieldType::ftString, 60, true);
  ds->FieldDefs().Add("Cbo", TFieldType::ftString, 7);
  ds->FieldDefs().Add("DescrMotivo", TFieldType::ftString, 200, true);
  ds->FieldDefs().Add("CodigoCargo", TFieldType::ftString, 10);
  ds->CreateDataSet();
  for (const TCargo& L : ALinhas) {
    ds->Append();
    ds->FieldByName("DataInicial").SetAsDateTime(L.Data);
    ds->FieldByName("DescrCargo").SetAsString(L.Descr);
    ds->FieldByName("Cbo").SetAsString(L.Cbo);
    ds->FieldByName("DescrMotivo").SetAsString(L.Motivo);
    ds->Post();
  }
  ds->First();
  return ds;
}

// Shaped like "FuncSalario10".
std::unique_ptr<TnClientDataSet> Salarios(const std::vector<TSalario>& ALinhas) {
  auto ds = std::make_unique<TnClientDataSet>();
  ds->FieldDefs().Add("DataInicial", TFieldType::ftDate, 0, true);
  ds->FieldDefs().Add("ValorSal", TFieldType::ftFloat, 0, true);
  ds->FieldDefs()[1].Precision = 15;
  ds->FieldDefs()[1].Scale = 2;
  ds->FieldDefs().Add("TipoSalario", TFieldType::ftInteger, 0, true);
  ds->FieldDefs().Add("DescrMotivo", TFieldType::ftString, 200);
  ds->CreateDataSet();
  for (const TSalario& L : ALinhas) {
    ds->Append();
    ds->FieldByName("DataInicial").SetAsDateTime(L.Data);
    ds->FieldByName("ValorSal").SetAsFloat(L.Valor);
    ds->FieldByName("TipoSalario").SetAsInteger(L.Tipo);
    ds->FieldByName("DescrMotivo").SetAsString(L.Motivo);
    ds->Post();
  }
  ds->First();
  return ds;
}

// The report object with the column sources plugged in by hand; the run that would release the
// merged dataset is not involved here, so the fixture does.
class TColunasMerge : public ::testing::Test {
 protected:
  TColunasMerge() : FFicha(&FRelatorio) {}
  ~TColunasMerge() override { delete FFicha.curCargoSalario; }

  void Fontes(const std::vector<TCargo>& ACargos, const std::vector<TSalario>& ASalarios) {
    FCargo = Cargos(ACargos);
    FSalario = Salarios(ASalarios);
    FFicha.curFuncCargo = FCargo.get();
    FFicha.curFuncSalario = FSalario.get();
  }

  std::vector<TMerged> Montar(int ALinhas) {
    FFicha.FLinhas = ALinhas;
    FFicha.MontarCargoSalario();
    std::vector<TMerged> R;
    TDataSet& ds = *FFicha.curCargoSalario;
    for (ds.First(); !ds.Eof(); ds.Next())
      R.push_back({ds.FieldByName("DataInicial").AsDateTime(), ds.FieldByName("DescrCargo").AsString(),
                   ds.FieldByName("Cbo").AsString(), ds.FieldByName("ValorSal").AsFloat(),
                   ds.FieldByName("TipoSalario").AsInteger(), ds.FieldByName("DescrMotivo").AsString()});
    return R;
  }

  TnrwReport FRelatorio;
  TnfpaORFichaRegPaisagem FFicha;
  std::unique_ptr<TnClientDataSet> FCargo, FSalario;
};

struct TCasoMerge {
  const char* Nome;
  std::vector<TCargo> Cargos;
  std::vector<TSalario> Salarios;
  int Linhas;
  std::vector<TMerged> Esperado;  // in key order, earliest first
};

const std::vector<TCargo> CargosBase = {{D(2020, 3, 1), "Analista", "2124-05", "Promoção"},
                                        {D(2019, 1, 1), "Assistente", "4110-10", "Admissão"}};
const std::vector<TSalario> SalariosBase = {{D(2021, 6, 1), 3500.0, 1, "Reajuste"},
                                            {D(2020, 3, 1), 3000.0, 1, "Mérito"},
                                            {D(2019, 1, 1), 2000.0, 1, "Contrato"}};

class TMergeCasos : public TColunasMerge, public ::testing::WithParamInterface<TCasoMerge> {};

TEST_P(TMergeCasos, MergesFromTheLatestAndReadsEarliestFirst) {
  const TCasoMerge& C = GetParam();
  Fontes(C.Cargos, C.Salarios);
  EXPECT_EQ(Montar(C.Linhas), C.Esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, TMergeCasos,
    ::testing::Values(
        TCasoMerge{"TresLinhas", CargosBase, SalariosBase, 16,
                   {{D(2019, 1, 1), "Assistente", "4110-10", 2000.0, 1, "Admissão/Contrato"},
                    {D(2020, 3, 1), "Analista", "2124-05", 3000.0, 1, "Promoção/Mérito"},
                    {D(2021, 6, 1), "Analista", "2124-05", 3500.0, 1, "Reajuste"}}},
        TCasoMerge{"StopsAtFLinhas", CargosBase, SalariosBase, 2,
                   {{D(2020, 3, 1), "Analista", "2124-05", 3000.0, 1, "Promoção/Mérito"},
                    {D(2021, 6, 1), "Analista", "2124-05", 3500.0, 1, "Reajuste"}}},
        TCasoMerge{"EmptyReasonsJoinToSlash",
                   {{D(2022, 2, 1), "Técnico", "3132-05", ""}},
                   {{D(2022, 2, 1), 1800.5, 5, ""}},
                   16,
                   {{D(2022, 2, 1), "Técnico", "3132-05", 1800.5, 5, "/"}}},
        TCasoMerge{"SalaryWithoutRows", CargosBase, {}, 16,
                   {{D(2019, 1, 1), "Assistente", "4110-10", 0.0, 0, "Admissão"},
                    {D(2020, 3, 1), "Analista", "2124-05", 0.0, 0, "Promoção"}}},
        TCasoMerge{"PositionWithoutRows", {}, {{D(2021, 6, 1), 3500.0, 2, "Reajuste"}}, 16,
                   {{D(2021, 6, 1), "", "", 3500.0, 2, "Reajuste"}}},
        TCasoMerge{"BothWithoutRows", {}, {}, 16, {}},
        // The position history ends first: its last row goes on supplying position and date.
        TCasoMerge{"PositionEndsFirst",
                   {{D(2020, 1, 1), "Analista", "2124-05", "Promoção"}},
                   {{D(2021, 6, 1), 3500.0, 1, "Reajuste"},
                    {D(2020, 1, 1), 3000.0, 1, "Mérito"},
                    {D(2019, 1, 1), 2000.0, 4, "Contrato"}},
                   16,
                   {{D(2020, 1, 1), "Analista", "2124-05", 3000.0, 1, "Promoção/Mérito"},
                    {D(2020, 1, 1), "Analista", "2124-05", 2000.0, 4, "Promoção/Contrato"},
                    {D(2021, 6, 1), "Analista", "2124-05", 3500.0, 1, "Reajuste"}}},
        TCasoMerge{"SalaryEndsFirst",
                   {{D(2021, 6, 1), "Gerente", "1421-05", "Promoção"},
                    {D(2019, 1, 1), "Analista", "2124-05", "Admissão"}},
                   {{D(2020, 1, 1), 3000.0, 1, "Mérito"}},
                   16,
                   {{D(2020, 1, 1), "Analista", "2124-05", 3000.0, 1, "Mérito"},
                    {D(2020, 1, 1), "Analista", "2124-05", 3000.0, 1, "Admissão/Mérito"},
                    {D(2021, 6, 1), "Gerente", "1421-05", 3000.0, 1, "Promoção"}}}),
    [](const auto& I) { return std::string(I.param.Nome); });

TEST_F(TColunasMerge, CopiesTheSourceDefinitionsWholeAndFreesOnlyTheReason) {
  Fontes(CargosBase, SalariosBase);
  Montar(16);
  const TFieldDefs& defs = FFicha.curCargoSalario->FieldDefs();
  const std::vector<std::pair<const char*, TDataSet*>> Origem = {
      {"DataInicial", FCargo.get()}, {"DescrCargo", FCargo.get()},     {"Cbo", FCargo.get()},
      {"ValorSal", FSalario.get()},  {"TipoSalario", FSalario.get()}, {"DescrMotivo", FCargo.get()}};
  ASSERT_EQ(defs.Count(), 6);
  for (int I = 0; I < 6; ++I) {
    const TFieldDef& Copia = defs[I];
    const TFieldDef& Fonte = *Origem[static_cast<std::size_t>(I)].second->FieldDefs().Find(Origem[static_cast<std::size_t>(I)].first);
    SCOPED_TRACE(Fonte.Name);
    EXPECT_EQ(Copia.Name, Fonte.Name);
    EXPECT_EQ(Copia.DataType, Fonte.DataType);
    EXPECT_EQ(Copia.Size, Fonte.Size);
    EXPECT_EQ(Copia.Precision, Fonte.Precision);
    EXPECT_EQ(Copia.Scale, Fonte.Scale);
    EXPECT_EQ(Copia.Required, Fonte.Name == "DescrMotivo" ? false : Fonte.Required);
  }
  EXPECT_TRUE(FCargo->FieldDefs().Find("DescrMotivo")->Required) << "the source keeps its own definition";
  EXPECT_EQ(CDS(FFicha.curCargoSalario)->IndexFieldNames(), "DataInicial");
}

TEST_F(TColunasMerge, SecondEmployeeFindsTheSameDatasetEmptied) {
  Fontes(CargosBase, SalariosBase);
  ASSERT_EQ(Montar(16).size(), 3U);
  TDataSet* Primeiro = FFicha.curCargoSalario;
  Fontes({{D(2023, 5, 2), "Motorista", "7825-10", "Admissão"}}, {{D(2023, 5, 2), 2500.0, 1, "Contrato"}});
  EXPECT_EQ(Montar(16), (std::vector<TMerged>{{D(2023, 5, 2), "Motorista", "7825-10", 2500.0, 1, "Admissão/Contrato"}}));
  EXPECT_EQ(FFicha.curCargoSalario, Primeiro);
}

TEST_F(TColunasMerge, SourceLackingAFieldRaisesAndLeavesNothingBehind) {
  Fontes(CargosBase, SalariosBase);
  auto SemCbo = std::make_unique<TnClientDataSet>();
  SemCbo->FieldDefs().Add("DataInicial", TFieldType::ftDate);
  SemCbo->FieldDefs().Add("DescrCargo", TFieldType::ftString, 60);
  SemCbo->FieldDefs().Add("DescrMotivo", TFieldType::ftString, 60);
  SemCbo->CreateDataSet();
  FFicha.curFuncCargo = SemCbo.get();
  FFicha.FLinhas = 16;
  EXPECT_THROW(FFicha.MontarCargoSalario(), ENotFound);
  EXPECT_EQ(FFicha.curCargoSalario, nullptr);
}

// Keeps the last FLinhas rows in the dataset's current order.
struct TCasoManter {
  int Linhas;
  int Total;
  int PrimeiroMantido;  // 1-based position, in key order, of the first row kept
};

class TManterUltimas : public TColunasMerge, public ::testing::WithParamInterface<TCasoManter> {};

TEST_P(TManterUltimas, DropsTheOldestByKeyOrder) {
  const TCasoManter& C = GetParam();
  TnClientDataSet ds;
  ds.FieldDefs().Add("Compet", TFieldType::ftDate);
  ds.CreateDataSet();
  // Loaded latest first, read by competence: the cut must follow the key order, not the load order.
  for (int I = C.Total; I >= 1; --I) {
    ds.Append();
    ds.FieldByName("Compet").SetAsDateTime(D(2023, 1, 1) + 31 * I);
    ds.Post();
  }
  ds.SetIndexFieldNames("Compet");
  FFicha.FLinhas = C.Linhas;
  FFicha.ManterUltimasLinhas(&ds);
  std::vector<TDateTime> Restantes;
  for (ds.First(); !ds.Eof(); ds.Next()) Restantes.push_back(ds.FieldByName("Compet").AsDateTime());
  std::vector<TDateTime> Esperado;
  for (int I = C.PrimeiroMantido; I <= C.Total; ++I) Esperado.push_back(D(2023, 1, 1) + 31 * I);
  EXPECT_EQ(Restantes, Esperado);
}

INSTANTIATE_TEST_SUITE_P(Casos, TManterUltimas,
                         ::testing::Values(TCasoManter{11, 15, 5}, TCasoManter{11, 7, 1}, TCasoManter{11, 11, 1},
                                           TCasoManter{1, 3, 3}, TCasoManter{0, 3, 4}, TCasoManter{5, 0, 1}),
                         [](const auto& I) { return CaseName(I, "linhas" + std::to_string(I.param.Linhas) + "_de" + std::to_string(I.param.Total)); });

}  // namespace

// The merged position-and-salary history and the cut to the last rows, driven directly on
// in-memory datasets shaped like the position and salary scripts.
#include <gtest/gtest.h>
#include "support/CaseName.h"
#include <memory>
#include <string>
#include <vector>
#include "nfpaORFichaRegPaisagem/nfpaORFichaRegPaisagem.h"

namespace {

// Builds a whole day with no time part, so the dates read back from the datasets can be compared
// for exact equality.
TDateTime D(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }

struct TRole {
  TDateTime Data;
  std::string Descr, Cbo, Reason;
};
// One row of the salary source. The case tables fill it by position, so a new or moved field
// changes the meaning of every braced row below.
struct TSalary {
  TDateTime Data;
  double Valor;
  int Tipo;
  std::string Reason;
};
// One row of the merged history. The position fields come from the position source, Valor and Tipo
// from the salary source, and Reason from whichever source changed on that date, or from both
// joined by a slash.
struct TMerged {
  TDateTime Data;
  std::string Descr, Cbo;
  double Valor;
  int Tipo;
  std::string Reason;
  // Compares every field, Valor included, with no tolerance. That works because the amounts are
  // carried over without arithmetic and values such as 1800.5 have an exact binary form.
  bool operator==(const TMerged&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TMerged. The reason is quoted so that an empty one still shows in a failure message.
void PrintTo(const TMerged& M, std::ostream* O) {
  *O << "{" << DateToStr(M.Data) << ", " << M.Descr << ", " << M.Cbo << ", " << M.Valor << ", " << M.Tipo << ", \""
     << M.Reason << "\"}";
}

// Shaped like "FuncCargo11": rows from the latest change to the earliest.
std::unique_ptr<TnClientDataSet> Roles(const std::vector<TRole>& ALines) {
  auto ds = std::make_unique<TnClientDataSet>();
  ds->FieldDefs().Add("DataInicial", TFieldType::ftDate, 0, true);
  ds->FieldDefs().Add("DescrCargo", TFieldType::ftString, 60, true);
  ds->FieldDefs().Add("Cbo", TFieldType::ftString, 7);
  // Required here on purpose: the merged dataset has to drop this flag while the source keeps it,
  // and the definitions test checks both.
  ds->FieldDefs().Add("DescrMotivo", TFieldType::ftString, 200, true);
  // Present in the source but not expected in the merge, which is why the definitions test counts
  // six fields. No row fills it.
  ds->FieldDefs().Add("CodigoCargo", TFieldType::ftString, 10);
  ds->CreateDataSet();
  // The dataset has no index, so the order of ALines is the reading order. Callers must list the
  // latest change first.
  for (const TRole& L : ALines) {
    ds->Append();
    ds->FieldByName("DataInicial").SetAsDateTime(L.Data);
    ds->FieldByName("DescrCargo").SetAsString(L.Descr);
    ds->FieldByName("Cbo").SetAsString(L.Cbo);
    ds->FieldByName("DescrMotivo").SetAsString(L.Reason);
    ds->Post();
  }
  // Posting leaves the cursor on the last row added, the earliest change; the merge is meant to
  // start from the latest.
  ds->First();
  return ds;
}

// Shaped like "FuncSalario10".
std::unique_ptr<TnClientDataSet> Salaries(const std::vector<TSalary>& ALines) {
  auto ds = std::make_unique<TnClientDataSet>();
  ds->FieldDefs().Add("DataInicial", TFieldType::ftDate, 0, true);
  ds->FieldDefs().Add("ValorSal", TFieldType::ftFloat, 0, true);
  // Index 1 is ValorSal, the second definition added. Inserting a field before it would put the
  // precision and scale on the wrong field, and the definitions test compares both with the merged
  // copy.
  ds->FieldDefs()[1].Precision = 15;
  ds->FieldDefs()[1].Scale = 2;
  ds->FieldDefs().Add("TipoSalario", TFieldType::ftInteger, 0, true);
  // Optional here but required in the position source, so the two sources disagree on this flag.
  ds->FieldDefs().Add("DescrMotivo", TFieldType::ftString, 200);
  ds->CreateDataSet();
  for (const TSalary& L : ALines) {
    ds->Append();
    ds->FieldByName("DataInicial").SetAsDateTime(L.Data);
    ds->FieldByName("ValorSal").SetAsFloat(L.Valor);
    ds->FieldByName("TipoSalario").SetAsInteger(L.Tipo);
    ds->FieldByName("DescrMotivo").SetAsString(L.Reason);
    ds->Post();
  }
  ds->First();
  return ds;
}

// The report object with the column sources plugged in by hand; the run that would release the
// merged dataset is not involved here, so the fixture does.
class TMergeColumns : public ::testing::Test {
 protected:
  // The record is handed the address of FReport, which is already constructed because it is
  // declared first.
  TMergeColumns() : FRecord(&FReport) {}
  // Frees the merged dataset while the record still exists. After a merge that threw, the pointer
  // is null and the delete does nothing.
  ~TMergeColumns() override { delete FRecord.curCargoSalario; }

  // Replaces both sources. The assignments free the previous datasets, so the record's raw
  // pointers have to be set again straight after, as done here. A test that calls this twice
  // imitates moving on to the next employee.
  void Fonts(const std::vector<TRole>& ARoles, const std::vector<TSalary>& ASalaries) {
    FRole = Roles(ARoles);
    FSalary = Salaries(ASalaries);
    FRecord.curFuncCargo = FRole.get();
    FRecord.curFuncSalario = FSalary.get();
  }

  // Runs one merge limited to ALines rows and copies the result out by value, so the returned rows
  // stay valid after a later merge empties the dataset.
  std::vector<TMerged> Build(int ALines) {
    // The limit is read from the record, not passed as an argument, so it must be set before the
    // merge runs.
    FRecord.FLinhas = ALines;
    FRecord.MontarCargoSalario();
    std::vector<TMerged> R;
    TDataSet& ds = *FRecord.curCargoSalario;
    // Walks in index order, which is by DataInicial. The merge works from the latest row back, yet
    // the rows come out here earliest first.
    for (ds.First(); !ds.Eof(); ds.Next())
      R.push_back({ds.FieldByName("DataInicial").AsDateTime(), ds.FieldByName("DescrCargo").AsString(),
                   ds.FieldByName("Cbo").AsString(), ds.FieldByName("ValorSal").AsFloat(),
                   ds.FieldByName("TipoSalario").AsInteger(), ds.FieldByName("DescrMotivo").AsString()});
    return R;
  }

  // Declared before FRecord so that it is constructed first and destroyed last; the record keeps
  // working with this report.
  TnrwReport FReport;
  TnfpaORFichaRegPaisagem FRecord;
  // Owners of the two sources. The record only borrows them through curFuncCargo and
  // curFuncSalario.
  std::unique_ptr<TnClientDataSet> FRole, FSalary;
};

// Lines goes to FLinhas. The value 16 used in most cases is well above the three rows that the
// largest result holds, so only the case with 2 is really limited.
struct TMergeCase {
  const char* Nome;
  std::vector<TRole> Roles;
  std::vector<TSalary> Salaries;
  int Lines;
  std::vector<TMerged> Expected;  // in key order, earliest first
};

// Latest first, as the source order requires. Both dates also occur in BaseSalaries, so each of
// these rows merges with a salary row and their reasons are joined.
const std::vector<TRole> BaseRoles = {{D(2020, 3, 1), "Analista", "2124-05", "Promoção"},
                                      {D(2019, 1, 1), "Assistente", "4110-10", "Admissão"}};
// The 2021 row has no position change of its own. It takes the position still in force, Analista,
// and shows its own reason alone, without a slash.
const std::vector<TSalary> BaseSalaries = {{D(2021, 6, 1), 3500.0, 1, "Reajuste"},
                                           {D(2020, 3, 1), 3000.0, 1, "Mérito"},
                                           {D(2019, 1, 1), 2000.0, 1, "Contrato"}};

class TMergeCases : public TMergeColumns, public ::testing::WithParamInterface<TMergeCase> {};

// With a limit of 2, the three possible rows of the base data shrink to 2021 and 2020. The merge
// starts at the latest date, so it is the 2019 row that is never reached.
TEST_P(TMergeCases, MergesFromTheLatestAndReadsEarliestFirst) {
  const TMergeCase& C = GetParam();
  Fonts(C.Roles, C.Salaries);
  EXPECT_EQ(Build(C.Lines), C.Expected);
}

// In SalaryEndsFirst the 2021 position comes out first, with the 3000 salary behind it and only
// its own reason. The 2020 salary is then later than the 2019 position, giving "Mérito" alone.
// Finally the salary source has ended, so its last row goes on supplying date and amount, giving
// "Admissão/Mérito" on the same 2020 date. Rows with equal dates are expected in the order they
// were added, since the comparison covers the sequence.
INSTANTIATE_TEST_SUITE_P(
    Cases, TMergeCases,
    ::testing::Values(TMergeCase{"TresLinhas",
                                 BaseRoles,
                                 BaseSalaries,
                                 16,
                                 {{D(2019, 1, 1), "Assistente", "4110-10", 2000.0, 1, "Admissão/Contrato"},
                                  {D(2020, 3, 1), "Analista", "2124-05", 3000.0, 1, "Promoção/Mérito"},
                                  {D(2021, 6, 1), "Analista", "2124-05", 3500.0, 1, "Reajuste"}}},
                      TMergeCase{"StopsAtFLinhas",
                                 BaseRoles,
                                 BaseSalaries,
                                 2,
                                 {{D(2020, 3, 1), "Analista", "2124-05", 3000.0, 1, "Promoção/Mérito"},
                                  {D(2021, 6, 1), "Analista", "2124-05", 3500.0, 1, "Reajuste"}}},
                      TMergeCase{"EmptyReasonsJoinToSlash",
                                 {{D(2022, 2, 1), "Técnico", "3132-05", ""}},
                                 {{D(2022, 2, 1), 1800.5, 5, ""}},
                                 16,
                                 {{D(2022, 2, 1), "Técnico", "3132-05", 1800.5, 5, "/"}}},
                      TMergeCase{"SalaryWithoutRows",
                                 BaseRoles,
                                 {},
                                 16,
                                 {{D(2019, 1, 1), "Assistente", "4110-10", 0.0, 0, "Admissão"},
                                  {D(2020, 3, 1), "Analista", "2124-05", 0.0, 0, "Promoção"}}},
                      TMergeCase{"PositionWithoutRows",
                                 {},
                                 {{D(2021, 6, 1), 3500.0, 2, "Reajuste"}},
                                 16,
                                 {{D(2021, 6, 1), "", "", 3500.0, 2, "Reajuste"}}},
                      TMergeCase{"BothWithoutRows", {}, {}, 16, {}},
                      // The position history ends first: its last row goes on supplying position and date.
                      TMergeCase{"PositionEndsFirst",
                                 {{D(2020, 1, 1), "Analista", "2124-05", "Promoção"}},
                                 {{D(2021, 6, 1), 3500.0, 1, "Reajuste"},
                                  {D(2020, 1, 1), 3000.0, 1, "Mérito"},
                                  {D(2019, 1, 1), 2000.0, 4, "Contrato"}},
                                 16,
                                 {{D(2020, 1, 1), "Analista", "2124-05", 3000.0, 1, "Promoção/Mérito"},
                                  {D(2020, 1, 1), "Analista", "2124-05", 2000.0, 4, "Promoção/Contrato"},
                                  {D(2021, 6, 1), "Analista", "2124-05", 3500.0, 1, "Reajuste"}}},
                      TMergeCase{"SalaryEndsFirst",
                                 {{D(2021, 6, 1), "Gerente", "1421-05", "Promoção"},
                                  {D(2019, 1, 1), "Analista", "2124-05", "Admissão"}},
                                 {{D(2020, 1, 1), 3000.0, 1, "Mérito"}},
                                 16,
                                 {{D(2020, 1, 1), "Analista", "2124-05", 3000.0, 1, "Mérito"},
                                  {D(2020, 1, 1), "Analista", "2124-05", 3000.0, 1, "Admissão/Mérito"},
                                  {D(2021, 6, 1), "Gerente", "1421-05", 3000.0, 1, "Promoção"}}}),
    [](const auto& I) { return std::string(I.param.Nome); });

TEST_F(TMergeColumns, CopiesTheSourceDefinitionsWholeAndFreesOnlyTheReason) {
  Fonts(BaseRoles, BaseSalaries);
  Build(16);
  const TFieldDefs& defs = FRecord.curCargoSalario->FieldDefs();
  // Listed in the order the merged definitions must have. DescrMotivo exists in both sources and
  // is compared with the position one, whose Required flag differs from the salary one.
  const std::vector<std::pair<const char*, TDataSet*>> Origin = {
      {"DataInicial", FRole.get()}, {"DescrCargo", FRole.get()},    {"Cbo", FRole.get()},
      {"ValorSal", FSalary.get()},  {"TipoSalario", FSalary.get()}, {"DescrMotivo", FRole.get()}};
  // Fatal on purpose, because the loop below indexes six definitions.
  ASSERT_EQ(defs.Count(), 6);
  for (int I = 0; I < 6; ++I) {
    const TFieldDef& Copy = defs[I];
    const TFieldDef& Font =
        *Origin[static_cast<std::size_t>(I)].second->FieldDefs().Find(Origin[static_cast<std::size_t>(I)].first);
    SCOPED_TRACE(Font.Name);
    EXPECT_EQ(Copy.Name, Font.Name);
    EXPECT_EQ(Copy.DataType, Font.DataType);
    EXPECT_EQ(Copy.Size, Font.Size);
    EXPECT_EQ(Copy.Precision, Font.Precision);
    EXPECT_EQ(Copy.Scale, Font.Scale);
    // The single permitted difference. The position source has the flag set, so a plain copy of
    // the definition would fail here.
    EXPECT_EQ(Copy.Required, Font.Name == "DescrMotivo" ? false : Font.Required);
  }
  EXPECT_TRUE(FRole->FieldDefs().Find("DescrMotivo")->Required) << "the source keeps its own definition";
  // This key is what turns rows added from the latest back into a history read from the earliest.
  EXPECT_EQ(CDS(FRecord.curCargoSalario)->IndexFieldNames(), "DataInicial");
}

TEST_F(TMergeColumns, SecondEmployeeFindsTheSameDatasetEmptied) {
  Fonts(BaseRoles, BaseSalaries);
  // The first merge must leave three rows, otherwise the second could not prove that they were
  // removed: leftovers would make four rows instead of one.
  ASSERT_EQ(Build(16).size(), 3U);
  // Kept to show that the second merge reuses the object. Other code may hold this pointer, so
  // emptying the dataset is not the same as replacing it.
  TDataSet* First = FRecord.curCargoSalario;
  Fonts({{D(2023, 5, 2), "Motorista", "7825-10", "Admissão"}}, {{D(2023, 5, 2), 2500.0, 1, "Contrato"}});
  // The extra parentheses keep the commas of the braced list from being taken as macro arguments.
  EXPECT_EQ(Build(16), (std::vector<TMerged>{{D(2023, 5, 2), "Motorista", "7825-10", 2500.0, 1, "Admissão/Contrato"}}));
  EXPECT_EQ(FRecord.curCargoSalario, First);
}

TEST_F(TMergeColumns, SourceLackingAFieldRaisesAndLeavesNothingBehind) {
  Fonts(BaseRoles, BaseSalaries);
  // A position source without Cbo, one of the fields the merge copies. The salary source from
  // Fonts stays complete, so the missing field is the only possible cause of the exception.
  auto WithoutCbo = std::make_unique<TnClientDataSet>();
  WithoutCbo->FieldDefs().Add("DataInicial", TFieldType::ftDate);
  WithoutCbo->FieldDefs().Add("DescrCargo", TFieldType::ftString, 60);
  WithoutCbo->FieldDefs().Add("DescrMotivo", TFieldType::ftString, 60);
  WithoutCbo->CreateDataSet();
  FRecord.curFuncCargo = WithoutCbo.get();
  FRecord.FLinhas = 16;
  EXPECT_THROW(FRecord.MontarCargoSalario(), ENotFound);
  // A half-built dataset must not be stored, or a later call would take it for a finished one.
  EXPECT_EQ(FRecord.curCargoSalario, nullptr);
}

// Keeps the last FLinhas rows in the dataset's current order.
struct TKeepCase {
  int Lines;
  int Total;
  int FirstKept;  // 1-based position, in key order, of the first row kept
};

// Uses the merge fixture only for its ready-made record; the position and salary sources stay
// unset.
class TKeepLast : public TMergeColumns, public ::testing::WithParamInterface<TKeepCase> {};

TEST_P(TKeepLast, DropsTheOldestByKeyOrder) {
  const TKeepCase& C = GetParam();
  TnClientDataSet ds;
  ds.FieldDefs().Add("Compet", TFieldType::ftDate);
  ds.CreateDataSet();
  // Loaded latest first, read by competence: the cut must follow the key order, not the load order.
  for (int I = C.Total; I >= 1; --I) {
    ds.Append();
    ds.FieldByName("Compet").SetAsDateTime(D(2023, 1, 1) + 31 * I);
    ds.Post();
  }
  // Has to come before the cut. Without the key the dataset would read latest first and the cut
  // would keep the wrong end.
  ds.SetIndexFieldNames("Compet");
  FRecord.FLinhas = C.Lines;
  FRecord.ManterUltimasLinhas(&ds);
  std::vector<TDateTime> Remaining;
  for (ds.First(); !ds.Eof(); ds.Next()) Remaining.push_back(ds.FieldByName("Compet").AsDateTime());
  std::vector<TDateTime> Expected;
  // When FirstKept is greater than Total the loop adds nothing, which is how the cases expect an
  // empty dataset.
  for (int I = C.FirstKept; I <= C.Total; ++I) Expected.push_back(D(2023, 1, 1) + 31 * I);
  EXPECT_EQ(Remaining, Expected);
}

// FirstKept is Total - Lines + 1, but at least 1. For 11 of 15 rows that is 5, so four rows go.
// For 11 of 7 it would be -3 and becomes 1, so nothing goes. A limit of 0 on 3 rows gives 4, past
// the end, and an empty source stays empty.
INSTANTIATE_TEST_SUITE_P(Cases, TKeepLast,
                         ::testing::Values(TKeepCase{11, 15, 5}, TKeepCase{11, 7, 1}, TKeepCase{11, 11, 1},
                                           TKeepCase{1, 3, 3}, TKeepCase{0, 3, 4}, TKeepCase{5, 0, 1}),
                         [](const auto& I) {
                           return CaseName(
                               I, "linhas" + std::to_string(I.param.Lines) + "_de" + std::to_string(I.param.Total));
                         });

}  // namespace

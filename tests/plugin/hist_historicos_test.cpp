// The history printer as a whole: fixed order of the blocks, selection by code, one dataset per
// block for the run, the page-fit rule before headings, the last-two scripts and the professor test.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "PluginFixture.h"
#include "nfpaORFichaRegPaisagem/Contexto.h"
#include "nfpaORFichaRegPaisagem/nfpaORFichaRegPaisagem.h"

namespace {

// The tests here look at which sections were printed and which scripts were run, in what order,
// rather than at the texts of the lines. The row helpers take the contract number, because most of
// these tests depend on how one employee follows another.
class THistories : public TRecordTest {
 protected:
  void SetUp() override {
    TRecordTest::SetUp();
    InsertCompany(1);
    DefineParam("pImprimirRodape", "0");  // no compact columns: only the histories' own calls remain
    Exec("INSERT INTO Motivo VALUES (1, 'Admissão'); INSERT INTO CausaRescisao VALUES (5, 'Pedido');");
  }
  // History sections only (the record's own sections are 8 to 10).
  std::vector<int> HistSections() const {
    std::vector<int> R;
    for (int S : Sections())
      if (S >= 11) R.push_back(S);
    return R;
  }
  // Returns how a script was run each time, in order, so a test can tell the first opening of a
  // dataset from a later refresh of it.
  std::vector<std::string> Calls(const std::string& AScript) const {
    std::vector<std::string> R;
    for (const auto& E : Events("sql"))
      if (E["text"] == AScript) R.push_back(E["call"]);
    return R;
  }
  void Salario(int AContract, const std::string& AData, double AValue, int AType = 1) {
    Insert("FuncSalario", {{"CodigoEmpresa", 1},
                           {"CodigoFuncContr", AContract},
                           {"DataInicial", AData},
                           {"ValorSal", AValue},
                           {"TipoSalario", AType},
                           {"CodigoMotivo", 1}});
  }
  void Cargo(int AContract, const std::string& AData) {
    Insert("FuncCargo", {{"CodigoEmpresa", 1},
                         {"CodigoFuncContr", AContract},
                         {"DataInicial", AData},
                         {"CodigoCargo", "1"},
                         {"CodigoMotivo", 1}});
  }
  void Termination(int AContract) {
    Insert("Rescisao", {{"CodigoEmpresa", 1},
                        {"CodigoFuncContr", AContract},
                        {"DataResc", "2023-05-31"},
                        {"CodigoCausa", 5},
                        {"TipoAfastCaged", "31"}});
  }
  void Escala(int AContract, const std::string& AData) {
    Insert("FuncEscala",
           {{"CodigoEmpresa", 1}, {"CodigoFuncContr", AContract}, {"DataInicial", AData}, {"CodigoEscala", 1}});
  }
  // A teaching contract makes the employee a professor while the report defines pRelatorioProfessor.
  void TeacherContract(int AContract, const std::string& AData, double AValue, int AMinutes) {
    Exec("INSERT INTO ProfTipoAula VALUES (1, 'Regular') ON CONFLICT DO NOTHING");
    Insert("FuncContratoProf", {{"CodigoEmpresa", 1},
                                {"CodigoFuncContr", AContract},
                                {"DataInicial", AData},
                                {"CodigoProfTipoAula", 1},
                                {"ValorAula", AValue},
                                {"CodigoMotivo", 1},
                                {"QtdeHoraDiaria", AMinutes}});
  }
  // One dated day of the employee's current schedule (schedule 1), for the weekly table.
  void ScheduleDay(const std::string& AData) {
    Insert("EscalaData", {{"CodigoEscala", 1}, {"Data", AData}, {"Seq", 1}, {"TipoHorario", 2}});
  }
};

// The list asks for 14, 1 and 5 in that order, but the sections come out as salary, position and
// termination. The list only selects blocks and does not arrange them.
TEST_F(THistories, FixedOrderWhateverTheOrderOfTheList) {
  InsertEmployee(1, 1);
  Salario(1, "2020-01-02", 1000);
  Cargo(1, "2020-01-02");
  Termination(1);
  DefineParam("pTipoCons", "14;1;5");
  RunProgram();
  EXPECT_EQ(HistSections(), (std::vector<int>{11, 12, 19, 20, 31, 32}));
}

// The employee has a salary, so a search for the character 1 inside 10, 12 or 13 would wrongly
// print sections 11 and 12. Codes 12 and 13 select no history, and neither does an empty list.
TEST_F(THistories, CodesAreMatchedWhole) {
  InsertEmployee(1, 1);
  Salario(1, "2020-01-02", 1000);
  ScheduleDay("2024-01-07");
  const std::vector<std::pair<const char*, std::vector<int>>> Cases = {
      {"10", {29, 30}}, {"1", {11, 12}}, {"12;13", {}}, {"12", {}}, {"", {}}};
  for (const auto& [List, ExpectedOnes] : Cases) {
    SCOPED_TRACE(List);
    DefineParam("pTipoCons", List);
    RunProgram();
    EXPECT_EQ(HistSections(), ExpectedOnes);
  }
}

TEST_F(THistories, NothingChosenOpensNothing) {
  InsertEmployee(1, 1);
  Salario(1, "2020-01-02", 1000);
  DefineParam("pTipoCons", "12;13");
  RunProgram();
  EXPECT_TRUE(HistSections().empty());
  // An empty page is not enough: the salary script must not be run either, since its block was not
  // asked for.
  for (const std::string& S : Sqls()) EXPECT_NE(S, "FuncSalario05");
}

// Employee 1 has no positions, yet the dataset is opened for that employee and then refreshed for
// the other two. The termination dataset behaves the same although employee 3 alone has a row, so
// opening does not wait for the first employee with data.
TEST_F(THistories, OneDatasetPerBlockRefreshedForLaterEmployees) {
  InsertEmployee(1, 1);  // no position rows
  InsertEmployee(1, 2);
  InsertEmployee(1, 3);
  Cargo(2, "2021-01-01");
  Cargo(3, "2021-01-01");
  Cargo(3, "2022-01-01");
  Termination(3);
  DefineParam("pTipoCons", "5;14");
  RunProgram();
  EXPECT_EQ(Calls("FuncCargo06"), (std::vector<std::string>{"ExecutarSQL", "RefreshSQL", "RefreshSQL"}));
  EXPECT_EQ(Calls("Rescisao14"), (std::vector<std::string>{"ExecutarSQL", "RefreshSQL", "RefreshSQL"}));
  // Employee 1 prints nothing, employee 2 one position, and employee 3 two positions and the
  // termination. The heading 19 is repeated for each employee with rows but not for each row.
  EXPECT_EQ(HistSections(), (std::vector<int>{19, 20, 19, 20, 20, 31, 32}));
}

TEST_F(THistories, PageEndComesBeforeTheHeadingThatDoesNotFit) {
  InsertEmployee(1, 1);
  Cargo(1, "2021-01-01");
  Salario(1, "2020-01-02", 1000);
  DefineParam("pTipoCons", "1;5");
  // Only the position heading is made not to fit, so one run shows both outcomes: the salary
  // heading goes straight onto the page, the position heading is preceded by a page end.
  DoesNotFit(19);
  RunProgram();
  const auto& Ev = Events();
  // Gives the index of the first event that matches, or the number of events when there is none.
  // The predicates test the event's kind before reading its other fields, since those differ from
  // one kind to another.
  auto Pos = [&](auto APred) { return std::find_if(Ev.begin(), Ev.end(), APred) - Ev.begin(); };
  const auto LFit11 = Pos([](const nlohmann::json& E) { return E["ev"] == "fit" && E["sections"][0] == 11; });
  const auto LFit19 = Pos([](const nlohmann::json& E) { return E["ev"] == "fit" && E["sections"][0] == 19; });
  const auto LSec11 = Pos([](const nlohmann::json& E) { return E["ev"] == "section" && E["n"] == 11; });
  const auto LSec19 = Pos([](const nlohmann::json& E) { return E["ev"] == "section" && E["n"] == 19; });
  // A missing event would give an index past the end, so this is asserted before Ev is read at
  // LFit19.
  ASSERT_LT(LFit19, static_cast<long>(Ev.size()));
  EXPECT_EQ(Ev[LFit11]["sections"], nlohmann::json::array({11, 1}));
  EXPECT_EQ(Ev[LFit11]["answer"], true);
  EXPECT_EQ(Ev[LFit11 + 1]["ev"], "section");  // a heading that fits gets no page end
  EXPECT_EQ(LSec11, LFit11 + 1);
  EXPECT_EQ(Ev[LFit19]["sections"], nlohmann::json::array({19, 1}));
  EXPECT_EQ(Ev[LFit19]["answer"], false);
  EXPECT_EQ(Ev[LFit19 + 1]["ev"], "pageend");
  // The three events must follow each other directly: the failed fit test, the page end, then the
  // heading. A page end placed after the heading would leave the heading alone at the foot of the
  // page.
  EXPECT_EQ(LSec19, LFit19 + 2);
  // The only page end inside the record is the one the heading asked for.
  const auto LSec20 = Pos([](const nlohmann::json& E) { return E["ev"] == "section" && E["n"] == 20; });
  EXPECT_EQ(
      std::count_if(Ev.begin(), Ev.begin() + LSec20, [](const nlohmann::json& E) { return E["ev"] == "pageend"; }), 1);
}

TEST_F(THistories, LastTwoScriptsFollowTheOption) {
  InsertEmployee(1, 1);
  Salario(1, "2019-01-01", 900);
  Salario(1, "2020-01-01", 1000);
  Salario(1, "2021-01-01", 1200);
  DefineParam("pListarHistorico", "1");
  DefineParam("pTipoCons", "1;5;10;14");
  RunProgram();
  // Codes 1 and 5 switch to their last-two scripts, while 10 and 14 keep the script they have. The
  // position script is expected although the employee has no positions, because it runs before it
  // is known whether there are rows.
  const std::vector<std::string> S = Sqls();
  for (const char* N :
       {"FuncSalarioUltimosDoisHistoricos", "FuncCargoUltimosDoisHistoricos", "FuncEscala07", "Rescisao14"})
    EXPECT_NE(std::find(S.begin(), S.end(), N), S.end()) << N;
  for (const char* N : {"FuncSalario05", "FuncCargo06"}) EXPECT_EQ(std::find(S.begin(), S.end(), N), S.end()) << N;
  // The first of the two lines compares with nothing shown, so it claims no change.
  EXPECT_EQ(SectionParam(12, "C3", 0), "");
  // The 900 line is left out, so the two lines are 1000 and 1200, and the rise from one to the
  // other is 20.
  EXPECT_EQ(SectionParam(12, "C3", 1), nFormatStr("TR(3,2);AR;ED;FJD,SL,SM;MP(99Z,ZZ)", Variant(20.0)));
}

TEST(NomeSQLHistorico, FullAndLastTwoScripts) {
  struct TCase {
    TnTipoHistorico Tipo;
    const char* All;
    const char* LastTwo;
  };
  // The weekly hours and the termination have the same name in both columns, so the option makes
  // no difference to them. A new kind of history needs a row here with both names.
  const TCase Cases[] = {
      {nthSalario, "FuncSalario05", "FuncSalarioUltimosDoisHistoricos"},
      {nthAfastamento, "Afastamento16", "AfastamentoUltimosDoisHistoricos"},
      {nthFerias, "", ""},
      {nthCargo, "FuncCargo06", "FuncCargoUltimosDoisHistoricos"},
      {nthEscala, "FuncEscala06", "FuncEscalaUltimosDoisHistoricos"},
      {nthLocal, "FuncLocal07", "FuncLocalUltimosDoisHistoricos"},
      {nthEstabilidade, "FuncEstabil05", "FuncEstabilUltimosDoisHistoricos"},
      {nthAnotacao, "FuncAnotacao02", "FuncAnotacaoUltimosDoisHistoricos"},
      {nthCargaHoraria, "FuncEscala07", "FuncEscala07"},
      {nthAdicional, "FuncAdicional03", "FuncAdicionalUltimosDoisHistoricos"},
      {nthRescisao, "Rescisao14", "Rescisao14"},
  };
  TnrwReport R;
  TnfpaORFichaRegPaisagem F(&R);
  // The option is set directly on the object, so no report has to run. Both values are tried in
  // turn on the same object, which shows that the name follows the current option and is not kept
  // from an earlier call.
  for (const TCase& C : Cases) {
    F.FListarHistoricoUltimosDois = false;
    EXPECT_EQ(F.NomeSQLHistorico(C.Tipo), C.All) << int(C.Tipo);
    F.FListarHistoricoUltimosDois = true;
    EXPECT_EQ(F.NomeSQLHistorico(C.Tipo), C.LastTwo) << int(C.Tipo);
  }
}

// ---- Professor test -----------------------------------------------------------------------

TEST_F(THistories, ProfessorTestAtCodes1_6And10) {
  // Contract 1 teaches, contract 2 does not; both have salary, schedule and weekly rows.
  for (int ContractNo : {1, 2}) {
    InsertEmployee(1, ContractNo);
    Salario(ContractNo, "2020-01-02", 1000);
    Escala(ContractNo, "2020-01-02");
  }
  ScheduleDay("2024-01-07");
  TeacherContract(1, "2020-01-02", 40, 600);
  TeacherContract(1, "2021-02-01", 45, 720);
  struct TCase {
    const char* Contrato;
    const char* List;
    std::vector<int> ExpectedOnes;
  };
  // For the teacher, code 1 prints class pay, code 10 prints class hours and code 6 prints
  // nothing, although a schedule row exists. The other employee gets the ordinary blocks for the
  // same codes. The teacher's two contract rows explain the doubled 38 and 28.
  const TCase WithParameter[] = {
      {"1", "6;10", {27, 28, 28}}, {"1", "6", {}},
      {"1", "1", {37, 38, 38}},    {"1", "1;6;10", {37, 38, 38, 27, 28, 28}},
      {"2", "10", {29, 30}},       {"2", "1;6;10", {11, 12, 21, 22, 29, 30}},
  };
  for (const TCase& K : WithParameter) {
    SCOPED_TRACE(std::string(K.Contrato) + " / " + K.List);
    DefineParam("pCodigoFuncContr", K.Contrato);
    DefineParam("pTipoCons", K.List);
    RunProgram();
    EXPECT_EQ(HistSections(), K.ExpectedOnes);
  }
  // Without the parameter nobody is a professor and the teaching-contract rows are never read.
  RemoveParam("pRelatorioProfessor");
  DefineParam("pCodigoFuncContr", "1");
  DefineParam("pTipoCons", "1;6;10");
  RunProgram();
  EXPECT_EQ(HistSections(), (std::vector<int>{11, 12, 21, 22, 29, 30}));
  for (const std::string& S : Sqls()) EXPECT_EQ(S.find("FuncContratoProf"), std::string::npos) << S;
}

// The teacher stands between two ordinary employees, so the answer has to change on entering
// employee 2 and change back on leaving. A test that only asked whether there are teaching rows at
// all would print 37 and 38 for everyone.
TEST_F(THistories, ProfessorFoundByKeyAmongSeveralEmployees) {
  InsertEmployee(1, 1);
  InsertEmployee(1, 2);
  InsertEmployee(1, 3);
  TeacherContract(2, "2020-01-02", 40, 600);
  Salario(1, "2020-01-02", 1000);
  Salario(3, "2020-01-02", 1000);
  DefineParam("pTipoCons", "1");
  RunProgram();
  EXPECT_EQ(HistSections(), (std::vector<int>{11, 12, 37, 38, 11, 12}));
  // Opened once for the whole run, from the rows of the selected employees.
  const std::vector<std::string> S = Sqls();
  EXPECT_EQ(std::count_if(S.begin(), S.end(),
                          [](const std::string& T) { return T.find("FuncContratoProf") != std::string::npos; }),
            1);
}

// The parameter alone decides whether the teaching-contract rows are consulted at all, even when
// something has opened them.
TEST(TesteProfessor, NeedsTheParameterAndTheEmployeesRow) {
  // Builds an empty dataset in memory with just the two fields that identify an employee, so no
  // database is needed here.
  auto Keys = [](TnClientDataSet& D) {
    D.FieldDefs().Add("CodigoEmpresa", TFieldType::ftInteger);
    D.FieldDefs().Add("CodigoFuncContr", TFieldType::ftInteger);
    D.CreateDataSet();
  };
  auto Linha = [](TnClientDataSet& D, int ACompany, int AContract) {
    D.Append();
    D.FieldByName("CodigoEmpresa").SetAsInteger(ACompany);
    D.FieldByName("CodigoFuncContr").SetAsInteger(AContract);
    D.Post();
  };
  TnClientDataSet Employees, Contratos;
  Keys(Employees);
  Keys(Contratos);
  Linha(Employees, 1, 7);
  Linha(Employees, 1, 8);
  Linha(Contratos, 1, 8);
  // The index covers company and contract together, matching the pair that identifies the current
  // employee. The cursor of Employees then starts on contract 7, which has no teaching row;
  // contract 8 has one.
  Contratos.SetIndexFieldNames("CodigoEmpresa;CodigoFuncContr");
  Employees.First();
  TnrwReport R;
  R.SetDataSet(&Employees);
  TnfpaORFichaRegPaisagem F(&R);
  TContexto C;
  EXPECT_FALSE(F.TesteProfessor(C));  // not opened
  F.FCurFuncContratoProf = &Contratos;
  // The cursor moves to contract 8 before the next check, so the missing parameter is the one
  // reason left for a negative answer. Once the parameter is added, the same employee must give a
  // positive one.
  Employees.Next();
  EXPECT_FALSE(F.TesteProfessor(C));  // opened, but the report has no such parameter
  TParamDef Def;
  Def.Name = "pRelatorioProfessor";
  R.GetParams().Add(Def);
  EXPECT_TRUE(F.TesteProfessor(C));
  // Back on contract 7 with the parameter defined and the rows opened, the answer must be negative
  // again, so it depends on the current employee and not on the previous call.
  Employees.First();
  EXPECT_FALSE(F.TesteProfessor(C));
  // The dataset is a local of this test and F only borrows it. Clearing the pointer means that F
  // holds no dataset of ours when it is destroyed.
  F.FCurFuncContratoProf = nullptr;
}

}  // namespace

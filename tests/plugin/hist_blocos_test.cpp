// The script-based and teaching-contract blocks: salary with its change in per cent, class pay,
// positions, leaves, vacations, schedules, workplaces, stability periods and class hours.
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <tuple>
#include <vector>
#include "PluginFixture.h"
#include "host/dados/Rotinas.h"

namespace {

// The expected texts are built with these masks, so they have to stay equal to the masks the
// report prints with. If a mask changes there and not here, the comparisons fail even though the
// amounts are right.
const char* const MascaraValor = "TR(11,2);AR;ED;FSM,JD;MP(99.999.999.99Z,ZZ)";
const char* const MascaraPercentual = "TR(3,2);AR;ED;FJD,SL,SM;MP(99Z,ZZ)";
const char* const MascaraHoras = "THM;AL;EL;MP(HHH:NN)";

// Each test picks its blocks with pTipoCons, runs the program once or more and reads the recorded
// events back. A block shows up as a heading section followed by one line section per row, such as
// 11 then 12 for salary, and the C1, C2 and later values are the parameters recorded with a
// section.
class TBlocks : public TRecordTest {
 protected:
  // Company 1 and its employee 1 exist before every test, so a test inserts an employee only when
  // it needs a second one. The lookup rows give texts to the codes used below: reason 2 reads
  // Promoção, class type 2 reads Reforço and vacation type 1 reads Individual.
  void SetUp() override {
    TRecordTest::SetUp();
    InsertCompany(1);
    DefineParam("pImprimirRodape", "0");
    Exec(
        "INSERT INTO Motivo VALUES (1, 'Admissão'); INSERT INTO Motivo VALUES (2, 'Promoção');"
        "INSERT INTO ProfTipoAula VALUES (1, 'Regular'); INSERT INTO ProfTipoAula VALUES (2, 'Reforço');"
        "INSERT INTO TipoFerias VALUES (1, 'Individual');");
    InsertEmployee(1, 1);
  }
  // Adds a salary line for employee 1. The effect date repeats the initial date, which is why C1
  // and C9 carry the same text in the first test. Lines that share a date need different ASeq
  // values to stay apart and in order.
  void Salario(const std::string& AData, double AValue, int AType = 1, int ASeq = 1) {
    Insert("FuncSalario", {{"CodigoEmpresa", 1},
                           {"CodigoFuncContr", 1},
                           {"DataInicial", AData},
                           {"Seq", ASeq},
                           {"ValorSal", AValue},
                           {"TipoSalario", AType},
                           {"CodigoMotivo", 2},
                           {"CodigoEstrutSal", "E1"},
                           {"CodigoTabSal", "T1"},
                           {"DataEfeito", AData}});
  }
  // Collects one parameter from every printing of a section, in printing order, so a whole column
  // can be compared at once. A section that was not printed gives an empty vector, so take an
  // element with an index or front() only where the section is known to have been printed.
  std::vector<std::string> Column(int ASection, const std::string& AParam) const {
    std::vector<std::string> R;
    for (const auto& E : Events())
      if (E["ev"] == "section" && E["n"] == ASection) R.push_back(E["params"][AParam]);
    return R;
  }
  // The comparison yields 0 or 1 and is added to N, so the result is how often the section was
  // printed. It is used to show that a heading appears once however many lines follow it.
  int Count(int ASection) const {
    int N = 0;
    for (int S : Sections()) N += S == ASection;
    return N;
  }
};

// Expected percentages go through the same formatter as the report's own, so a test using this
// checks the computed change and the mask but not how nFormatStr itself renders a number.
std::string PercentText(double V) { return nFormatStr(MascaraPercentual, Variant(V)); }

// Each line is compared with the one above it: 1000 to 1100 is 10, 1100 to 990 is -10 and 990 to 0
// is -100. The last step, 0 to 500, has no base to divide by and is expected as zero, as is the
// first line, which has nothing before it.
TEST_F(TBlocks, SalaryChangeAgainstThePreviousLine) {
  Salario("2020-01-02", 1000);
  Salario("2021-01-01", 1100);
  Salario("2022-01-01", 990);
  Salario("2022-06-01", 0);
  Salario("2023-01-01", 500);
  DefineParam("pTipoCons", "1");
  RunProgram();
  EXPECT_EQ(Count(11), 1);
  EXPECT_EQ(Column(12, "C3"), (std::vector<std::string>{PercentText(0), PercentText(10), PercentText(-10),
                                                        PercentText(-100), PercentText(0)}));
  EXPECT_EQ(Column(12, "C2")[1], nFormatStr(MascaraValor, Variant(1100.0)));
  // Index 0 is the first salary line. Its reason, code 2, is printed both as the code in C5 and as
  // its description in C6, and the ISO date stored in the table comes out as day, month and year.
  const auto P = SectionParams(12, 0);
  EXPECT_EQ(P["C1"], "02/01/2020");
  EXPECT_EQ(P["C4"], "Mensal");
  EXPECT_EQ(P["C5"], "2");
  EXPECT_EQ(P["C6"], "Promoção");
  EXPECT_EQ(P["C7"], "E1");
  EXPECT_EQ(P["C8"], "T1");
  EXPECT_EQ(P["C9"], "02/01/2020");
  EXPECT_EQ(P["C10"], "1");
}

// The full history opens at admission with 0,00; the last two open on a line whose raise came
// before them, so its change is empty, and the second line still compares with the first.
TEST_F(TBlocks, TheLastTwoLeaveTheFirstChangeEmpty) {
  Salario("2020-01-02", 1000);
  Salario("2021-01-01", 1100);
  Salario("2022-01-01", 1210);
  DefineParam("pTipoCons", "1");
  // Each case pairs the pListarHistorico option with the changes expected under it. Option 0
  // prints all three lines, while option 1 drops the 1000 line and starts at 1100, so only 1100 to
  // 1210 can still be computed, giving 10.
  const std::vector<std::pair<const char*, std::vector<std::string>>> Cases = {
      {"0", {PercentText(0), PercentText(10), PercentText(10)}}, {"1", {"", PercentText(10)}}};
  for (const auto& [Option, Changes] : Cases) {
    SCOPED_TRACE(Option);
    DefineParam("pListarHistorico", Option);
    RunProgram();
    EXPECT_EQ(Column(12, "C3"), Changes);
    // The size of the expected list tells which option is running: three lines start at 1000, two
    // lines start at 1100. This proves that the line dropped is the oldest one and not the newest.
    EXPECT_EQ(Column(12, "C2").front(), nFormatStr(MascaraValor, Variant(Changes.size() == 3 ? 1000.0 : 1100.0)));
  }
}

// The previous salary must not survive the move to the next employee. If the 1000 of employee 1
// were still held, the 3000 of employee 2 would print as a rise of 200 instead of zero.
TEST_F(TBlocks, EveryEmployeeStartsTheChangeFromZero) {
  InsertEmployee(1, 2);
  Salario("2020-01-02", 1000);
  Insert("FuncSalario", {{"CodigoEmpresa", 1},
                         {"CodigoFuncContr", 2},
                         {"DataInicial", "2020-01-02"},
                         {"ValorSal", 3000},
                         {"TipoSalario", 1}});
  DefineParam("pTipoCons", "1");
  RunProgram();
  EXPECT_EQ(Column(12, "C3"), (std::vector<std::string>{PercentText(0), PercentText(0)}));
}

TEST_F(TBlocks, KindsOfSalary) {
  // Codes 1 to 6 have a text, while 0 and 7 lie outside the range and must print an empty one.
  // Each of these two follows a line with a text, so a value left over from the line before would
  // be noticed, and the 1 between them shows that a blank does not stick either.
  const std::vector<std::pair<int, std::string>> Cases = {{1, "Mensal"}, {2, "Comissão"}, {3, "Aula"},
                                                          {4, "Diário"}, {5, "Hora"},     {6, "Tarefa"},
                                                          {0, ""},       {1, "Mensal"},   {7, ""}};
  int Seq = 1;
  // All lines share one date, so the rising Seq is what keeps them distinct and makes the printed
  // order follow the table of cases.
  for (const auto& [Tipo, Text] : Cases) Salario("2020-01-02", 1000, Tipo, Seq++);
  DefineParam("pTipoCons", "1");
  RunProgram();
  std::vector<std::string> Expected;
  for (const auto& Case : Cases) Expected.push_back(Case.second);
  EXPECT_EQ(Column(12, "C4"), Expected);
}

// A teaching contract turns the salary block into class pay: code 1 prints sections 37 and 38
// here, and the ordinary salary line inserted as well must not bring up 11 and 12. C4 is given a
// value beforehand because the block does not write it, and that value has to come through on all
// three lines.
TEST_F(TBlocks, ClassPayOfAProfessorLeavesC4Alone) {
  for (auto [Data, Valor, Tipo] :
       {std::tuple{"2020-01-02", 1234.5, 1}, std::tuple{"2021-03-01", 40.0, 2}, std::tuple{"2022-03-01", 0.5, 1}})
    Insert("FuncContratoProf", {{"CodigoEmpresa", 1},
                                {"CodigoFuncContr", 1},
                                {"DataInicial", Data},
                                {"CodigoProfTipoAula", Tipo},
                                {"ValorAula", Valor},
                                {"CodigoMotivo", 2},
                                {"QtdeHoraDiaria", 600}});
  Salario("2020-01-02", 1000);
  DefineParam("C4", "antes");
  DefineParam("pTipoCons", "1");
  RunProgram();
  EXPECT_EQ(Sections(), (std::vector<int>{8, 37, 38, 38, 38}));
  EXPECT_EQ(Column(38, "C1"), (std::vector<std::string>{"02/01/2020", "01/03/2021", "01/03/2022"}));
  EXPECT_EQ(Column(38, "C2"), (std::vector<std::string>{"Regular", "Reforço", "Regular"}));
  // The amounts cover the thousands separator in 1234.5, a whole number that still needs its two
  // decimals, and a value below one that keeps its leading zero.
  EXPECT_EQ(Column(38, "C3"), (std::vector<std::string>{"R$ 1.234,50", "R$ 40,00", "R$ 0,50"}));
  EXPECT_EQ(Column(38, "C4"), (std::vector<std::string>{"antes", "antes", "antes"}));
  EXPECT_EQ(Column(38, "C5"), (std::vector<std::string>{"2", "2", "2"}));
  EXPECT_EQ(Column(38, "C6"), (std::vector<std::string>{"Promoção", "Promoção", "Promoção"}));
}

// The history row refers to the position by its text code '7' and not by the 1 in the first column
// of Cargo. C2 must therefore print 7, and the name and the code 252105 come from the matching
// Cargo row.
TEST_F(TBlocks, PositionHistory) {
  Exec("INSERT INTO Cargo VALUES (1, '7', 'Analista', '252105')");
  Insert("FuncCargo", {{"CodigoEmpresa", 1},
                       {"CodigoFuncContr", 1},
                       {"DataInicial", "2021-07-01"},
                       {"CodigoCargo", "7"},
                       {"CodigoMotivo", 2}});
  DefineParam("pTipoCons", "5");
  RunProgram();
  const auto P = SectionParams(20);
  EXPECT_EQ(P["C1"], "01/07/2021");
  EXPECT_EQ(P["C2"], "7");
  EXPECT_EQ(P["C3"], "Analista");
  EXPECT_EQ(P["C4"], "2");
  EXPECT_EQ(P["C5"], "Promoção");
  EXPECT_EQ(P["C6"], "252105");
}

// The heading texts travel in the same C1 to C5 parameters that the lines use for their data. They
// may be written only once a leave has been found, otherwise an employee without leaves would have
// these parameters changed for nothing.
TEST_F(TBlocks, LeaveCaptionsOnlyWhenThereIsALine) {
  Exec("INSERT INTO Situacao VALUES (3, 'Doença')");
  InsertEmployee(1, 2);
  Insert("Afastamento", {{"CodigoEmpresa", 1},
                         {"CodigoFuncContr", 2},
                         {"DataAfast", "2022-04-10"},
                         {"DataTermino", "2022-04-20"},
                         {"CodigoSit", 3}});
  Insert("Afastamento", {{"CodigoEmpresa", 1}, {"CodigoFuncContr", 2}, {"DataAfast", "2023-08-01"}, {"CodigoSit", 3}});
  for (const char* N : {"C1", "C2", "C3", "C4", "C5"}) DefineParam(N, "antes");
  DefineParam("pTipoCons", "2");
  RunProgram();
  // The first employee has no leave: its record ends with the captions untouched.
  const auto P8 = SectionParams(8, 1);
  for (const char* N : {"C1", "C2", "C3", "C4", "C5"}) EXPECT_EQ(P8[N], "antes") << N;
  const auto H = SectionParams(13);
  EXPECT_EQ(H["C1"], "Afastamentos");
  EXPECT_EQ(H["C2"], "Data Afastamento");
  EXPECT_EQ(H["C3"], "Data Término");
  EXPECT_EQ(H["C4"], "Situação");
  EXPECT_EQ(H["C5"], "Descrição");
  EXPECT_EQ(Column(14, "C1"), (std::vector<std::string>{"10/04/2022", "01/08/2023"}));
  // The second leave has no end date, and a missing date must print as an empty text. The empty
  // value also shows that the end date of the line before is not carried over.
  EXPECT_EQ(Column(14, "C2"), (std::vector<std::string>{"20/04/2022", ""}));
  EXPECT_EQ(Column(14, "C3"), (std::vector<std::string>{"3", "3"}));
  EXPECT_EQ(Column(14, "C4"), (std::vector<std::string>{"Doença", "Doença"}));
  // A line fills C1 to C4 and does not touch C5, so C5 still holds the caption set for the
  // heading. The expected value is that leftover and not a description of the leave.
  EXPECT_EQ(Column(14, "C5"), (std::vector<std::string>{"Descrição", "Descrição"}));
}

// Vacations do not print the way the other blocks do: the lines must be recorded as coming through
// the base class, while their heading comes from the report. Employee 1 has no period and
// therefore gets neither heading nor line.
TEST_F(TBlocks, VacationListPerEmployeeThroughTheBaseClass) {
  InsertEmployee(1, 2);
  Insert("PeriodoFerias", {{"CodigoEmpresa", 1},
                           {"CodigoFuncContr", 2},
                           {"DataInicial", "2021-01-02"},
                           {"DataFinal", "2022-01-01"},
                           {"DiasFaltas", 2},
                           {"DiasAfast", 3},
                           {"DiasLicRem", 4},
                           {"DiasLicMatern", 5},
                           {"DiasServMilit", 6}});
  Insert("ReciboFerias", {{"CodigoEmpresa", 1},
                          {"CodigoFuncContr", 2},
                          {"DataInicial", "2021-01-02"},
                          {"DataInicialFerias", "2022-02-01"},
                          {"DataFinalFerias", "2022-03-02"},
                          {"DiasFerias", 20},
                          {"DiasAbono", 10},
                          {"TipoFerias", 1}});
  DefineParam("pTipoCons", "3");
  RunProgram();
  EXPECT_EQ(Sections(), (std::vector<int>{8, 8, 15, 16}));
  // The query has to run once for each of the two employees, including the one without vacations.
  // A single call would mean that the second employee was served from the rows of the first.
  int Vacation = 0;
  for (const auto& E : Events("sql")) Vacation += E["call"] == "ListarFerias";
  EXPECT_EQ(Vacation, 2);
  for (const auto& E : Events("section")) {
    if (E["n"] == 16) {
      EXPECT_EQ(E["via"], "base");
    }
    if (E["n"] == 15) {
      EXPECT_EQ(E["via"], "report");
    }
  }
  // The first two columns come from the vacation period and the next five from the receipt, with
  // the vacation type shown by its description. The five day counts, 2 to 6, all differ, so two
  // swapped columns cannot go unnoticed.
  const auto P = SectionParams(16);
  const std::vector<std::pair<const char*, const char*>> Expected = {
      {"C1", "02/01/2021"}, {"C2", "01/01/2022"}, {"C3", "01/02/2022"}, {"C4", "02/03/2022"},
      {"C5", "20"},         {"C6", "10"},         {"C7", "Individual"}, {"C8", "2"},
      {"C9", "3"},          {"C10", "4"},         {"C11", "5"},         {"C12", "6"}};
  for (const auto& [N, V] : Expected) EXPECT_EQ(P[N], V) << N;
}

// Three yearly periods are stored, and only those of 2020 and 2021 have a receipt. The 2022 period
// must still be listed, and it counts as one of the last two.
TEST_F(TBlocks, VacationLastTwoAndAPeriodNotYetTaken) {
  for (int Year : {2020, 2021, 2022}) {
    const std::string StartDate = std::to_string(Year) + "-01-02", End = std::to_string(Year + 1) + "-01-01";
    Insert("PeriodoFerias",
           {{"CodigoEmpresa", 1}, {"CodigoFuncContr", 1}, {"DataInicial", StartDate}, {"DataFinal", End}});
    if (Year < 2022)
      Insert("ReciboFerias", {{"CodigoEmpresa", 1},
                              {"CodigoFuncContr", 1},
                              {"DataInicial", StartDate},
                              {"DataInicialFerias", std::to_string(Year + 1) + "-02-01"},
                              {"DataFinalFerias", std::to_string(Year + 1) + "-03-02"},
                              {"DiasFerias", 30}});
  }
  DefineParam("pTipoCons", "3");
  const std::vector<std::pair<const char*, std::vector<std::string>>> Cases = {
      {"0", {"02/01/2020", "02/01/2021", "02/01/2022"}}, {"1", {"02/01/2021", "02/01/2022"}}};
  for (const auto& [Option, Periods] : Cases) {
    SCOPED_TRACE(Option);
    DefineParam("pListarHistorico", Option);
    RunProgram();
    EXPECT_EQ(Column(16, "C1"), Periods);
    // The period not yet taken has no vacation dates: nothing rather than the zero date.
    EXPECT_EQ(Column(16, "C3").back(), "");
    EXPECT_EQ(Column(16, "C4").back(), "");
    EXPECT_EQ(Column(16, "C5").back(), "");
    // The vacation falls in the year after its period starts. With all three lines the first is
    // the 2020 period, taken in February 2021; with the last two it is the 2021 period, taken in
    // February 2022.
    EXPECT_EQ(Column(16, "C3").front(), Periods.size() == 3 ? "01/02/2021" : "01/02/2022");
  }
}

// The line writes C1 to C5 and must leave C6 as it was, so C6 is given a value before the run.
// Monthly and daily hours are both printed with the hours mask, from the 220 and 7.33 of the
// schedule's own row.
TEST_F(TBlocks, ScheduleLineLeavesC6) {
  Exec(
      "INSERT INTO Escala (CodigoEscala, DescrEscala, CargaHorMensal, CargaHorDiaria) VALUES (9, 'Noturna', 220, "
      "7.33)");
  Insert("FuncEscala",
         {{"CodigoEmpresa", 1}, {"CodigoFuncContr", 1}, {"DataInicial", "2021-05-03"}, {"CodigoEscala", 9}});
  DefineParam("C6", "antes");
  DefineParam("pTipoCons", "6");
  RunProgram();
  const auto P = SectionParams(22);
  EXPECT_EQ(P["C1"], "03/05/2021");
  EXPECT_EQ(P["C2"], "9");
  EXPECT_EQ(P["C3"], "Noturna");
  EXPECT_EQ(P["C4"], nFormatStr(MascaraHoras, Variant(220.0)));
  EXPECT_EQ(P["C5"], nFormatStr(MascaraHoras, Variant(7.33)));
  EXPECT_EQ(P["C6"], "antes");
  EXPECT_EQ(Count(21), 1);
}

// The line joins the transfer with two other tables: the establishment gives its trade name and
// registration number, the organization chart gives the department's name. The department is found
// by its classification text 01.02, which is printed too.
TEST_F(TBlocks, WorkplaceLine) {
  Exec(
      "INSERT INTO Estabelecimento (CodigoEmpresa, CodigoEstab, NomeFantasia, InscrFederal) "
      "VALUES (1, 2, 'Filial Norte', '12.345.678/0002-71');"
      "INSERT INTO Organograma VALUES (1, '01.02', 'Vendas')");
  Insert("FuncLocal", {{"CodigoEmpresa", 1},
                       {"CodigoFuncContr", 1},
                       {"DataTransf", "2022-09-15"},
                       {"CodigoEstab", 2},
                       {"ClassifOrgan", "01.02"}});
  DefineParam("pTipoCons", "7");
  RunProgram();
  const auto P = SectionParams(24);
  EXPECT_EQ(P["C1"], "15/09/2022");
  EXPECT_EQ(P["C2"], "2");
  EXPECT_EQ(P["C3"], "Filial Norte");
  EXPECT_EQ(P["C4"], "01.02");
  EXPECT_EQ(P["C5"], "Vendas");
  EXPECT_EQ(P["C6"], "12.345.678/0002-71");
  EXPECT_EQ(Count(23), 1);
}

// The end date is stored with an explicit midnight time. It must print as 31/12/2022 with no hours
// after it, like the initial date, which is stored without a time.
TEST_F(TBlocks, StabilityEndDateAtMidnightIsTheDateAlone) {
  Exec("INSERT INTO Estabilidade VALUES (4, 'Gestante')");
  Insert("FuncEstabil", {{"CodigoEmpresa", 1},
                         {"CodigoFuncContr", 1},
                         {"DataInicial", "2022-01-10"},
                         {"DataFinal", "2022-12-31 00:00:00"},
                         {"CodigoEstabil", 4}});
  DefineParam("pTipoCons", "8");
  RunProgram();
  // This block shares sections 13 and 14 with the leaves, so the titles are what tells the two
  // apart. As with leaves, the line does not write C5, which keeps the caption from the heading.
  const auto H = SectionParams(13);
  const std::vector<std::pair<const char*, const char*>> Titulos = {{"C1", "Estabilidades"},
                                                                    {"C2", "Data Inicial"},
                                                                    {"C3", "Data Final"},
                                                                    {"C4", "Estabilidade"},
                                                                    {"C5", "Descrição"}};
  for (const auto& [N, V] : Titulos) EXPECT_EQ(H[N], V) << N;
  const auto P = SectionParams(14);
  EXPECT_EQ(P["C1"], "10/01/2022");
  EXPECT_EQ(P["C2"], "31/12/2022");
  EXPECT_EQ(P["C3"], "4");
  EXPECT_EQ(P["C4"], "Gestante");
  EXPECT_EQ(P["C5"], "Descrição");
}

// For a professor, code 6 prints no schedule block and code 10 prints the class hours, so asking
// for both gives one heading and two lines. The two rows share a date and differ in class type,
// and both must be listed.
TEST_F(TBlocks, ClassHoursOfAProfessor) {
  Insert("FuncContratoProf", {{"CodigoEmpresa", 1},
                              {"CodigoFuncContr", 1},
                              {"DataInicial", "2020-01-02"},
                              {"CodigoProfTipoAula", 1},
                              {"ValorAula", 40},
                              {"QtdeHoraDiaria", 630}});
  Insert("FuncContratoProf", {{"CodigoEmpresa", 1},
                              {"CodigoFuncContr", 1},
                              {"DataInicial", "2020-01-02"},
                              {"CodigoProfTipoAula", 2},
                              {"ValorAula", 40},
                              {"QtdeHoraDiaria", 45}});
  DefineParam("C4", "antes");
  DefineParam("pTipoCons", "6;10");
  RunProgram();
  EXPECT_EQ(Sections(), (std::vector<int>{8, 27, 28, 28}));
  const std::vector<std::pair<const char*, const char*>> Labels = {{"Etiqueta41", "Carga Horária por Tipo de Aula"},
                                                                   {"Etiqueta45", "Data Inicial"},
                                                                   {"Etiqueta43", "Tipo Aula"},
                                                                   {"Etiqueta42", "Carga Hora Semanal"},
                                                                   {"Etiqueta44", ""}};
  // The captions are compared by position, so the order in which the report sets them counts as
  // well as the texts. The size is asserted first because the loop indexes Cap up to the length of
  // Labels.
  const std::vector<nlohmann::json> Cap = Events("caption");
  ASSERT_EQ(Cap.size(), Labels.size());
  for (std::size_t K = 0; K < Labels.size(); ++K) {
    EXPECT_EQ(Cap[K]["object"], Labels[K].first);
    EXPECT_EQ(Cap[K]["text"], Labels[K].second);
  }
  EXPECT_EQ(Column(28, "C1"), (std::vector<std::string>{"02/01/2020", "02/01/2020"}));
  EXPECT_EQ(Column(28, "C2"), (std::vector<std::string>{"Regular", "Reforço"}));
  // The stored quantity is in minutes: 630 is 10 hours and 30 minutes, and 45 stays below an hour
  // and needs the 00 in front.
  EXPECT_EQ(Column(28, "C3"), (std::vector<std::string>{"10:30 por Semana", "00:45 por Semana"}));
  // Unlike class pay, this block does write C4: the value put there before the run must be gone
  // and the column empty.
  EXPECT_EQ(Column(28, "C4"), (std::vector<std::string>{"", ""}));
}

// Sections 27 and 28 serve both the annotations and the class hours. Employee 1 uses them first
// for an annotation, then the weekly table prints 29 and 30, and employee 2 uses them again for
// class hours, so texts or alignment left from the first use would show in the second.
TEST_F(TBlocks, ClassHoursNeverShowThePreviousAnnotationOrCentredCaptions) {
  Exec("INSERT INTO Anotacao VALUES (3, 'Elogio')");
  InsertEmployee(1, 2);  // not a professor: annotations and a weekly table come first
  Insert("FuncAnotacao", {{"CodigoEmpresa", 1},
                          {"CodigoFuncContr", 1},
                          {"DataAnot", "2021-03-05 14:30:00"},
                          {"CodigoAnot", 3},
                          {"Observ", "de outra pessoa"}});
  Insert("EscalaData", {{"CodigoEscala", 1},
                        {"Data", "2024-01-08"},
                        {"Seq", 1},
                        {"TipoHorario", 1},
                        {"HoraEntrada", 8},
                        {"HoraSaida", 12},
                        {"NumeroHoras", 4}});
  Insert("FuncContratoProf", {{"CodigoEmpresa", 1},
                              {"CodigoFuncContr", 2},
                              {"DataInicial", "2020-01-02"},
                              {"CodigoProfTipoAula", 1},
                              {"ValorAula", 40},
                              {"QtdeHoraDiaria", 630}});
  DefineParam("pTipoCons", "9;10");
  RunProgram();
  EXPECT_EQ(Sections(), (std::vector<int>{8, 27, 28, 29, 30, 8, 27, 28}));
  // The annotation's remark belongs to employee 1 alone. On the professor's line the same
  // parameter has to be empty, and on the professor's heading its caption is a single space.
  EXPECT_EQ(Column(28, "pObserv"), (std::vector<std::string>{"de outra pessoa", ""}));
  EXPECT_EQ(Column(27, "pDescrObserv"), (std::vector<std::string>{"Observação", " "}));
  // The alignment in force when the professor's heading is placed.
  std::map<std::string, std::string> Alignment;
  int Headers = 0;
  // Events are replayed in order and the map keeps the latest value set for each object, so at the
  // second heading 27 it holds the alignment in force at that moment. The counter sits behind the
  // section test, so other events do not advance it. An object whose alignment was not set reads
  // as empty and fails.
  for (const auto& E : Events()) {
    if (E["ev"] == "property") Alignment[E["object"]] = E["value"];
    if (E["ev"] == "section" && E["n"] == 27 && ++Headers == 2) {
      for (const char* O : {"Etiqueta43", "Etiqueta42", "Etiqueta45"}) EXPECT_EQ(Alignment[O], "npqaLeft") << O;
    }
  }
}

}  // namespace

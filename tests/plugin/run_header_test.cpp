// Header fields of the main section: the composed address, the current hazard percentages, the
// schedule texts, the salary in words and the age at admission.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "PluginFixture.h"
#include "host/dados/Rotinas.h"

namespace {

// Puts employees with chosen column values in the database, runs the whole program and compares
// the parameters that section 8 held when it was printed. The rows and options have to be in place
// before RunProgram, since the results are read from what that run recorded. The last argument of
// SectionParam counts the printings of section 8 from zero, so it follows the order of the
// employees: company first, then contract code. Expected texts are either literals or built with
// the host's own helpers on the same connection.
class THeader : public TRecordTest {};

// Colunas holds just the columns that differ from the fixture's default employee. With an empty
// map the defaults print in full, as the first case shows.
struct TAddressCase {
  TRecordTest::TValues Colunas;
  const char* Expected;
};

TEST_F(THeader, AddressPiecesForEveryCombinationThatMatters) {
  // Separators go with their pieces. A filled district brings its comma along even when the city
  // is empty, hence "Centro,  - PR", while without district and city "Casa 2 - PR" has none. A CEP
  // holding just mask characters, such as ".-", drops out together with its dash, but a Numero of
  // one blank counts as filled and leaves "das Flores,  , Centro".
  const std::vector<TAddressCase> Cases = {
      {{}, "Rua: das Flores, 100, Centro, Curitiba - PR - 80.000-000"},
      {{{"CodigoTipoLograd", Variant()},
        {"Endereco", ""},
        {"Numero", ""},
        {"Bairro", ""},
        {"NomeMunic", ""},
        {"SiglaEstado", ""},
        {"CEP", " .   -   "}},
       ""},
      {{{"Complemento", "Casa 2"}, {"Bairro", ""}}, "Rua: das Flores, 100, Casa 2, Curitiba - PR - 80.000-000"},
      {{{"Complemento", "Casa 2"}}, "Rua: das Flores, 100, Casa 2, Centro, Curitiba - PR - 80.000-000"},
      {{{"Complemento", "Casa 2"}, {"Bairro", ""}, {"NomeMunic", ""}},
       "Rua: das Flores, 100, Casa 2 - PR - 80.000-000"},
      {{{"SiglaEstado", ""}}, "Rua: das Flores, 100, Centro, Curitiba - 80.000-000"},
      {{{"CEP", ""}}, "Rua: das Flores, 100, Centro, Curitiba - PR"},
      {{{"CEP", " .   -   "}, {"CodigoTipoLograd", 2}}, "Avenida: das Flores, 100, Centro, Curitiba - PR"},
      {{{"Numero", " "}, {"CEP", ".-"}}, "Rua: das Flores,  , Centro, Curitiba - PR"},
      {{{"CEP", "80000-000"}, {"NomeMunic", ""}}, "Rua: das Flores, 100, Centro,  - PR - 80000-000"},
  };
  for (std::size_t I = 0; I < Cases.size(); ++I) InsertEmployee(1, static_cast<int>(I) + 1, Cases[I].Colunas);
  DefineParam("pTipoCons", " ");
  RunProgram();
  for (std::size_t I = 0; I < Cases.size(); ++I)
    EXPECT_EQ(SectionParam(8, "pEnderecoCompleto", static_cast<int>(I)), Cases[I].Expected) << "case " << I;
}

TEST_F(THeader, HazardPercentagesComeFromTheLatestRowOnly) {
  // Compared below with the recorded statement by plain equality, so spacing and letter case
  // count, including the blank before the comma.
  const char* const SQL =
      "select F.PERCPERICUL ,F.PERCINSALUB from FUNCADICIONAL F where CODIGOEMPRESA = :pCodigoEmpresa and "
      "CodigoFuncContr = :pCodigoFuncContr and F.DATAINICIAL = (select max(FC.DATAINICIAL) from FUNCADICIONAL FC "
      "where FC.CodigoFuncContr = F.CodigoFuncContr and FC.CodigoEmpresa = F.CodigoEmpresa)";
  // Contract code 1 exists in both companies, which shows that the percentages are looked up by
  // company as well. The employee of company 2 prints last, at index 5.
  for (int C = 1; C <= 5; ++C) InsertEmployee(1, C);
  InsertEmployee(2, 1);
  // Employee 1 has 40 and 30 in the older row, 20 and 0 in the newer one. The expected pair "20,00
  // %" and "" proves that a zero in the latest row is not filled from an earlier one. Employee 2
  // has no row at all and shows two empty texts, the same as the zeros of employee 5.
  Exec(
      "insert into FUNCADICIONAL (CODIGOEMPRESA, CODIGOFUNCCONTR, DATAINICIAL, PERCINSALUB, PERCPERICUL) values"
      " (1, 1, '2020-01-01', 40, 30), (1, 1, '2023-05-01', 20, 0),"  // the older row is history only
      " (1, 3, '2021-01-01', 0, 30),"
      " (1, 4, '2021-01-01', 5.5, 1234.5),"
      " (1, 5, '2021-01-01', 0, 0),"
      " (2, 1, '2021-01-01', 10, 10);");
  DefineParam("pTipoCons", " ");
  RunProgram();
  // In print order. Two decimals with a decimal comma and no thousands separator: 1234.5 becomes
  // "1234,50 %".
  struct {
    const char* Insalubrity;
    const char* HazardPay;
  } const Expected[] = {{"20,00 %", ""},         {"", ""}, {"", "30,00 %"},
                        {"5,50 %", "1234,50 %"}, {"", ""}, {"10,00 %", "10,00 %"}};
  for (int I = 0; I < 6; ++I) {
    EXPECT_EQ(SectionParam(8, "pInsalubridade", I), Expected[I].Insalubrity) << I;
    EXPECT_EQ(SectionParam(8, "pPericulosidade", I), Expected[I].HazardPay) << I;
  }
  // One statement for the run: opened for the first employee, re-run for each of the others.
  std::vector<std::string> Calls;
  for (const auto& E : Events("sql"))
    if (E["text"] == SQL) Calls.push_back(E["call"]);
  EXPECT_EQ(Calls, std::vector<std::string>(
                       {"ExecutarSQL", "RefreshSQL", "RefreshSQL", "RefreshSQL", "RefreshSQL", "RefreshSQL"}));
}

TEST_F(THeader, AWeeklyScheduleShowsItsDayGroupsAndAnyOtherItsWorkingDays) {
  InsertEmployee(1, 1, {{"CodigoEscala", 1}});
  InsertEmployee(1, 2, {{"CodigoEscala", 2}});
  InsertEmployee(1, 3, {{"CodigoEscala", Variant()}});
  DefineParam("pTipoCons", " ");
  RunProgram();
  TnHorarioResumido Timetables(&Connection());
  const std::string Semanal = Timetables.Escalas(1, 4, false);
  ASSERT_FALSE(Semanal.empty());
  EXPECT_EQ(SectionParam(8, "pHorarioSemanal", 0), Semanal);
  EXPECT_EQ(SectionParam(8, "pHorarioSemanal", 1), "Horário Dias Uteis: " + Timetables.DiasUteis(2, false));
  EXPECT_NE(SectionParam(8, "pHorarioSemanal", 1), SectionParam(8, "pHorarioSemanal", 0));
  EXPECT_EQ(SectionParam(8, "pHorarioSemanal", 2).rfind("Horário Dias Uteis: ", 0), 0u);
}

// Saturday and the weekly rest from the employee's schedule, one employee per kind of schedule.
TEST_F(THeader, SaturdayAndWeeklyRestSayWhatTheScheduleSays) {
  Exec(
      "insert into Escala values (3, 'Segunda a Sábado', 220, 8, 7), (4, 'Comercial', 220, 8, 7),"
      " (5, 'Feriado', 220, 8, 7), (6, 'Fim de semana', 220, 8, 7), (7, 'Sem dias', 220, 8, 7),"
      " (8, 'Ciclo com DSR', 180, 12, 3);"
      "insert into EscalaDia values (3, 2, 1, 1, 8, 12, 4), (3, 7, 1, 1, 8, 12, 4), (3, 7, 2, 1, 13, 16.5, 3.5),"
      " (3, 1, 1, 2, 0, 0, 0),"
      " (4, 2, 1, 1, 9, 18, 8), (4, 7, 1, 2, 0, 0, 0), (4, 1, 1, 5, 0, 0, 0),"
      " (5, 2, 1, 1, 9, 18, 8), (5, 7, 1, 3, 0, 0, 0), (5, 1, 1, 5, 0, 0, 0),"
      " (6, 2, 1, 1, 9, 18, 8), (6, 7, 1, 5, 0, 0, 0), (6, 1, 1, 5, 0, 0, 0),"
      " (8, 1, 1, 1, 7, 19, 12), (8, 2, 1, 2, 0, 0, 0), (8, 3, 1, 5, 0, 0, 0);");
  struct TCase {
    Variant Escala;
    const char* Sabado;
    const char* Repouso;
  };
  const std::vector<TCase> Cases = {
      {1, "Compensado", "Domingo"},    {3, "08:00 às 12:00 e 13:00 às 16:30", ""},
      {4, "Folga", "Domingo"},         {5, "Feriado", "Domingo"},
      {6, "DSR", "Sábado e Domingo"},  {2, "Conforme escala", "Conforme escala"},
      {8, "Conforme escala", "Dia 3"}, {7, "Compensado", ""},
      {Variant(), "Compensado", ""},
  };
  for (std::size_t I = 0; I < Cases.size(); ++I)
    InsertEmployee(1, static_cast<int>(I) + 1, {{"CodigoEscala", Cases[I].Escala}});
  DefineParam("pTipoCons", " ");
  RunProgram();
  for (std::size_t I = 0; I < Cases.size(); ++I) {
    const int N = static_cast<int>(I);
    EXPECT_EQ(SectionParam(8, "pHorarioSabado", N), Cases[I].Sabado) << "funcionário " << N + 1;
    EXPECT_EQ(SectionParam(8, "pRepouso", N), Cases[I].Repouso) << "funcionário " << N + 1;
  }
}

TEST_F(THeader, TheScheduleTestFollowsTheCycleLengthNotTheCode) {
  // Exchanges the roles the two schedules have in the test above: code 1 now has a cycle of 2 days
  // and code 2 one of 7. The seven-day cycle must get the Escalas text, whichever code it has.
  Exec(
      "update Escala set TotalDias = 2 where CodigoEscala = 1; update Escala set TotalDias = 7 where CodigoEscala = "
      "2;");
  InsertEmployee(1, 1, {{"CodigoEscala", 1}});
  InsertEmployee(1, 2, {{"CodigoEscala", 2}});
  DefineParam("pTipoCons", " ");
  RunProgram();
  TnHorarioResumido Timetables(&Connection());
  EXPECT_EQ(SectionParam(8, "pHorarioSemanal", 0), "Horário Dias Uteis: " + Timetables.DiasUteis(1, false));
  EXPECT_EQ(SectionParam(8, "pHorarioSemanal", 1), Timetables.Escalas(2, 4, false));
}

TEST_F(THeader, SalaryInWordsAndAgeAtAdmissionZeroPadded) {
  // The birthday itself counts as reached: from 2000-06-10 to 2017-06-10 is 17, one day less gives
  // 16. Five years print as "05".
  InsertEmployee(1, 1, {{"ValorSal", 1492.0}, {"DataNasc", "2015-01-02"}, {"DataAdm", "2020-01-02"}});
  InsertEmployee(1, 2, {{"ValorSal", 2500.5}, {"DataNasc", "2000-06-10"}, {"DataAdm", "2017-06-10"}});
  InsertEmployee(1, 3, {{"DataNasc", "2000-06-10"}, {"DataAdm", "2017-06-09"}});  // birthday not reached
  InsertEmployee(1, 4, {{"DataNasc", Variant()}, {"DataAdm", "2017-06-09"}});     // no birth date
  DefineParam("pTipoCons", " ");
  RunProgram();
  EXPECT_EQ(SectionParam(8, "pSalExtenso", 0), ValorPorExtenso(1492.0, "real", "reais"));
  EXPECT_EQ(SectionParam(8, "pSalExtenso", 1), ValorPorExtenso(2500.5, "real", "reais"));
  // Guards against a text left over from the previous employee.
  EXPECT_NE(SectionParam(8, "pSalExtenso", 0), SectionParam(8, "pSalExtenso", 1));
  EXPECT_EQ(SectionParam(8, "pIdade", 0), "05");
  EXPECT_EQ(SectionParam(8, "pIdade", 1), "17");
  EXPECT_EQ(SectionParam(8, "pIdade", 2), "16");
  EXPECT_EQ(SectionParam(8, "pIdade", 3), "");
}

}  // namespace

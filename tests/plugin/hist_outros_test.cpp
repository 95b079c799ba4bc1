// Hazard additions, annotations with their observation option, the weekly working-hours table and
// the termination details.
#include <gtest/gtest.h>
#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <vector>
#include "PluginFixture.h"
#include "host/dados/Rotinas.h"

namespace {

// Runs the record plug-in over small sets of rows and checks the history sections it places
// besides the main one: hazard additions, annotations, the weekly hours table and the termination.
// A test fills tables and parameters, picks the history blocks through pTipoCons, calls RunProgram
// and then reads the recorded events. HistSections tells which sections came out and in what
// order, Column gathers one parameter over the lines of a section, and the raw events serve for
// captions, alignments and page breaks. Rows have to be in before RunProgram, and a new run
// replaces the events of the one before.
const char* const MascaraHoras = "THM;AL;EL;MP(HHH:NN)";

class TOthers : public TRecordTest {
 protected:
  void SetUp() override {
    TRecordTest::SetUp();
    InsertCompany(1);
    DefineParam("pImprimirRodape", "0");
  }
  // Gives one value per placed section in print order, so index K is the K-th line counted over
  // all employees. The lookup goes by exact spelling, unlike SectionParam, and on a const json
  // value the name has to exist in the section's params.
  std::vector<std::string> Column(int ASection, const std::string& AParam) const {
    std::vector<std::string> R;
    for (const auto& E : Events("section"))
      if (E["n"] == ASection) R.push_back(E["params"][AParam]);
    return R;
  }
  std::vector<int> HistSections() const {
    std::vector<int> R;
    // Numbers below 11, the main section 8 among them, are dropped so that the comparisons need
    // not list them.
    for (int S : Sections())
      if (S >= 11) R.push_back(S);
    return R;
  }
};

// ---- Hazard additions -------------------------------------------------------------------------

TEST_F(TOthers, HazardAdditions) {
  struct TLine {
    double Insalub, Pericul, InNatura;
    int JaExposto, Agente;
    const char* C7;
    const char* C8;
  };
  // JaExposto gives Sim for 1 alone; 2 counts as Não, like 0. Agente has a text for 0, 15, 20 and
  // 25, while 5 and 30 lie outside that set and must empty C8 instead of keeping the text of the
  // line before.
  const TLine Lines[] = {
      {0, 7.5, 1234.5, 1, 0, "Sim", "Não exposição a Agente Nocivo"},
      {20, 0, 0, 0, 15, "Não", "Aposentadoria especial aos 15 anos de serviço"},
      {0, 0, 0, 2, 20, "Não", "Aposentadoria especial aos 20 anos de serviço"},
      {0, 0, 0, 1, 25, "Sim", "Aposentadoria especial aos 25 anos de serviço"},
      {0, 0, 0, 0, 5, "Não", ""},
      {0, 0, 0, 0, 30, "Não", ""},
  };
  InsertEmployee(1, 1);
  InsertEmployee(1, 2);
  // The day is appended to 2021-01-0, so the dates are valid for up to nine lines. Rising dates
  // also keep the printed lines in the order of Lines, which the comparison by index K needs.
  int Dia = 1;
  for (const TLine& L : Lines)
    Insert("FUNCADICIONAL", {{"CODIGOEMPRESA", 1},
                             {"CODIGOFUNCCONTR", 2},
                             {"DATAINICIAL", "2021-01-0" + std::to_string(Dia++)},
                             {"PERCINSALUB", L.Insalub},
                             {"PERCPERICUL", L.Pericul},
                             {"PERCINNATURA", L.InNatura},
                             {"PERCTRANSF", 3.25},
                             {"PERCESPEC", 0.004},
                             {"JAEXPOSTO", L.JaExposto},
                             {"AGENTENOCIVO", L.Agente}});
  // Markers in the first and last column of a hazard line show whether anything wrote them before
  // the second employee's own lines.
  for (const char* N : {"C1", "C8"}) DefineParam(N, "antes");
  DefineParam("pTipoCons", "11");
  // The page question that starts with heading 25 is answered with a no, so a page end must come
  // directly before the heading.
  DoesNotFit(25);
  RunProgram();
  // The first employee has no row: no heading, no page-fit question, nothing written.
  EXPECT_EQ(SectionParam(8, "C1", 1), "antes");
  // Order 1 is the second employee's main section. It is placed after the first employee's turn
  // and before the second one's hazard lines, so it would show whatever the first had left in the
  // parameters.
  EXPECT_EQ(SectionParam(8, "C8", 1), "antes");
  EXPECT_EQ(Events("fit").size(), 1u);
  EXPECT_EQ(HistSections(), (std::vector<int>{25, 26, 26, 26, 26, 26, 26}));
  const auto Seq = Sequence();
  const auto It = std::find(Seq.begin(), Seq.end(), "25");
  // Guards the step back from It below: if the sequence began with 25 there would be no element
  // before it.
  ASSERT_NE(It, Seq.begin());
  EXPECT_EQ(*(It - 1), "pageend");
  EXPECT_EQ(Column(26, "C1")[0], "01/01/2021");
  // The first line settles the number format: 7.5 becomes 7,50, 1234.5 becomes 1234,50 without a
  // thousands separator, and the 0.004 of PERCESPEC rounds to 0,00.
  EXPECT_EQ(Column(26, "C2")[0], "0,00");
  EXPECT_EQ(Column(26, "C3")[0], "7,50");
  EXPECT_EQ(Column(26, "C4")[0], "1234,50");
  EXPECT_EQ(Column(26, "C5")[0], "3,25");
  EXPECT_EQ(Column(26, "C6")[0], "0,00");
  for (std::size_t K = 0; K < std::size(Lines); ++K) {
    EXPECT_EQ(Column(26, "C7")[K], Lines[K].C7) << K;
    EXPECT_EQ(Column(26, "C8")[K], Lines[K].C8) << K;
  }
}

// ---- Annotations ------------------------------------------------------------------------------

class TAnnotations : public TOthers {
 protected:
  void SetUp() override {
    TOthers::SetUp();
    Exec("INSERT INTO Anotacao VALUES (3, 'Elogio')");
    InsertEmployee(1, 1);
    InsertEmployee(1, 2);  // without annotations
    // The time of day is stored along with the date so that the test can see C1 print 05/03/2021
    // without it.
    Insert("FuncAnotacao", {{"CodigoEmpresa", 1},
                            {"CodigoFuncContr", 1},
                            {"DataAnot", "2021-03-05 14:30:00"},
                            {"CodigoAnot", 3},
                            {"Observ", "Atendimento exemplar"}});
    DefineParam("pTipoCons", "9");
    // An annotation line writes no C4, so this marker has to come through untouched.
    DefineParam("C4", "antes");
  }
};

// The four runs share one report, so a text written with the option on stays in the parameters
// until the plug-in overwrites it. After Observação, the value 0 must therefore bring pDescrObserv
// back to a single space and pObserv to an empty string. Of the values tried, just 1 turns the
// observation on; true and an empty value count as off.
TEST_F(TAnnotations, ObservationFollowsTheOption) {
  struct TCase {
    const char* Valor;
    const char* Descr;
    const char* Observ;
  };
  for (const TCase& K : {TCase{"1", "Observação", "Atendimento exemplar"}, TCase{"0", " ", ""}, TCase{"", " ", ""},
                         TCase{"true", " ", ""}}) {
    SCOPED_TRACE(K.Valor);
    DefineParam("pImprimeObserv", K.Valor);
    // An empty list adds no condition to the employee query, so both employees are read and the
    // second must add neither a 27 nor a 28.
    DefineParam("pCodigoFuncContr", "");
    RunProgram();
    EXPECT_EQ(HistSections(), (std::vector<int>{27, 28}));
    EXPECT_EQ(SectionParam(27, "pDescrObserv"), K.Descr);
    const auto P = SectionParams(28);
    EXPECT_EQ(P["C1"], "05/03/2021");
    EXPECT_EQ(P["C2"], "3");
    EXPECT_EQ(P["C3"], "Elogio");
    EXPECT_EQ(P["C4"], "antes");
    EXPECT_EQ(P["pObserv"], K.Observ);
  }
}

// The option is needed only once there is an annotation to print: employee 2 has none and finishes
// without the parameter, employee 1 fails with a message that names it. The marker in pDescrObserv
// survives, so the failure comes before the heading text is written.
TEST_F(TAnnotations, MissingOptionFailsOnlyWhenThereIsALine) {
  // This builds a new report and sets the stored values again, so pTipoCons is still 9 afterwards.
  RemoveParam("pImprimeObserv");
  DefineParam("pCodigoFuncContr", "2");
  EXPECT_NO_THROW(RunProgram());
  DefineParam("pDescrObserv", "antes");
  DefineParam("pCodigoFuncContr", "1");
  try {
    RunProgram();
    ADD_FAILURE() << "the run did not fail";
  } catch (const Exception& E) {
    EXPECT_NE(std::string(E.Message()).find("pImprimeObserv"), std::string::npos) << E.Message();
  }
  EXPECT_EQ(ReadParam("pDescrObserv"), "antes");
}

// ---- Weekly working-hours table ---------------------------------------------------------------

class TWorkload : public TOthers {
 protected:
  // Adds one dated row to a schedule; ASeq tells apart the turns of the same day. Times are hours
  // with a decimal part, 17.5 being half past five, and may be left at 0 for a day without work.
  void Dia(int ASchedule, const std::string& AData, int ASeq, int AType, double AInput = 0, double AOutput = 0,
           double AHours = 0) {
    Insert("EscalaData", {{"CodigoEscala", ASchedule},
                          {"Data", AData},
                          {"Seq", ASeq},
                          {"TipoHorario", AType},
                          {"HoraEntrada", AInput},
                          {"HoraSaida", AOutput},
                          {"NumeroHoras", AHours}});
  }
  // Expected hours pass through nFormatStr with the shared mask, so the comparisons depend on the
  // time values and not on how the mask spells them.
  static std::string H(double V) { return nFormatStr(MascaraHoras, Variant(V)); }
};

// A weekday is named only when it differs from the line before: the second turn of 8 January and
// Monday the 15th both follow a Monday and stay blank, while the 22nd follows a Tuesday and is
// named. The comparison starts anew with the next table, so Saturday 3 February is named although
// the first table ended on a Saturday. Kind 1 shows times; 2, 3, 4 and 5 show Folga, Feriado,
// Compensado and DSR; the unknown 9 shows blanks, not its own times or those of the line before.
TEST_F(TWorkload, WeekdaysKindsCaptionsAndAlignments) {
  Exec("INSERT INTO Escala (CodigoEscala, DescrEscala) VALUES (3, 'Sem dias'), (4, 'Sábado')");
  InsertEmployee(1, 1);
  InsertEmployee(1, 2, {{"CodigoEscala", 4}});
  InsertEmployee(1, 3, {{"CodigoEscala", 3}});  // no dated days
  Dia(1, "2024-01-07", 1, 5);                   // Sunday, weekly rest
  Dia(1, "2024-01-08", 1, 1, 8, 12, 4);         // Monday, split shift
  Dia(1, "2024-01-08", 2, 1, 13, 17.5, 4.5);
  Dia(1, "2024-01-15", 1, 1, 8, 12, 4);  // another Monday
  Dia(1, "2024-01-16", 1, 2);            // Tuesday off
  Dia(1, "2024-01-22", 1, 3, 8, 12, 4);  // a holiday keeps its times out of the line
  Dia(1, "2024-01-23", 1, 4);
  Dia(1, "2024-01-24", 1, 1, 7, 11, 4);
  Dia(1, "2024-01-25", 1, 9, 7, 11, 4);  // unknown kind after a working day
  Dia(1, "2024-01-26", 1, 5);
  Dia(1, "2024-01-27", 1, 4);            // ends on a Saturday
  Dia(4, "2024-02-03", 1, 1, 8, 12, 4);  // the next table starts on a Saturday too
  DefineParam("pTipoCons", "10");
  RunProgram();
  // Eleven dated rows give the first table eleven lines and the second has one. The third
  // employee's schedule has no rows, so not even heading 29 appears.
  EXPECT_EQ(HistSections(), (std::vector<int>{29, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 29, 30}));
  EXPECT_EQ(Column(30, "C1"),
            (std::vector<std::string>{"Domingo", "Segunda-Feira", "", "", "Terça-Feira", "Segunda-Feira", "Terça-Feira",
                                      "Quarta-Feira", "Quinta-Feira", "Sexta-Feira", "Sábado", "Sábado"}));
  EXPECT_EQ(Column(30, "C2"), (std::vector<std::string>{"DSR", H(8), H(13), H(8), "Folga", "Feriado", "Compensado",
                                                        H(7), " ", "DSR", "Compensado", H(8)}));
  EXPECT_EQ(Column(30, "C3"),
            (std::vector<std::string>{" ", H(12), H(17.5), H(12), " ", " ", " ", H(11), " ", " ", " ", H(12)}));
  EXPECT_EQ(Column(30, "C4"),
            (std::vector<std::string>{" ", H(4), H(4.5), H(4), " ", " ", " ", H(4), " ", " ", " ", H(4)}));

  // Captions for every table, the third employee's included; alignments only where lines follow.
  const std::vector<std::string> Labels = {"Etiqueta41", "Etiqueta45", "Etiqueta43", "Etiqueta42", "Etiqueta44"};
  const std::vector<std::string> Textos = {"Carga Horária", "Dia", "Entrada", "Saída", "Horas"};
  const auto Cap = Events("caption");
  // Five captions for each of three employees. The assert ends the test on another count, because
  // the loop below runs over what was found and would accept an empty list.
  ASSERT_EQ(Cap.size(), 15u);
  for (std::size_t K = 0; K < Cap.size(); ++K) {
    EXPECT_EQ(Cap[K]["object"], Labels[K % 5]);
    EXPECT_EQ(Cap[K]["text"], Textos[K % 5]);
  }
  std::vector<std::string> Aligned;
  for (const auto& E : Events("property")) {
    EXPECT_EQ(E["name"], "Alignment");
    EXPECT_EQ(E["value"], "npqaCenter");
    Aligned.push_back(E["object"]);
  }
  std::vector<std::string> Expected;
  // A table with lines aligns three labels once and then three fields per line: 3 + 11 x 3 = 36
  // events for the first table, 3 + 1 x 3 = 6 for the second.
  for (int Table : {11, 1}) {
    for (const char* O : {"Etiqueta43", "Etiqueta42", "Etiqueta45"}) Expected.push_back(O);
    for (int L = 0; L < Table; ++L)
      for (const char* O : {"ECarDia", "ECarEntra", "ECarSai"}) Expected.push_back(O);
  }
  EXPECT_EQ(Aligned, Expected);
  // The captions come before the script runs, the alignments after.
  const auto& Ev = Events();
  // Gives the position of the first event of a kind, or the number of events if there is none. If
  // FuncEscala07 never ran, the last check would fail, as no position lies beyond the end.
  const auto First = [&](const char* AEv) {
    return std::find_if(Ev.begin(), Ev.end(), [&](const nlohmann::json& E) { return E["ev"] == AEv; }) - Ev.begin();
  };
  const auto Schedule07 =
      std::find_if(Ev.begin(), Ev.end(),
                   [](const nlohmann::json& E) { return E["ev"] == "sql" && E["text"] == "FuncEscala07"; }) -
      Ev.begin();
  EXPECT_LT(First("caption"), Schedule07);
  EXPECT_GT(First("property"), Schedule07);
}

// A row in FuncContratoProf moves the employee to the class-hours table, sections 27 and 28, as
// long as the report has pRelatorioProfessor. Without that parameter the same rows give the weekly
// table, 29 and 30.
TEST_F(TWorkload, ProfessorGetsNothingFromTheWeeklyTable) {
  Exec("INSERT INTO ProfTipoAula VALUES (1, 'Regular')");
  InsertEmployee(1, 1);
  Insert("FuncContratoProf", {{"CodigoEmpresa", 1},
                              {"CodigoFuncContr", 1},
                              {"DataInicial", "2020-01-02"},
                              {"CodigoProfTipoAula", 1},
                              {"QtdeHoraDiaria", 600}});
  Dia(1, "2024-01-08", 1, 1, 8, 12, 4);
  DefineParam("pTipoCons", "10");
  RunProgram();
  EXPECT_EQ(HistSections(), (std::vector<int>{27, 28}));
  for (const auto& E : Events("caption")) EXPECT_NE(E["text"], "Carga Horária");
  // Only the class-hours table's own left alignment; nothing of the weekly table.
  for (const auto& E : Events("property")) EXPECT_EQ(E["value"], "npqaLeft");
  // The weekly query must not run at all; reading it and then printing nothing would still pass
  // the section check.
  for (const std::string& S : Sqls()) EXPECT_NE(S, "FuncEscala07");

  RemoveParam("pRelatorioProfessor");
  RunProgram();
  EXPECT_EQ(HistSections(), (std::vector<int>{29, 30}));
}

// Both tables use the same labels, so employee 1's weekly table changes captions and centres them
// before employee 2's annotations start. Replaying the events and keeping the last value per
// object gives the state at the moment a heading 27 is placed, which a look at the final state
// could not show.
TEST_F(TWorkload, AnnotationsHeadingGetsItsOwnCaptionsBackAfterTheWeeklyTable) {
  Exec("INSERT INTO Anotacao VALUES (3, 'Elogio')");
  for (int F : {1, 2}) {
    InsertEmployee(1, F);
    Insert("FuncAnotacao", {{"CodigoEmpresa", 1},
                            {"CodigoFuncContr", F},
                            {"DataAnot", "2021-03-05 14:30:00"},
                            {"CodigoAnot", 3},
                            {"Observ", "x"}});
  }
  Dia(1, "2024-01-08", 1, 1, 8, 12, 4);
  DefineParam("pTipoCons", "9;10");
  RunProgram();
  EXPECT_EQ(HistSections(), (std::vector<int>{27, 28, 29, 30, 27, 28, 29, 30}));
  // The captions in force when each heading 27 is placed.
  std::map<std::string, std::string> Captions, Alignments;
  int Headers = 0;
  for (const auto& E : Events()) {
    if (E["ev"] == "caption") Captions[E["object"]] = E["text"];
    if (E["ev"] == "property") Alignments[E["object"]] = E["value"];
    if (E["ev"] == "section" && E["n"] == 27) {
      ++Headers;
      EXPECT_EQ(Captions["Etiqueta41"], "Anotações");
      EXPECT_EQ(Captions["Etiqueta45"], "Data");
      EXPECT_EQ(Captions["Etiqueta43"], "Código");
      EXPECT_EQ(Captions["Etiqueta42"], "Descrição");
      // A key absent from the map also reads as an empty string, so this holds whether Etiqueta44
      // was emptied or never set. The alignment checks are stricter: they need an npqaLeft event
      // before the very first heading.
      EXPECT_EQ(Captions["Etiqueta44"], "");
      for (const char* O : {"Etiqueta43", "Etiqueta42", "Etiqueta45"}) EXPECT_EQ(Alignments[O], "npqaLeft") << O;
    }
  }
  // Without this count, a run with no heading 27 would pass, since the checks in the loop would
  // never be reached.
  EXPECT_EQ(Headers, 2);
}

// ---- Termination ------------------------------------------------------------------------------

TEST_F(TOthers, TerminationLines) {
  Exec("INSERT INTO CausaRescisao VALUES (5, 'Pedido'), (8, 'Término de contrato')");
  // Type 32, with or without blanks around it, prints Dispensa in place of the cause's own text;
  // 31 and an empty type print the text from CausaRescisao. AvisoPrevio has a text for 1 to 4, an
  // empty one for 0, and Outros for values outside that range such as 5 and -1.
  struct TLine {
    const char* Tipo;
    int Cause, Warning;
    Variant NoticeDate;
    int Work, Indemn, Reav, Start;
    const char* C1;
    const char* C2;
    const char* C5;
    const char* C6;
  };
  // C6 is the notice date plus the day counts, less one day when InicioContagem is 1: 1 March + 30
  // - 1 = 30 March, but 31 March for a start of 0 or 2. A non-zero DiasAvReav replaces DiasAvInden
  // in C5 yet adds to it in C6: 33 and 3 show 3 and end on 1 March + 36 = 6 April. A total of zero
  // or less leaves C6 empty.
  const TLine Lines[] = {
      {" 32 ", 5, 1, "2021-03-01", 30, 0, 0, 1, "5 - Dispensa", "Trabalhado", "0", "30/03/2021"},
      {"31", 5, 2, "2021-03-01", 30, 0, 0, 0, "5 - Pedido", "Indenizado", "0", "31/03/2021"},
      {"31", 8, 3, "2021-03-01", 30, 0, 0, 2, "8 - Término de contrato", "Ausência/Dispensa", "0", "31/03/2021"},
      {"", 5, 4, "2021-03-01", 1, 0, 0, 1, "5 - Pedido", "Trabalhado Parcial", "0", "01/03/2021"},
      {"32", 5, 0, "2021-03-01", 0, 0, 0, 1, "5 - Dispensa", "", "0", ""},
      {"32", 5, 5, "2021-03-01", 0, -5, 0, 0, "5 - Dispensa", "Outros", "-5", ""},
      {"32", 5, -1, "2021-03-01", 0, 33, 3, 0, "5 - Dispensa", "Outros", "3", "06/04/2021"},
      {"32", 5, 2, "2021-03-01", 0, 33, 0, 1, "5 - Dispensa", "Indenizado", "33", "02/04/2021"},
      // No notice date: no end of a notice period either.
      {"32", 5, 1, Variant(), 30, 0, 0, 0, "5 - Dispensa", "Trabalhado", "0", ""},
      // Day counts near the limit of an int: no overflow, and no date centuries away.
      {"32", 5, 2, "2021-03-01", 2147483647, 2147483647, 0, 0, "5 - Dispensa", "Indenizado", "2147483647", ""},
  };
  InsertEmployee(1, 1);  // without termination
  InsertEmployee(1, 2);
  // K runs from 0 to 9 behind 2021-04-1, giving 10 to 19 April, so ten lines are the most this
  // scheme can hold. The rising dates keep the rows in the order of Lines.
  int K = 0;
  for (const TLine& L : Lines)
    Insert("Rescisao", {{"CodigoEmpresa", 1},
                        {"CodigoFuncContr", 2},
                        {"DataResc", "2021-04-1" + std::to_string(K++)},
                        {"CodigoCausa", L.Cause},
                        {"TipoAfastCaged", L.Tipo},
                        {"AvisoPrevio", L.Warning},
                        {"DataAvPrevio", L.NoticeDate},
                        {"DiasAvisoTrab", L.Work},
                        {"DiasAvInden", L.Indemn},
                        {"DiasAvReav", L.Reav},
                        {"InicioContagem", L.Start}});
  for (const char* N : {"C1", "C6"}) DefineParam(N, "antes");
  DefineParam("pTipoCons", "14");
  RunProgram();
  EXPECT_EQ(SectionParam(8, "C1", 1), "antes");
  EXPECT_EQ(SectionParam(8, "C6", 1), "antes");
  std::vector<std::string> Calls;
  for (const auto& E : Events("sql"))
    if (E["text"] == "Rescisao14") Calls.push_back(E["call"]);
  // Two employees make one opening call and one refresh, so the dataset opened first is used again
  // for the second employee.
  EXPECT_EQ(Calls, (std::vector<std::string>{"ExecutarSQL", "RefreshSQL"}));
  ASSERT_EQ(Column(32, "C1").size(), std::size(Lines));
  for (const auto& E : Events("section")) {
    if (E["n"] == 31 || E["n"] == 32) {
      EXPECT_EQ(E["via"], "base");
    }
  }
  EXPECT_EQ(Events("fit").back()["sections"], nlohmann::json::array({31, 1}));
  for (std::size_t I = 0; I < std::size(Lines); ++I) {
    SCOPED_TRACE(I);
    const TLine& L = Lines[I];
    EXPECT_EQ(Column(32, "C1")[I], L.C1);
    EXPECT_EQ(Column(32, "C2")[I], L.C2);
    // A null notice date has to print as empty text and not as some default date.
    EXPECT_EQ(Column(32, "C3")[I], L.NoticeDate.IsNull() ? "" : "01/03/2021");
    EXPECT_EQ(Column(32, "C4")[I], std::to_string(L.Work));
    EXPECT_EQ(Column(32, "C5")[I], L.C5);
    EXPECT_EQ(Column(32, "C6")[I], L.C6);
  }
}

}  // namespace

// TnHorarioResumido on the payroll schema: grouped weekday texts, split shifts, kinds of rest days,
// cycles that are not weekly, the group limit, unknown schedules, and each schedule read once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SchemaFixture.h"

#include <fstream>
#include <sstream>

#include "host/dados/Rotinas.h"
#include "SchemaFixture.h"

namespace {

// Runs the schedule summariser against a small set of shift schedules and compares the Portuguese
// texts it builds. The fixture opens a database, makes it the active connection, creates the
// schema and loads schedules 1 to 5. The tests then ask for weekday, Saturday, rest-day and
// whole-cycle texts by schedule code. A summariser created without a connection finds the active
// one when it first reads, and it keeps each schedule it has read, so later changes to the tables
// show up only in a new summariser.
class TimetableTest : public ::testing::Test {
 protected:
  // The tables must exist before the rows go in. Hours are decimal: 7.5 reads as 07:30 and 16.3 as
  // 16:18, because 0.3 of an hour is 18 minutes. Monday of schedule 1 is inserted with Seq 2 ahead
  // of Seq 1, so its morning shift comes first in the text only if the reading orders by Seq.
  // Schedule 5 has no days at all.
  TimetableTest() : FConnection(OpenTestDatabase()), FActive(*FConnection) {
    FConnection->Backend().ExecuteScript(SchemaSql());
    // Dia: 1 Sunday .. 7 Saturday. TipoHorario: 1 hours, 2 Folga, 4 Compensado, 5 DSR.
    FConnection->Backend().ExecuteScript(R"(
      INSERT INTO Escala (CodigoEscala, DescrEscala, TotalDias) VALUES
        (1, 'Comercial', 7), (2, 'Turnos', 7), (3, 'Sexta curta', 7), (4, '12x36', 2), (5, 'Vazia', 7);
      INSERT INTO EscalaDia (CodigoEscala, Dia, Seq, TipoHorario, HoraEntrada, HoraSaida) VALUES
        (1, 1, 1, 5, 0, 0), (1, 7, 1, 4, 0, 0),
        (1, 2, 2, 1, 13, 17), (1, 2, 1, 1, 8, 12), (1, 3, 1, 1, 8, 12), (1, 3, 2, 1, 13, 17),
        (1, 4, 1, 1, 8, 12), (1, 4, 2, 1, 13, 17), (1, 5, 1, 1, 8, 12), (1, 5, 2, 1, 13, 17),
        (1, 6, 1, 1, 8, 12), (1, 6, 2, 1, 13, 17),
        (2, 2, 1, 1, 7.5, 16.3), (2, 4, 1, 1, 7.5, 16.3), (2, 6, 1, 1, 7.5, 16.3),
        (2, 3, 1, 1, 22, 6), (2, 5, 1, 1, 22, 6), (2, 7, 1, 1, 8, 12), (2, 1, 1, 2, 0, 0),
        (3, 2, 1, 1, 8, 18), (3, 3, 1, 1, 8, 18), (3, 4, 1, 1, 8, 18), (3, 5, 1, 1, 8, 18),
        (3, 6, 1, 1, 8, 17), (3, 7, 1, 2, 0, 0), (3, 1, 1, 2, 0, 0),
        (4, 1, 1, 1, 7, 19), (4, 2, 1, 2, 0, 0);
    )");
  }

  // Declared before FActive, which is built from it and, being declared later, is destroyed first.
  std::unique_ptr<TConnection> FConnection;
  TActiveConnection FActive;
};

TEST_F(TimetableTest, SummaryTexts) {
  struct TCase {
    int Escala;
    bool Uteis;
    // Passed on to Escalas alone; the rows with Uteis true leave it 0 because DiasUteis takes no
    // limit.
    int MaxGroups;
    bool Abbreviate;
    const char* Text;
  };
  // Days with equal hours share a group even when apart, as Monday, Wednesday and Friday of
  // schedule 2 do. Sunday is day 1 in the table but comes last in the text. With a limit of 2, the
  // four groups of schedule 2 are cut to the first two with nothing marking the cut. A cycle of 2
  // days has no weekday names, hence "Dia 1".
  const TCase KCases[] = {
      {1, true, 0, false, "Segunda a Sexta: 08:00 às 12:00 e 13:00 às 17:00"},
      {1, false, 4, false, "Segunda a Sexta: 08:00 às 12:00 e 13:00 às 17:00; Sábado: Compensado; Domingo: DSR"},
      {1, false, 4, true, "Seg a Sex: 08:00 às 12:00 e 13:00 às 17:00; Sáb: Compensado; Dom: DSR"},
      {2, true, 0, false, "Segunda, Quarta e Sexta: 07:30 às 16:18; Terça e Quinta: 22:00 às 06:00"},
      {2, false, 4, false,
       "Segunda, Quarta e Sexta: 07:30 às 16:18; Terça e Quinta: 22:00 às 06:00; Sábado: 08:00 às 12:00; "
       "Domingo: Folga"},
      {2, false, 2, false, "Segunda, Quarta e Sexta: 07:30 às 16:18; Terça e Quinta: 22:00 às 06:00"},
      {3, true, 0, false, "Segunda a Quinta: 08:00 às 18:00; Sexta: 08:00 às 17:00"},
      {3, false, 4, false, "Segunda a Quinta: 08:00 às 18:00; Sexta: 08:00 às 17:00; Sábado e Domingo: Folga"},
      {4, true, 0, false, "Dia 1: 07:00 às 19:00"},
      {4, false, 4, false, "Dia 1: 07:00 às 19:00; Dia 2: Folga"},
      {5, true, 0, false, ""},
      {5, false, 4, false, ""},
      {99, true, 0, false, ""},
      {99, false, 4, false, ""},
  };
  // One object answers all the rows, so a schedule that comes up again must give its text
  // unchanged by the earlier calls.
  TnHorarioResumido LSummary;
  for (const auto& C : KCases) {
    const std::string L =
        C.Uteis ? LSummary.DiasUteis(C.Escala, C.Abbreviate) : LSummary.Escalas(C.Escala, C.MaxGroups, C.Abbreviate);
    EXPECT_EQ(L, C.Text) << "escala " << C.Escala << (C.Uteis ? " DiasUteis" : " Escalas");
  }
}

// What a schedule says of Saturday, and which days it rests: every kind a Saturday can have, a
// weekend of rest, a cycle with and without a rest day, a schedule without days, an unknown code.
TEST_F(TimetableTest, SaturdayAndWeeklyRestDays) {
  // Schedule 6 rests on both weekend days with kind 5, while schedule 7 puts a kind 2 and a kind 5
  // day in the same 3-day cycle.
  FConnection->Backend().ExecuteScript(R"(
    INSERT INTO Escala (CodigoEscala, DescrEscala, TotalDias) VALUES (6, 'Fim de semana', 7), (7, 'Ciclo', 3),
      (8, 'Feriado', 7);
    INSERT INTO EscalaDia (CodigoEscala, Dia, Seq, TipoHorario, HoraEntrada, HoraSaida) VALUES
      (6, 2, 1, 1, 8, 17), (6, 7, 1, 5, 0, 0), (6, 1, 1, 5, 0, 0),
      (7, 1, 1, 1, 6, 18), (7, 2, 1, 2, 0, 0), (7, 3, 1, 5, 0, 0),
      (8, 7, 1, 3, 0, 0);
  )");
  struct TCase {
    int Escala;
    const char* Sabado;
    const char* Repouso;
    const char* RepousoAbreviado;
  };
  // Kind 5 alone counts as weekly rest: schedule 3 has Folga on both weekend days and lists none,
  // and schedule 7 lists day 3 but not day 2. Asking a 2- or 3-day cycle for day 7 gives an empty
  // text.
  const TCase KCases[] = {
      {1, "Compensado", "Domingo", "Dom"},
      {2, "08:00 às 12:00", "", ""},
      {3, "Folga", "", ""},
      {6, "DSR", "Sábado e Domingo", "Sáb e Dom"},
      {8, "Feriado", "", ""},
      {4, "", "", ""},
      {7, "", "Dia 3", "Dia 3"},
      {5, "", "", ""},
      {99, "", "", ""},
  };
  TnHorarioResumido LSummary;
  for (const auto& C : KCases) {
    EXPECT_EQ(LSummary.DiaSemana(C.Escala, 7), C.Sabado) << "escala " << C.Escala;
    EXPECT_EQ(LSummary.DiasRepouso(C.Escala, false), C.Repouso) << "escala " << C.Escala;
    EXPECT_EQ(LSummary.DiasRepouso(C.Escala, true), C.RepousoAbreviado) << "escala " << C.Escala;
  }
  EXPECT_EQ(LSummary.DiaSemana(2, 3), "22:00 às 06:00");
  // Day 0 lies before the first day of the week and gives an empty text, not an error.
  EXPECT_EQ(LSummary.DiaSemana(1, 0), "");
}

TEST_F(TimetableTest, EachScheduleIsReadOnceWithOneStatement) {
  TnHorarioResumido LSummary(FConnection.get());
  // Taken before the first read, so the statement prepared by that read is included in the
  // difference checked below.
  const long LBefore = FConnection->Statistics().Prepared;
  const std::string LFirst = LSummary.DiasUteis(1, false);
  EXPECT_EQ(LSummary.DiasUteis(3, false), "Segunda a Quinta: 08:00 às 18:00; Sexta: 08:00 às 17:00");
  // Changed after the first read: the summariser keeps what it read.
  FConnection->Backend().ExecuteScript("UPDATE EscalaDia SET HoraSaida = 18 WHERE CodigoEscala = 1 AND Seq = 2");
  EXPECT_EQ(LSummary.DiasUteis(1, false), LFirst);
  EXPECT_EQ(LSummary.Escalas(1, 4, false), LFirst + "; Sábado: Compensado; Domingo: DSR");
  // Two schedules and four calls cost one prepared statement: it is run again with another code
  // for schedule 3, and schedule 1 comes from what was kept. The check stands before LNew, whose
  // own reading must not enter the count.
  EXPECT_EQ(FConnection->Statistics().Prepared, LBefore + 1);

  // A fresh summariser shows 18:00, which proves the update reached the table and that the old
  // text above came from memory.
  TnHorarioResumido LNew(FConnection.get());
  EXPECT_EQ(LNew.DiasUteis(1, false), "Segunda a Sexta: 08:00 às 12:00 e 13:00 às 18:00");
}

// Uses no fixture, so no connection is made active here. The constructor must succeed all the
// same; the error belongs to the first read.
TEST(HorarioWithoutConnection, CreatingNeedsNoConnectionButReadingDoes) {
  TnHorarioResumido LSummary;
  EXPECT_THROW(LSummary.DiasUteis(1, false), EDatabaseError);
}

}  // namespace

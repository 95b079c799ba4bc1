// TnHorarioResumido on the payroll schema: grouped weekday texts, split shifts, kinds of rest days,
// cycles that are not weekly, the group limit, unknown schedules, and each schedule read once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SchemaFixture.h"

#include <fstream>
#include <sstream>

#include "host/dados/Rotinas.h"

namespace {

std::string LerSchema() {
  std::ifstream LIn(std::string(FICHA_SOURCE_DIR) + "/db/schema.sql");
  std::ostringstream L;
  L << LIn.rdbuf();
  return L.str();
}

class HorarioTest : public ::testing::Test {
 protected:
  HorarioTest() : FConexao(AbrirBancoDeTeste()), FAtiva(*FConexao) {
    FConexao->Backend().ExecuteScript(LerSchema());
    // Dia: 1 Sunday .. 7 Saturday. TipoHorario: 1 hours, 2 Folga, 4 Compensado, 5 DSR.
    FConexao->Backend().ExecuteScript(R"(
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

  std::unique_ptr<TConexao> FConexao;
  TConexaoAtiva FAtiva;
};

TEST_F(HorarioTest, SummaryTexts) {
  struct TCaso {
    int Escala;
    bool Uteis;
    int MaxGrupos;
    bool Abreviar;
    const char* Texto;
  };
  const TCaso KCasos[] = {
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
  TnHorarioResumido LResumo;
  for (const auto& C : KCasos) {
    const std::string L = C.Uteis ? LResumo.DiasUteis(C.Escala, C.Abreviar)
                                  : LResumo.Escalas(C.Escala, C.MaxGrupos, C.Abreviar);
    EXPECT_EQ(L, C.Texto) << "escala " << C.Escala << (C.Uteis ? " DiasUteis" : " Escalas");
  }
}

TEST_F(HorarioTest, EachScheduleIsReadOnceWithOneStatement) {
  TnHorarioResumido LResumo(FConexao.get());
  const long LAntes = FConexao->Estatisticas().Preparados;
  const std::string LPrimeiro = LResumo.DiasUteis(1, false);
  EXPECT_EQ(LResumo.DiasUteis(3, false), "Segunda a Quinta: 08:00 às 18:00; Sexta: 08:00 às 17:00");
  // Changed after the first read: the summariser keeps what it read.
  FConexao->Backend().ExecuteScript("UPDATE EscalaDia SET HoraSaida = 18 WHERE CodigoEscala = 1 AND Seq = 2");
  EXPECT_EQ(LResumo.DiasUteis(1, false), LPrimeiro);
  EXPECT_EQ(LResumo.Escalas(1, 4, false), LPrimeiro + "; Sábado: Compensado; Domingo: DSR");
  EXPECT_EQ(FConexao->Estatisticas().Preparados, LAntes + 1);

  TnHorarioResumido LNovo(FConexao.get());
  EXPECT_EQ(LNovo.DiasUteis(1, false), "Segunda a Sexta: 08:00 às 12:00 e 13:00 às 18:00");
}

TEST(HorarioSemConexao, CreatingNeedsNoConnectionButReadingDoes) {
  TnHorarioResumido LResumo;
  EXPECT_THROW(LResumo.DiasUteis(1, false), EDatabaseError);
}

}  // namespace

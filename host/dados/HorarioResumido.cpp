// The working-schedule summariser: days with the same hours grouped under one label, from the
// schedule tables. The texts it writes are listed in HorarioResumido.md.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "Rotinas.h"
#include "SQLDataSet.h"

namespace {

const std::string KSqlEscala =
    "SELECT E.TotalDias, D.Dia, D.Seq, D.TipoHorario, D.HoraEntrada, D.HoraSaida"
    " FROM Escala E LEFT JOIN EscalaDia D ON D.CodigoEscala = E.CodigoEscala"
    " WHERE E.CodigoEscala = :CodigoEscala ORDER BY D.Dia, D.Seq";

// The cache holds one text per day. Weekdays of a weekly schedule keep their number (1 Sunday ..
// 7 Saturday); the days of any other cycle are stored from KCiclo on, so the two never mix.
constexpr int KCiclo = 1000;
constexpr int KTrabalho = 1;

// TipoHorario other than working hours. A working day's text starts with a digit, a kind's with a
// letter: that is how a cached text tells a working day.
const char* NomeDoTipo(int ATipo) {
  switch (ATipo) {
    case 2: return "Folga";
    case 3: return "Feriado";
    case 4: return "Compensado";
    case 5: return "DSR";
    default: return "";
  }
}

const char* const KDias[] = {"Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado"};
const char* const KDiasAbrev[] = {"Dom", "Seg", "Ter", "Qua", "Qui", "Sex", "Sáb"};

std::string Hora(const Variant& AHoras) {
  const long LMinutos = AHoras.IsNull() ? 0 : std::lround(AHoras.AsFloat() * 60.0);
  char LTexto[48];
  std::snprintf(LTexto, sizeof LTexto, "%02ld:%02ld", LMinutos / 60, LMinutos % 60);
  return LTexto;
}

bool EhTrabalho(const std::string& ATexto) { return !ATexto.empty() && ATexto[0] >= '0' && ATexto[0] <= '9'; }

// "A", "A e B", "A, B e C".
std::string Enumerar(const std::vector<std::string>& AItens) {
  std::string L;
  for (std::size_t I = 0; I < AItens.size(); ++I) {
    if (I > 0) L += I + 1 == AItens.size() ? " e " : ", ";
    L += AItens[I];
  }
  return L;
}

}  // namespace

TnHorarioResumido::TnHorarioResumido(TConexao* AConexao) : FConexao(AConexao) {}

TnHorarioResumido::~TnHorarioResumido() = default;

const std::map<int, std::string>& TnHorarioResumido::Carregar(int ACodigoEscala) {
  const auto LIt = FCache.find(ACodigoEscala);
  if (LIt != FCache.end()) return LIt->second;

  TConexao& LConexao = FConexao ? *FConexao : ConexaoAtual();
  const std::string LRotulo = "horário da escala " + std::to_string(ACodigoEscala);
  TLinhasSQL LLinhas;
  {
    std::shared_ptr<ISqlStatement> LStmt;
    try {
      LStmt = LConexao.Preparar(KSqlEscala, true);
    } catch (const EDatabaseError& E) {
      throw EDatabaseError("erro no banco de dados em " + LRotulo + ": " + E.Message());
    }
    const Variant LValores = VarArrayOf({ACodigoEscala});
    TValoresSQL LVinculo;
    LVinculo.Valores = &LValores;
    VincularValores(*LStmt, LVinculo, true, LRotulo);
    LLinhas = ExecutarLinhas(LConexao, *LStmt, -1, LRotulo, false);
  }

  std::map<int, std::string> LDias;
  std::map<int, bool> LTemTrabalho;
  for (const auto& LLinha : LLinhas) {
    if (LLinha[1].IsNull()) continue;  // a schedule without days
    const bool LSemanal = LLinha[0].IsNull() || LLinha[0].AsInteger() == 7;
    const int LDia = static_cast<int>(LLinha[1].AsInteger());
    if (LSemanal && (LDia < 1 || LDia > 7)) continue;
    const int LChave = LSemanal ? LDia : KCiclo + LDia;
    const int LTipo = static_cast<int>(LLinha[3].AsInteger());
    std::string& LTexto = LDias[LChave];
    if (LTipo == KTrabalho) {
      // Turns of a split day in Seq order; a working turn outweighs a kind given for the same day.
      const std::string LTurno = Hora(LLinha[4]) + " às " + Hora(LLinha[5]);
      LTexto = LTemTrabalho[LChave] ? LTexto + " e " + LTurno : LTurno;
      LTemTrabalho[LChave] = true;
    } else if (LTexto.empty()) {
      LTexto = NomeDoTipo(LTipo);
    }
  }
  for (auto It = LDias.begin(); It != LDias.end();) It = It->second.empty() ? LDias.erase(It) : std::next(It);
  return FCache.emplace(ACodigoEscala, std::move(LDias)).first->second;
}

namespace {

// "Segunda a Sexta", "Segunda, Quarta e Sexta", "Sábado e Domingo"; cycle days "Dia 1", "Dias 1 a 3".
std::string Rotulo(const std::vector<int>& APosicoes, const std::vector<std::string>& ANomes, bool ASemanal) {
  std::vector<std::string> LItens;
  std::size_t I = 0;
  while (I < APosicoes.size()) {
    std::size_t J = I;
    while (J + 1 < APosicoes.size() && APosicoes[J + 1] == APosicoes[J] + 1) ++J;
    if (J - I >= 2) {
      LItens.push_back(ANomes[I] + " a " + ANomes[J]);
    } else {
      for (std::size_t K = I; K <= J; ++K) LItens.push_back(ANomes[K]);
    }
    I = J + 1;
  }
  const std::string L = Enumerar(LItens);
  if (ASemanal) return L;
  return (APosicoes.size() == 1 ? "Dia " : "Dias ") + L;
}

std::string Resumir(const std::map<int, std::string>& ADias, bool ASoUteis, int AMaxGrupos, bool AAbreviar) {
  struct TGrupo {
    const std::string* Texto;
    std::vector<int> Posicoes;
    std::vector<std::string> Nomes;
  };
  struct TDiaOrdenado {
    int Posicao;
    std::string Nome;
    const std::string* Texto;
  };
  std::vector<TDiaOrdenado> LDias;
  bool LSemanal = true;
  for (const auto& [LChave, LTexto] : ADias) {
    if (LChave >= KCiclo) {
      LSemanal = false;
      if (ASoUteis && !EhTrabalho(LTexto)) continue;
      LDias.push_back({LChave - KCiclo, std::to_string(LChave - KCiclo), &LTexto});
    } else {
      // Monday opens the week; working days are Monday to Friday.
      if (ASoUteis && (LChave < 2 || LChave > 6 || !EhTrabalho(LTexto))) continue;
      LDias.push_back({(LChave + 5) % 7, (AAbreviar ? KDiasAbrev : KDias)[LChave - 1], &LTexto});
    }
  }
  std::sort(LDias.begin(), LDias.end(), [](const auto& A, const auto& B) { return A.Posicao < B.Posicao; });
  std::vector<TGrupo> LGrupos;
  for (const auto& LDia : LDias) {
    auto LIt = std::find_if(LGrupos.begin(), LGrupos.end(), [&](const TGrupo& G) { return *G.Texto == *LDia.Texto; });
    if (LIt == LGrupos.end()) {
      LGrupos.push_back({LDia.Texto, {}, {}});
      LIt = std::prev(LGrupos.end());
    }
    LIt->Posicoes.push_back(LDia.Posicao);
    LIt->Nomes.push_back(LDia.Nome);
  }
  std::string L;
  for (std::size_t I = 0; I < LGrupos.size(); ++I) {
    if (AMaxGrupos > 0 && static_cast<int>(I) >= AMaxGrupos) break;
    if (I > 0) L += "; ";
    L += Rotulo(LGrupos[I].Posicoes, LGrupos[I].Nomes, LSemanal) + ": " + *LGrupos[I].Texto;
  }
  return L;
}

}  // namespace

std::string TnHorarioResumido::DiasUteis(int ACodigoEscala, bool AAbreviar) {
  return Resumir(Carregar(ACodigoEscala), true, 0, AAbreviar);
}

std::string TnHorarioResumido::Escalas(int ACodigoEscala, int AMaxGrupos, bool AAbreviar) {
  return Resumir(Carregar(ACodigoEscala), false, AMaxGrupos, AAbreviar);
}

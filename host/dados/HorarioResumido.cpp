// The working-schedule summariser: days with the same hours grouped under one label, from the
// schedule tables. The texts it writes are listed in HorarioResumido.md.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "Rotinas.h"
#include "SQLDataSet.h"

namespace {

const std::string KScheduleSql =
    "SELECT E.TotalDias, D.Dia, D.Seq, D.TipoHorario, D.HoraEntrada, D.HoraSaida"
    " FROM Escala E LEFT JOIN EscalaDia D ON D.CodigoEscala = E.CodigoEscala"
    " WHERE E.CodigoEscala = :CodigoEscala ORDER BY D.Dia, D.Seq";

// The cache holds one text per day. Weekdays of a weekly schedule keep their number (1 Sunday ..
// 7 Saturday); the days of any other cycle are stored from KCiclo on, so the two never mix.
constexpr int KCycle = 1000;
constexpr int KWork = 1;
constexpr int KWeeklyRest = 5;

// TipoHorario other than working hours. A working day's text starts with a digit, a kind's with a
// letter: that is how a cached text tells a working day.
const char* TypeName(int AType) {
  switch (AType) {
    case 2: return "Folga";
    case 3: return "Feriado";
    case 4: return "Compensado";
    case 5: return "DSR";
    default: return "";
  }
}

const char* const KDays[] = {"Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado"};
const char* const KDaysAbbrev[] = {"Dom", "Seg", "Ter", "Qua", "Qui", "Sex", "Sáb"};

std::string Hora(const Variant& AHours) {
  const long LMinutes = AHours.IsNull() ? 0 : std::lround(AHours.AsFloat() * 60.0);
  char LText[48];
  std::snprintf(LText, sizeof LText, "%02ld:%02ld", LMinutes / 60, LMinutes % 60);
  return LText;
}

bool IsWork(const std::string& AText) { return !AText.empty() && AText[0] >= '0' && AText[0] <= '9'; }

// "A", "A e B", "A, B e C".
std::string Enumerate(const std::vector<std::string>& AItems) {
  std::string L;
  for (std::size_t I = 0; I < AItems.size(); ++I) {
    if (I > 0) L += I + 1 == AItems.size() ? " e " : ", ";
    L += AItems[I];
  }
  return L;
}

}  // namespace

TnHorarioResumido::TnHorarioResumido(TConnection* AConnection) : FConnection(AConnection) {}

TnHorarioResumido::~TnHorarioResumido() = default;

const std::map<int, std::string>& TnHorarioResumido::Load(int AScheduleCode) {
  const auto LIt = FCache.find(AScheduleCode);
  if (LIt != FCache.end()) return LIt->second;

  TConnection& LConnection = FConnection ? *FConnection : CurrentConnection();
  const std::string LLabel = "horário da escala " + std::to_string(AScheduleCode);
  TSQLLines LLines;
  {
    std::shared_ptr<ISqlStatement> LStmt;
    try {
      LStmt = LConnection.Prepare(KScheduleSql, true);
    } catch (const EDatabaseError& E) {
      throw EDatabaseError("erro no banco de dados em " + LLabel + ": " + E.Message());
    }
    const Variant LValues = VarArrayOf({AScheduleCode});
    TSQLValues LEmploymentType;
    LEmploymentType.Values = &LValues;
    BindValues(*LStmt, LEmploymentType, true, LLabel);
    LLines = ExecuteLines(LConnection, *LStmt, -1, LLabel, false);
  }

  std::map<int, std::string> LDays;
  std::map<int, bool> LHasWork;
  for (const auto& LLine : LLines) {
    if (LLine[1].IsNull()) continue;  // a schedule without days
    const bool LWeekly = LLine[0].IsNull() || LLine[0].AsInteger() == 7;
    const int LDay = static_cast<int>(LLine[1].AsInteger());
    if (LWeekly && (LDay < 1 || LDay > 7)) continue;
    const int LKey = LWeekly ? LDay : KCycle + LDay;
    const int LType = static_cast<int>(LLine[3].AsInteger());
    std::string& LText = LDays[LKey];
    if (LType == KWork) {
      // Turns of a split day in Seq order; a working turn outweighs a kind given for the same day.
      const std::string LShift = Hora(LLine[4]) + " às " + Hora(LLine[5]);
      LText = LHasWork[LKey] ? LText + " e " + LShift : LShift;
      LHasWork[LKey] = true;
    } else if (LText.empty()) {
      LText = TypeName(LType);
    }
  }
  for (auto It = LDays.begin(); It != LDays.end();) It = It->second.empty() ? LDays.erase(It) : std::next(It);
  return FCache.emplace(AScheduleCode, std::move(LDays)).first->second;
}

namespace {

// "Segunda a Sexta", "Segunda, Quarta e Sexta", "Sábado e Domingo"; cycle days "Dia 1", "Dias 1 a 3".
std::string Label(const std::vector<int>& APositions, const std::vector<std::string>& ANames, bool AWeekly) {
  std::vector<std::string> LItems;
  std::size_t I = 0;
  while (I < APositions.size()) {
    std::size_t J = I;
    while (J + 1 < APositions.size() && APositions[J + 1] == APositions[J] + 1) ++J;
    if (J - I >= 2) {
      LItems.push_back(ANames[I] + " a " + ANames[J]);
    } else {
      for (std::size_t K = I; K <= J; ++K) LItems.push_back(ANames[K]);
    }
    I = J + 1;
  }
  const std::string L = Enumerate(LItems);
  if (AWeekly) return L;
  return (APositions.size() == 1 ? "Dia " : "Dias ") + L;
}

struct TOrderedDay {
  int Position;
  std::string Nome;
  const std::string* Text;
};

// The days that AKeep accepts, Monday first for a weekly schedule, in cycle order otherwise.
template <class TKeep>
std::vector<TOrderedDay> OrderedDays(const std::map<int, std::string>& ADays, bool AAbbreviate, bool& AWeekly,
                                     TKeep AKeep) {
  std::vector<TOrderedDay> LDays;
  AWeekly = true;
  for (const auto& [LKey, LText] : ADays) {
    if (LKey >= KCycle) {
      AWeekly = false;
      if (!AKeep(LKey, LText)) continue;
      LDays.push_back({LKey - KCycle, std::to_string(LKey - KCycle), &LText});
    } else {
      if (!AKeep(LKey, LText)) continue;
      LDays.push_back({(LKey + 5) % 7, (AAbbreviate ? KDaysAbbrev : KDays)[LKey - 1], &LText});
    }
  }
  std::sort(LDays.begin(), LDays.end(), [](const auto& A, const auto& B) { return A.Position < B.Position; });
  return LDays;
}

std::string Summarise(const std::map<int, std::string>& ADays, bool AWorkingDaysOnly, int AMaxGroups,
                      bool AAbbreviate) {
  struct TGroup {
    const std::string* Text;
    std::vector<int> Positions;
    std::vector<std::string> Nomes;
  };
  bool LWeekly = true;
  // Working days of a weekly schedule are Monday to Friday.
  const auto LDays = OrderedDays(ADays, AAbbreviate, LWeekly, [&](int AKey, const std::string& AText) {
    if (!AWorkingDaysOnly) return true;
    return IsWork(AText) && (AKey >= KCycle || (AKey >= 2 && AKey <= 6));
  });
  std::vector<TGroup> LGroups;
  for (const auto& LDay : LDays) {
    auto LIt = std::find_if(LGroups.begin(), LGroups.end(), [&](const TGroup& G) { return *G.Text == *LDay.Text; });
    if (LIt == LGroups.end()) {
      LGroups.push_back({LDay.Text, {}, {}});
      LIt = std::prev(LGroups.end());
    }
    LIt->Positions.push_back(LDay.Position);
    LIt->Nomes.push_back(LDay.Nome);
  }
  std::string L;
  for (std::size_t I = 0; I < LGroups.size(); ++I) {
    if (AMaxGroups > 0 && static_cast<int>(I) >= AMaxGroups) break;
    if (I > 0) L += "; ";
    L += Label(LGroups[I].Positions, LGroups[I].Nomes, LWeekly) + ": " + *LGroups[I].Text;
  }
  return L;
}

}  // namespace

std::string TnHorarioResumido::DiasUteis(int AScheduleCode, bool AAbbreviate) {
  return Summarise(Load(AScheduleCode), true, 0, AAbbreviate);
}

std::string TnHorarioResumido::Escalas(int AScheduleCode, int AMaxGroups, bool AAbbreviate) {
  return Summarise(Load(AScheduleCode), false, AMaxGroups, AAbbreviate);
}

std::string TnHorarioResumido::DiaSemana(int AScheduleCode, int AWeekday) {
  const auto& LDays = Load(AScheduleCode);
  // A cycle of another length has no fixed weekday: its days are stored from KCycle on.
  if (LDays.empty() || LDays.rbegin()->first >= KCycle) return {};
  const auto LIt = LDays.find(AWeekday);
  return LIt == LDays.end() ? std::string() : LIt->second;
}

std::string TnHorarioResumido::DiasRepouso(int AScheduleCode, bool AAbbreviate) {
  bool LWeekly = true;
  const auto LDays = OrderedDays(Load(AScheduleCode), AAbbreviate, LWeekly,
                                 [](int, const std::string& AText) { return AText == TypeName(KWeeklyRest); });
  if (LDays.empty()) return {};
  std::vector<int> LPositions;
  std::vector<std::string> LNames;
  for (const auto& LDay : LDays) {
    LPositions.push_back(LDay.Position);
    LNames.push_back(LDay.Nome);
  }
  return Label(LPositions, LNames, LWeekly);
}

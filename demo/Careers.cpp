// Careers and histories: positions and salaries as one career, schedules and workplaces, union
// contributions, hazard additions, annotations and teaching contracts.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Calendar.h"
#include "Generator.h"
#include "Tables.h"

namespace demo {

// The next level of the same family, or the position itself at the top.
std::size_t NextLevel(const TDemoCompany& E, std::size_t ARole) {
  const TDemoRole& C = E.Roles[ARole];
  for (std::size_t I = 0; I < E.Roles.size(); ++I)
    if (std::string_view(E.Roles[I].Familia) == C.Familia && E.Roles[I].Level == C.Level + 1) return I;
  return ARole;
}

// Administrative and professional families are paid on the administrative salary structure.
bool Administrative(const TDemoRole& C) {
  const std::string_view F = C.Familia;
  return F == "ADM" || F == "CTB" || F == "ENG" || F == "SEC" || F == "COO" || F == "BIB" || F == "SEG" || F == "ENF" ||
         F == "MED" || F == "FAC" || F == "NUT" || F == "FIS" || F == "LJ";
}

std::int64_t TGenerator::MonthlyAt(const TFunc& F, int AData) const {
  std::int64_t L = F.Salaries.empty() ? 0 : F.Salaries.front().Cents;
  for (const TSalaryChange& S : F.Salaries)
    if (S.Data <= AData) L = S.Cents;
  // A teacher's month: the classes of a day, five days a week, 4.5 weeks and the weekly rest.
  if (F.TipoSalario == 3 || F.TipoSalario == 5) return L * F.ClassesPerDay * 5 * 45 * 7 / 60;
  return L * Divisor(F.TipoSalario);
}

int TGenerator::Raise(const TDemoCompany& ACompany, int AYear) {
  int& L = FRaises[static_cast<std::size_t>(ACompany.Code)][static_cast<std::size_t>(std::clamp(AYear - 1995, 0, 59))];
  if (L == 0) L = Inpc(AYear - 1) + R.Between(ACompany.RealGainFrom, ACompany.RealGainTo) + 1;
  return L - 1;
}

void TGenerator::Historicos(TFunc& F) {
  const TDemoCompany& E = *F.Empresa;
  const int K = F.Code;
  Career(F);

  // Schedules: one to three, the last is the current one; office hours stay office hours.
  FEmployeeSchedule({Integer(E.Code), Integer(K), Data(F.Hired), Integer(F.Escala)});
  const bool LOfficeHours = F.Escala == 1;
  if (!F.Professor && !LOfficeHours)
    for (int I = 0, N = F.LongCareer ? 3 : R.Between(0, 2), D = F.Hired; I < N; ++I) {
      D = AddMonths(D, R.Between(8, 36));
      if (D > F.End) break;
      int LNewOne = R.Item(E.Escalas);
      if (LNewOne == F.Escala) LNewOne = E.Escalas.front() == F.Escala ? E.Escalas.back() : E.Escalas.front();
      if (LNewOne == F.Escala) break;
      F.Escala = LNewOne;
      FEmployeeSchedule({Integer(E.Code), Integer(K), Data(FirstOfMonth(D)), Integer(F.Escala)});
    }
  if (F.LongCareer && LOfficeHours && E.Escalas.front() != 1) {  // a long career also passed through another shift
    const int D = FirstOfMonth(AddMonths(F.Hired, 30));
    FEmployeeSchedule({Integer(E.Code), Integer(K), Data(D), Integer(E.Escalas.front())});
    FEmployeeSchedule({Integer(E.Code), Integer(K), Data(AddMonths(D, 24)), Integer(1)});
  }

  // Workplaces: the admission and up to four transfers between establishments; the unit follows
  // the position (administration in its offices, the rest in operations).
  const TDemoRole& C = E.Roles[F.Cargo];
  std::vector<const char*> LDepartments;
  const std::string_view LFamilyName = C.Familia;
  const auto LOne = [&](std::initializer_list<std::string_view> AFamilies, std::vector<const char*> AUnits) {
    if (LDepartments.empty() && std::find(AFamilies.begin(), AFamilies.end(), LFamilyName) != AFamilies.end())
      LDepartments = AUnits;
  };
  LOne({"ADM"}, {E.Code == 2 ? "01.01.002" : "01.01.001"});
  LOne({"CTB"}, {"01.01.002"});
  LOne({"SEG"}, {"01.01.001"});
  if (E.Code == 1) {
    LOne({"CX"}, {"01.02.001"});
    LOne({"AC", "PD"}, {"01.02.002"});
    LOne({"MOT"}, {"01.02.003"});
  } else if (E.Code == 2) {
    LOne({"PRD"}, {"01.02.001"});
    LOne({"SOL"}, {"01.02.002"});
    LOne({"MAN", "ELE", "ALM"}, {"01.02.003"});
    LOne({"QUA", "ENG"}, {"01.02.004", "01.02.001"});
  } else if (E.Code == 3) {
    LOne({"PEI"}, {"01.02.001"});
    LOne({"PEF"}, {"01.02.002"});
    LOne({"PEM"}, {"01.02.003"});
    LOne({"SEC", "COO", "BIB"}, {"01.02.004"});
  } else {
    LOne({"TEC", "ENF", "MED", "RAD", "MAQ", "FIS"}, {"01.02.001", "01.02.002"});
    LOne({"FAR", "FAC"}, {"01.02.003"});
    LOne({"NUT", "COP"}, {"01.02.004"});
  }
  if (LDepartments.empty())
    for (const auto& S : E.Departments) LDepartments.push_back(S.first);
  const char* LDepartment = R.Item(LDepartments);
  FFuncLocal({Integer(E.Code), Integer(K), Data(F.Hired), Integer(F.Estab), LDepartment});
  for (int I = 0, N = F.LongCareer ? 4 : R.Between(0, 2), D = F.Hired; I < N; ++I) {
    D = AddMonths(D, R.Between(10, 40));
    if (D > F.End) break;
    // Between establishments only where they share a metropolitan area (Porto Alegre and Canoas):
    // elsewhere a transfer would move the employee's home, and the address on file is this city's.
    if (E.Code == 3 && R.Chance(50)) {
      F.Estab = F.Estab % int(E.Estabs.size()) + 1;
    } else {
      if (LDepartments.size() < 2) continue;  // a position of one unit stays in it
      const char* LNew = LDepartment;
      while (LNew == LDepartment) LNew = R.Item(LDepartments);
      LDepartment = LNew;
    }
    FFuncLocal({Integer(E.Code), Integer(K), Data(FirstOfMonth(D)), Integer(F.Estab), LDepartment});
  }

  Afastamentos(F);
  Vacation(F);
  Contributions(F);
  Additions(F);
  Annotations(F);
  if (F.Professor) Classes(F);
}

// Positions and salaries as one career: promotions climb the family at the intervals of each level,
// the collective agreement raises everyone on its base date by the year's INPC and a small real
// gain (pro rata for those admitted within the twelve months before), merit raises are rare, and
// no salary is ever below the minimum wage of its day nor below the floor of its position's band.
void TGenerator::Career(TFunc& F) {
  const TDemoCompany& E = *F.Empresa;
  const int K = F.Code;
  enum { KAdmission = 1, KPromotion = 2, KMerit = 3, KDissidio = 4, KRegrading = 5, KProbation = 9, KMinimum = 11 };
  struct TEvent {
    int Data;
    int Reason;
    std::size_t Cargo;  // the new position of a promotion
  };
  std::vector<TEvent> LEvents;

  // Promotions, each at the first of a month.
  std::size_t LRole = F.Cargo;
  for (int D = F.Hired;;) {
    const TDemoRole& C = E.Roles[LRole];
    const std::size_t LNext = NextLevel(E, LRole);
    if (LNext == LRole || C.MonthsFrom == 0 || F.Professor) break;
    D = FirstOfMonth(AddMonths(D, R.Between(C.MonthsFrom, C.MonthsTo)));
    if (D > F.End) break;
    // Not everyone climbs: the higher the level the fewer the places, and a post that leads others
    // (its band far above the level below) is for few.
    const TDemoRole& LAbove = E.Roles[LNext];
    const int LChance = LAbove.BandFrom * 100 >= C.BandFrom * 135 ? 15
                        : LAbove.Level == 2                       ? 60
                        : LAbove.Level == 3                       ? 40
                                                                  : 25;
    // A long career climbs at least to the third level.
    if (!(F.LongCareer && LAbove.Level <= 3) && !R.Chance(LChance)) break;
    LEvents.push_back({D, KPromotion, LNext});
    LRole = LNext;
  }
  for (int A = Civil(F.Hired).Year; A <= Civil(F.End).Year; ++A) {
    const int D = DayOf(A, F.Professor ? 3 : E.DissidioMonth, 1);
    if (D > F.Hired && D <= F.End) LEvents.push_back({D, KDissidio, 0});
    // Every four years the company revises its salary table and brings whom the minimum wage's
    // real gains left below the band of the position up to its floor.
    if (D > F.Hired && D <= F.End && (A + E.Code) % 4 == 0 && !F.Professor) LEvents.push_back({D, KRegrading, 0});
    if (R.Chance(F.LongCareer ? 8 : 3)) {
      const int LMerit = DayOf(A, R.Between(1, 12), 1);
      if (LMerit > F.Hired + 180 && LMerit <= F.End) LEvents.push_back({LMerit, KMerit, 0});
    }
  }
  for (int D : MinimumWageChanges())
    if (D > F.Hired && D <= F.End) LEvents.push_back({D, KMinimum, 0});
  if (!F.Professor && F.Hired + 90 <= F.End && R.Chance(25)) LEvents.push_back({F.Hired + 90, KProbation, 0});
  // On one day: the new minimum, the end of the trial, the agreement, the revision of the table, a
  // merit raise, and a promotion last (its raise counts from all the others).
  const auto LOrder = [](int AReason) {
    switch (AReason) {
      case KMinimum: return 0;
      case KProbation: return 1;
      case KDissidio: return 2;
      case KRegrading: return 3;
      case KMerit: return 4;
      default: return 5;
    }
  };
  std::stable_sort(LEvents.begin(), LEvents.end(), [&](const TEvent& A, const TEvent& B) {
    return A.Data != B.Data ? A.Data < B.Data : LOrder(A.Reason) < LOrder(B.Reason);
  });

  const auto LFloor = [&](std::size_t ARole, int AData) {
    return MinimumWage(AData) * E.Roles[ARole].BandFrom / 100 / Divisor(F.TipoSalario);
  };
  const auto LDayMinimum = [&](int AData) { return TypeMinimum(F.TipoSalario, AData); };
  // The agreement raises everyone at least to the category's floor (the band of its lowest
  // position); a position with a floor in law (engineers, radiology technicians) to its own; the
  // bands of the others bind only whom the company hires or promotes into them.
  const auto LCategoryFloor = [&](int AData) {
    const std::string_view LFamily = E.Roles[F.Cargo].Familia;
    if (F.Professor || LFamily == "ENG" || LFamily == "RAD") return LFloor(F.Cargo, AData);
    int LSmaller = 1000;
    for (const TDemoRole& C : E.Roles)
      if (!C.Professor) LSmaller = std::min(LSmaller, C.BandFrom);
    return MinimumWage(AData) * LSmaller / 100;
  };
  // The admission salary: the lower half of the band, monthly amounts rounded to ten reais.
  const TDemoRole& C0 = E.Roles[F.Cargo];
  const int LRange = R.Between(C0.BandFrom, (C0.BandFrom + C0.BandTo) / 2);
  std::int64_t LValue = MinimumWage(F.Hired) * LRange / 100 / Divisor(F.TipoSalario);
  if (Divisor(F.TipoSalario) == 1) LValue = (LValue + 999) / 1000 * 1000;
  LValue = std::max(LValue, LDayMinimum(F.Hired));
  F.Salaries.push_back({F.Hired, LValue, KAdmission, F.Hired, F.Cargo});
  FEmployeeRole({Integer(E.Code), Integer(K), Data(F.Hired), C0.Code, Integer(KAdmission)});

  for (const TEvent& V : LEvents) {
    std::int64_t LNew = LValue;
    int LEffect = V.Data;
    switch (V.Reason) {
      case KPromotion: {
        // Towards the new band's floor, but a promotion is not a new hire: 30% at the most.
        const std::int64_t LCeiling = Raised(LValue, 30, 100);
        const int LPercent = R.Between(8, 15);
        LNew = std::max(Raised(LValue, LPercent, 100), std::min(LFloor(V.Cargo, V.Data), LCeiling));
        F.Cargo = V.Cargo;
        FEmployeeRole({Integer(E.Code), Integer(K), Data(V.Data), E.Roles[F.Cargo].Code, Integer(KPromotion)});
        break;
      }
      case KDissidio: {
        const int LMonths =
            std::min(12, (Civil(V.Data).Year - Civil(F.Hired).Year) * 12 + Civil(V.Data).Month - Civil(F.Hired).Month);
        // The year's raise in hundredths of a per cent, over twelve months: a fraction of 120,000.
        LNew = std::max(Raised(LValue, std::int64_t(Raise(E, Civil(V.Data).Year)) * LMonths, 120000),
                        LCategoryFloor(V.Data));
        // An agreement signed months after its base date is paid back to it.
        if (R.Chance(30)) LEffect = AddMonths(V.Data, R.Between(1, 3));
        break;
      }
      case KRegrading:
        if (LValue >= LFloor(F.Cargo, V.Data)) continue;
        LNew = LFloor(F.Cargo, V.Data);
        break;
      case KMerit: LNew = Raised(LValue, R.Between(3, 6), 100); break;
      case KProbation: LNew = Raised(LValue, R.Between(3, 5), 100); break;
      case KMinimum:
        if (LValue >= LDayMinimum(V.Data)) continue;  // only who would fall below the new minimum
        LNew = LDayMinimum(V.Data);
        break;
      default: break;
    }
    LNew = std::max(LNew, LDayMinimum(V.Data));
    if (LNew == LValue && V.Reason != KPromotion) continue;
    LValue = LNew;
    F.Salaries.push_back({V.Data, LValue, V.Reason, LEffect, F.Cargo});
  }

  const TDemoRole& LCurrent = E.Roles[F.Cargo];
  const bool LStructureText = !F.Professor;
  const char* LStructure = Administrative(LCurrent) ? "ADM" : "OPR";
  int LSeq = 1, LPrevious = 0;
  for (const TSalaryChange& S : F.Salaries) {
    LSeq = S.Data == LPrevious ? LSeq + 1 : 1;
    LPrevious = S.Data;
    const int LLevel = std::min(E.Roles[S.Cargo].Level, 5);
    FSalary({Integer(E.Code), Integer(K), Data(S.Data), Integer(LSeq), Reais(S.Cents), Integer(F.TipoSalario),
             Integer(S.Reason), LStructureText ? Variant(LStructure) : Variant(),
             LStructureText ? Variant("0" + std::to_string(LLevel)) : Variant(), Data(S.EffectiveDate)});
  }
}

void TGenerator::Contributions(TFunc& F) {
  const int E = F.Empresa->Code;
  const Variant LUnion = F.WithoutUnion ? Variant() : Integer(F.Sindicato);
  const bool LMember = F.LongCareer || R.Chance(25);
  const bool LConfederative = F.LongCareer || R.Chance(20);
  const bool LAuthorised = F.LongCareer || R.Chance(30);
  const bool LAssistance = F.LongCareer || R.Chance(60);
  // The association's monthly fee, a round amount set by the union's assembly.
  const int LMonthlyFee = R.Between(3, 6) * 1000;
  const int LFrom = FirstOfMonth(std::max(F.Hired, DayOf(F.LongCareer ? 2008 : 2012, 1, 1)));
  for (int M = LFrom; M <= F.End; M = AddMonths(M, 1)) {
    const TCivil C = Civil(M);
    const int LPeriod = C.Year * 100 + C.Month;
    const std::int64_t LWage = MonthlyAt(F, M);
    auto LWrites = [&](const Variant& AUnion, int AType, std::int64_t ACents) {
      FGrcs({Integer(E), Integer(F.Code), Integer(LPeriod), AUnion, Integer(AType),
             Reais(std::max<std::int64_t>(ACents, 100))});
    };
    // The union tax, a day's wage every March, optional since the labour reform (CLT, art. 582).
    if (C.Month == 3 && (C.Year <= 2017 || LAuthorised)) LWrites(LUnion, 1, LWage / 30);
    if (C.Month == F.Empresa->DissidioMonth && LAssistance)
      LWrites(LUnion, 2, std::min<std::int64_t>(LWage / 50, 20000));
    if (LConfederative && M >= AddMonths(FirstOfMonth(F.End), -12)) LWrites(LUnion, 3, LWage / 100);
    if (LMember && M >= AddMonths(FirstOfMonth(F.End), -24)) LWrites(LUnion, 4, LMonthlyFee);
    // Occasional other contributions, some collected without naming a union.
    if (R.Chance(F.LongCareer ? 10 : 2)) {
      const Variant LOther = R.Chance(50) ? Variant() : Integer(F.Sindicato);
      LWrites(LOther, 5, R.Between(15, 90) * 100);
    }
  }
}

// Hazard additions where the work has them: unhealthy conditions in per cent of the minimum wage
// (CLT, art. 192; NR-15: biological agents in health care, noise and fumes in the factory, cold in
// the butcher's chamber), danger 30% of the salary (CLT, art. 193; NR-16: electricity, ionising
// radiation); the years to special retirement of the agent (Decreto nº 3.048/1999, anexo IV).
void TGenerator::Additions(TFunc& F) {
  const TDemoCompany& E = *F.Empresa;
  const std::string_view LFamily = E.Roles[F.Salaries.front().Cargo].Familia;
  int LUnhealthyPct = 0, LHazardPct = 0, LAgent = 0;
  if (LFamily == "TEC" || LFamily == "ENF" || LFamily == "MED")
    LUnhealthyPct = 20, LAgent = 25;
  else if (LFamily == "RAD")
    LHazardPct = 30, LAgent = 25;
  else if (LFamily == "SOL" || LFamily == "PRD" || LFamily == "MAN")
    LUnhealthyPct = 20, LAgent = 25;
  else if (LFamily == "ELE")
    LHazardPct = 30;
  else if (LFamily == "AC")
    LUnhealthyPct = 20;
  else if (LFamily == "LIM" && E.Code == 4)
    LUnhealthyPct = 40;
  else
    return;
  const int K = F.Code;
  const int LAlreadyExposed = LAgent > 0 && R.Chance(30) ? 1 : 0;
  FAdditional({Integer(E.Code), Integer(K), Data(F.Hired), Integer(LUnhealthyPct), Integer(LHazardPct), Variant(0.0),
               Variant(0.0), Variant(0.0), Integer(LAlreadyExposed), Integer(LAgent)});
  // A new technical report (LTCAT) may change the degree.
  if (LUnhealthyPct == 20 && R.Chance(25)) {
    const int D = FirstOfMonth(AddMonths(F.Hired, R.Between(18, 72)));
    if (D <= F.End)
      FAdditional({Integer(E.Code), Integer(K), Data(D), Integer(40), Integer(0), Variant(0.0), Variant(0.0),
                   Variant(0.0), Integer(LAlreadyExposed), Integer(LAgent)});
  }
}

// Annotations, each kind with a text of its own kind.
void TGenerator::Annotations(TFunc& F) {
  const int E = F.Empresa->Code;
  const int K = F.Code;
  const std::string_view LFamily = F.Empresa->Roles[F.Cargo].Familia;
  std::vector<std::string> LUsed;
  auto LWrites = [&](int ADay, int AHour, int ACode, const std::string& ANote) {
    int LMinute = R.Between(0, 59);
    std::string LWhen = IsoTime(ADay, AHour, LMinute);
    while (std::find(LUsed.begin(), LUsed.end(), LWhen + std::to_string(ACode)) != LUsed.end())
      LWhen = IsoTime(ADay, AHour, ++LMinute % 60);
    LUsed.push_back(LWhen + std::to_string(ACode));
    FEmployeeAnnotation({Integer(E), Integer(K), Text(LWhen), Integer(ACode), ANote});
  };
  const auto LWorkingDayTo = [&](int AFrom, int ATo) { return NextWorkingDay(R.Between(AFrom, std::max(AFrom, ATo))); };

  LWrites(F.Hired, 8, 1, "Contrato de experiência de 45 dias, de " + Br(F.Hired) + " a " + Br(F.Hired + 44) + ".");
  if (F.Hired + 44 <= F.End && (F.Terminated == F.Hired + 89 || R.Chance(75)))
    LWrites(F.Hired + 44, 9, 2,
            "Contrato de experiência prorrogado por mais 45 dias, até " + Br(F.Hired + 89) +
                " (CLT, art. 445, parágrafo único).");
  if (R.Chance(55))
    LWrites(F.Hired, 10, 5, "Optou pelo vale-transporte, com desconto de até 6% do salário-base (Lei nº 7.418/1985).");
  if (F.Marriage != 0) {
    const int D = NextWorkingDay(F.Marriage + R.Between(5, 30));
    if (D <= F.End)
      LWrites(D, 14, 3,
              "Alteração do nome por casamento, conforme certidão apresentada: de " + F.PreviousName + " para " +
                  F.Nome + ".");
  }
  if (F.Hired < DayOf(2019, 9, 24) && F.End > DayOf(2020, 6, 30) && R.Chance(25))
    LWrites(LWorkingDayTo(DayOf(2019, 10, 1), DayOf(2020, 6, 30)), 11, 4,
            "Contrato transcrito para a Carteira de Trabalho Digital (Portaria SEPRT nº 1.065/2019).");
  else if (F.Hired < DayOf(2019, 1, 1) && R.Chance(5))
    LWrites(LWorkingDayTo(F.Hired + 90, std::min(F.End, DayOf(2018, 12, 31))), 11, 4,
            "Emitida nova CTPS em substituição à anterior, extraviada; boletim de ocorrência arquivado.");
  if (F.Cause == 2 && F.Terminated != 0 && F.Terminated - 60 > F.Hired) {
    const int D = PreviousWorkingDay(F.Terminated - R.Between(20, 60));
    LWrites(D, 16, 6,
            "Advertência escrita por faltas injustificadas em " + Br(PreviousWorkingDay(D - 3)) + " e " +
                Br(PreviousWorkingDay(D - 1)) + ".");
  } else if (F.End - F.Hired > 200 && R.Chance(F.LongCareer ? 100 : 8)) {
    static constexpr std::array<const char*, 3> KReprimands{
        "Advertência escrita por atrasos reiterados, conforme registro de ponto.",
        "Advertência escrita por falta injustificada sem aviso à chefia.",
        "Advertência escrita por não usar o equipamento de proteção individual fornecido."};
    const int LText = E == 2 || E == 4 ? R.Between(0, 2) : R.Between(0, 1);
    LWrites(LWorkingDayTo(F.Hired + 120, F.End), 16, 6, KReprimands[static_cast<std::size_t>(LText)]);
  }
  // Courses of the trade: the regulatory standards (NR) of the Ministério do Trabalho e Emprego and
  // the health agency's rules.
  std::vector<const char*> LCourses;
  switch (E) {
    case 1:
      LCourses = {"Treinamento de atendimento ao cliente, carga horária de 8 horas.",
                  "Treinamento de prevenção de perdas, carga horária de 4 horas."};
      if (LFamily == "AC" || LFamily == "PD")
        LCourses.push_back("Curso de boas práticas na manipulação de alimentos (RDC Anvisa nº 216/2004), 16 horas.");
      break;
    case 2:
      LCourses = {"Curso de segurança no trabalho em máquinas e equipamentos (NR-12), 8 horas.",
                  "Treinamento de uso e conservação de EPI (NR-6), 2 horas."};
      if (LFamily == "ELE")
        LCourses.push_back("Curso de segurança em instalações e serviços em eletricidade (NR-10), 40 horas.");
      break;
    case 3:
      LCourses = {"Formação continuada da equipe escolar, carga horária de 20 horas.",
                  "Curso de primeiros socorros para escolas (Lei nº 13.722/2018), 8 horas."};
      break;
    default:
      LCourses = {"Treinamento de segurança e saúde no trabalho em serviços de saúde (NR-32), 8 horas.",
                  "Treinamento de higienização das mãos e prevenção de infecção hospitalar, 4 horas.",
                  "Curso de suporte básico de vida, 8 horas."};
      break;
  }
  for (int I = 0, N = F.LongCareer ? 4 : R.Between(0, 2), D = F.Hired + 30; I < N; ++I) {
    D = NextWorkingDay(D + R.Between(60, 700));
    if (D > F.End) break;
    // First aid courses for school staff came with Lei nº 13.722/2018.
    const char* LCourse = R.Item(LCourses);
    if (D < DayOf(2019, 4, 1) && std::string_view(LCourse).find("13.722") != std::string_view::npos)
      LCourse = LCourses.front();
    LWrites(D, 13, 7, LCourse);
  }
  if (F.End - F.Hired > 365 && R.Chance(F.LongCareer ? 100 : 12)) {
    static constexpr std::array<const char*, 4> KCommendations{
        "Elogio da gerência pelo desempenho no inventário anual da loja.",
        "Elogio da supervisão pela sugestão de melhoria adotada na linha de produção.",
        "Elogio da direção pela organização da mostra de trabalhos dos alunos.",
        "Elogio de paciente registrado pela ouvidoria do hospital."};
    LWrites(LWorkingDayTo(F.Hired + 180, F.End), 15, 8, KCommendations[static_cast<std::size_t>(E - 1)]);
  }
}

// Teaching contracts: the class types of the position, each paid at the salary history's class
// rate (a little more for the upper grades and the preparatory course), adjusted on its dates.
void TGenerator::Classes(TFunc& F) {
  const int E = F.Empresa->Code;
  const int K = F.Code;
  const std::string_view LCode = F.Empresa->Roles[F.Cargo].Code;
  std::vector<std::pair<int, int>> LTypes;  // class type, per cent of the rate
  if (LCode == "201")
    LTypes = {{1, 100}};
  else if (LCode == "202")
    LTypes = R.Chance(50) ? std::vector<std::pair<int, int>>{{2, 100}}
                          : std::vector<std::pair<int, int>>{{2, 100}, {3, 105}};
  else if (LCode == "203")
    LTypes = R.Chance(50) ? std::vector<std::pair<int, int>>{{4, 100}}
                          : std::vector<std::pair<int, int>>{{4, 100}, {5, 120}};
  else
    LTypes = {{6, 100}};
  // The classes of the week, those of the schedule's mornings: the second type takes some days'
  // worth of them. Stored as the minutes of a week, as the record prints them ("por Semana").
  const int LWeekly = F.ClassesPerDay * 5;
  const int LSecond = LTypes.size() < 2 ? 0 : 5 * R.Between(1, F.ClassesPerDay - 1);
  for (const auto& [LType, LPercent] : LTypes) {
    const int LMinutes = (LType == LTypes.front().first ? LWeekly - LSecond : LSecond) * 50;
    for (std::size_t I = 0; I < F.Salaries.size(); ++I) {
      const TSalaryChange& S = F.Salaries[I];
      if (I + 1 < F.Salaries.size() && F.Salaries[I + 1].Data == S.Data) continue;  // the day's last rate
      FTeacher({Integer(E), Integer(K), Data(S.Data), Integer(LType), Reais(S.Cents * LPercent / 100),
                Integer(I == 0 ? 1 : 8), Integer(LMinutes)});
    }
  }
}

}  // namespace demo

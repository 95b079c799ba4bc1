// Leaves and vacations, each by the rule of labour law that shapes it.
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

// Leaves, each with its rule: sickness up to 15 days is paid by the employer, from the 16th day the
// INSS pays the benefit (Lei nº 8.213/1991, arts. 59 and 60), so a longer sickness is the employer's
// fifteen days and then the benefit; maternity 120 days (CLT, art. 392) with the pregnant worker's
// stability until five months after the birth (ADCT, art. 10, II, b); paternity five days (ADCT,
// art. 10, § 1º); after an accident at work with benefit, twelve months of stability (Lei nº
// 8.213/1991, art. 118).
void TGenerator::Afastamentos(TFunc& F) {
  const int E = F.Empresa->Code;
  const int K = F.Code;
  auto LWrites = [&](int AFrom, int ATo, int ASit, bool AOpen, const std::string& ANote) {
    FLeave({Integer(E), Integer(K), Data(AFrom), AOpen ? Variant() : Data(ATo), Integer(ASit), ANote});
    F.Absences.push_back({ASit, AFrom, AOpen ? FToday : ATo});
  };
  const int LLast = F.Terminated != 0 ? F.Terminated - 1 : FToday;
  int D = F.Hired + R.Between(60, 400);
  const int N = F.LongCareer ? 5 : R.Item(std::array<int, 6>{0, 0, 0, 1, 2, 3});
  for (int I = 0; I < N && D < F.End - 10; ++I) {
    const int LAge = YearsBetween(F.Birth, D);
    int LSit = R.Item(std::array<int, 10>{1, 1, 1, 2, 2, 3, 6, 7, 4, 9});
    if (LSit == KMaternity && (F.Sexo != 2 || LAge < 18 || LAge > 42)) LSit = KSickness;
    if (LSit == KPaternity && (F.Sexo != 1 || LAge < 20 || LAge > 50)) LSit = KSickness;
    // No dismissal may fall inside a pregnant worker's stability.
    if (LSit == KMaternity && F.Terminated != 0 && F.Terminated < AddMonths(D, 6)) LSit = KSickness;
    // A child is born nine months after the last at the earliest.
    if ((LSit == KMaternity || LSit == KPaternity) && !F.Births.empty() && D < AddMonths(F.Births.back(), 9))
      LSit = KSickness;
    if (LAge < 19 && F.Sexo == 1 && R.Chance(50)) LSit = KMilitary;
    // A leave still running began lately: a benefit of years would have become a retirement, and
    // its vacation periods would have lost their right (CLT, art. 133, IV).
    const bool LOpenPossible = F.Terminated == 0 && I == N - 1 && R.Chance(8) && D >= AddMonths(FToday, -6);
    switch (LSit) {
      case KSickness: {
        const int LDays = R.Between(1, R.Chance(70) ? 5 : 15);
        const int LTo = std::min(D + LDays - 1, LLast);
        LWrites(D, LTo, KSickness, false,
                "Atestado médico de " + std::to_string(LTo - D + 1) + (LTo == D ? " dia" : " dias") +
                    "; dias pagos pela empresa.");
        D = LTo;
        break;
      }
      case KSicknessBenefit: {
        // The first fifteen days, then the benefit from the 16th; 150 days at most, so the vacation
        // right is never lost (CLT, art. 133, IV).
        const int LUpTo15 = std::min(D + 14, LLast);
        LWrites(D, LUpTo15, KSickness, false,
                "Atestado médico de mais de 15 dias; os 15 primeiros dias pagos pela empresa.");
        if (LUpTo15 >= LLast) {
          D = LUpTo15;
          break;
        }
        const int LFrom = LUpTo15 + 1;
        const int LTo = std::min(LFrom + R.Between(15, 135), LLast);
        const bool LOpen = F.Terminated == 0 && (LTo >= FToday || LOpenPossible);
        LWrites(
            LFrom, LTo, KSicknessBenefit, LOpen,
            "Auxílio por incapacidade temporária (espécie 31) pago pelo INSS a partir do 16º dia, " + Br(LFrom) + ".");
        D = LTo;
        if (LOpen) return;
        break;
      }
      case KAccident: {
        const int LTo = std::min(D + R.Between(16, 120), LLast);
        const bool LOpen = F.Terminated == 0 && (LTo >= FToday || LOpenPossible);
        LWrites(D, LTo, KAccident, LOpen,
                "CAT emitida em " + Br(D) +
                    "; os 15 primeiros dias pagos pela empresa, a partir do 16º dia "
                    "auxílio por incapacidade temporária acidentário (espécie 91) pelo INSS.");
        if (LOpen) return;
        if (LTo - D + 1 > 15 && (F.Terminated == 0 || F.Terminated > AddMonths(LTo + 1, 12)))
          FEmployeeStability(
              {Integer(E), Integer(K), Data(LTo + 1), Text(IsoTime(AddMonths(LTo + 1, 12), 0, 0, 0)), Integer(2)});
        D = LTo;
        break;
      }
      case KMaternity: {
        // The leave starts up to 28 days before the birth (CLT, art. 392, § 1º).
        const int LBirthLeave = std::min(FToday, D + (R.Chance(50) ? 0 : R.Between(1, 27)));
        const int LTo = D + 119;
        const bool LOpen = LTo >= FToday;
        LWrites(D, LTo, KMaternity, LOpen,
                "Licença-maternidade de 120 dias, nascimento em " + Br(LBirthLeave) +
                    "; salário-maternidade pago pela empresa e compensado com as contribuições ao INSS.");
        F.Births.push_back(LBirthLeave);
        FEmployeeStability({Integer(E), Integer(K), Data(std::max(F.Hired, LBirthLeave - 224)),
                            Text(IsoTime(AddMonths(LBirthLeave, 5), 23, 59, 59)), Integer(1)});
        if (LOpen) return;
        D = LTo;
        break;
      }
      case KPaternity: {
        const int LTo = std::min(D + 4, LLast);
        LWrites(D, LTo, KPaternity, false, "Licença-paternidade de 5 dias pelo nascimento do filho em " + Br(D) + ".");
        F.Births.push_back(D);
        D = LTo;
        break;
      }
      case KMilitary: {
        // Incorporation suspends the contract; the employer keeps the FGTS deposits (Lei nº 8.036/1990, art. 15, § 5º).
        const int LTo = std::min(D + R.Between(300, 360), LLast);
        const bool LOpen = F.Terminated == 0 && LTo >= FToday;
        LWrites(D, LTo, KMilitary, LOpen,
                "Incorporação ao serviço militar obrigatório; FGTS depositado durante o afastamento.");
        if (LOpen) return;
        D = LTo;
        break;
      }
      case KUnpaid: {
        const int LTo = std::min(D + R.Between(15, 60), LLast);
        LWrites(D, LTo, KUnpaid, false, "Licença não remunerada a pedido do empregado, por motivos particulares.");
        D = LTo;
        break;
      }
      default: {
        const int LTo = std::min(D + R.Between(2, 10), LLast);
        LWrites(D, LTo, KPaid, false,
                E == 2 && R.Chance(50)
                    ? "Licença remunerada durante a parada do setor para manutenção."
                    : "Licença remunerada concedida pela empresa a pedido do empregado, por motivos familiares.");
        D = LTo;
        break;
      }
    }
    D = D + R.Between(90, 700);
  }
  // Every 20th employee is on sick leave today, its benefit still running.
  if (F.Terminated == 0 && F.Index % 20 == 17 && (F.Absences.empty() || F.Absences.back().To < AddMonths(FToday, -6))) {
    const int LMonthsAgo = R.Between(1, 4);
    const int LFrom =
        NextWorkingDay(std::max(F.Hired + 30, AddMonths(FirstOfMonth(FToday), -LMonthsAgo) + R.Between(0, 27)));
    LWrites(LFrom, LFrom + 14, KSickness, false,
            "Atestado médico de mais de 15 dias; os 15 primeiros dias pagos pela empresa.");
    LWrites(
        LFrom + 15, FToday, KSicknessBenefit, true,
        "Auxílio por incapacidade temporária (espécie 31) pago pelo INSS a partir do 16º dia, " + Br(LFrom + 15) + ".");
  }
  // Elected to the accident-prevention committee: stability from the candidacy to a year after the
  // one-year mandate (CLT, art. 165; ADCT, art. 10, II, a).
  if (R.Chance(F.LongCareer ? 100 : 10)) {
    const int LTenure = AddMonths(F.Hired, R.Between(12, 60));
    if (LTenure < F.End && (F.Terminated == 0 || F.Terminated > AddMonths(LTenure, 24)))
      FEmployeeStability(
          {Integer(E), Integer(K), Data(LTenure), Text(IsoTime(AddMonths(LTenure, 24), 0, 0, 0)), Integer(3)});
  }
  if (R.Chance(2) && F.Terminated == 0)
    FEmployeeStability({Integer(E), Integer(K), Data(AddMonths(F.Hired, 6)), Variant(), Integer(4)});
}

// Vacations: a right of 30 days after each twelve-month acquisition period, less for unjustified
// absences (CLT, art. 130), taken within the next twelve months (art. 134); in at most three parts,
// one of at least 14 days and none under 5, from 11/11/2017 (Lei nº 13.467/2017), before that in at
// most two, one of at least 10; never starting in the two days before a holiday or the weekly rest
// (art. 134, § 3º); a third at most sold as abono (art. 143); paid two days before (art. 145).
void TGenerator::Vacation(TFunc& F) {
  const int E = F.Empresa->Code;
  const int K = F.Code;
  const auto LOverlays = [&](int AFrom, int ATo) {
    for (const TAbsence& A : F.Absences)
      if (A.From <= ATo && AFrom <= A.To) return true;
    return false;
  };
  const auto LDays = [&](std::initializer_list<int> ASits, int AFrom, int ATo) {
    int L = 0;
    for (const TAbsence& A : F.Absences)
      if (std::find(ASits.begin(), ASits.end(), A.Sit) != ASits.end())
        L += std::max(0, std::min(A.To, ATo) - std::max(A.From, AFrom) + 1);
    return L;
  };
  const auto LValidStart = [](int D) {
    return WorkingDay(D) && WeekdayOf(D) != 6 && !NationalHoliday(D + 1) && !NationalHoliday(D + 2);
  };
  int LFree = F.Hired;  // the first day after the last vacation
  for (int P = 0;; ++P) {
    const int LStart = AddMonths(F.Hired, 12 * P);
    if (LStart > F.End) break;
    const int LEnd = AddMonths(F.Hired, 12 * (P + 1)) - 1;
    // Unjustified absences: most have none or one or two, a few lose days of vacation.
    const int LAbsences = R.Chance(85) ? R.Between(0, 2) : R.Chance(80) ? R.Between(3, 8) : R.Between(9, 16);
    FVacationPeriod({Integer(E), Integer(K), Data(LStart), Data(LEnd), Integer(LAbsences),
                     Integer(LDays({KSicknessBenefit, KAccident}, LStart, LEnd)), Integer(LDays({KPaid}, LStart, LEnd)),
                     Integer(LDays({KMaternity}, LStart, LEnd)), Integer(LDays({KMilitary}, LStart, LEnd))});
    if (LEnd >= F.End) break;  // the current period has no receipt yet
    const int LEntitlement = LAbsences <= 5 ? 30 : LAbsences <= 14 ? 24 : LAbsences <= 23 ? 18 : 12;
    const int LLimit = std::min(AddMonths(LEnd + 1, 12) - 1, F.End);
    const bool LNewLaw = LEnd + 1 >= KReform;
    // Factory-wide vacations in two parts, neither under 10 days (art. 139, § 1º), and so that one
    // is the 14 days an individual split needs too.
    const bool LCollective = E == 2 && LEntitlement >= 24 && R.Chance(30);
    struct TPart {
      int Dias, Abono;
      bool Collective;
    };
    std::vector<TPart> LParts;
    const int LMode = R.Between(0, 99);
    if (LCollective) {
      LParts = {{10, 0, true}, {LEntitlement - 10, 0, false}};
    } else if (LMode < 20) {
      LParts = {{LEntitlement - LEntitlement / 3, LEntitlement / 3, false}};
    } else if (LMode < 40 && LEntitlement >= 20) {
      // The old law's larger part of 10 days is met by the reform's 14 as well.
      const int LFirstOne = std::max(14, LEntitlement - LEntitlement / 2);
      LParts = {{LFirstOne, 0, false}, {LEntitlement - LFirstOne, 0, false}};
    } else if (LMode < 55 && LNewLaw && LEntitlement == 30) {
      LParts = R.Chance(50) ? std::vector<TPart>{{14, 0, false}, {10, 0, false}, {6, 0, false}}
                            : std::vector<TPart>{{15, 0, false}, {10, 0, false}, {5, 0, false}};
    } else {
      LParts = {{LEntitlement, 0, false}};
    }
    std::vector<int> LGaps;  // between one part and the next
    for (std::size_t I = 1; I < LParts.size(); ++I) LGaps.push_back(R.Between(30, 120));
    // The first day each part can start from AFirst on, as many as fit before the limit.
    const auto LPlace = [&](int AFirst, bool AGaps) {
      std::vector<int> LStarts;
      int LOutput = AFirst, LAfter = LFree;
      for (std::size_t I = 0; I < LParts.size(); ++I) {
        const TPart& T = LParts[I];
        const int LTotal = T.Dias + T.Abono;
        if (T.Collective) {  // the factory stops between Christmas and the New Year
          int LYear = Civil(LEnd + 1).Year;
          if (DayOf(LYear, 12, 18) <= std::max(LEnd, LAfter)) ++LYear;
          LOutput = DayOf(LYear, 12, 18);
        }
        while (LOutput <= LLimit && (!LValidStart(LOutput) || LOverlays(LOutput, LOutput + LTotal - 1))) ++LOutput;
        if (LOutput + LTotal - 1 > LLimit) break;
        LStarts.push_back(LOutput);
        LAfter = LOutput + LTotal;
        LOutput = LAfter + (AGaps && I < LGaps.size() ? LGaps[I] : 7);
      }
      return LStarts;
    };
    std::vector<int> LStarts = LPlace(std::max(LEnd + 1 + R.Between(15, 240), LFree), true);
    // What the data's last day leaves for later is still due; what the twelve months of the
    // concession ran out on would be overdue (art. 137): those days were taken early and whole.
    if (LStarts.size() < LParts.size() && LLimit < F.End) {
      LParts = {{LEntitlement, 0, false}};
      LStarts = LPlace(std::max(LEnd + 1, LFree), false);
    }
    for (std::size_t I = 0; I < LStarts.size(); ++I) {
      const TPart& T = LParts[I];
      const int LOutput = LStarts[I], LTotal = T.Dias + T.Abono;
      const bool LAbonoAtStart = T.Abono > 0 && R.Chance(30);
      const int LAbonoDate = T.Abono == 0 ? 0 : LAbonoAtStart ? LOutput : LOutput + T.Dias;
      FPayslip({Integer(E), Integer(K), Data(LStart), Integer(int(I) + 1), Data(LOutput), Data(LOutput + LTotal - 1),
                Integer(T.Dias), Integer(T.Abono), DateOrNull(LAbonoDate),
                DateOrNull(T.Abono == 0 ? 0 : LAbonoDate + T.Abono - 1), Integer(T.Collective ? 2 : 1),
                Data(PreviousWorkingDay(LOutput - 2))});
      LFree = LOutput + LTotal;
    }
  }
}

}  // namespace demo

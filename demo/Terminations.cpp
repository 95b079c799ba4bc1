// Terminations: when and why a contract ends, and the notice it ends with.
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

// The notice types cycle so that every one occurs; 5 and -1 stand for the kinds outside the list.
// The cause comes with it, and the last day falls where the cause puts it, always a working day.
void TGenerator::Terminate(TFunc& F) {
  static constexpr std::array<int, 7> KNotices{0, 1, 2, 3, 4, 5, -1};
  F.Warning = KNotices[static_cast<std::size_t>(FFinished++ % 7)];
  switch (F.Warning) {
    case 0: F.Cause = std::array<int, 4>{2, 4, 2, 6}[static_cast<std::size_t>(FWithoutWarning++ % 4)]; break;
    case 3: F.Cause = 3; break;
    case 1: F.Cause = R.Chance(50) ? 1 : 3; break;
    default: F.Cause = 1; break;
  }
  if (F.Cause == 4) {
    // The end of the trial contract: 45 days, or 90 with its extension (CLT, art. 445).
    while (!WorkingDay(F.Hired + 89)) F.Hired = NextWorkingDay(F.Hired + 1);
    F.Terminated = F.Hired + 89;
    return;
  }
  F.Terminated = PreviousWorkingDay(R.Between(F.Hired + 120, FToday - 10));
  // Retirement: by age or by years of contribution, in practice not before fifty-five.
  if (F.Index % 16 == 13 && F.Warning != 0 && R.Chance(50) && YearsBetween(F.Birth, F.Terminated) >= 55) F.Cause = 5;
}

void TGenerator::Termination(TFunc& F) {
  const int LCause = F.Cause, LWarning = F.Warning;
  static constexpr std::array<const char*, 6> KCaged{"31", "32", "40", "45", "50", "60"};
  std::string LCaged = KCaged[static_cast<std::size_t>(LCause - 1)];
  if (LCause == 2 && R.Chance(50)) LCaged = " 32 ";  // as some imports leave it
  // The notice grows by three days a year of service up to 90 from 13/10/2011 (Lei nº 12.506/2011).
  const int LYearsInHouse = YearsBetween(F.Hired, F.Terminated);
  // It is the employee's right only: who resigns gives thirty days.
  const int LProportional =
      F.Terminated >= DayOf(2011, 10, 13) && LCause != 3 ? std::min(30 + 3 * LYearsInHouse, 90) : 30;
  int LWork = 0, LIndemn = 0, LReav = 0, LNoticeDate = F.Terminated;
  switch (LWarning) {
    case 1:
      LWork = 30;
      LNoticeDate = F.Terminated - 29;
      LIndemn = LProportional - 30;
      break;
    case 2: LIndemn = LProportional; break;
    case 3:
      LWork = R.Between(0, 10);
      LNoticeDate = F.Terminated - LWork;
      break;
    case 4:
      LWork = 23;
      LIndemn = 7;
      LNoticeDate = F.Terminated - 22;
      break;
    case 5:
      LReav = R.Between(3, 9);
      LIndemn = LProportional;
      break;
    case -1:
      LWork = R.Between(1, 15);
      LNoticeDate = F.Terminated - LWork;
      break;
    default: break;
  }
  const int LCountStart = R.Between(0, 1);
  // Paid within ten days of the end of the contract (CLT, art. 477, § 6º).
  FTermination({Integer(F.Empresa->Code), Integer(F.Code), Data(F.Terminated), Integer(LCause), LCaged,
                Integer(LWarning == 2 ? 2 : 1), Data(PreviousWorkingDay(F.Terminated + R.Between(1, 10))),
                Integer(LWarning), LWarning == 0 ? Variant() : Data(LNoticeDate), Integer(LWork), Integer(LIndemn),
                Integer(LReav), Integer(LCountStart)});
}

}  // namespace demo

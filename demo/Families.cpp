// Families: the names people are given and the dependents on file, parents, spouse, children and
// the other relatives the record lists.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Calendar.h"
#include "Documents.h"
#include "Generator.h"
#include "Tables.h"

namespace demo {

std::string TGenerator::PersonName(int ASex, const std::string& ASurnames) {
  std::string L = ASex == 1 ? R.Item(KMaleNames) : R.Item(KFemaleNames);
  if (R.Chance(30)) {
    const std::string LSecond = ASex == 1 ? R.Item(KMaleNames) : R.Item(KFemaleNames);
    if (LSecond != L) L += " " + LSecond;
  }
  return L + " " + ASurnames;
}

void TGenerator::Dependentes(TFunc& F) {
  const int E = F.Empresa->Code;
  int LCode = 0;
  // The name is drawn before the birth date, always in this order.
  auto LWrites = [&](const std::string& AName, int ABirth, int AKinship, int ASex) {
    if (ABirth > FToday) ABirth = FToday - R.Between(30, 3000);
    FDepend({Integer(E), Integer(F.Code), Integer(++LCode), AName, DateOrNull(ABirth), Two(AKinship), Integer(ASex),
             R.Chance(40) ? Text(Cpf(R.Digits(9))) : Text("")});
  };
  // Some years from a date, on a day of their own (not everyone's birthday on the employee's).
  auto LYears = [&](int AData, int AMin, int AMax) {
    const int LMonths = R.Between(AMin * 12, AMax * 12);
    return AddMonths(AData, LMonths) + R.Between(-14, 14);
  };
  // A child born while its mother worked here would have had its maternity leave: children of the
  // employee not born in one are older than the contract, or not on file; 0 when none fits.
  auto LChildBirth = [&](int ABirth) {
    if (ABirth > FToday) ABirth = FToday - R.Between(30, 3000);
    if (F.Sexo != 2 || ABirth < F.Hired || ABirth > F.End) return ABirth;
    const int L = F.Hired - R.Between(60, 3000);
    return L >= AddMonths(F.Birth, 18 * 12) ? L : 0;
  };
  const int LSpouseSex = R.Chance(95) ? 3 - F.Sexo : F.Sexo;
  // Children carry the mother's surname and then the father's.
  const std::string LChildrenSurname =
      F.Sexo == 1 ? JoinNames({F.SpouseSurname, F.FatherSurname}) : JoinNames({F.FatherSurname, F.SpouseSurname});
  // No two of a family share a first name: siblings never do, and a father of the employee's would
  // make the employee a "Júnior", which the demo leaves out.
  std::vector<std::string> LFirstNames{F.FirstName.substr(0, F.FirstName.find(' '))};
  const auto LName = [&](int ASex, const std::string& ASurnames) {
    std::string L;
    for (int LTry = 0; LTry < 100; ++LTry) {
      L = PersonName(ASex, ASurnames);
      const std::string LFirst = L.substr(0, L.find(' '));
      if (std::find(LFirstNames.begin(), LFirstNames.end(), LFirst) != LFirstNames.end()) continue;
      LFirstNames.push_back(LFirst);
      break;
    }
    return L;
  };
  // Siblings are born nine months apart at least, or on the same day (twins).
  std::vector<int> LBorn;
  const auto LSpaced = [&](int ABirth) {
    for (int B : LBorn)
      if (B != ABirth && AddMonths(std::min(B, ABirth), 9) > std::max(B, ABirth)) return false;
    return true;
  };
  const bool LParents = F.Index % 3 == 0 || R.Chance(20);
  if (LParents) {
    // Parents' birth dates are often not on file.
    const std::string LFather = LName(1, JoinNames({OtherSurname({F.FatherSurname}), F.FatherSurname}));
    LWrites(LFather, R.Chance(30) ? 0 : LYears(F.Birth, -40, -20), 3, 1);
    if (R.Chance(85) || F.Index % 3 == 0) {
      const std::string LMother = LName(2, JoinNames({OtherSurname({F.MotherSurname}), F.MotherSurname}));
      LWrites(LMother, R.Chance(30) ? 0 : LYears(F.Birth, -40, -18), 3, 2);
    }
  }
  if (F.Married || F.StableUnion) {
    const std::string LSpouse = LName(LSpouseSex, JoinNames({OtherSurname({F.SpouseSurname}), F.SpouseSurname}));
    LWrites(LSpouse, LYears(F.Birth, -6, 6), F.Married ? 2 : 16, LSpouseSex);
  }
  // The children born during the contract (the leaves of their births), then older ones.
  for (int LBirth : F.Births) {
    const int LSex = R.Between(1, 2);
    LWrites(LName(LSex, LChildrenSurname), LBirth, 1, LSex);
    LBorn.push_back(LBirth);
  }
  const int LAge = YearsBetween(F.Birth, FToday);
  const int LChildren = F.Index % 30 == 11 ? 10 : LAge < 23 ? 0 : R.Item(std::array<int, 8>{0, 0, 1, 1, 2, 2, 3, 4});
  for (int I = static_cast<int>(F.Births.size()); I < LChildren; ++I) {
    const int LSex = R.Between(1, 2);
    const std::string LChild = LName(LSex, LChildrenSurname);
    int LBirth = !LBorn.empty() && R.Chance(2) ? LBorn.back() : LChildBirth(LYears(F.Birth, 20, 42));
    for (int LTry = 0; LTry < 5 && LBirth != 0 && !LSpaced(LBirth); ++LTry)
      LBirth = LChildBirth(LYears(F.Birth, 20, 42));
    if (LBirth == 0 || !LSpaced(LBirth)) continue;
    LWrites(LChild, LBirth, 1, LSex);
    LBorn.push_back(LBirth);
  }
  // One more relative whose code runs through 1..22 with the employee's index, so that every
  // relationship code occurs among any 22 consecutive employees.
  const int LKinship = F.Index % 22 + 1;
  if ((LKinship == 2 && F.Married) || (LKinship == 16 && F.StableUnion)) return;
  struct TCodeRange {
    bool OfToday;  // ages counted back from today instead of from the employee's birth
    int Min, Max;
  };
  static constexpr std::array<TCodeRange, 22> KBands{
      {{false, 20, 42},   {false, -6, 6},   {false, -40, -18}, {false, -65, -40}, {false, -85, -60}, {false, 15, 35},
       {false, -30, -12}, {false, 40, 55},  {false, -35, -20}, {false, 18, 35},   {false, 15, 35},   {false, -10, 10},
       {false, 20, 42},   {false, -30, 30}, {true, 2, 17},     {false, -6, 6},    {true, 18, 24},    {false, 20, 42},
       {true, 18, 24},    {true, 5, 40},    {true, 5, 20},     {false, -6, 6}}};
  const TCodeRange& LRange = KBands[static_cast<std::size_t>(LKinship - 1)];
  int LBirth = LRange.OfToday ? LYears(FToday, -LRange.Max, -LRange.Min) : LYears(F.Birth, LRange.Min, LRange.Max);
  if (LKinship == 1 && ((LBirth = LChildBirth(LBirth)) == 0 || !LSpaced(LBirth))) return;
  const int LSex = LKinship == 2 || LKinship == 16 || LKinship == 22 ? LSpouseSex : R.Between(1, 2);
  std::string LSurnames = LChildrenSurname;
  if (LKinship != 1 && LKinship != 13) {
    const std::string A = Surname();
    LSurnames = JoinNames({A, OtherSurname({A})});
  }
  LWrites(LName(LSex, LSurnames), LBirth, LKinship, LSex);
}

}  // namespace demo

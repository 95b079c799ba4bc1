// Demo payroll database: code tables, four companies with their establishments, positions and
// schedules (Companies.cpp), then one contract after another with every history the registration
// record prints: the contract row here, careers (Careers.cpp), leaves and vacations (Leaves.cpp),
// families (Families.cpp), terminations (Terminations.cpp). The facts (minimum wage, inflation,
// census shares, occupations, cities) are in Tables.cpp; the rules of labour law that shape the
// histories are stated where they are applied. Index rules (every n-th employee) guarantee the rare
// cases even for a few dozen employees.
#include "Demo.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "Calendar.h"
#include "Documents.h"
#include "Generator.h"
#include "Tables.h"

namespace demo {

void TGenerator::Employee(int AIndex) {
  TFunc F;
  F.Index = AIndex;
  F.Professor = AIndex % 10 == 4;
  F.LongCareer = AIndex % 25 == 7;
  const bool LEnds = !F.LongCareer && (AIndex % 8 == 5 || R.Chance(4));
  F.WithoutUnion = AIndex % 5 == 1;
  // Teachers are the school's; of the others, the school has its staff and the three other
  // companies their shares of the headcount.
  if (F.Professor) {
    F.Empresa = &Empresas()[2];
  } else if (F.LongCareer) {
    F.Empresa = &Empresas()[static_cast<std::size_t>(R.Between(0, 1))];
  } else {
    const int LDraw = R.Between(0, 99);
    F.Empresa = &Empresas()[LDraw < 36 ? 0 : LDraw < 66 ? 1 : LDraw < 74 ? 2 : 3];
  }
  const TDemoCompany& E = *F.Empresa;
  F.Code = ++FNextCode[static_cast<std::size_t>(E.Code)];

  // The first position: people are hired into entry levels; long careers start at the bottom of
  // a family of four or five levels, professors teach (every 40th physical education, with its council).
  std::vector<std::size_t> LRoles;
  for (std::size_t I = 0; I < E.Roles.size(); ++I) {
    const TDemoRole& C = E.Roles[I];
    if (!C.Entrada || C.Professor != F.Professor) continue;
    if (F.Professor && C.Council != 0) continue;
    if (F.LongCareer && (C.Level != 1 || (std::string_view(C.Familia) != "ADM" && std::string_view(C.Familia) != "CX" &&
                                          std::string_view(C.Familia) != "PRD")))
      continue;
    LRoles.push_back(I);
  }
  if (F.Professor && AIndex % 40 == 4) {
    F.Cargo = 3;
  } else {
    int LTotal = 0;
    for (std::size_t I : LRoles) LTotal += std::max(1, E.Roles[I].Weight);
    int LDraw = R.Between(0, LTotal - 1);
    F.Cargo = LRoles.front();
    for (std::size_t I : LRoles)
      if ((LDraw -= std::max(1, E.Roles[I].Weight)) < 0) {
        F.Cargo = I;
        break;
      }
  }
  const TDemoRole& C = E.Roles[F.Cargo];
  // Nursing is mostly women (COFEN, Perfil da Enfermagem no Brasil, 2013: 85%); elsewhere close to half.
  const std::string_view LFamily = C.Familia;
  const int LWomen = LFamily == "TEC" || LFamily == "ENF" ? 85
                     : LFamily == "PEI"                   ? 95
                     : LFamily == "PRD" || LFamily == "SOL" || LFamily == "MAN" || LFamily == "ELE" ||
                             LFamily == "MOT" || LFamily == "AC"
                         ? 10
                         : 50;
  F.Sexo = R.Chance(LWomen) ? 2 : 1;
  if (AIndex % 30 == 11) F.Sexo = 1;  // the father of ten (see Dependentes)

  // Admitted on a working day: any day of the year, but never a Sunday or a national holiday.
  const int LYear = Civil(FToday).Year;
  F.Birth = F.LongCareer ? R.DateBetween(1958, 1975) : R.DateBetween(LYear - 62, LYear - 20);
  const int LMinimumAge = C.DegreeFrom >= 9 ? 22 : 18;
  const int LAdulthood = AddMonths(F.Birth, LMinimumAge * 12);
  if (F.LongCareer) {
    F.Hired = std::max(LAdulthood, R.DateBetween(1999, 2005));
  } else {
    const int LFrom = std::max(LAdulthood, DayOf(2005, 1, 1));
    const int LTo = LEnds ? AddMonths(FToday, -12) : AddMonths(FToday, -3);
    F.Hired = R.Between(std::min(LFrom, LTo), LTo);
  }
  F.Hired = NextWorkingDay(F.Hired);
  F.End = FToday;
  if (LEnds) {
    Terminate(F);
    F.End = F.Terminated;
  }
  const int LAge = YearsBetween(F.Birth, F.End);
  int LCivil = LAge < 25 ? (R.Chance(85) ? 1 : 2) : R.Item(std::array<int, 10>{1, 2, 2, 2, 2, 3, 4, 5, 5, 6});
  // Whose cycling relative (see Dependentes) is a spouse or partner is married or in a union.
  if (AIndex % 22 + 1 == 2) LCivil = 2;
  if (AIndex % 22 + 1 == 16) LCivil = 5;
  F.Married = LCivil == 2;
  F.StableUnion = LCivil == 5;

  // Teachers are paid by the class (some by the hour); sellers on commission; the rest monthly.
  F.TipoSalario = F.Professor ? (R.Chance(80) ? 3 : 5) : C.Commission ? 2 : 1;
  if (F.Professor) F.ClassesPerDay = R.Between(3, 5);

  F.MotherSurname = Surname();
  F.FatherSurname = OtherSurname({F.MotherSurname});
  F.SpouseSurname = OtherSurname({F.MotherSurname, F.FatherSurname});
  F.Degree = R.Between(C.DegreeFrom, C.DegreeTo);

  // The contract row comes first (the histories refer to it) with the first position, workplace and
  // schedule; the histories then move them on and the row takes the values they end on.
  // Offices keep office hours; the wards, the shop floor and its managers do not.
  const bool LAdministrativeHours = Administrative(C) && LFamily != "ENF" && LFamily != "MED" && LFamily != "LJ";
  // A teacher's morning is as long as the classes of the day (see Escalas).
  F.Escala = F.Professor            ? std::array<int, 3>{11, 10, 6}[static_cast<std::size_t>(F.ClassesPerDay - 3)]
             : LAdministrativeHours ? 1
                                    : R.Item(E.Escalas);
  F.Estab = R.Between(1, int(E.Estabs.size()));
  F.City = &Cities()[static_cast<std::size_t>(E.Estabs[static_cast<std::size_t>(F.Estab - 1)].second)];
  // The union is the one of the workplace's city and the employee's category: transfers stay
  // within one union's base (see Historicos).
  F.Sindicato = F.Professor && E.TeacherUnion != 0 ? E.TeacherUnion : E.Unions[static_cast<std::size_t>(F.Estab - 1)];
  const bool LForeign = R.Chance(3);
  const TCity& LChristmas = R.Chance(60) ? *F.City : R.Item(Cities());
  static constexpr std::array<const char*, 5> KCitiesAbroad{"Lisboa", "Buenos Aires", "Porto Príncipe", "Caracas",
                                                            "Milão"};
  const int LNat = LForeign ? R.Between(2, 6) : 1;
  Variant LType;
  std::string LStreet, LNumber, LComplement, LDistrict, LCep;
  Endereco(*F.City, AIndex % 12 == 9 || R.Chance(3), LType, LStreet, LNumber, LComplement, LDistrict, LCep);
  if (AIndex == 0 && LDistrict.empty()) LDistrict = F.City->Districts.front();  // the first record a user sees is whole
  F.FirstName = PersonName(F.Sexo, "");
  F.FirstName.pop_back();
  F.Nome = F.FirstName + " " + JoinNames({F.MotherSurname, F.FatherSurname});
  // A married woman often takes her husband's surname; now and then she married after the admission.
  if (F.Sexo == 2 && F.Married && R.Chance(50)) {
    const std::string LMarried = F.FirstName + " " + JoinNames({F.MotherSurname, F.FatherSurname, F.SpouseSurname});
    if (R.Chance(40) && F.End - F.Hired > 400) {
      F.Marriage = F.Hired + R.Between(200, F.End - F.Hired - 30);
      F.PreviousName = F.Nome;
    }
    F.Nome = LMarried;
  }
  // Race and colour in the census shares of the state; a few not declared.
  Variant LRace = Integer(6);
  if (!R.Chance(2)) {
    const std::array<int, 5>& LParts = RaceParts(F.City->Uf);
    int LDraw = R.Between(0, 999), I = 0;
    while (I < 4 && LDraw >= LParts[static_cast<std::size_t>(I)]) LDraw -= LParts[static_cast<std::size_t>(I++)];
    LRace = Integer(KRaces[static_cast<std::size_t>(I)].Code);
  }
  std::string LCpfBase;
  do LCpfBase = R.Digits(9);
  while (LCpfBase.find_first_not_of(LCpfBase[0]) == std::string::npos);
  const std::string LCpf = Cpf(LCpfBase);
  const std::string LRg = R.Digits(9);
  // Since the digital work card (Portaria SEPRT nº 1.065/2019) its number and series are the CPF's.
  std::string LCtps = R.Digits(7), LSeries = R.Digits(4);
  if (F.Hired >= DayOf(2019, 9, 24)) {
    const std::string LCpfDigits = LCpfBase + LCpf.substr(12, 2);
    LCtps = LCpfDigits.substr(0, 7);
    LSeries = LCpfDigits.substr(7, 4);
  }
  const std::string LPis = Pis(std::string(1, char('1' + R.Between(0, 1))) + R.Digits(9));
  // Foreigners do not vote; Brazilians on the roll of where they live, some still of their birthplace.
  std::string LTitle;
  if (!LForeign && R.Chance(92)) {
    const std::string LSequence = R.Digits(8);
    LTitle = VoterCard(LSequence, R.Chance(80) ? F.City->Uf : LChristmas.Uf);
  }
  FFunc({Integer(E.Code),
         Integer(F.Code),
         Integer(F.Estab),
         F.PreviousName.empty() ? F.Nome : F.PreviousName,
         Integer(F.Sexo),
         Data(F.Birth),
         LForeign ? KCitiesAbroad[static_cast<std::size_t>(LNat - 2)] : LChristmas.Nome,
         LForeign ? "EX" : LChristmas.Uf,
         Integer(LNat),
         Integer(F.Degree),
         Integer(LCivil),
         LRace,
         LCpf,
         LRg.substr(0, 2) + "." + LRg.substr(2, 3) + "." + LRg.substr(5, 3) + "-" + LRg.substr(8, 1),
         LCtps,
         LSeries,
         F.City->Uf,
         LPis,
         LTitle,
         Data(F.Hired),
         DateOrNull(F.Terminated),
         C.Code,
         Reais(0),
         Integer(F.TipoSalario),
         Integer(F.Escala),
         Integer(C.Council),
         LType,
         LStreet,
         LNumber,
         LComplement,
         LDistrict,
         F.City->Nome,
         F.City->Uf,
         LCep});

  Historicos(F);
  const TDemoRole& LCurrent = E.Roles[F.Cargo];
  F.Degree = std::max(F.Degree, LCurrent.DegreeFrom);  // who climbed to a graduate position has the degree by now
  FCurrentEmployee({Integer(F.Estab), LCurrent.Code, Reais(F.Salaries.back().Cents), Integer(F.Escala),
                    Integer(LCurrent.Council), Integer(F.Degree), F.Nome, Integer(E.Code), Integer(F.Code)});

  Dependentes(F);
  if (LEnds) Termination(F);
}

}  // namespace demo

using namespace demo;

void GenerateDemoDatabase(TConnection& AConnection, const std::string& ASchemaSql, int AEmployees, unsigned ASeed,
                          TDemoMonth AUpTo) {
  const int LMonth = AUpTo.Year * 12 + AUpTo.Month;
  if (AUpTo.Month < 1 || AUpTo.Month > 12 || LMonth < KDemoFirstMonth.Year * 12 + KDemoFirstMonth.Month ||
      LMonth > KDemoLastMonth.Year * 12 + KDemoLastMonth.Month)
    throw EDatabaseError("demo: no data can be made up to " + std::to_string(AUpTo.Month) + "/" +
                         std::to_string(AUpTo.Year));
  ISqlBackend& B = AConnection.Backend();
  B.Begin();
  try {
    B.ExecuteScript(ASchemaSql);
    TGenerator G(B, ASeed, AddMonths(DayOf(AUpTo.Year, AUpTo.Month, 1), 1) - 1);
    G.CodeTables();
    G.CompaniesAndSchedules();
    for (int I = 0; I < AEmployees; ++I) G.Employee(I);
  } catch (...) {
    B.Rollback();
    throw;
  }
  B.Commit();
}

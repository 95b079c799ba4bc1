// The facts the demo is built from: minimum wage and inflation by year, cities with their districts
// and postcodes, names, the census shares of race and colour, and the four companies with their
// positions grouped in career families. Each table says where its figures come from.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace demo {

// The national minimum wage in force on a day, in centavos (from 1998 on).
std::int64_t MinimumWage(int ADay);
// Days on which the national minimum wage changed from 1999, in order: the acts to 2026, then the
// projection of its rule to 2040.
const std::vector<int>& MinimumWageChanges();
// The consumer price index INPC of a calendar year, in hundredths of a per cent (5.27% is 527).
int Inpc(int AYear);

struct TCity {
  const char* Nome;
  const char* Uf;
  int CepFrom, CepTo;                  // first five digits of the city's postcodes
  std::vector<const char*> Districts;  // empty for a city that is only a birthplace
};
const std::vector<TCity>& Cities();

extern const std::array<const char*, 50> KMaleNames;
extern const std::array<const char*, 50> KFemaleNames;
extern const std::array<const char*, 60> KSurnames;
extern const std::array<const char*, 24> KStreets;

// Race and colour: the code of the RacaCor table and its text.
struct TRaceColour {
  int Code;
  const char* Descr;
};
extern const std::array<TRaceColour, 6> KRaces;
// Census shares of the five declared colours (codes 1..5) in the state, in tenths of a per cent.
const std::array<int, 5>& RaceParts(const std::string& AUf);

struct TDemoRole {
  const char* Code;
  const char* Descr;
  const char* Cbo;
  const char* Familia;  // positions of one family form a career, Nivel 1 the entry level
  int Level;
  int BandFrom, BandTo;      // salary band in hundredths of the minimum wage (hourly minimum for classes)
  int DegreeFrom, DegreeTo;  // education (GrauInstrucao codes) of the people who hold it
  int Council;               // professional council, 0 none
  bool Professor;
  bool Commission;           // sales: paid on commission over a guaranteed minimum
  int MonthsFrom, MonthsTo;  // time in the level before a promotion
  bool Entrada;              // people are hired into it (entry levels and positions hired from outside)
  int Weight;  // its share of the company's hires (a hospital hires more nursing technicians than doctors)
};

struct TDemoCompany {
  int Code;
  const char* Nome;
  const char* TradeName;
  const char* Root;                                 // first eight digits of the CNPJ
  std::vector<std::pair<const char*, int>> Estabs;  // trade name, index into Cidades()
  std::vector<TDemoRole> Roles;
  std::vector<std::pair<const char*, const char*>> Departments;  // organisational units under Operações
  // The schedules its people work, repeated by how common each is (the part-time one is nobody's:
  // its pay would be a share of the salary).
  std::vector<int> Escalas;
  std::vector<int> Unions;       // the union of each establishment's city and the category, in the order of Estabs
  int DissidioMonth;             // base month of the collective agreement
  int RealGainFrom, RealGainTo;  // the agreement's raise above the INPC, hundredths of a per cent
  int TeacherUnion = 0;          // the teachers' own union, where they have one apart from the staff's
};
const std::vector<TDemoCompany>& Empresas();

}  // namespace demo

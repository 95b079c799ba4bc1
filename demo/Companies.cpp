// The demo's code tables and its four companies: establishments, units, positions, salary tables,
// calculation periods and the schedules their people work.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Calendar.h"
#include "Documents.h"
#include "Exact.h"
#include "Generator.h"
#include "Tables.h"

namespace demo {

// Fills the tables that contracts refer to by number: the code lists, then each company's
// establishments, units, positions, salary tables and periods, and last the schedules the
// companies share. Many codes are simply a list position plus one, and Employee writes such
// numbers directly, so the order of a list is part of the data. CodeTables and
// CompaniesAndSchedules run once, in that order, before the first Employee call and within one
// transaction. Endereco also serves Employee and draws from the shared source R, so adding,
// dropping or moving a draw changes the rows that follow for the same seed.
void TGenerator::CodeTables() {
  // Employee draws codes 2 to 6 for foreigners and picks the birthplace from a parallel list at
  // code minus 2: code 4, Haitiana, gives index 2, Porto Príncipe. Reordering one list without the
  // other would mismatch country and city.
  const std::vector<const char*> LNat{"Brasileira", "Portuguesa", "Argentina", "Haitiana", "Venezuelana", "Italiana"};
  for (std::size_t I = 0; I < LNat.size(); ++I) FNationality({Integer(int(I) + 1), LNat[I]});
  // Positions state their required schooling in these codes. Employee compares them by size,
  // taking 9 (Educação Superior completa) and above as a minimum age of 22, so the list must stay
  // in ascending order.
  const std::vector<const char*> LDegree{"Analfabeto",
                                         "Até o 5º ano incompleto do Ensino Fundamental",
                                         "5º ano completo do Ensino Fundamental",
                                         "Do 6º ao 9º ano do Ensino Fundamental incompleto",
                                         "Ensino Fundamental completo",
                                         "Ensino Médio incompleto",
                                         "Ensino Médio completo",
                                         "Educação Superior incompleta",
                                         "Educação Superior completa",
                                         "Mestrado completo",
                                         "Doutorado completo"};
  for (std::size_t I = 0; I < LDegree.size(); ++I) FDegree({Integer(int(I) + 1), LDegree[I]});
  // Employee tests for codes 2 (married) and 5 (stable union) to decide on a spouse, so those two
  // places must not move.
  const std::vector<const char*> LCivil{"Solteiro(a)", "Casado(a)",     "Divorciado(a)",
                                        "Viúvo(a)",    "União Estável", "Separado(a) Judicialmente"};
  for (std::size_t I = 0; I < LCivil.size(); ++I) FMaritalStatus({Integer(int(I) + 1), LCivil[I]});
  // These codes come from KRaces instead of the position, because Employee writes the Code of the
  // same table into the contract.
  for (const TRaceColour& C : KRaces) FRace({Integer(C.Code), C.Descr});
  // Endereco draws codes 1 to 5, with 1 the most frequent, so the sixth entry is not given to an
  // address. New types go at the end, or the range drawn there has to change too.
  const std::vector<const char*> LStreetType{"Rua", "Avenida", "Travessa", "Alameda", "Praça", "Rodovia"};
  for (std::size_t I = 0; I < LStreetType.size(); ++I) FStreetType({Integer(int(I) + 1), LStreetType[I]});
  const std::vector<const char*> LReasons{"Admissão",
                                          "Promoção",
                                          "Mérito",
                                          "Dissídio Coletivo",
                                          "Reenquadramento",
                                          "Transferência",
                                          "Alteração Contratual",
                                          "Reajuste de Hora-Aula",
                                          "Término de Experiência",
                                          "Equiparação Salarial",
                                          "Reajuste do Salário Mínimo"};
  for (std::size_t I = 0; I < LReasons.size(); ++I) FReason({Integer(int(I) + 1), LReasons[I]});
  const std::vector<const char*> LSit{"Doença até 15 dias",  "Auxílio-Doença Previdenciário", "Acidente de Trabalho",
                                      "Licença-Maternidade", "Serviço Militar Obrigatório",   "Licença Não Remunerada",
                                      "Licença Remunerada",  "Aposentadoria por Invalidez",   "Licença-Paternidade"};
  for (std::size_t I = 0; I < LSit.size(); ++I) FSituation({Integer(int(I) + 1), LSit[I]});
  const std::vector<const char*> LEstab{"Gestante",
                                        "Acidente de Trabalho",
                                        "Membro da CIPA",
                                        "Dirigente Sindical",
                                        "Pré-Aposentadoria (Convenção Coletiva)",
                                        "Retorno de Auxílio-Doença (Convenção Coletiva)"};
  for (std::size_t I = 0; I < LEstab.size(); ++I) FStability({Integer(int(I) + 1), LEstab[I]});
  const std::vector<const char*> LAnnotation{"Contrato de Experiência",    "Prorrogação do Contrato de Experiência",
                                             "Alteração de Nome",          "Alteração de CTPS",
                                             "Opção pelo Vale-Transporte", "Advertência",
                                             "Curso de Capacitação",       "Elogio"};
  for (std::size_t I = 0; I < LAnnotation.size(); ++I) FAnnotation({Integer(int(I) + 1), LAnnotation[I]});
  const std::vector<const char*> LCause{"Dispensa sem Justa Causa",
                                        "Dispensa por Justa Causa",
                                        "Pedido de Demissão",
                                        "Término de Contrato por Prazo Determinado",
                                        "Aposentadoria",
                                        "Falecimento"};
  for (std::size_t I = 0; I < LCause.size(); ++I) FCause({Integer(int(I) + 1), LCause[I]});
  FVacationType({Integer(1), "Individual"});
  FVacationType({Integer(2), "Coletiva"});
  const std::vector<const char*> LClass{"Educação Infantil", "Ensino Fundamental I", "Ensino Fundamental II",
                                        "Ensino Médio",      "Pré-Vestibular",       "Educação Física"};
  for (std::size_t I = 0; I < LClass.size(); ++I) FClassType({Integer(int(I) + 1), LClass[I]});
  // A position holds its council as one of these numbers, with 0 for none; inserting an entry in
  // the middle would shift the councils of the positions after it.
  const std::vector<std::pair<const char*, const char*>> LCouncils{
      {"CRM", "Conselho Regional de Medicina"},
      {"COREN", "Conselho Regional de Enfermagem"},
      {"CREA", "Conselho Regional de Engenharia e Agronomia"},
      {"CRC", "Conselho Regional de Contabilidade"},
      {"CRA", "Conselho Regional de Administração"},
      {"CREFITO", "Conselho Regional de Fisioterapia e Terapia Ocupacional"},
      {"CRN", "Conselho Regional de Nutricionistas"},
      {"CRB", "Conselho Regional de Biblioteconomia"},
      {"CRTR", "Conselho Regional de Técnicos em Radiologia"},
      {"CREF", "Conselho Regional de Educação Física"},
      {"CRF", "Conselho Regional de Farmácia"}};
  for (std::size_t I = 0; I < LCouncils.size(); ++I)
    FCouncil({Integer(int(I) + 1), LCouncils[I].first, LCouncils[I].second});
  // Union codes are written out, with a gap before 12, because the companies name them in Unions
  // (one per establishment) and TeacherUnion; they must not be renumbered by position.
  FUnion({Integer(1), "Sindicato dos Empregados no Comércio de Curitiba"});
  FUnion({Integer(2), "Sindicato dos Empregados no Comércio do Norte do Paraná"});
  FUnion({Integer(3), "Sindicato dos Trabalhadores nas Indústrias Metalúrgicas de Joinville"});
  FUnion({Integer(4), "Sindicato dos Metalúrgicos de Blumenau e Região"});
  FUnion({Integer(5), "Sindicato dos Professores do Ensino Privado do Rio Grande do Sul"});
  FUnion({Integer(6), "Sindicato dos Auxiliares de Administração Escolar do RS"});
  FUnion({Integer(7), "Sindicato dos Empregados no Comércio de Ponta Grossa"});
  FUnion({Integer(12), "Sindicato dos Trabalhadores em Serviços de Saúde de Belo Horizonte"});
}

// Draws surnames until one is not in AAvoid. Employee uses it to keep the mother's, father's and
// spouse's surnames distinct. It ends only if Surname can yield a name outside the list, so the
// list must stay much smaller than the stock of names.
std::string TGenerator::OtherSurname(std::initializer_list<std::string> AAvoid) {
  for (;;) {
    std::string L = Surname();
    if (std::find(AAvoid.begin(), AAvoid.end(), L) == AAvoid.end()) return L;
  }
}

// Draws one address into the output parameters, leaving some parts blank on purpose as real
// records do: a null type in about 6% of cases, an empty district in about 3%. A caller that needs
// a whole address must fill the gaps itself. AEmptyMask asks for a postal code without digits.
void TGenerator::Endereco(const TCity& ACity, bool AEmptyMask, Variant& AType, std::string& AStreet,
                          std::string& ANumber, std::string& AComplement, std::string& ADistrict, std::string& ACep) {
  AType = R.Chance(6) ? Variant() : Integer(R.Chance(70) ? 1 : R.Between(2, 5));
  AStreet = R.Item(KStreets);
  ANumber = R.Chance(3) ? "S/N" : std::to_string(R.Between(1, 3200));
  static constexpr std::array<const char*, 6> KComplement{"Apto 101",        "Apto 1204", "Casa 2",
                                                          "Bloco B Apto 34", "Fundos",    "Sala 3"};
  AComplement = R.Chance(30) ? R.Item(KComplement) : "";
  // The test for an empty list comes before R.Item, so a city without districts gives a blank
  // instead of a draw from nothing.
  ADistrict = R.Chance(3) || ACity.Districts.empty() ? "" : R.Item(ACity.Districts);
  if (AEmptyMask) {
    // Only the punctuation of the mask remains, as when a form field is saved unfilled. This
    // branch takes no draws for the code, so the random sequence goes on differently from here.
    ACep = " .   -   ";
  } else {
    // The city's range holds the first five digits as a number, which loses a leading zero: 1310
    // becomes "01310" and then "01.310-" plus three drawn digits. The zero is decided from CepFrom
    // alone, so a range must not cross 10000.
    const std::string LCep = (ACity.CepFrom < 10000 ? "0" : "") + std::to_string(R.Between(ACity.CepFrom, ACity.CepTo));
    const std::string LSuffix = R.Digits(3);
    ACep = LCep.substr(0, 2) + "." + LCep.substr(2, 3) + "-" + LSuffix;
  }
}

// Writes each company before the rows that carry its code. The periods run from January 1999, the
// earliest year a career can start, to the month of FToday; for December 2024 the row is 202412,
// starting 1 December and paid on 5 January 2025, which is after FToday.
void TGenerator::CompaniesAndSchedules() {
  for (const TDemoCompany& E : Empresas()) {
    // The company carries the CNPJ of branch 1, the same number its first establishment gets in
    // the loop below.
    FCompany({Integer(E.Code), E.Nome, E.TradeName, Cnpj(E.Root, 1)});
    for (std::size_t I = 0; I < E.Estabs.size(); ++I) {
      Variant LType;
      std::string LStreet, LNumber, LComplement, LDistrict, LCep;
      // The second member of an establishment is an index into Cities(), which Employee also
      // follows to find the workplace's city.
      const TCity& C = Cities()[static_cast<std::size_t>(E.Estabs[I].second)];
      Endereco(C, false, LType, LStreet, LNumber, LComplement, LDistrict, LCep);
      // Unlike an employee's address, an establishment's has no blank type or district: 2
      // (Avenida) and the city's first district stand in. The city must therefore have at least
      // one district.
      if (LType.IsNull()) LType = Integer(2);
      if (LDistrict.empty()) LDistrict = C.Districts.front();
      FEstab({Integer(E.Code), Integer(int(I) + 1), E.Estabs[I].first, Cnpj(E.Root, int(I) + 1), LType, LStreet,
              LNumber, LComplement, LDistrict, C.Nome, C.Uf, LCep});
    }
    // The dotted codes form a tree, 01 over 01.01 over 01.01.001, and are inserted with the parent
    // before its children.
    FOrgan({Integer(E.Code), "01", "Diretoria Geral"});
    FOrgan({Integer(E.Code), "01.01", "Administração"});
    FOrgan({Integer(E.Code), "01.01.001", "Recursos Humanos"});
    FOrgan({Integer(E.Code), "01.01.002", "Financeiro e Contabilidade"});
    FOrgan({Integer(E.Code), "01.02", "Operações"});
    for (const auto& S : E.Departments) FOrgan({Integer(E.Code), S.first, S.second});
    for (const TDemoRole& C : E.Roles) FRole({Integer(E.Code), C.Code, C.Descr, C.Cbo});
    FStructure({Integer(E.Code), "ADM", "Administrativo"});
    FStructure({Integer(E.Code), "OPR", "Operacional"});
    static constexpr std::array<const char*, 5> KLevels{"Nível I", "Nível II", "Nível III", "Nível IV", "Nível V"};
    for (const char* LStructure : {"ADM", "OPR"})
      for (int T = 1; T <= 5; ++T)
        FSalaryTable({Integer(E.Code), LStructure, "0" + std::to_string(T), KLevels[static_cast<std::size_t>(T - 1)]});
    // Monthly calculation periods, coded yyyymm, paid on the fifth of the next month.
    for (int A = 1999; A <= Civil(FToday).Year; ++A)
      for (int M = 1; M <= (A < Civil(FToday).Year ? 12 : Civil(FToday).Month); ++M)
        FCalcPeriod({Integer(E.Code), Integer(A * 100 + M), Data(DayOf(A, M, 1)), Integer(1),
                     Data(AddMonths(DayOf(A, M, 5), 1))});
  }
  // Schedule rows carry no company code, so this stands outside the loop; inside it the same codes
  // would be inserted once per company.
  Escalas();
}

// Writes each schedule three times over: a header, the repeating cycle by day number, and one
// dated week showing the cycle on the calendar.
void TGenerator::Escalas() {
  // Times in minutes from midnight: the hours the table holds are made from them exactly (Exact.h).
  struct TShift {
    // 1 is work, the only type whose times count; 2 is a day off, 3 a holiday (written only in the
    // dated week), 4 a compensated day and 5 the Sunday entry of the weekly schedules.
    int Tipo;
    // An Output earlier than Entrada means that the shift ends on the next day.
    int Entrada, Output;
  };
  struct TDemoSchedule {
    int Code;
    const char* Descr;
    // Daily must equal the sum of the day's work shifts: 08:00 to 12:00 and 13:00 to 17:48 give
    // 240 + 288 = 528 minutes, 8:48. Mensal is five times the weekly hours, so 5 x 8:48 = 44 gives
    // 220; the teachers' figures are rounded up to a multiple of 5, 87.5 to 90.
    int Mensal, Daily;  // hours a month; minutes a day
    // Length of the cycle in days. It is typed by hand and must match the size of Dias: 7 for a
    // week, 2 for 12x36, 8 for 6x2.
    int Total;
    std::vector<std::vector<TShift>> Dias;  // index 0 = day 1 (Sunday for a weekly schedule)
    int Reference;                          // first day (a Sunday) of the dated reference week
  };
  constexpr auto H = [](int AHour, int AMinute = 0) { return AHour * 60 + AMinute; };
  // A day without work still holds one entry with zero times; an empty day would leave no row at
  // all in the tables below.
  const std::vector<TShift> LDsr{{5, 0, 0}}, LCompensation{{4, 0, 0}}, LDayOff{{2, 0, 0}};
  const std::vector<TShift> LCommercial{{1, H(8), H(12)}, {1, H(13), H(17, 48)}},
      LSixDays{{1, H(8), H(12)}, {1, H(13), H(16, 20)}};
  // Sunday is the weekly rest, Monday to Friday repeat ADay, and Saturday is a plain day off, not
  // the compensated day of schedule 1.
  const auto LWeekdays = [&](std::vector<TShift> ADay) {
    return std::vector<std::vector<TShift>>{LDsr, ADay, ADay, ADay, ADay, ADay, LDayOff};
  };
  // Employee refers to these codes: 1 for office staff, and 11, 10 or 6 for teachers with three,
  // four or five classes. Their mornings last 150, 210 and 260 minutes, that is 3 x 50, 4 x 50 +
  // 10 and 5 x 50 + 10.
  const std::vector<TDemoSchedule> LSchedules{
      {1,
       "Segunda a Sexta 08:00 às 12:00 e 13:00 às 17:48",
       220,
       H(8, 48),
       7,
       {LDsr, LCommercial, LCommercial, LCommercial, LCommercial, LCommercial, LCompensation},
       DayOf(2024, 1, 7)},
      {2,
       "Segunda a Sábado 08:00 às 12:00 e 13:00 às 16:20",
       220,
       H(7, 20),
       7,
       {LDsr, LSixDays, LSixDays, LSixDays, LSixDays, LSixDays, LSixDays},
       DayOf(2024, 1, 7)},
      {3, "12x36 Diurno 07:00 às 19:00", 180, H(12), 2, {{{1, H(7), H(19)}}, LDayOff}, DayOf(2024, 1, 7)},
      // The reference week holds the holiday of 15 November.
      {4, "Comercial 09:00 às 18:00", 200, H(8), 7, LWeekdays({{1, H(9), H(12)}, {1, H(13), H(18)}}),
       DayOf(2024, 11, 10)},
      {5,
       "Noturno 22:00 às 05:00",
       210,
       H(7),
       7,
       {LDsr,
        {{1, H(22), H(5)}},
        {{1, H(22), H(5)}},
        {{1, H(22), H(5)}},
        {{1, H(22), H(5)}},
        {{1, H(22), H(5)}},
        {{1, H(22), H(5)}}},
       DayOf(2024, 1, 7)},
      // A teacher's morning holds the classes of 50 minutes (CLT, art. 318) and, from the fourth,
      // a break of ten: five, four or three classes a day.
      {6, "Professor Manhã 07:30 às 11:50", 110, H(4, 20), 7, LWeekdays({{1, H(7, 30), H(11, 50)}}), DayOf(2024, 1, 7)},
      {7, "Meio Período 08:00 às 12:00", 100, H(4), 7, LWeekdays({{1, H(8), H(12)}}), DayOf(2024, 1, 7)},
      {8, "12x36 Noturno 19:00 às 07:00", 180, H(12), 2, {{{1, H(19), H(7)}}, LDayOff}, DayOf(2024, 1, 7)},
      {9,
       "Revezamento 6x2 06:00 às 14:00",
       180,
       H(8),
       8,
       {{{1, H(6), H(14)}},
        {{1, H(6), H(14)}},
        {{1, H(6), H(14)}},
        {{1, H(6), H(14)}},
        {{1, H(6), H(14)}},
        {{1, H(6), H(14)}},
        LDayOff,
        LDayOff},
       DayOf(2024, 1, 7)},
      {10, "Professor Manhã 07:30 às 11:00", 90, H(3, 30), 7, LWeekdays({{1, H(7, 30), H(11)}}), DayOf(2024, 1, 7)},
      {11, "Professor Manhã 07:30 às 10:00", 65, H(2, 30), 7, LWeekdays({{1, H(7, 30), H(10)}}), DayOf(2024, 1, 7)},
  };
  const auto LHours = [](int AMinutes) { return Variant(ExactRatio(AMinutes, 60)); };
  auto LLength = [](const TShift& T) {
    // A shift past midnight gets a day added: 22:00 to 05:00 is 300 + 1440 - 1320 = 420 minutes.
    // Equal times count as zero, not as 24 hours.
    return T.Tipo != 1 ? 0 : T.Output >= T.Entrada ? T.Output - T.Entrada : T.Output + 24 * 60 - T.Entrada;
  };
  for (const TDemoSchedule& E : LSchedules) {
    FSchedule({Integer(E.Code), E.Descr, Variant(static_cast<double>(E.Mensal)), LHours(E.Daily), Integer(E.Total)});
    for (std::size_t D = 0; D < E.Dias.size(); ++D)
      for (std::size_t S = 0; S < E.Dias[D].size(); ++S) {
        const TShift& T = E.Dias[D][S];
        FScheduleDay({Integer(E.Code), Integer(int(D) + 1), Integer(int(S) + 1), Integer(T.Tipo), LHours(T.Entrada),
                      LHours(T.Output), LHours(LLength(T))});
      }
    // Seven dates are written whatever the cycle's length, so the eight-day 6x2 shows its six
    // working days and only the first of its two days off.
    for (int D = 0; D < 7; ++D) {
      const int LData = E.Reference + D;
      const bool LHoliday = LData == DayOf(2024, 11, 15);
      // The remainder repeats a short cycle: 12x36 has two entries, so dates 0, 2, 4 and 6 are
      // worked and the others are off. Without it the third date would read past the end.
      const std::vector<TShift>& LDay = E.Dias[static_cast<std::size_t>(D) % E.Dias.size()];
      // The holiday takes the place of the whole day, so the two shifts of that Friday become a
      // single row of type 3 with no hours. Only schedule 4 has a reference week that reaches this
      // date.
      if (LHoliday) {
        FScheduleDate({Integer(E.Code), Data(LData), Integer(1), Integer(3), Variant(0.0), Variant(0.0), Variant(0.0)});
        continue;
      }
      for (std::size_t S = 0; S < LDay.size(); ++S) {
        const TShift& T = LDay[S];
        FScheduleDate({Integer(E.Code), Data(LData), Integer(int(S) + 1), Integer(T.Tipo), LHours(T.Entrada),
                       LHours(T.Output), LHours(LLength(T))});
      }
    }
  }
}

}  // namespace demo

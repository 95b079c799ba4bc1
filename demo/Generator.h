// The demo generator's own parts, shared by its sources (one per subject: companies, careers,
// leaves, families, terminations): deterministic draws, inserts through prepared statements, and the
// generator that holds them while it writes one contract after another.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Calendar.h"
#include "Exact.h"
#include "Tables.h"
#include "host/dados/Backend.h"
#include "host/rtl/DateUtils.h"
#include "host/rtl/SysUtils.h"

namespace demo {

// ---------------------------------------------------------------------------------------------
// Deterministic draws. The standard distributions differ between libraries, so only the engine's
// raw output is used.
// ---------------------------------------------------------------------------------------------

// Every draw is a statement of its own or an item of a braced list: the order in which function
// arguments are evaluated is unspecified, and the same seed must give the same rows everywhere.
class TDraw {
 public:
  explicit TDraw(unsigned ASeed) : FMt(ASeed) {}

  // A whole number in [A, B], without modulo bias.
  int Between(int A, int B) {
    if (B <= A) return A;
    const std::uint64_t LRange = static_cast<std::uint64_t>(static_cast<std::int64_t>(B) - A) + 1;
    const std::uint64_t LLimit = (std::uint64_t(1) << 32) / LRange * LRange;
    std::uint64_t LValue;
    do LValue = static_cast<std::uint32_t>(FMt());
    while (LValue >= LLimit);
    return A + static_cast<int>(LValue % LRange);
  }
  bool Chance(int APercent) { return Between(0, 99) < APercent; }
  int DateBetween(int AYearFrom, int AYearTo) {
    const int LYear = Between(AYearFrom, AYearTo);
    const int LMonth = Between(1, 12);
    return DayOf(LYear, LMonth, Between(1, 28));
  }
  template <class T, std::size_t N>
  const T& Item(const std::array<T, N>& AItems) {
    return AItems[static_cast<std::size_t>(Between(0, static_cast<int>(N) - 1))];
  }
  template <class T>
  const T& Item(const std::vector<T>& AItems) {
    return AItems[static_cast<std::size_t>(Between(0, static_cast<int>(AItems.size()) - 1))];
  }
  std::string Digits(int AHowMany) {
    std::string L;
    for (int I = 0; I < AHowMany; ++I) L += char('0' + Between(0, 9));
    return L;
  }

 private:
  std::mt19937 FMt;
};

// The labour reform (Lei nº 13.467/2017) took effect on 11/11/2017: vacations in up to three parts.
inline const int KReform = DayOf(2017, 11, 11);

inline std::string Two(int A) { return std::string(1, char('0' + A / 10 % 10)) + char('0' + A % 10); }
inline std::string Br(int ADay) { return FormatDateTime("dd/mm/yyyy", ADay); }

// Surnames joined without repeating one ("da Silva" twice in a name is not a Brazilian name).
inline std::string JoinNames(std::initializer_list<std::string> ASurnames) {
  std::vector<std::string> LSeenOnes;
  std::string L;
  for (const std::string& S : ASurnames) {
    if (S.empty() || std::find(LSeenOnes.begin(), LSeenOnes.end(), S) != LSeenOnes.end()) continue;
    LSeenOnes.push_back(S);
    if (!L.empty()) L += ' ';
    L += S;
  }
  return L;
}

// ---------------------------------------------------------------------------------------------
// Inserts through prepared statements, one marker per column in column order (or any command
// whose markers appear in the order of its values).
// ---------------------------------------------------------------------------------------------

class TInsertion {
 public:
  TInsertion(ISqlBackend& ABackend, const std::string& ATable, std::initializer_list<const char*> AColumns) {
    std::string LColumns, LMarks;
    for (const char* LColumn : AColumns) {
      if (!LColumns.empty()) LColumns += ", ", LMarks += ", ";
      LColumns += LColumn;
      LMarks += std::string(":") + LColumn;
    }
    FColumns = static_cast<int>(AColumns.size());
    FStmt = ABackend.Prepare("insert into " + ATable + " (" + LColumns + ") values (" + LMarks + ")");
  }
  TInsertion(ISqlBackend& ABackend, const std::string& ASql, int AValues)
      : FStmt(ABackend.Prepare(ASql)), FColumns(AValues) {}
  void operator()(std::initializer_list<Variant> AValues) {
    if (static_cast<int>(AValues.size()) != FColumns)
      throw EDatabaseError("demo: wrong number of values for " + FStmt->Sql());
    int I = 0;
    for (const Variant& LValue : AValues) FStmt->Bind(I++, LValue);
    FStmt->Execute();
  }

 private:
  std::unique_ptr<ISqlStatement> FStmt;
  int FColumns = 0;
};

inline Variant Data(int ADay) { return Variant(Iso(ADay)); }
inline Variant DateOrNull(int ADay) { return ADay == 0 ? Variant() : Variant(Iso(ADay)); }
inline Variant Reais(std::int64_t ACents) { return Variant(ExactRatio(ACents, 100)); }
inline Variant Integer(int A) { return Variant(A); }
inline Variant Text(std::string A) { return Variant(std::move(A)); }

// An amount raised by a fraction, rounded to the centavo (half up), in whole numbers: 10% is 10 / 100.
inline std::int64_t Raised(std::int64_t ACents, std::int64_t ANumerator, std::int64_t ADenominator) {
  return (ACents * (ADenominator + ANumerator) * 2 + ADenominator) / (2 * ADenominator);
}

// The units of pay a minimum wage is divided into: an hour (and a class hour) is the monthly
// minimum over 220 hours (CLT, art. 76 with the 44-hour week of the Constituição, art. 7º, XIII),
// a day over 30; a monthly or commissioned salary is compared whole.
inline int Divisor(int ASalaryType) {
  switch (ASalaryType) {
    case 3:
    case 5: return 220;
    case 4: return 30;
    default: return 1;
  }
}

// The smallest amount of a salary kind on a day: the minimum wage divided into its units, rounded up.
inline std::int64_t TypeMinimum(int ASalaryType, int ADay) {
  const std::int64_t D = Divisor(ASalaryType);
  return (MinimumWage(ADay) + D - 1) / D;
}

// ---------------------------------------------------------------------------------------------
// The generator
// ---------------------------------------------------------------------------------------------

struct TSalaryChange {
  int Data;
  std::int64_t Cents;
  int Reason;
  int EffectiveDate;
  std::size_t Cargo;
};

struct TAbsence {
  int Sit, From, To;  // Ate is the last day (today for a leave still running)
};

// Leave situations.
enum {
  KSickness = 1,
  KSicknessBenefit = 2,
  KAccident = 3,
  KMaternity = 4,
  KMilitary = 5,
  KUnpaid = 6,
  KPaid = 7,
  KPaternity = 9
};

class TGenerator {
 public:
  // AToday: the last day the data reaches, the end of the month it is made up to.
  TGenerator(ISqlBackend& B, unsigned ASeed, int AToday)
      : R(ASeed),
        FToday(AToday),
        FNationality(B, "Nacionalidade", {"CodigoNacionalidade", "DescrNacionalidade"}),
        FDegree(B, "GrauInstrucao", {"CodigoGrauInstr", "DescrGrauInstr"}),
        FMaritalStatus(B, "EstadoCivil", {"CodigoEstadoCivil", "DescrEstadoCivil"}),
        FRace(B, "RacaCor", {"CodigoRacaCor", "DescrRacaCor"}),
        FStreetType(B, "TipoLogradouro", {"CodigoTipoLograd", "DescrTipoLograd"}),
        FReason(B, "Motivo", {"CodigoMotivo", "DescrMotivo"}),
        FSituation(B, "Situacao", {"CodigoSit", "DescrSit"}),
        FStability(B, "Estabilidade", {"CodigoEstabil", "DescrEstabil"}),
        FAnnotation(B, "Anotacao", {"CodigoAnot", "DescrAnot"}),
        FCause(B, "CausaRescisao", {"CodigoCausa", "DescrCausa"}),
        FVacationType(B, "TipoFerias", {"TipoFerias", "DescrTipoFerias"}),
        FClassType(B, "ProfTipoAula", {"CodigoProfTipoAula", "DescrProfTipoAula"}),
        FCouncil(B, "Conselho", {"CodigoConselho", "SiglaConselho", "DescrConselho"}),
        FUnion(B, "SINDICATO", {"CODIGOSIND", "NOMESIND"}),
        FCompany(B, "Empresa", {"CodigoEmpresa", "NomeEmpresa", "NomeFantasia", "InscrFederal"}),
        FEstab(B, "Estabelecimento",
               {"CodigoEmpresa", "CodigoEstab", "NomeFantasia", "InscrFederal", "CodigoTipoLograd", "Endereco",
                "Numero", "Complemento", "Bairro", "NomeMunic", "SiglaEstado", "CEP"}),
        FOrgan(B, "Organograma", {"CodigoEmpresa", "ClassifOrgan", "DescrOrgan"}),
        FRole(B, "Cargo", {"CodigoEmpresa", "CodigoCargo", "DescrCargo", "CBO"}),
        FStructure(B, "EstrutSalarial", {"CodigoEmpresa", "CodigoEstrutSal", "DescrEstrutSal"}),
        FSalaryTable(B, "TabSalarial", {"CodigoEmpresa", "CodigoEstrutSal", "CodigoTabSal", "DescrTabSal"}),
        FSchedule(B, "Escala", {"CodigoEscala", "DescrEscala", "CargaHorMensal", "CargaHorDiaria", "TotalDias"}),
        FScheduleDay(B, "EscalaDia",
                     {"CodigoEscala", "Dia", "Seq", "TipoHorario", "HoraEntrada", "HoraSaida", "NumeroHoras"}),
        FScheduleDate(B, "EscalaData",
                      {"CodigoEscala", "Data", "Seq", "TipoHorario", "HoraEntrada", "HoraSaida", "NumeroHoras"}),
        FCalcPeriod(B, "PERIODOCALCULO", {"CODIGOEMPRESA", "CODIGOPERCALCULO", "COMPET", "TIPOCALCULO", "DATAPAGTO"}),
        FFunc(B, "FuncContrato",
              {"CodigoEmpresa",
               "CodigoFuncContr",
               "CodigoEstab",
               "NomeFunc",
               "Sexo",
               "DataNasc",
               "NomeMunicNasc",
               "SiglaEstadoNasc",
               "CodigoNacionalidade",
               "CodigoGrauInstr",
               "CodigoEstadoCivil",
               "CodigoRacaCor",
               "CPF",
               "RG",
               "NumeroCTPS",
               "SerieCTPS",
               "SiglaEstadoCTPS",
               "PIS",
               "TituloEleitor",
               "DataAdm",
               "DataResc",
               "CodigoCargo",
               "ValorSal",
               "TipoSalario",
               "CodigoEscala",
               "CodigoConselho",
               "CodigoTipoLograd",
               "Endereco",
               "Numero",
               "Complemento",
               "Bairro",
               "NomeMunic",
               "SiglaEstado",
               "CEP"}),
        FCurrentEmployee(B,
                         "update FuncContrato set CodigoEstab = :CodigoEstab, CodigoCargo = :CodigoCargo, "
                         "ValorSal = :ValorSal, CodigoEscala = :CodigoEscala, CodigoConselho = :CodigoConselho, "
                         "CodigoGrauInstr = :CodigoGrauInstr, NomeFunc = :NomeFunc "
                         "where CodigoEmpresa = :CodigoEmpresa and CodigoFuncContr = :CodigoFuncContr",
                         9),
        FDepend(B, "Dependente",
                {"CodigoEmpresa", "CodigoFuncContr", "CodigoDepend", "NomeDepend", "DataNasc", "Parentesco", "Sexo",
                 "CPF"}),
        FSalary(B, "FuncSalario",
                {"CodigoEmpresa", "CodigoFuncContr", "DataInicial", "Seq", "ValorSal", "TipoSalario", "CodigoMotivo",
                 "CodigoEstrutSal", "CodigoTabSal", "DataEfeito"}),
        FEmployeeRole(B, "FuncCargo",
                      {"CodigoEmpresa", "CodigoFuncContr", "DataInicial", "CodigoCargo", "CodigoMotivo"}),
        FEmployeeSchedule(B, "FuncEscala", {"CodigoEmpresa", "CodigoFuncContr", "DataInicial", "CodigoEscala"}),
        FFuncLocal(B, "FuncLocal", {"CodigoEmpresa", "CodigoFuncContr", "DataTransf", "CodigoEstab", "ClassifOrgan"}),
        FEmployeeStability(B, "FuncEstabil",
                           {"CodigoEmpresa", "CodigoFuncContr", "DataInicial", "DataFinal", "CodigoEstabil"}),
        FLeave(B, "Afastamento",
               {"CodigoEmpresa", "CodigoFuncContr", "DataAfast", "DataTermino", "CodigoSit", "Observ"}),
        FVacationPeriod(B, "PeriodoFerias",
                        {"CodigoEmpresa", "CodigoFuncContr", "DataInicial", "DataFinal", "DiasFaltas", "DiasAfast",
                         "DiasLicRem", "DiasLicMatern", "DiasServMilit"}),
        FPayslip(B, "ReciboFerias",
                 {"CodigoEmpresa", "CodigoFuncContr", "DataInicial", "Seq", "DataInicialFerias", "DataFinalFerias",
                  "DiasFerias", "DiasAbono", "DataAbono", "DataFimAbono", "TipoFerias", "DataPagto"}),
        FGrcs(B, "GRCS",
              {"CODIGOEMPRESA", "CODIGOFUNCCONTR", "CODIGOPERCALCULO", "CODIGOSIND", "TIPOGRCS", "VALORCONTRIB"}),
        FAdditional(B, "FUNCADICIONAL",
                    {"CODIGOEMPRESA", "CODIGOFUNCCONTR", "DATAINICIAL", "PERCINSALUB", "PERCPERICUL", "PERCINNATURA",
                     "PERCTRANSF", "PERCESPEC", "JAEXPOSTO", "AGENTENOCIVO"}),
        FEmployeeAnnotation(B, "FuncAnotacao",
                            {"CodigoEmpresa", "CodigoFuncContr", "DataAnot", "CodigoAnot", "Observ"}),
        FTermination(B, "Rescisao",
                     {"CodigoEmpresa", "CodigoFuncContr", "DataResc", "CodigoCausa", "TipoAfastCaged", "TipoRescisao",
                      "DataPgtoResc", "AvisoPrevio", "DataAvPrevio", "DiasAvisoTrab", "DiasAvInden", "DiasAvReav",
                      "InicioContagem"}),
        FTeacher(B, "FuncContratoProf",
                 {"CodigoEmpresa", "CodigoFuncContr", "DataInicial", "CodigoProfTipoAula", "ValorAula", "CodigoMotivo",
                  "QtdeHoraDiaria"}) {}

  void CodeTables();
  void CompaniesAndSchedules();
  void Employee(int AIndex);

 private:
  struct TFunc {
    int Index = 0;
    const TDemoCompany* Empresa = nullptr;
    const TCity* City = nullptr;  // where the employee lives and works
    int Code = 0;
    int Sexo = 1;
    int Birth = 0, Hired = 0, Terminated = 0, End = 0;  // Fim: last day of the contract's histories
    bool Professor = false, LongCareer = false, WithoutUnion = false, Married = false, StableUnion = false;
    std::string MotherSurname, FatherSurname, SpouseSurname, FirstName, Nome, PreviousName;
    int Marriage = 0;       // wedding after the admission, when the name changed with it
    std::size_t Cargo = 0;  // index into the company's positions; the current one once the career is made
    int TipoSalario = 1;
    int ClassesPerDay = 0;  // classes (or hours) a day of a teacher, five days a week
    int Degree = 7;
    std::vector<TSalaryChange> Salaries;
    std::vector<TAbsence> Absences;
    std::vector<int> Births;  // children born during the contract
    int Estab = 1;
    int Escala = 1;
    int Sindicato = 0;           // of the workplace and the category, also for who pays through no union
    int Warning = 0, Cause = 1;  // termination: notice type and cause
  };
  std::string PersonName(int ASex, const std::string& ASurnames);
  std::string Surname() { return R.Item(KSurnames); }
  std::string OtherSurname(std::initializer_list<std::string> AAvoid);
  void Endereco(const TCity& ACity, bool AEmptyMask, Variant& AType, std::string& AStreet, std::string& ANumber,
                std::string& AComplement, std::string& ADistrict, std::string& ACep);
  void Escalas();
  void Terminate(TFunc& F);
  void Career(TFunc& F);
  void Historicos(TFunc& F);
  void Vacation(TFunc& F);
  void Afastamentos(TFunc& F);
  void Contributions(TFunc& F);
  void Annotations(TFunc& F);
  void Additions(TFunc& F);
  void Classes(TFunc& F);
  void Dependentes(TFunc& F);
  void Termination(TFunc& F);
  std::int64_t MonthlyAt(const TFunc& F, int AData) const;
  // The collective agreement's raise of a company in a year, in hundredths of a per cent.
  int Raise(const TDemoCompany& ACompany, int AYear);

  TDraw R;
  const int FToday;
  TInsertion FNationality, FDegree, FMaritalStatus, FRace, FStreetType, FReason, FSituation, FStability, FAnnotation,
      FCause, FVacationType, FClassType, FCouncil, FUnion, FCompany, FEstab, FOrgan, FRole, FStructure, FSalaryTable,
      FSchedule, FScheduleDay, FScheduleDate, FCalcPeriod, FFunc, FCurrentEmployee, FDepend, FSalary, FEmployeeRole,
      FEmployeeSchedule, FFuncLocal, FEmployeeStability, FLeave, FVacationPeriod, FPayslip, FGrcs, FAdditional,
      FEmployeeAnnotation, FTermination, FTeacher;
  std::array<int, 5> FNextCode{};                // last contract code per company
  int FFinished = 0;                             // terminations so far, to cycle through the notice types
  int FWithoutWarning = 0;                       // of them without notice, to cycle through their causes
  std::array<std::array<int, 60>, 5> FRaises{};  // per company and year from 1995, drawn once
};

// The next level of the same family, or the position itself at the top.
std::size_t NextLevel(const TDemoCompany& E, std::size_t ARole);
// Administrative and professional families are paid on the administrative salary structure.
bool Administrative(const TDemoRole& C);

}  // namespace demo

// Demo payroll database: code tables, four companies with their establishments, positions and
// schedules, then one contract after another with every history the registration record prints.
// The facts (minimum wage, inflation, census shares, occupations, cities) are in Tables.cpp; the
// rules of labour law that shape the histories are stated where they are applied. Index rules
// (every n-th employee) guarantee the rare cases even for a few dozen employees.
#include "Demo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Calendar.h"
#include "Documents.h"
#include "Tables.h"
#include "host/dados/Backend.h"
#include "host/rtl/DateUtils.h"
#include "host/rtl/SysUtils.h"

using namespace demo;

namespace {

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

const int KToday = DayOf(2024, 12, 31);
// The labour reform (Lei nº 13.467/2017) took effect on 11/11/2017: vacations in up to three parts.
const int KReform = DayOf(2017, 11, 11);

std::string Two(int A) { return std::string(1, char('0' + A / 10 % 10)) + char('0' + A % 10); }
std::string Br(int ADay) { return FormatDateTime("dd/mm/yyyy", ADay); }

// Surnames joined without repeating one ("da Silva" twice in a name is not a Brazilian name).
std::string JoinNames(std::initializer_list<std::string> ASurnames) {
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

Variant Data(int ADay) { return Variant(Iso(ADay)); }
Variant DateOrNull(int ADay) { return ADay == 0 ? Variant() : Variant(Iso(ADay)); }
Variant Reais(std::int64_t ACents) { return Variant(static_cast<double>(ACents) / 100.0); }
Variant Integer(int A) { return Variant(A); }
Variant Text(std::string A) { return Variant(std::move(A)); }

std::int64_t Round(double ACents) { return static_cast<std::int64_t>(ACents + 0.5); }

// The units of pay a minimum wage is divided into: an hour (and a class hour) is the monthly
// minimum over 220 hours (CLT, art. 76 with the 44-hour week of the Constituição, art. 7º, XIII),
// a day over 30; a monthly or commissioned salary is compared whole.
int Divisor(int ASalaryType) {
  switch (ASalaryType) {
    case 3:
    case 5: return 220;
    case 4: return 30;
    default: return 1;
  }
}

// The smallest amount of a salary kind on a day: the minimum wage divided into its units, rounded up.
std::int64_t TypeMinimum(int ASalaryType, int ADay) {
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
  TGenerator(ISqlBackend& B, unsigned ASeed)
      : R(ASeed),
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
  struct TFunc;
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
  TInsertion FNationality, FDegree, FMaritalStatus, FRace, FStreetType, FReason, FSituation, FStability, FAnnotation,
      FCause, FVacationType, FClassType, FCouncil, FUnion, FCompany, FEstab, FOrgan, FRole, FStructure, FSalaryTable,
      FSchedule, FScheduleDay, FScheduleDate, FCalcPeriod, FFunc, FCurrentEmployee, FDepend, FSalary, FEmployeeRole,
      FEmployeeSchedule, FFuncLocal, FEmployeeStability, FLeave, FVacationPeriod, FPayslip, FGrcs, FAdditional,
      FEmployeeAnnotation, FTermination, FTeacher;
  std::array<int, 5> FNextCode{};                // last contract code per company
  int FFinished = 0;                             // terminations so far, to cycle through the notice types
  int FWithoutWarning = 0;                       // of them without notice, to cycle through their causes
  std::array<std::array<int, 40>, 5> FRaises{};  // per company and year from 1995, drawn once
};

int TGenerator::Raise(const TDemoCompany& ACompany, int AYear) {
  int& L = FRaises[static_cast<std::size_t>(ACompany.Code)][static_cast<std::size_t>(std::clamp(AYear - 1995, 0, 39))];
  if (L == 0) L = Inpc(AYear - 1) + R.Between(ACompany.RealGainFrom, ACompany.RealGainTo) + 1;
  return L - 1;
}

void TGenerator::CodeTables() {
  const std::vector<const char*> LNat{"Brasileira", "Portuguesa", "Argentina", "Haitiana", "Venezuelana", "Italiana"};
  for (std::size_t I = 0; I < LNat.size(); ++I) FNationality({Integer(int(I) + 1), LNat[I]});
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
  const std::vector<const char*> LCivil{"Solteiro(a)", "Casado(a)",     "Divorciado(a)",
                                        "Viúvo(a)",    "União Estável", "Separado(a) Judicialmente"};
  for (std::size_t I = 0; I < LCivil.size(); ++I) FMaritalStatus({Integer(int(I) + 1), LCivil[I]});
  for (const TRaceColour& C : KRaces) FRace({Integer(C.Code), C.Descr});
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
  FUnion({Integer(1), "Sindicato dos Empregados no Comércio de Curitiba"});
  FUnion({Integer(2), "Sindicato dos Empregados no Comércio do Norte do Paraná"});
  FUnion({Integer(3), "Sindicato dos Trabalhadores nas Indústrias Metalúrgicas de Joinville"});
  FUnion({Integer(4), "Sindicato dos Metalúrgicos de Blumenau e Região"});
  FUnion({Integer(5), "Sindicato dos Professores do Ensino Privado do Rio Grande do Sul"});
  FUnion({Integer(6), "Sindicato dos Auxiliares de Administração Escolar do RS"});
  FUnion({Integer(12), "Sindicato dos Trabalhadores em Serviços de Saúde de Belo Horizonte"});
}

std::string TGenerator::OtherSurname(std::initializer_list<std::string> AAvoid) {
  for (;;) {
    std::string L = Surname();
    if (std::find(AAvoid.begin(), AAvoid.end(), L) == AAvoid.end()) return L;
  }
}

void TGenerator::Endereco(const TCity& ACity, bool AEmptyMask, Variant& AType, std::string& AStreet,
                          std::string& ANumber, std::string& AComplement, std::string& ADistrict, std::string& ACep) {
  AType = R.Chance(6) ? Variant() : Integer(R.Chance(70) ? 1 : R.Between(2, 5));
  AStreet = R.Item(KStreets);
  ANumber = R.Chance(3) ? "S/N" : std::to_string(R.Between(1, 3200));
  static constexpr std::array<const char*, 6> KComplement{"Apto 101",        "Apto 1204", "Casa 2",
                                                          "Bloco B Apto 34", "Fundos",    "Sala 3"};
  AComplement = R.Chance(30) ? R.Item(KComplement) : "";
  ADistrict = R.Chance(3) || ACity.Districts.empty() ? "" : R.Item(ACity.Districts);
  if (AEmptyMask) {
    ACep = " .   -   ";
  } else {
    const std::string LCep = (ACity.CepFrom < 10000 ? "0" : "") + std::to_string(R.Between(ACity.CepFrom, ACity.CepTo));
    const std::string LSuffix = R.Digits(3);
    ACep = LCep.substr(0, 2) + "." + LCep.substr(2, 3) + "-" + LSuffix;
  }
}

void TGenerator::CompaniesAndSchedules() {
  for (const TDemoCompany& E : Empresas()) {
    FCompany({Integer(E.Code), E.Nome, E.TradeName, Cnpj(E.Root, 1)});
    for (std::size_t I = 0; I < E.Estabs.size(); ++I) {
      Variant LType;
      std::string LStreet, LNumber, LComplement, LDistrict, LCep;
      const TCity& C = Cities()[static_cast<std::size_t>(E.Estabs[I].second)];
      Endereco(C, false, LType, LStreet, LNumber, LComplement, LDistrict, LCep);
      if (LType.IsNull()) LType = Integer(2);
      if (LDistrict.empty()) LDistrict = C.Districts.front();
      FEstab({Integer(E.Code), Integer(int(I) + 1), E.Estabs[I].first, Cnpj(E.Root, int(I) + 1), LType, LStreet,
              LNumber, LComplement, LDistrict, C.Nome, C.Uf, LCep});
    }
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
    for (int A = 1999; A <= 2024; ++A)
      for (int M = 1; M <= 12; ++M)
        FCalcPeriod({Integer(E.Code), Integer(A * 100 + M), Data(DayOf(A, M, 1)), Integer(1),
                     Data(AddMonths(DayOf(A, M, 5), 1))});
  }
  Escalas();
}

void TGenerator::Escalas() {
  struct TShift {
    int Tipo;
    double Entrada, Output;
  };
  struct TDemoSchedule {
    int Code;
    const char* Descr;
    double Mensal, Daily;
    int Total;
    std::vector<std::vector<TShift>> Dias;  // index 0 = day 1 (Sunday for a weekly schedule)
    int Reference;                          // first day (a Sunday) of the dated reference week
  };
  const double H1620 = 16.0 + 20.0 / 60.0, H1748 = 17.8, H1150 = 11.0 + 50.0 / 60.0;
  const std::vector<TShift> LDsr{{5, 0, 0}}, LCompensation{{4, 0, 0}}, LDayOff{{2, 0, 0}};
  const std::vector<TShift> LCommercial{{1, 8, 12}, {1, 13, H1748}}, LSixDays{{1, 8, 12}, {1, 13, H1620}};
  const std::vector<TDemoSchedule> LSchedules{
      {1,
       "Segunda a Sexta 08:00 às 12:00 e 13:00 às 17:48",
       220,
       8.8,
       7,
       {LDsr, LCommercial, LCommercial, LCommercial, LCommercial, LCommercial, LCompensation},
       DayOf(2024, 1, 7)},
      {2,
       "Segunda a Sábado 08:00 às 12:00 e 13:00 às 16:20",
       220,
       7.0 + 20.0 / 60.0,
       7,
       {LDsr, LSixDays, LSixDays, LSixDays, LSixDays, LSixDays, LSixDays},
       DayOf(2024, 1, 7)},
      {3, "12x36 Diurno 07:00 às 19:00", 180, 12, 2, {{{1, 7, 19}}, LDayOff}, DayOf(2024, 1, 7)},
      // The reference week holds the holiday of 15 November.
      {4,
       "Comercial 09:00 às 18:00",
       200,
       8,
       7,
       {LDsr,
        {{1, 9, 12}, {1, 13, 18}},
        {{1, 9, 12}, {1, 13, 18}},
        {{1, 9, 12}, {1, 13, 18}},
        {{1, 9, 12}, {1, 13, 18}},
        {{1, 9, 12}, {1, 13, 18}},
        LDayOff},
       DayOf(2024, 11, 10)},
      {5,
       "Noturno 22:00 às 05:00",
       210,
       7,
       7,
       {LDsr, {{1, 22, 5}}, {{1, 22, 5}}, {{1, 22, 5}}, {{1, 22, 5}}, {{1, 22, 5}}, {{1, 22, 5}}},
       DayOf(2024, 1, 7)},
      {6,
       "Professor Manhã 07:30 às 11:50",
       110,
       4.0 + 20.0 / 60.0,
       7,
       {LDsr, {{1, 7.5, H1150}}, {{1, 7.5, H1150}}, {{1, 7.5, H1150}}, {{1, 7.5, H1150}}, {{1, 7.5, H1150}}, LDayOff},
       DayOf(2024, 1, 7)},
      {7,
       "Meio Período 08:00 às 12:00",
       100,
       4,
       7,
       {LDsr, {{1, 8, 12}}, {{1, 8, 12}}, {{1, 8, 12}}, {{1, 8, 12}}, {{1, 8, 12}}, LDayOff},
       DayOf(2024, 1, 7)},
      {8, "12x36 Noturno 19:00 às 07:00", 180, 12, 2, {{{1, 19, 7}}, LDayOff}, DayOf(2024, 1, 7)},
      {9,
       "Revezamento 6x2 06:00 às 14:00",
       180,
       8,
       8,
       {{{1, 6, 14}}, {{1, 6, 14}}, {{1, 6, 14}}, {{1, 6, 14}}, {{1, 6, 14}}, {{1, 6, 14}}, LDayOff, LDayOff},
       DayOf(2024, 1, 7)},
  };
  auto LHours = [](const TShift& T) {
    return T.Tipo != 1 ? 0.0 : T.Output >= T.Entrada ? T.Output - T.Entrada : T.Output + 24 - T.Entrada;
  };
  for (const TDemoSchedule& E : LSchedules) {
    FSchedule({Integer(E.Code), E.Descr, Variant(E.Mensal), Variant(E.Daily), Integer(E.Total)});
    for (std::size_t D = 0; D < E.Dias.size(); ++D)
      for (std::size_t S = 0; S < E.Dias[D].size(); ++S) {
        const TShift& T = E.Dias[D][S];
        FScheduleDay({Integer(E.Code), Integer(int(D) + 1), Integer(int(S) + 1), Integer(T.Tipo), Variant(T.Entrada),
                      Variant(T.Output), Variant(LHours(T))});
      }
    for (int D = 0; D < 7; ++D) {
      const int LData = E.Reference + D;
      const bool LHoliday = LData == DayOf(2024, 11, 15);
      const std::vector<TShift>& LDay = E.Dias[static_cast<std::size_t>(D) % E.Dias.size()];
      if (LHoliday) {
        FScheduleDate({Integer(E.Code), Data(LData), Integer(1), Integer(3), Variant(0.0), Variant(0.0), Variant(0.0)});
        continue;
      }
      for (std::size_t S = 0; S < LDay.size(); ++S) {
        const TShift& T = LDay[S];
        FScheduleDate({Integer(E.Code), Data(LData), Integer(int(S) + 1), Integer(T.Tipo), Variant(T.Entrada),
                       Variant(T.Output), Variant(LHours(T))});
      }
    }
  }
}

std::string TGenerator::PersonName(int ASex, const std::string& ASurnames) {
  std::string L = ASex == 1 ? R.Item(KMaleNames) : R.Item(KFemaleNames);
  if (R.Chance(30)) {
    const std::string LSecond = ASex == 1 ? R.Item(KMaleNames) : R.Item(KFemaleNames);
    if (LSecond != L) L += " " + LSecond;
  }
  return L + " " + ASurnames;
}

struct TGenerator::TFunc {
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
  int ClassesPerDay = 0;  // class or hours a day of a teacher
  int Degree = 7;
  std::vector<TSalaryChange> Salaries;
  std::vector<TAbsence> Absences;
  std::vector<int> Births;  // children born during the contract
  int Estab = 1;
  int Escala = 1;
  int Sindicato = 0;
  int Warning = 0, Cause = 1;  // termination: notice type and cause
};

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
  F.Birth = F.LongCareer ? R.DateBetween(1958, 1975) : R.DateBetween(1962, 2004);
  const int LMinimumAge = C.DegreeFrom >= 9 ? 22 : 18;
  const int LAdulthood = AddMonths(F.Birth, LMinimumAge * 12);
  if (F.LongCareer) {
    F.Hired = std::max(LAdulthood, R.DateBetween(1999, 2005));
  } else {
    const int LFrom = std::max(LAdulthood, DayOf(2005, 1, 1));
    const int LTo = LEnds ? DayOf(2023, 12, 31) : DayOf(2024, 9, 30);
    F.Hired = R.Between(std::min(LFrom, LTo), LTo);
  }
  F.Hired = NextWorkingDay(F.Hired);
  F.End = KToday;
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
  if (F.Professor) F.ClassesPerDay = R.Between(3, 6);

  F.MotherSurname = Surname();
  F.FatherSurname = OtherSurname({F.MotherSurname});
  F.SpouseSurname = OtherSurname({F.MotherSurname, F.FatherSurname});
  F.Sindicato = F.WithoutUnion ? 0 : R.Item(E.Unions);
  F.Degree = R.Between(C.DegreeFrom, C.DegreeTo);

  // The contract row comes first (the histories refer to it) with the first position, workplace and
  // schedule; the histories then move them on and the row takes the values they end on.
  // Offices keep office hours; the wards, the shop floor and its managers do not.
  const bool LAdministrativeHours = Administrative(C) && LFamily != "ENF" && LFamily != "MED" && LFamily != "LJ";
  F.Escala = F.Professor ? 6 : LAdministrativeHours ? 1 : R.Item(E.Escalas);
  F.Estab = R.Between(1, int(E.Estabs.size()));
  F.City = &Cities()[static_cast<std::size_t>(E.Estabs[static_cast<std::size_t>(F.Estab - 1)].second)];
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
  F.Terminated = PreviousWorkingDay(R.Between(F.Hired + 120, KToday - 10));
  // Retirement: by age or by years of contribution, in practice not before fifty-five.
  if (F.Index % 16 == 13 && F.Warning != 0 && R.Chance(50) && YearsBetween(F.Birth, F.Terminated) >= 55) F.Cause = 5;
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
        const std::int64_t LCeiling = Round(static_cast<double>(LValue) * 1.3);
        LNew = std::max(Round(static_cast<double>(LValue) * (1.0 + R.Between(8, 15) / 100.0)),
                        std::min(LFloor(V.Cargo, V.Data), LCeiling));
        F.Cargo = V.Cargo;
        FEmployeeRole({Integer(E.Code), Integer(K), Data(V.Data), E.Roles[F.Cargo].Code, Integer(KPromotion)});
        break;
      }
      case KDissidio: {
        const int LMonths =
            std::min(12, (Civil(V.Data).Year - Civil(F.Hired).Year) * 12 + Civil(V.Data).Month - Civil(F.Hired).Month);
        const double LPct = Raise(E, Civil(V.Data).Year) / 10000.0 * LMonths / 12.0;
        LNew = std::max(Round(static_cast<double>(LValue) * (1.0 + LPct)), LCategoryFloor(V.Data));
        // An agreement signed months after its base date is paid back to it.
        if (R.Chance(30)) LEffect = AddMonths(V.Data, R.Between(1, 3));
        break;
      }
      case KRegrading:
        if (LValue >= LFloor(F.Cargo, V.Data)) continue;
        LNew = LFloor(F.Cargo, V.Data);
        break;
      case KMerit: LNew = Round(static_cast<double>(LValue) * (1.0 + R.Between(3, 6) / 100.0)); break;
      case KProbation: LNew = Round(static_cast<double>(LValue) * (1.0 + R.Between(3, 5) / 100.0)); break;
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
    F.Absences.push_back({ASit, AFrom, AOpen ? KToday : ATo});
  };
  const int LLast = F.Terminated != 0 ? F.Terminated - 1 : KToday;
  int D = F.Hired + R.Between(60, 400);
  const int N = F.LongCareer ? 5 : R.Item(std::array<int, 6>{0, 0, 0, 1, 2, 3});
  for (int I = 0; I < N && D < F.End - 10; ++I) {
    const int LAge = YearsBetween(F.Birth, D);
    int LSit = R.Item(std::array<int, 10>{1, 1, 1, 2, 2, 3, 6, 7, 4, 9});
    if (LSit == KMaternity && (F.Sexo != 2 || LAge < 18 || LAge > 42)) LSit = KSickness;
    if (LSit == KPaternity && (F.Sexo != 1 || LAge < 20 || LAge > 50)) LSit = KSickness;
    // No dismissal may fall inside a pregnant worker's stability.
    if (LSit == KMaternity && F.Terminated != 0 && F.Terminated < AddMonths(D, 6)) LSit = KSickness;
    if (LAge < 19 && F.Sexo == 1 && R.Chance(50)) LSit = KMilitary;
    const bool LOpenPossible = F.Terminated == 0 && I == N - 1 && R.Chance(8);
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
        const bool LOpen = F.Terminated == 0 && (LTo >= KToday || LOpenPossible);
        LWrites(
            LFrom, LTo, KSicknessBenefit, LOpen,
            "Auxílio por incapacidade temporária (espécie 31) pago pelo INSS a partir do 16º dia, " + Br(LFrom) + ".");
        D = LTo;
        if (LOpen) return;
        break;
      }
      case KAccident: {
        const int LTo = std::min(D + R.Between(16, 120), LLast);
        const bool LOpen = F.Terminated == 0 && (LTo >= KToday || LOpenPossible);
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
        const int LBirthLeave = std::min(KToday, D + (R.Chance(50) ? 0 : R.Between(1, 27)));
        const int LTo = D + 119;
        const bool LOpen = LTo >= KToday;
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
        const bool LOpen = F.Terminated == 0 && LTo >= KToday;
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
  if (F.Terminated == 0 && F.Index % 20 == 17 && (F.Absences.empty() || F.Absences.back().To < DayOf(2024, 6, 30))) {
    const int LFrom = NextWorkingDay(std::max(F.Hired + 30, DayOf(2024, R.Between(8, 11), R.Between(1, 28))));
    LWrites(LFrom, LFrom + 14, KSickness, false,
            "Atestado médico de mais de 15 dias; os 15 primeiros dias pagos pela empresa.");
    LWrites(
        LFrom + 15, KToday, KSicknessBenefit, true,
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
    const bool LCollective = E == 2 && LEntitlement >= 20 && R.Chance(30);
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
      const int LFirstOne = LNewLaw ? std::max(14, LEntitlement - LEntitlement / 2) : LEntitlement - LEntitlement / 2;
      LParts = {{LFirstOne, 0, false}, {LEntitlement - LFirstOne, 0, false}};
    } else if (LMode < 55 && LNewLaw && LEntitlement == 30) {
      LParts = R.Chance(50) ? std::vector<TPart>{{14, 0, false}, {10, 0, false}, {6, 0, false}}
                            : std::vector<TPart>{{15, 0, false}, {10, 0, false}, {5, 0, false}};
    } else {
      LParts = {{LEntitlement, 0, false}};
    }
    int LOutput = std::max(LEnd + 1 + R.Between(15, 240), LFree);
    for (std::size_t I = 0; I < LParts.size(); ++I) {
      const TPart& T = LParts[I];
      const int LTotal = T.Dias + T.Abono;
      if (T.Collective) {  // the factory stops between Christmas and the New Year
        int LYear = Civil(LEnd + 1).Year;
        if (DayOf(LYear, 12, 18) <= std::max(LEnd, LFree)) ++LYear;
        LOutput = DayOf(LYear, 12, 18);
      }
      while (LOutput <= LLimit && (!LValidStart(LOutput) || LOverlays(LOutput, LOutput + LTotal - 1))) ++LOutput;
      if (LOutput + LTotal - 1 > LLimit) break;  // the rest is still due
      const bool LAbonoAtStart = T.Abono > 0 && R.Chance(30);
      const int LAbonoDate = T.Abono == 0 ? 0 : LAbonoAtStart ? LOutput : LOutput + T.Dias;
      FPayslip({Integer(E), Integer(K), Data(LStart), Integer(int(I) + 1), Data(LOutput), Data(LOutput + LTotal - 1),
                Integer(T.Dias), Integer(T.Abono), DateOrNull(LAbonoDate),
                DateOrNull(T.Abono == 0 ? 0 : LAbonoDate + T.Abono - 1), Integer(T.Collective ? 2 : 1),
                Data(PreviousWorkingDay(LOutput - 2))});
      LFree = LOutput + LTotal;
      LOutput = LFree + R.Between(30, 120);
    }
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
      const Variant LOther =
          R.Chance(50) ? Variant() : Integer(F.Sindicato == 0 ? R.Item(F.Empresa->Unions) : F.Sindicato);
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
  for (const auto& [LType, LPercent] : LTypes) {
    const int LMinutes = (F.ClassesPerDay - (LType == 3 || LType == 5 ? 2 : 0)) * 50;
    for (std::size_t I = 0; I < F.Salaries.size(); ++I) {
      const TSalaryChange& S = F.Salaries[I];
      if (I + 1 < F.Salaries.size() && F.Salaries[I + 1].Data == S.Data) continue;  // the day's last rate
      FTeacher({Integer(E), Integer(K), Data(S.Data), Integer(LType), Reais(S.Cents * LPercent / 100),
                Integer(I == 0 ? 1 : 8), Integer(std::max(LMinutes, 100))});
    }
  }
}

void TGenerator::Dependentes(TFunc& F) {
  const int E = F.Empresa->Code;
  int LCode = 0;
  // The name is drawn before the birth date, always in this order.
  auto LWrites = [&](const std::string& AName, int ABirth, int AKinship, int ASex) {
    if (ABirth > KToday) ABirth = KToday - R.Between(30, 3000);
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
    if (ABirth > KToday) ABirth = KToday - R.Between(30, 3000);
    if (F.Sexo != 2 || ABirth < F.Hired || ABirth > F.End) return ABirth;
    const int L = F.Hired - R.Between(60, 3000);
    return L >= AddMonths(F.Birth, 18 * 12) ? L : 0;
  };
  const int LSpouseSex = R.Chance(95) ? 3 - F.Sexo : F.Sexo;
  // Children carry the mother's surname and then the father's.
  const std::string LChildrenSurname =
      F.Sexo == 1 ? JoinNames({F.SpouseSurname, F.FatherSurname}) : JoinNames({F.FatherSurname, F.SpouseSurname});
  const bool LParents = F.Index % 3 == 0 || R.Chance(20);
  if (LParents) {
    // Parents' birth dates are often not on file.
    // A father of the same first name would make the employee a "Júnior": not in the demo.
    std::string LName;
    do LName = PersonName(1, JoinNames({OtherSurname({F.FatherSurname}), F.FatherSurname}));
    while (LName.rfind(F.FirstName + " ", 0) == 0);
    LWrites(LName, R.Chance(30) ? 0 : LYears(F.Birth, -40, -20), 3, 1);
    if (R.Chance(85) || F.Index % 3 == 0) {
      LName = PersonName(2, JoinNames({OtherSurname({F.MotherSurname}), F.MotherSurname}));
      LWrites(LName, R.Chance(30) ? 0 : LYears(F.Birth, -40, -18), 3, 2);
    }
  }
  if (F.Married || F.StableUnion) {
    const std::string LName = PersonName(LSpouseSex, JoinNames({OtherSurname({F.SpouseSurname}), F.SpouseSurname}));
    LWrites(LName, LYears(F.Birth, -6, 6), F.Married ? 2 : 16, LSpouseSex);
  }
  // The children born during the contract (the leaves of their births), then older ones.
  for (int LBirth : F.Births) {
    const int LSex = R.Between(1, 2);
    LWrites(PersonName(LSex, LChildrenSurname), LBirth, 1, LSex);
  }
  const int LAge = YearsBetween(F.Birth, KToday);
  const int LChildren = F.Index % 30 == 11 ? 10 : LAge < 23 ? 0 : R.Item(std::array<int, 8>{0, 0, 1, 1, 2, 2, 3, 4});
  for (int I = static_cast<int>(F.Births.size()); I < LChildren; ++I) {
    const int LSex = R.Between(1, 2);
    const std::string LName = PersonName(LSex, LChildrenSurname);
    const int LBirth = LChildBirth(LYears(F.Birth, 20, 42));
    if (LBirth != 0) LWrites(LName, LBirth, 1, LSex);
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
  int LBirth = LRange.OfToday ? LYears(KToday, -LRange.Max, -LRange.Min) : LYears(F.Birth, LRange.Min, LRange.Max);
  if (LKinship == 1 && (LBirth = LChildBirth(LBirth)) == 0) return;
  const int LSex = LKinship == 2 || LKinship == 16 || LKinship == 22 ? LSpouseSex : R.Between(1, 2);
  std::string LSurnames = LChildrenSurname;
  if (LKinship != 1 && LKinship != 13) {
    const std::string A = Surname();
    LSurnames = JoinNames({A, OtherSurname({A})});
  }
  LWrites(PersonName(LSex, LSurnames), LBirth, LKinship, LSex);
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

}  // namespace

void GenerateDemoDatabase(TConnection& AConnection, const std::string& ASchemaSql, int AEmployees, unsigned ASeed) {
  ISqlBackend& B = AConnection.Backend();
  B.Begin();
  try {
    B.ExecuteScript(ASchemaSql);
    TGenerator G(B, ASeed);
    G.CodeTables();
    G.CompaniesAndSchedules();
    for (int I = 0; I < AEmployees; ++I) G.Employee(I);
  } catch (...) {
    B.Rollback();
    throw;
  }
  B.Commit();
}

// The shared fixture of the plug-in behaviour tests (see PluginFixture.h).
#include "PluginFixture.h"
#include <fstream>
#include <sstream>
#include <stdexcept>
#include "host/dados/SQL.h"
#include "support/TestDatabase.h"
#include "host/report/BaseDll.h"
#include "host/report/Definition.h"
#include "host/rtl/SysUtils.h"
#include "nfpaORFichaRegPaisagem/nfpaORFichaRegPaisagem.h"
#include "nrwBaseDllReg/nrwBaseDllReg.h"

namespace {

// Sets up a database from the schema and script files, builds a report from its JSON definition
// and runs the plug-in over it while a trace records events. A test adds rows and parameters,
// calls RunProgram, and then reads the trace through Events and the helpers built on it. Parameter
// values and removals are also kept in the fixture, since CreateReport can replace the report in
// the middle of a test. RunProgram empties the trace and the counters first, so the readers see
// the latest run alone. Connection and report hold plain pointers to the trace, which therefore
// has to outlive both.
std::string ReadTextFile(const std::string& APath) {
  std::ifstream In(APath, std::ios::binary);
  if (!In) throw std::runtime_error("cannot read " + APath);
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}

// The test executable links the record's objects but not the library's start-up file.
TnrwBaseDllClass* RecordClass() {
  // Built at the first call and kept until the process ends, so the pointer stored in FClass is
  // valid for as long as a test needs it.
  static TnrwBaseDllClassOf<TnfpaORFichaRegPaisagem> Class("TnfpaORFichaRegPaisagem");
  return &Class;
}

// Records the fields the run leaves behind, whichever way ImprimirInterno ends.
class TPeekedRecord : public TnfpaORFichaRegPaisagem {
 public:
  using TnfpaORFichaRegPaisagem::TnfpaORFichaRegPaisagem;
  void ImprimirInterno() override {
    // The snapshot is taken in a destructor, so it happens on a normal return and also while an
    // exception passes through. That is why the guard is declared before the inherited call. Being
    // local to a member function, the struct may call the private DoCapture.
    struct TCapture {
      TPeekedRecord& F;
      ~TCapture() { F.DoCapture(); }
    } Capture{*this};
    TnfpaORFichaRegPaisagem::ImprimirInterno();
  }

 private:
  void DoCapture() {
    // The values go to static storage and not to the record, so a test can read them after the run
    // without a pointer to the record.
    auto& C = TRecordTest::FinalFields();
    C.Captured = true;
    C.ListLastTwoHistory = FListarHistoricoUltimosDois;
    C.ListUnionHistory = FListarHistoricoSindical;
    C.Modelo = FModelo;
    // True as soon as one of these datasets is still set at the end of the run.
    C.AnyDataSetAlive = FCurEscala || curFuncCargo || curContribSind || curFuncSalario || curAfastamento ||
                        curCargoSalario || curReciboFerias || FCurFuncContratoProf;
    C.HorarioResumidoAlive = FHorarioResumido != nullptr;
    C.UtilSQLAlive = FnUtilSQL != nullptr;
  }
};

}  // namespace

// One instance serves all tests of the executable. PeekFields resets it, so that Captured cannot
// be left over from an earlier test.
TRecordTest::TFinalFields& TRecordTest::FinalFields() {
  static TFinalFields C;
  return C;
}

// Puts the recording subclass in place under the same class name. Call it before RunProgram, which
// installs FClass for the run; SetUp begins each test with the plain class.
void TRecordTest::PeekFields() {
  static TnrwBaseDllClassOf<TPeekedRecord> Class("TnfpaORFichaRegPaisagem");
  FinalFields() = TFinalFields();
  FClass = &Class;
}

// Loaded at first use and then shared: CreateReport takes the parameters from it and RunProgram
// the main query.
const TReportDefinition& TRecordTest::Definition() {
  static const TReportDefinition D =
      LoadDefinition(std::string(FICHA_SOURCE_DIR) + "/reports/FichaRegPaisagem.report.json");
  return D;
}

// The order matters: tables must exist before rows go in, and the trace before CreateReport hands
// it to the report. The current FClassDll is saved here because RunProgram overwrites it and
// TearDown has to put it back.
void TRecordTest::SetUp() {
  FConnection = OpenTestDatabase();
  FConnection->Backend().ExecuteScript(ReadTextFile(std::string(FICHA_SOURCE_DIR) + "/db/schema.sql"));
  FConnection->Scripts().LoadDir(std::string(FICHA_SOURCE_DIR) + "/db/scripts");
  FActive = std::make_unique<TActiveConnection>(*FConnection);
  FTrace = std::make_unique<TTrace>(nullptr, true);
  FConnection->SetTrace(FTrace.get());
  FClass = RecordClass();
  FPreviousClass = FClassDll;
  CreateReport();

  // In EscalaDia the second value is the day: 1 for Sunday to 7 for Saturday in schedule 1, but
  // the position in the cycle in schedule 2. The third numbers the turns of that day and the
  // fourth is its kind, 1 being work with times.
  Exec(
      "insert into TipoLogradouro values (1, 'Rua'), (2, 'Avenida');"
      // 1: weekly, Monday to Friday in two turns, Saturday compensated, Sunday the weekly rest.
      "insert into Escala values (1, 'Segunda a Sexta', 220, 8, 7);"
      "insert into EscalaDia values (1, 1, 1, 5, 0, 0, 0);"
      "insert into EscalaDia values (1, 7, 1, 4, 0, 0, 0);"
      "insert into EscalaDia values (1, 2, 1, 1, 8, 12, 4), (1, 2, 2, 1, 13, 17, 4),"
      " (1, 3, 1, 1, 8, 12, 4), (1, 3, 2, 1, 13, 17, 4), (1, 4, 1, 1, 8, 12, 4), (1, 4, 2, 1, 13, 17, 4),"
      " (1, 5, 1, 1, 8, 12, 4), (1, 5, 2, 1, 13, 17, 4), (1, 6, 1, 1, 8, 12, 4), (1, 6, 2, 1, 13, 17, 4);"
      // 2: twelve hours on, thirty-six off, a two-day cycle.
      "insert into Escala values (2, '12x36', 180, 12, 2);"
      "insert into EscalaDia values (2, 1, 1, 1, 7, 19, 12), (2, 2, 1, 2, 0, 0, 0);");
}

// Users go before what they use: the report before the trace, FActive before the connection it
// refers to, and the trace last because the connection was given a pointer to it too.
void TRecordTest::TearDown() {
  FClassDll = FPreviousClass;
  FReport.reset();
  FActive.reset();
  FConnection.reset();
  FTrace.reset();
}

// Runs in SetUp and again after RemoveParam. The new report gets the definition's parameters
// except the removed ones, compared in upper case, and then the values set so far, so a rebuild
// loses none of the test's settings. A value whose parameter no longer exists is skipped. FPages
// is emptied in place, so the engine pointer keeps the same address.
void TRecordTest::CreateReport() {
  FReport = std::make_unique<TnrwReport>();
  FReport->SetTrace(FTrace.get());
  FPages = TSimplePageEngine();
  FReport->SetEngine(&FPages);
  for (const TParamDef& Def : Definition().Parameters)
    if (FRemoved.count(UpperCase(Def.Name)) == 0) FReport->GetParams().Add(Def);
  for (const auto& [Nome, Valor] : FValues)
    if (FReport->GetParams().ParamUnCheck(Nome) != nullptr) FReport->GetParams().SetValues(Nome, Valor);
  // Calls are counted from 1. The test's own hook runs first, then the answer is true on call
  // number FStopAt alone; with 0 it is false throughout.
  FReport->OnProgress = [this](int, int) {
    ++FProgressCalls;
    if (FOnProgress) FOnProgress(FProgressCalls);
    return FStopAt > 0 && FProgressCalls == FStopAt;
  };
  // Only the first section of the question is looked up. Without an entry there is no answer
  // either way; with one, calls are counted from 1 and the answer is false on the chosen call, or
  // on each call if the entry is 0. DoesNotFit(25, 2) leaves the first question about 25 open and
  // refuses the second.
  FReport->OnCanPrint = [this](const std::vector<int>& ASections) -> std::optional<bool> {
    if (ASections.empty()) return std::nullopt;
    const auto It = FDoesNotFit.find(ASections[0]);
    if (It == FDoesNotFit.end()) return std::nullopt;
    const int Occurrence = ++FOccurrencesFit[ASections[0]];
    if (It->second == 0 || It->second == Occurrence) return false;
    return std::nullopt;
  };
}

void TRecordTest::Exec(const std::string& ASql) { FConnection->Backend().ExecuteScript(ASql); }

void TRecordTest::Insert(const std::string& ATable, const TValues& AColumns) {
  std::string Nomes, Marks;
  int I = 0;
  for (const auto& Column : AColumns) {
    if (I > 0) {
      Nomes += ", ";
      Marks += ", ";
    }
    Nomes += Column.first;
    Marks += ":p" + std::to_string(I++);
  }
  auto Command = FConnection->Backend().Prepare("insert into " + ATable + " (" + Nomes + ") values (" + Marks + ")");
  I = 0;
  for (const auto& Column : AColumns) Command->Bind(I++, Column.second);
  Command->Execute();
}

// Repeated calls for a company do nothing, so InsertEmployee can call this each time. It also adds
// establishment 1 and job 1, which the default employee row refers to.
void TRecordTest::InsertCompany(int ACompany) {
  if (!FCompanies.insert(ACompany).second) return;
  Insert("Empresa", {{"CodigoEmpresa", ACompany}, {"NomeEmpresa", "Empresa " + std::to_string(ACompany) + " Ltda"}});
  Insert("Estabelecimento", {{"CodigoEmpresa", ACompany},
                             {"CodigoEstab", 1},
                             {"NomeFantasia", "Matriz"},
                             {"InscrFederal", "12.345.678/0001-90"},
                             {"Endereco", "Rua Central"},
                             {"NomeMunic", "Curitiba"},
                             {"SiglaEstado", "PR"}});
  Insert("Cargo", {{"CodigoEmpresa", ACompany}, {"CodigoCargo", "1"}, {"DescrCargo", "Auxiliar"}, {"CBO", "411005"}});
}

void TRecordTest::InsertEmployee(int ACompany, int AContract, const TValues& AColumns) {
  InsertCompany(ACompany);
  TValues Linha = {{"CodigoEmpresa", ACompany},
                   {"CodigoFuncContr", AContract},
                   {"CodigoEstab", 1},
                   {"NomeFunc", "Funcionario " + std::to_string(ACompany) + "-" + std::to_string(AContract)},
                   {"Sexo", 1},
                   {"DataNasc", "1990-05-10"},
                   {"DataAdm", "2020-01-02"},
                   {"CodigoCargo", "1"},
                   {"ValorSal", 1500.0},
                   {"TipoSalario", 1},
                   {"CodigoEscala", 1},
                   {"CodigoConselho", 0},
                   {"CodigoTipoLograd", 1},
                   {"Endereco", "das Flores"},
                   {"Numero", "100"},
                   {"Complemento", ""},
                   {"Bairro", "Centro"},
                   {"NomeMunic", "Curitiba"},
                   {"SiglaEstado", "PR"},
                   {"CEP", "80.000-000"}};
  // The caller's columns replace defaults of the same name or add new ones, so a test states only
  // what it cares about.
  for (const auto& [Nome, Valor] : AColumns) Linha[Nome] = Valor;
  Insert("FuncContrato", Linha);
}

// An empty ABirthDate is stored as null, not as an empty string.
void TRecordTest::InsertDependent(int ACompany, int AContract, int ACode, const std::string& AName,
                                  const std::string& AKinship, int ASex, const std::string& ABirthDate) {
  Insert("Dependente", {{"CodigoEmpresa", ACompany},
                        {"CodigoFuncContr", AContract},
                        {"CodigoDepend", ACode},
                        {"NomeDepend", AName},
                        {"DataNasc", ABirthDate.empty() ? Variant() : Variant(ABirthDate)},
                        {"Parentesco", AKinship},
                        {"Sexo", ASex}});
}

// The value is set in the current report and also kept in FValues, from which CreateReport sets it
// again after a rebuild.
void TRecordTest::DefineParam(const std::string& AName, const std::string& AValue) {
  FValues[AName] = AValue;
  FReport->GetParams().SetValues(AName, AValue);
}

std::string TRecordTest::ReadParam(const std::string& AName) const { return FReport->GetParams().GetValues(AName); }

// Replaces the whole report, so pointers to the old report or its parameters must not be used
// afterwards. The parameter stays out for the rest of the test.
void TRecordTest::RemoveParam(const std::string& AName) {
  FRemoved.insert(UpperCase(AName));
  CreateReport();
}

void TRecordTest::DoesNotFit(int AHeading, int ACall) { FDoesNotFit[AHeading] = ACall; }

void TRecordTest::RunProgram() {
  const TMainQuery& Query = Definition().Query;
  std::string SQL = PegarSQL(Query.Script);
  for (const TQueryFilter& Filter : Query.Filters) {
    // A report without the list selects everyone, so tests can take a list away from the record.
    const TnpqParamItem* Item = FReport->GetParams().ParamUnCheck(Filter.Param);
    if (Item == nullptr) continue;
    const std::string List = Trim(Item->GetAsString());
    if (!List.empty()) SQL += FilterInterval({Filter.Column}, List, {1}, true, 0) + " ";
  }
  SQL += " order by " + Query.OrderBy;
  TDataSet* Employees = ExecutarSQL(SQL, static_cast<const TParams*>(nullptr), true, false);
  struct TEnd {
    TDataSet*& D;
    TnrwReport& R;
    ~TEnd() {
      R.SetDataSet(nullptr);
      DestruirSQL(D);
    }
  } End{Employees, *FReport};
  FReport->SetDataSet(Employees);
  FTrace->Clear();
  FProgressCalls = 0;
  FOccurrencesFit.clear();
  FClassDll = FClass;
  Imprimir(FReport.get());
}

// Returns copies in the order they were recorded. An event without "ev" is passed over instead of
// raising an error.
std::vector<nlohmann::json> TRecordTest::Events(const std::string& AKind) const {
  std::vector<nlohmann::json> R;
  for (const auto& E : FTrace->Events())
    if (E.value("ev", "") == AKind) R.push_back(E);
  return R;
}

std::vector<int> TRecordTest::Sections() const {
  std::vector<int> R;
  for (const auto& E : Events("section")) R.push_back(E["n"].get<int>());
  return R;
}

// Keeps sections and page ends in one list, so a test can check which section a page break comes
// before.
std::vector<std::string> TRecordTest::Sequence() const {
  std::vector<std::string> R;
  for (const auto& E : FTrace->Events()) {
    const std::string Tipo = E.value("ev", "");
    if (Tipo == "section") R.push_back(std::to_string(E["n"].get<int>()));
    if (Tipo == "pageend") R.push_back("pageend");
  }
  return R;
}

// AOrder counts from 0 among the events of this section alone, as K moves on only when the number
// matches. If there is no such event the test is marked as failed but goes on with an empty
// object.
nlohmann::json TRecordTest::SectionParams(int ASection, int AOrder) const {
  int K = 0;
  for (const auto& E : Events("section"))
    if (E["n"].get<int>() == ASection && K++ == AOrder) return E["params"];
  ADD_FAILURE() << "no event number " << AOrder << " of section " << ASection;
  return nlohmann::json::object();
}

// Ignores case in the name and expects a text value. A name that is not there marks the test as
// failed and gives an empty string.
std::string TRecordTest::SectionParam(int ASection, const std::string& AName, int AOrder) const {
  const auto P = SectionParams(ASection, AOrder);
  for (auto It = P.begin(); It != P.end(); ++It)
    if (SameText(It.key(), AName)) return It.value().get<std::string>();
  ADD_FAILURE() << "section " << ASection << " shows no parameter " << AName;
  return {};
}

std::vector<std::string> TRecordTest::Sqls() const {
  std::vector<std::string> R;
  for (const auto& E : Events("sql")) R.push_back(E.value("text", ""));
  return R;
}

std::vector<TRecordTest::TProgress> TRecordTest::Progresses() const {
  std::vector<TProgress> R;
  for (const auto& E : Events("progress"))
    R.push_back({E["done"].get<int>(), E["total"].get<int>(), E["answer"].get<bool>()});
  return R;
}

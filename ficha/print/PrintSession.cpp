/*
 * Gathers what a print needs before it starts: the constructor loads the report definition and the
 * form definition beside it, and the other methods work from those two and the caller's options.
 * ApplyParameters passes each given value through Fault, which finds the parameter, its field and
 * its use in the query's filters and leaves the verdict to FieldFault. A refusal travels as
 * EParameterRefused, with its text built by RefusalText. The checks of the database and the
 * outputs are separate calls, which the constructor does not make.
 */
#include "ficha/print/PrintSession.h"
#include <filesystem>
#include "ficha/print/Outputs.h"
#include "host/dados/Connection.h"
#include "host/report/PowerParam.h"
#include "host/rtl/Platform.h"
#include "host/rtl/SysUtils.h"

namespace fs = std::filesystem;

namespace {

// An empty Accepted marks an unknown parameter. Otherwise the refused item is quoted, or the whole
// value when the fault names no item.
std::string RefusalText(const std::string& AName, const std::string& AValue, const TValueFault& AFault) {
  if (AFault.Accepted.empty()) return "--param: o relatório não tem o parâmetro " + QuoteIdent(AName);
  return "--param " + AName + ": valor inválido " + QuoteIdent(AFault.Item.empty() ? AValue : AFault.Item) + " (" +
         AFault.Accepted + ")";
}

}  // namespace

// The base class is initialized first, so RefusalText reads the strings before they are moved into
// the members.
EParameterRefused::EParameterRefused(std::size_t AIndex, std::string AName, std::string AValue, TValueFault AFault)
    : Exception(RefusalText(AName, AValue, AFault)),
      Index(AIndex),
      Name(std::move(AName)),
      Value(std::move(AValue)),
      Fault(std::move(AFault)) {}

// "x/ficha.report.json" gives "x/ficha.form.json"; a name without that ending keeps all of itself,
// as "a.json" gives "a.json.form.json".
std::string PresentationPath(const std::string& ADefinitionFile) {
  std::string Base = ADefinitionFile;
  const std::string Suffix = ".report.json";
  if (Base.size() > Suffix.size() && Base.compare(Base.size() - Suffix.size(), Suffix.size(), Suffix) == 0)
    Base.resize(Base.size() - Suffix.size());
  return Base + ".form.json";
}

// FOptions is a reference, so AOptions must outlive the session. FDefinition is loaded from
// FDefinitionFile, which therefore has to stay declared before it in the class.
TPrintSession::TPrintSession(const TPrintOptions& AOptions)
    : FOptions(AOptions), FDefinitionFile(DefinitionPath(AOptions)), FDefinition(LoadDefinition(FDefinitionFile)) {
  const std::string Form = PresentationPath(FDefinitionFile);
  if (fs::exists(PathFromUtf8(Form))) FPresentation = LoadPresentation(Form, FDefinition);
}

std::string TPrintSession::ScriptsDir() const {
  return Utf8FromPath(PathFromUtf8(FOptions.DataDir) / "db" / "scripts");
}

void TPrintSession::CheckDatabase(const TPrintOptions& AOptions) {
  if (!IsPostgresConnection(AOptions.Database) && !fs::exists(PathFromUtf8(AOptions.Database)))
    throw Exception("banco de dados não encontrado: " + AOptions.Database);
}

void TPrintSession::CheckOutputs() const {
  // A server's connection string is no file, so it goes in as an empty path, which the check
  // skips.
  const bool Server = IsPostgresConnection(FOptions.Database);
  ::CheckOutputs({{"-o", FOptions.Output}, {"--trace", FOptions.Trace}},
                 {{"--db", Server ? std::string() : FOptions.Database},
                  {"--relatorio", FDefinitionFile},
                  {"o layout", FDefinition.LayoutFile},
                  {"--plugin", FOptions.Plugin}});
}

std::unique_ptr<TConnection> TPrintSession::OpenConnection() const { return OpenPrintConnection(FOptions); }

TValueFault TPrintSession::Fault(const std::string& AName, const std::string& AValue) const {
  const TParamDef* Def = nullptr;
  for (const TParamDef& P : FDefinition.Parameters)
    if (SameText(P.Name, AName)) Def = &P;
  if (Def == nullptr) return {"o relatório não tem o parâmetro " + QuoteIdent(AName), AName, ""};
  if (!FPresentation) return {};
  const TPresentedField* Field = nullptr;
  for (const TPresentedGroup& G : FPresentation->Groups)
    for (const TPresentedField& F : G.Fields)
      if (SameText(F.Name, Def->Name)) Field = &F;
  // The choices a field reads from the database's code table are the form server's: a print reads
  // nothing before its own snapshot, so such a list is checked by its type alone.
  TPresentedField Unlisted;
  // Unlisted carries the name without any Options, and is declared outside this block because
  // Field still points at it in the call below.
  if (Field != nullptr && !Field->ChoicesScript.empty()) {
    Unlisted.Name = Field->Name;
    Field = &Unlisted;
  }
  bool Filter = false;
  for (const TQueryFilter& F : FDefinition.Query.Filters) Filter = Filter || SameText(F.Param, Def->Name);
  return FieldFault(Field, Def->Type, Filter, AValue);
}

void TPrintSession::ApplyParameters(TnpqPowerParam& AParams) const {
  CreateParameters(FDefinition, AParams);
  // Values before the refused one are already set in AParams when the exception leaves.
  for (std::size_t I = 0; I < FOptions.Parameters.size(); ++I) {
    const auto& [Name, Value] = FOptions.Parameters[I];
    if (AParams.ParamUnCheck(Name) == nullptr)
      throw EParameterRefused(I, Name, Value, {"o relatório não tem o parâmetro " + QuoteIdent(Name), Name, ""});
    const TValueFault F = Fault(Name, Value);
    if (!F.Text.empty()) throw EParameterRefused(I, Name, Value, F);
    AParams.SetValues(Name, Value);
  }
}

// The form of one tab. The report class sees the same calls it gets from any host's form: the
// editor's text changes first, then the notification; what it enables or disables is read back
// from the editors, never guessed here.
#include "ficha/server/Form.h"
#include <algorithm>
#include "host/dados/SQL.h"
#include "host/rtl/SysUtils.h"

using nlohmann::json;

TWebForm::TWebForm(const TReportDefinition& ADefinition, const TPresentation& APresentation, TnrwBaseDllClass& AClass)
    : FPresentation(APresentation) {
  CreateParameters(ADefinition, FReport.GetParams());
  for (const TQueryFilter& F : ADefinition.Query.Filters) FFilters[UpperCase(F.Param)] = F.Column;
  for (const TPresentedGroup& G : FPresentation.Groups)
    for (const TPresentedField& C : G.Fields) {
      if (C.Selector == "empresas") FCompanies = C.Name;
      if (C.Selector == "contratos") FContracts = C.Name;
    }
  FInstance.reset(AClass.Create(&FReport));
}

TWebForm::~TWebForm() = default;

const TPresentedField* TWebForm::Field(const std::string& AName) const {
  for (const TPresentedGroup& G : FPresentation.Groups)
    for (const TPresentedField& C : G.Fields)
      if (SameText(C.Name, AName)) return &C;
  return nullptr;
}

json TWebForm::State() {
  json Groups = json::array();
  for (const TPresentedGroup& G : FPresentation.Groups) {
    json Fields = json::array();
    for (const TPresentedField& C : G.Fields) {
      TnpqParamItem& Item = FReport.GetParams().Param(C.Name);
      json Options = json::array();
      for (const auto& [Value, Text] : C.Options) Options.push_back({{"valor", Value}, {"texto", Text}});
      Fields.push_back({{"nome", C.Name},
                        {"rotulo", C.Label},
                        {"dica", C.Hint},
                        {"editor", Item.Def().Editor},
                        {"seletor", C.Selector},
                        {"valor", Item.GetAsString()},
                        {"texto", Item.Editor().GetAsString()},
                        {"habilitado", Item.Editor().Enabled()},
                        {"opcoes", Options}});
    }
    Groups.push_back({{"rotulo", G.Label}, {"campos", Fields}});
  }
  return {{"grupos", Groups}};
}

void TWebForm::Event(const std::string& AType, const std::string& AName, const std::string& AValue) {
  const TPresentedField* C = Field(AName);
  if (C == nullptr) throw ENotFound("O formulário não tem o campo " + AName);
  TnpqParamItem& Item = FReport.GetParams().Param(C->Name);
  TnFraControle& Editor = Item.Editor();
  if (AType == "enter") {
    FInstance->DoParamEnter(&Editor, &Item);
  } else if (AType == "change") {
    // A disabled editor takes no input, as on any form.
    if (!Editor.Enabled()) return;
    Editor.SetAsString(AValue);
    Item.SetAsString(AValue);
    FInstance->DoParamChange(&Editor, &Item);
  } else if (AType == "exit") {
    FInstance->DoParamExit(&Editor, &Item);
  } else {
    throw EConvertError("Evento desconhecido: " + AType);
  }
}

std::map<std::string, std::string> TWebForm::Validate() {
  std::map<std::string, std::string> Errors;
  for (const TPresentedGroup& G : FPresentation.Groups)
    for (const TPresentedField& C : G.Fields) {
      const TnpqParamItem& Item = FReport.GetParams().Param(C.Name);
      const TValueFault Fault =
          FieldFault(&C, Item.Def().Type, FFilters.count(UpperCase(C.Name)) > 0, Item.GetAsString());
      if (!Fault.Text.empty()) Errors[C.Name] = Fault.Text;
    }
  return Errors;
}

std::vector<std::pair<std::string, std::string>> TWebForm::Values() {
  std::vector<std::pair<std::string, std::string>> R;
  for (const TPresentedGroup& G : FPresentation.Groups)
    for (const TPresentedField& C : G.Fields) R.emplace_back(C.Name, FReport.GetParams().GetValues(C.Name));
  return R;
}

std::vector<TSelectionPart> TWebForm::Parts() {
  const std::string Companies = FCompanies.empty() ? std::string() : Trim(FReport.GetParams().GetValues(FCompanies));
  const std::string Contracts = FContracts.empty() ? std::string() : Trim(FReport.GetParams().GetValues(FContracts));
  std::vector<TSelectionPart> R;
  const bool Product = FChosen.empty() || !Companies.empty() || !Contracts.empty();
  if (Product) R.push_back({Companies, Contracts});
  std::map<int, std::vector<int>> ByCompany;
  for (const TChosenContract& C : FChosen) {
    const bool InProduct = Product && (Companies.empty() || BitLigado(Companies, C.Company)) &&
                           (Contracts.empty() || BitLigado(Contracts, C.Contract));
    if (!InProduct) ByCompany[C.Company].push_back(C.Contract);
  }
  for (auto& [Company, List] : ByCompany) {
    std::sort(List.begin(), List.end());
    List.erase(std::unique(List.begin(), List.end()), List.end());
    std::string Codes;
    for (int K : List) Codes += (Codes.empty() ? "" : ";") + std::to_string(K);
    R.push_back({std::to_string(Company), Codes});
  }
  return R;
}

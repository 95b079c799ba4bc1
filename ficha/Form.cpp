// The form of one tab. The report class sees the same calls it gets from any host's form: the
// editor's text changes first, then the notification; what it enables or disables is read back
// from the editors, never guessed here.
#include "Form.h"
#include <fstream>
#include "host/dados/SQL.h"
#include "host/rtl/SysUtils.h"

using nlohmann::json;

namespace {

// Being noreturn, it lets LoadPresentation use Def right after the null check.
[[noreturn]] void Fail(const std::string& AFile, const std::string& AReason) {
  throw Exception("Apresentação do formulário \"" + AFile + "\" inválida: " + AReason);
}

// Splits at each semicolon and keeps empty items: "1;2;" gives "1", "2" and "". Empty text gives
// one empty item, not none, which is why Validate tests for an empty list first.
std::vector<std::string> Items(const std::string& AList) {
  std::vector<std::string> R;
  std::size_t Start = 0;
  while (Start <= AList.size()) {
    std::size_t End = AList.find(';', Start);
    if (End == std::string::npos) End = AList.size();
    R.push_back(AList.substr(Start, End - Start));
    Start = End + 1;
  }
  return R;
}

}  // namespace

// Joins the presentation file with the report definition: the file decides grouping, order and
// choices, the definition which parameters exist. Any fault in the file raises an exception naming
// it, so a partly read presentation is never returned.
TPresentation LoadPresentation(const std::string& APath, const TReportDefinition& ADefinition) {
  std::ifstream In(APath, std::ios::binary);
  if (!In) throw Exception("Não foi possível ler a apresentação do formulário \"" + APath + "\"");
  json J;
  try {
    // Malformed JSON, a missing required key or a value of the wrong type all raise
    // json::exception, which the catch below turns into the same message as the other faults.
    J = json::parse(In);
    TPresentation A;
    for (const json& G : J.at("groups")) {
      TPresentedGroup Group;
      Group.Label = G.at("caption").get<std::string>();
      for (const json& C : G.at("fields")) {
        TPresentedField Campo;
        Campo.Nome = C.at("name").get<std::string>();
        const TParamDef* Def = nullptr;
        for (const TParamDef& P : ADefinition.Parameters)
          if (SameText(P.Name, Campo.Nome)) Def = &P;
        if (Def == nullptr) Fail(APath, "o relatório não tem o parâmetro " + Campo.Nome);
        // The match ignores case, so the definition's spelling replaces the file's. Estado,
        // Validate and Values then all give the same name.
        Campo.Nome = Def->Name;
        Campo.Label = C.value("caption", Def->Caption);
        Campo.Hint = C.value("hint", std::string());
        Campo.Selector = C.value("picker", std::string());
        if (!Campo.Selector.empty() && Campo.Selector != "empresas" && Campo.Selector != "contratos")
          Fail(APath, "seletor desconhecido " + Campo.Selector);
        // Each choice is an array of value and text, in that order; one with fewer than two
        // entries is refused through at().
        if (C.contains("choices"))
          for (const json& O : C.at("choices"))
            Campo.Options.emplace_back(O.at(0).get<std::string>(), O.at(1).get<std::string>());
        // Without choices such a field would have nothing to offer, and Validate would skip its
        // check against the options.
        if ((Def->Editor == "combo" || Def->Editor == "checklist") && Campo.Options.empty())
          Fail(APath, Campo.Nome + " precisa de \"choices\"");
        Group.Fields.push_back(std::move(Campo));
      }
      A.Groups.push_back(std::move(Group));
    }
    return A;
  } catch (const json::exception& E) {
    Fail(APath, E.what());
  }
}

// The parameters are created before the class instance, which receives the report and may look
// them up while it is being created.
TWebForm::TWebForm(const TReportDefinition& ADefinition, const TPresentation& APresentation, TnrwBaseDllClass& AClass)
    : FPresentation(APresentation) {
  CreateParameters(ADefinition, FReport.GetParams());
  // Keyed in upper case because Validate looks the name up in upper case as well.
  for (const TQueryFilter& F : ADefinition.Query.Filters) FFilters[UpperCase(F.Param)] = F.Campo;
  FInstance.reset(AClass.Create(&FReport));
}

TWebForm::~TWebForm() = default;

// Searches the presented fields only. A parameter the report has but the form does not show gives
// null, so Event cannot change it.
const TPresentedField* TWebForm::Campo(const std::string& AName) const {
  for (const TPresentedGroup& G : FPresentation.Groups)
    for (const TPresentedField& C : G.Fields)
      if (SameText(C.Nome, AName)) return &C;
  return nullptr;
}

// Rebuilt from the parameters and editors at each call, so whatever the report class changed
// during an event shows up in the next state. "valor" is read from the parameter and "texto" from
// its editor.
json TWebForm::Estado() {
  json Groups = json::array();
  for (const TPresentedGroup& G : FPresentation.Groups) {
    json Fields = json::array();
    for (const TPresentedField& C : G.Fields) {
      TnpqParamItem& Item = FReport.GetParams().Param(C.Nome);
      json Options = json::array();
      for (const auto& [Valor, Text] : C.Options) Options.push_back({{"valor", Valor}, {"texto", Text}});
      Fields.push_back({{"nome", C.Nome},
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

// Passes one browser event to the report class. An unknown field or event type raises an
// exception; AValue matters only for "change".
void TWebForm::Event(const std::string& AType, const std::string& AName, const std::string& AValue) {
  const TPresentedField* C = Campo(AName);
  if (C == nullptr) throw ENotFound("O formulário não tem o campo " + AName);
  TnpqParamItem& Item = FReport.GetParams().Param(C->Nome);
  TnFraControle& Editor = Item.Editor();
  if (AType == "enter") {
    FInstance->DoParamEnter(&Editor, &Item);
  } else if (AType == "change") {
    // A disabled editor takes no input, as on any form.
    if (!Editor.Enabled()) return;
    // Editor and parameter both hold the new value before the notification, so the class reads the
    // same input from either one.
    Editor.SetAsString(AValue);
    Item.SetAsString(AValue);
    FInstance->DoParamChange(&Editor, &Item);
  } else if (AType == "exit") {
    FInstance->DoParamExit(&Editor, &Item);
  } else {
    throw EConvertError("Evento desconhecido: " + AType);
  }
}

// Checks every presented field and keeps one message for each that fails, under its name; an empty
// map means all passed. Only the first rule that fits a field applies: filter, then boolean, then
// choices, then integer. Text outside these passes unchecked.
std::map<std::string, std::string> TWebForm::Validate() {
  std::map<std::string, std::string> Errors;
  for (const TPresentedGroup& G : FPresentation.Groups)
    for (const TPresentedField& C : G.Fields) {
      const TnpqParamItem& Item = FReport.GetParams().Param(C.Nome);
      const std::string Valor = Item.GetAsString();
      const std::string& Tipo = Item.Def().Type;
      try {
        // A field that feeds a query filter is judged by the interval syntax alone, even if it
        // also has choices. The result is discarded; only a refusal matters.
        auto Filter = FFilters.find(UpperCase(C.Nome));
        if (Filter != FFilters.end()) {
          // The same builder the main query uses: a list it refuses cannot reach a print.
          FilterInterval({C.Label}, Valor, {1}, true, 0);
        } else if (Tipo == "boolean") {
          if (Valor != "0" && Valor != "1") throw EConvertError("valor inválido '" + Valor + "' (aceitos: 0, 1)");
        } else if (!C.Options.empty()) {
          // Compares the exact text, so in a list "1; 2" the item " 2" does not match the choice
          // "2". A single value is trimmed before it gets here.
          auto Accepts = [&C](const std::string& AItem) {
            for (const auto& O : C.Options)
              if (O.first == AItem) return true;
            return false;
          };
          // An empty list is accepted. With choices 1 and 2, "1;9" is refused and the message
          // names 9.
          if (Tipo == "list") {
            if (!Valor.empty())
              for (const std::string& I : Items(Valor))
                if (!Accepts(I)) throw EConvertError("código inválido '" + I + "'");
          } else if (!Accepts(Trim(Valor))) {
            throw EConvertError("opção inválida '" + Valor + "'");
          }
        } else if (Tipo == "integer") {
          std::int64_t N = 0;
          if (!TryStrToInt(Trim(Valor), N)) throw EConvertError("não é um número inteiro: '" + Valor + "'");
        }
      } catch (const Exception& E) {
        // Caught per field, so one bad value does not hide the errors of the fields after it.
        Errors[C.Nome] = E.Message();
      }
    }
  return Errors;
}

// Follows the order of the presentation, and parameters without a field are left out. It does no
// checking: Validate has to be called separately.
std::vector<std::pair<std::string, std::string>> TWebForm::Values() {
  std::vector<std::pair<std::string, std::string>> R;
  for (const TPresentedGroup& G : FPresentation.Groups)
    for (const TPresentedField& C : G.Fields) R.emplace_back(C.Nome, FReport.GetParams().GetValues(C.Nome));
  return R;
}

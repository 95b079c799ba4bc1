// The form of one tab. The report class sees the same calls it gets from any host's form: the
// editor's text changes first, then the notification; what it enables or disables is read back
// from the editors, never guessed here.
#include "ficha/server/Form.h"
#include <algorithm>
#include <fstream>
#include "host/dados/SQL.h"
#include "host/rtl/SysUtils.h"

using nlohmann::json;

namespace {

[[noreturn]] void Fail(const std::string& AFile, const std::string& AReason) {
  throw Exception("Apresentação do formulário \"" + AFile + "\" inválida: " + AReason);
}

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

bool Digits(const std::string& S) {
  if (S.empty() || S.size() > 10) return false;
  for (char C : S)
    if (C < '0' || C > '9') return false;
  return std::stoll(S) <= 2147483647LL;
}

}  // namespace

std::string CodeListFault(const std::string& AList) {
  const std::string Example = "Use números e faixas separados por ';', por exemplo 3;10-15.";
  for (const std::string& Raw : Items(AList)) {
    const std::string I = Trim(Raw);
    if (I.empty()) continue;
    const std::size_t Dash = I.find('-');
    if (Dash == std::string::npos) {
      if (!Digits(I)) return "\"" + I + "\" não é um código. " + Example;
      continue;
    }
    const std::string From = Trim(I.substr(0, Dash)), To = Trim(I.substr(Dash + 1));
    if (!Digits(From) || !Digits(To)) return "\"" + I + "\" não é uma faixa. " + Example;
    if (std::stoll(From) > std::stoll(To))
      return "A faixa \"" + I + "\" está invertida: escreva o menor primeiro, por exemplo " + To + "-" + From + ".";
  }
  return std::string();
}

TPresentation LoadPresentation(const std::string& APath, const TReportDefinition& ADefinition) {
  std::ifstream In(APath, std::ios::binary);
  if (!In) throw Exception("Não foi possível ler a apresentação do formulário \"" + APath + "\"");
  json J;
  try {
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
        Campo.Nome = Def->Name;
        Campo.Label = C.value("caption", Def->Caption);
        Campo.Hint = C.value("hint", std::string());
        Campo.Selector = C.value("picker", std::string());
        if (!Campo.Selector.empty() && Campo.Selector != "empresas" && Campo.Selector != "contratos")
          Fail(APath, "seletor desconhecido " + Campo.Selector);
        Campo.ChoicesScript = C.value("choicesScript", std::string());
        if (C.contains("choices"))
          for (const json& O : C.at("choices"))
            Campo.Options.emplace_back(O.at(0).get<std::string>(), O.at(1).get<std::string>());
        if ((Def->Editor == "combo" || Def->Editor == "checklist") && Campo.Options.empty() &&
            Campo.ChoicesScript.empty())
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

TWebForm::TWebForm(const TReportDefinition& ADefinition, const TPresentation& APresentation, TnrwBaseDllClass& AClass)
    : FPresentation(APresentation) {
  CreateParameters(ADefinition, FReport.GetParams());
  for (const TQueryFilter& F : ADefinition.Query.Filters) FFilters[UpperCase(F.Param)] = F.Campo;
  for (const TPresentedGroup& G : FPresentation.Groups)
    for (const TPresentedField& C : G.Fields) {
      if (C.Selector == "empresas") FCompanies = C.Nome;
      if (C.Selector == "contratos") FContracts = C.Nome;
    }
  FInstance.reset(AClass.Create(&FReport));
}

TWebForm::~TWebForm() = default;

const TPresentedField* TWebForm::Campo(const std::string& AName) const {
  for (const TPresentedGroup& G : FPresentation.Groups)
    for (const TPresentedField& C : G.Fields)
      if (SameText(C.Nome, AName)) return &C;
  return nullptr;
}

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
      const TnpqParamItem& Item = FReport.GetParams().Param(C.Nome);
      const std::string Valor = Item.GetAsString();
      const std::string& Tipo = Item.Def().Type;
      try {
        auto Filter = FFilters.find(UpperCase(C.Nome));
        if (Filter != FFilters.end()) {
          const std::string Fault = CodeListFault(Valor);
          if (!Fault.empty()) throw EConvertError(Fault);
          // The same builder the main query uses: a list it refuses cannot reach a print.
          FilterInterval({"F.Codigo"}, Valor, {1}, true, 0);
        } else if (Tipo == "boolean") {
          if (Valor != "0" && Valor != "1") throw EConvertError("valor inválido '" + Valor + "' (aceitos: 0, 1)");
        } else if (!C.Options.empty()) {
          auto Accepts = [&C](const std::string& AItem) {
            for (const auto& O : C.Options)
              if (O.first == AItem) return true;
            return false;
          };
          if (Tipo == "list") {
            if (!Valor.empty())
              for (const std::string& I : Items(Valor))
                if (!Accepts(I)) throw EConvertError("Não há a opção " + I + ": marque as opções da lista.");
          } else if (!Accepts(Trim(Valor))) {
            throw EConvertError("opção inválida '" + Valor + "'");
          }
        } else if (Tipo == "integer") {
          std::int64_t N = 0;
          if (!TryStrToInt(Trim(Valor), N)) throw EConvertError("não é um número inteiro: '" + Valor + "'");
        }
      } catch (const Exception& E) {
        Errors[C.Nome] = E.Message();
      }
    }
  return Errors;
}

std::vector<std::pair<std::string, std::string>> TWebForm::Values() {
  std::vector<std::pair<std::string, std::string>> R;
  for (const TPresentedGroup& G : FPresentation.Groups)
    for (const TPresentedField& C : G.Fields) R.emplace_back(C.Nome, FReport.GetParams().GetValues(C.Nome));
  return R;
}

std::vector<TSelectionPart> TWebForm::Parts() {
  const std::string Empresas = FCompanies.empty() ? std::string() : Trim(FReport.GetParams().GetValues(FCompanies));
  const std::string Contratos = FContracts.empty() ? std::string() : Trim(FReport.GetParams().GetValues(FContracts));
  std::vector<TSelectionPart> R;
  const bool Product = FChosen.empty() || !Empresas.empty() || !Contratos.empty();
  if (Product) R.push_back({Empresas, Contratos});
  std::map<int, std::vector<int>> ByCompany;
  for (const TChosenContract& C : FChosen) {
    const bool InProduct = Product && (Empresas.empty() || BitLigado(Empresas, C.Empresa)) &&
                           (Contratos.empty() || BitLigado(Contratos, C.Contrato));
    if (!InProduct) ByCompany[C.Empresa].push_back(C.Contrato);
  }
  for (auto& [Empresa, Lista] : ByCompany) {
    std::sort(Lista.begin(), Lista.end());
    Lista.erase(std::unique(Lista.begin(), Lista.end()), Lista.end());
    std::string Codes;
    for (int K : Lista) Codes += (Codes.empty() ? "" : ";") + std::to_string(K);
    R.push_back({std::to_string(Empresa), Codes});
  }
  return R;
}

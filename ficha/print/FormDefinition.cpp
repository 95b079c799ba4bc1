// The form definition of a report (reports/*.form.json) and the one check of a parameter's value,
// which the form in the browser and every print share.
#include "ficha/print/FormDefinition.h"
#include <fstream>
#include <nlohmann/json.hpp>
#include "host/dados/SQL.h"
#include "host/rtl/SysUtils.h"

using nlohmann::json;

namespace {

// Being noreturn, it lets LoadPresentation end in its catch without a return value and use Def
// after the null check.
[[noreturn]] void Fail(const std::string& AFile, const std::string& AReason) {
  throw Exception("Apresentação do formulário \"" + AFile + "\" inválida: " + AReason);
}

// Splits at each ';' without trimming and keeps empty items: "3;;5" gives "3", "", "5". The <= in
// the loop makes "3;" end with an empty item and an empty list give one empty item, so callers
// have to skip blanks themselves.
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

// The ten-character limit is tested before std::stoll, which therefore cannot overflow. 2147483647
// passes and 2147483648 does not; a sign, a space or an empty text is refused too.
bool Digits(const std::string& S) {
  if (S.empty() || S.size() > 10) return false;
  for (char C : S)
    if (C < '0' || C > '9') return false;
  return std::stoll(S) <= 2147483647LL;
}

}  // namespace

// Returns the message for the first bad item, or an empty string when the list is good. Blank
// items are skipped, so an empty list passes.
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
    // The split is at the first dash, so "10-15" gives 10 and 15, while "-5" leaves an empty start
    // and "1-2-3" an end of "2-3", both refused by Digits.
    const std::string From = Trim(I.substr(0, Dash)), To = Trim(I.substr(Dash + 1));
    if (!Digits(From) || !Digits(To)) return "\"" + I + "\" não é uma faixa. " + Example;
    // Both ends have passed Digits, so std::stoll cannot throw here. Equal ends such as 5-5 are
    // accepted; 15-10 is refused with 10-15 as the suggestion.
    if (std::stoll(From) > std::stoll(To))
      return "A faixa \"" + I + "\" está invertida: escreva o menor primeiro, por exemplo " + To + "-" + From + ".";
  }
  return std::string();
}

// The order of the tests decides which rule applies: a filter is checked as a code list even if
// the field has options, a boolean comes next, then the options, and an integer is parsed only
// when there are none. Other types pass unchecked. A null AField means no options, and an empty
// result means no fault.
TValueFault FieldFault(const TPresentedField* AField, const std::string& AType, bool AFilter,
                       const std::string& AValue) {
  const std::vector<std::pair<std::string, std::string>> NoChoices;
  const auto& Choices = AField != nullptr ? AField->Options : NoChoices;
  std::string Codes;
  for (const auto& [Code, Text] : Choices) Codes += (Codes.empty() ? "" : ", ") + Code;
  if (AFilter) {
    const std::string Fault = CodeListFault(AValue);
    if (!Fault.empty()) return {Fault, AValue, "aceitos: códigos e faixas separados por ';', por exemplo 3;10-15"};
    // The same builder the main query uses: a list it refuses cannot reach a print.
    try {
      FilterInterval({"F.Codigo"}, AValue, {1}, true, 0);
    } catch (const Exception& E) {
      return {E.Message(), AValue, "aceitos: códigos e faixas separados por ';', por exemplo 3;10-15"};
    }
    return {};
  }
  if (AType == "boolean") {
    // Compared without trimming, so an empty value or " 1" is refused.
    if (AValue != "0" && AValue != "1")
      return {"valor inválido '" + AValue + "' (aceitos: 0, 1)", AValue, "aceitos: 0, 1"};
    return {};
  }
  if (!Choices.empty()) {
    auto Accepts = [&Choices](const std::string& AItem) {
      for (const auto& O : Choices)
        if (O.first == AItem) return true;
      return false;
    };
    // A list may be empty or hold blank items, but a single choice has to match one of the codes
    // after trimming, so an empty value passes only if an option has an empty code.
    if (AType == "list") {
      if (!AValue.empty())
        for (const std::string& I : Items(AValue))
          if (!Trim(I).empty() && !Accepts(I))
            return {"Não há a opção " + I + ": marque as opções da lista.", I,
                    "aceitos: " + Codes + ", separados por ';'"};
    } else if (!Accepts(Trim(AValue))) {
      return {"opção inválida '" + AValue + "'", AValue, "aceitos: " + Codes};
    }
    return {};
  }
  if (AType == "integer") {
    std::int64_t N = 0;
    if (!TryStrToInt(Trim(AValue), N))
      return {"não é um número inteiro: '" + AValue + "'", AValue, "aceito: um número inteiro"};
  }
  return {};
}

// Reads the groups in file order and ties each field to a parameter of ADefinition. A missing key,
// a wrong type or broken JSON raises a json::exception, which the catch turns into Fail's message
// with the path.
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
        TPresentedField Field;
        Field.Name = C.at("name").get<std::string>();
        const TParamDef* Def = nullptr;
        for (const TParamDef& P : ADefinition.Parameters)
          if (SameText(P.Name, Field.Name)) Def = &P;
        if (Def == nullptr) Fail(APath, "o relatório não tem o parâmetro " + Field.Name);
        // The definition's spelling replaces the file's, since SameText also matched names that
        // differ in case.
        Field.Name = Def->Name;
        Field.Label = C.value("caption", Def->Caption);
        Field.Hint = C.value("hint", std::string());
        Field.Selector = C.value("picker", std::string());
        if (!Field.Selector.empty() && Field.Selector != "empresas" && Field.Selector != "contratos")
          Fail(APath, "seletor desconhecido " + Field.Selector);
        Field.ChoicesScript = C.value("choicesScript", std::string());
        if (C.contains("choices"))
          for (const json& O : C.at("choices"))
            Field.Options.emplace_back(O.at(0).get<std::string>(), O.at(1).get<std::string>());
        // Runs once both choices and choicesScript are read, as either one is enough. An empty
        // "choices" array counts as none.
        if ((Def->Editor == "combo" || Def->Editor == "checklist") && Field.Options.empty() &&
            Field.ChoicesScript.empty())
          Fail(APath, Field.Name + " precisa de \"choices\"");
        Group.Fields.push_back(std::move(Field));
      }
      A.Groups.push_back(std::move(Group));
    }
    return A;
  } catch (const json::exception& E) {
    Fail(APath, E.what());
  }
}

// The form's questions to the database: the choices of its fields, the companies and people a
// search finds, and what a choice would print. Each is a named script (db/scripts/Form*.sql) on
// the server's one connection, so the queries wait for each other here and nowhere else.
#include <set>
#include "ficha/server/FormServer.h"
#include "host/dados/SQL.h"
#include "host/rtl/SysUtils.h"

namespace server {

namespace {

// Caps the work of one request, since Choose runs a query for each distinct pair and compares it
// with those already kept.
constexpr std::size_t ChosenLimit = 500;

// The codes of ACompanies (as typed: codes and ranges) that are not among AFound's, as a list.
std::string MissingCompanies(const std::string& ACompanies, const json& AFound) {
  // Walks the text between semicolons. With "3; 007;10-20" and only 3 found, the result is "7":
  // blanks are trimmed, 007 is compared as 7, and the range is skipped because gaps inside a range
  // are not errors.
  std::set<std::string> Codes;
  for (const json& L : AFound) Codes.insert(L.at(0).get<std::string>());
  std::string Missing;
  std::size_t Start = 0;
  while (Start <= ACompanies.size()) {
    std::size_t End = ACompanies.find(';', Start);
    if (End == std::string::npos) End = ACompanies.size();
    const std::string Item = Trim(ACompanies.substr(Start, End - Start));
    if (!Item.empty() && Item.find('-') == std::string::npos) {
      // The round trip through a number drops leading zeros, so the typed code matches the text of
      // the database's. Text that is no number throws here, which is why Count returns on field
      // errors first.
      const std::string Code = std::to_string(std::stoll(Item));
      if (!Codes.count(Code)) Missing += (Missing.empty() ? "" : ", ") + Code;
    }
    Start = End + 1;
  }
  return Missing;
}

}  // namespace

// Choices named by the database's own code tables; the presentation's list stays for a
// database that lacks the table.
void TServer::LoadChoices() {
  for (TPresentedGroup& G : FPresentation.Groups)
    for (TPresentedField& C : G.Fields) {
      if (C.ChoicesScript.empty()) continue;
      try {
        // Filled apart from C.Options, so a script that fails halfway or returns no rows leaves
        // the presentation's list whole.
        std::vector<std::pair<std::string, std::string>> Options;
        for (const json& L : ListAll(C.ChoicesScript, "", "", {}, 2)) Options.emplace_back(L.at(0), L.at(1));
        if (!Options.empty()) C.Options = std::move(Options);
      } catch (const std::exception&) {}
      if (C.Options.empty()) throw Exception("o campo " + C.Name + " não tem opções (script " + C.ChoicesScript + ")");
    }
}

// AFilters and ATail become part of the SQL text, while AValues are bound in parameter order;
// fewer values than parameters throws. Each cell comes back as a string, so callers convert counts
// themselves.
json TServer::ListAll(const std::string& AScript, const std::string& AFilters, const std::string& ATail,
                      const std::vector<std::string>& AValues, int AColumns) {
  // Held until the last row is read. The statement is declared later and so released before the
  // lock. A caller must not already hold this mutex.
  std::lock_guard<std::mutex> L(FConnectionLock);
  const std::string Sql = PegarSQL(AScript, FConnection.get()) + AFilters + ATail;
  std::shared_ptr<ISqlStatement> C = FConnection->Prepare(Sql, true);
  for (std::size_t I = 0; I < C->ParamNames().size(); ++I) C->Bind(static_cast<int>(I), Variant(AValues.at(I)));
  C->Execute();
  json Lines = json::array();
  while (C->Fetch()) {
    json Row = json::array();
    for (int I = 0; I < AColumns; ++I) Row.push_back(C->ColumnValue(I).AsString());
    Lines.push_back(Row);
  }
  return Lines;
}

// Problems with the selection come back in Errors, keyed by field. Errors in other fields are
// ignored here, so the count still works while they are being filled in; StartPrint validates them
// all before calling.
TCount TServer::Count(TSession& S) {
  TCount R;
  TWebForm& F = *S.Form;
  const auto Errors = F.Validate();
  for (const std::string* P : {&F.CompaniesParam(), &F.ContractsParam()}) {
    auto It = Errors.find(*P);
    if (It != Errors.end()) R.Errors[*P] = It->second;
  }
  if (!R.Errors.empty()) return R;
  std::string Companies;
  for (const auto& [Name, Value] : F.Values())
    if (Name == F.CompaniesParam()) Companies = Trim(Value);
  if (!Companies.empty()) {
    const json Found =
        ListAll("FormEmpresas", FilterInterval({"E.CodigoEmpresa"}, Companies, {1}, true, 0), " order by 1", {"%"}, 2);
    const std::string Missing = MissingCompanies(Companies, Found);
    if (Found.size() <= 200) R.Companies = Found;
    if (!Missing.empty())
      R.Errors[F.CompaniesParam()] = (Missing.find(',') == std::string::npos ? "Não há empresa com o código "
                                                                             : "Não há empresas com os códigos ") +
                                     Missing + ". Procure a empresa pelo nome.";
    else if (Found.empty())
      R.Errors[F.CompaniesParam()] = "Nenhuma empresa nestas faixas. Procure a empresa pelo nome.";
  }
  // Runs even when a company is missing: for "3;999" without a 999, Records still counts company 3
  // while Errors names 999. Callers must look at both.
  for (const TSelectionPart& P : F.Parts()) {
    const std::string Filters = FilterInterval({"F.CodigoEmpresa"}, P.Companies, {1}, true, 0) +
                                FilterInterval({"F.CodigoFuncContr"}, P.Contracts, {1}, true, 0);
    R.Records += std::stol(ListAll("FormContagem", Filters, "", {}, 1).at(0).at(0).get<std::string>());
  }
  if (R.Records == 0 && R.Errors.empty())
    R.Errors[F.ContractsParam()] =
        "Nenhuma ficha para esta escolha: nenhum contrato destes códigos nas empresas escolhidas.";
  return R;
}

// The form changes only at the last line, so a malformed entry throws and leaves the previous
// choice intact. An empty list clears it.
void TServer::Choose(TSession& S, const json& AChosen) {
  if (!AChosen.is_array() || AChosen.size() > ChosenLimit)
    throw EConvertError("a lista de pessoas escolhidas não é uma lista de até " + std::to_string(ChosenLimit));
  std::vector<TChosenContract> Chosen;
  for (const json& P : AChosen) {
    TChosenContract C;
    C.Company = P.at(0).get<int>();
    C.Contract = P.at(1).get<int>();
    if (C.Company < 0 || C.Contract < 0) throw EConvertError("código negativo na lista de pessoas escolhidas");
    bool Repeated = false;
    // A repeated pair keeps its first position and costs no second query.
    for (const TChosenContract& O : Chosen) Repeated = Repeated || (O.Company == C.Company && O.Contract == C.Contract);
    if (Repeated) continue;
    // Only what the database holds is kept, with the name it holds.
    const json Found = ListAll("FormContratos",
                               FilterInterval({"F.CodigoEmpresa"}, std::to_string(C.Company), {1}, true, 0) +
                                   FilterInterval({"F.CodigoFuncContr"}, std::to_string(C.Contract), {1}, true, 0),
                               "", {"%"}, 3);
    // A pair the database lacks is dropped without an error, so the stored list can be shorter
    // than the one sent; OnChosen answers with what was kept.
    if (Found.empty()) continue;
    C.Name = Found.at(0).at(2).get<std::string>();
    Chosen.push_back(std::move(C));
  }
  S.Form->SetChosen(std::move(Chosen));
}

}  // namespace server

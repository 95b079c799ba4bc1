// The form of one tab. The report class sees the same calls it gets from any host's form: the
// editor's text changes first, then the notification; what it enables or disables is read back
// from the editors, never guessed here.
#include "Formulario.h"
#include <fstream>
#include "host/dados/SQL.h"
#include "host/rtl/SysUtils.h"

using nlohmann::json;

namespace {

// Reads a JSON description of groups and fields, ties each field to a parameter of the report
// definition, and drives the report's parameters and editors through those groups. The same walk
// over the groups gives the page its state, checks the values and lists them for a print. An event
// goes the other way: it finds its field, updates editor and parameter, and hands both to the
// report class instance, which works on the shared FRelatorio. The form keeps only a reference to
// the presentation, so the presentation must outlive it.
[[noreturn]] void Falha(const std::string& AArquivo, const std::string& AMotivo) {
  throw Exception("Apresentação do formulário \"" + AArquivo + "\" inválida: " + AMotivo);
}

// Splits at each ';' and keeps empty pieces: "1;;2" gives "1", "" and "2". An empty text gives one
// empty item, not none, so Validar tests for an empty value before calling this.
std::vector<std::string> Itens(const std::string& ALista) {
  std::vector<std::string> R;
  std::size_t Inicio = 0;
  // With <= a text ending in ';' still yields its last, empty item: for "1;" the second pass
  // starts at 2, the size, and adds "".
  while (Inicio <= ALista.size()) {
    std::size_t Fim = ALista.find(';', Inicio);
    if (Fim == std::string::npos) Fim = ALista.size();
    R.push_back(ALista.substr(Inicio, Fim - Inicio));
    Inicio = Fim + 1;
  }
  return R;
}

}  // namespace

// Stops at the first fault, so a presentation is returned whole or not at all. Faults found here
// are raised through Falha; a syntax error, a missing key or a wrong JSON type arrives as
// json::exception and is turned into the same kind of message at the end.
TApresentacao CarregarApresentacao(const std::string& ACaminho, const TDefinicaoRelatorio& ADefinicao) {
  std::ifstream In(ACaminho, std::ios::binary);
  if (!In) throw Exception("Não foi possível ler a apresentação do formulário \"" + ACaminho + "\"");
  json J;
  try {
    J = json::parse(In);
    TApresentacao A;
    for (const json& G : J.at("groups")) {
      TGrupoApresentado Grupo;
      Grupo.Rotulo = G.at("caption").get<std::string>();
      for (const json& C : G.at("fields")) {
        TCampoApresentado Campo;
        Campo.Nome = C.at("name").get<std::string>();
        const TParamDef* Def = nullptr;
        // The search ignores case and runs to the end, so the last matching parameter is the one
        // taken.
        for (const TParamDef& P : ADefinicao.Parametros)
          if (SameText(P.Name, Campo.Nome)) Def = &P;
        if (Def == nullptr) Falha(ACaminho, "o relatório não tem o parâmetro " + Campo.Nome);
        // From here on the field carries the definition's spelling, whatever case the presentation
        // file used.
        Campo.Nome = Def->Name;
        Campo.Rotulo = C.value("caption", Def->Caption);
        Campo.Dica = C.value("hint", std::string());
        Campo.Seletor = C.value("picker", std::string());
        if (!Campo.Seletor.empty() && Campo.Seletor != "empresas" && Campo.Seletor != "contratos")
          Falha(ACaminho, "seletor desconhecido " + Campo.Seletor);
        // Each choice is an array of value and text, in that order; a shorter array makes at()
        // throw and is reported as a fault of the file.
        if (C.contains("choices"))
          for (const json& O : C.at("choices")) Campo.Opcoes.emplace_back(O.at(0).get<std::string>(), O.at(1).get<std::string>());
        // Without choices the user would have nothing to pick, and Validar would skip the check
        // against the accepted values.
        if ((Def->Editor == "combo" || Def->Editor == "checklist") && Campo.Opcoes.empty())
          Falha(ACaminho, Campo.Nome + " precisa de \"choices\"");
        Grupo.Campos.push_back(std::move(Campo));
      }
      A.Grupos.push_back(std::move(Grupo));
    }
    return A;
  } catch (const json::exception& E) {
    Falha(ACaminho, E.what());
  }
}

// The parameters are created before the report class instance, which receives a pointer to
// FRelatorio and so finds them in place.
TFormularioWeb::TFormularioWeb(const TDefinicaoRelatorio& ADefinicao, const TApresentacao& AApresentacao,
                               TnrwBaseDllClass& AClasse)
    : FApresentacao(AApresentacao) {
  CriarParametros(ADefinicao, FRelatorio.GetParams());
  // Keys are upper-cased here and in Validar's lookup, so the two match whatever the case. A
  // second filter on the same parameter replaces the first.
  for (const TFiltroConsulta& F : ADefinicao.Consulta.Filtros) FFiltros[UpperCase(F.Param)] = F.Campo;
  FInstancia.reset(AClasse.Create(&FRelatorio));
}

// Members go in reverse order of declaration: the instance is destroyed before the FRelatorio it
// was given.
TFormularioWeb::~TFormularioWeb() = default;

// The pointer leads into the presentation itself; null means that the form does not show the
// field.
const TCampoApresentado* TFormularioWeb::Campo(const std::string& ANome) const {
  for (const TGrupoApresentado& G : FApresentacao.Grupos)
    for (const TCampoApresentado& C : G.Campos)
      if (SameText(C.Nome, ANome)) return &C;
  return nullptr;
}

json TFormularioWeb::Estado() {
  json Grupos = json::array();
  for (const TGrupoApresentado& G : FApresentacao.Grupos) {
    json Campos = json::array();
    for (const TCampoApresentado& C : G.Campos) {
      // The value comes from the parameter and the text from its editor, two separate objects, so
      // both are sent to the page.
      TnpqParamItem& Item = FRelatorio.GetParams().Param(C.Nome);
      json Opcoes = json::array();
      for (const auto& [Valor, Texto] : C.Opcoes) Opcoes.push_back({{"valor", Valor}, {"texto", Texto}});
      Campos.push_back({{"nome", C.Nome},
                        {"rotulo", C.Rotulo},
                        {"dica", C.Dica},
                        {"editor", Item.Def().Editor},
                        {"seletor", C.Seletor},
                        {"valor", Item.GetAsString()},
                        {"texto", Item.Editor().GetAsString()},
                        {"habilitado", Item.Editor().Enabled()},
                        {"opcoes", Opcoes}});
    }
    Grupos.push_back({{"rotulo", G.Rotulo}, {"campos", Campos}});
  }
  return {{"grupos", Grupos}};
}

// The field is looked up before the event type, so an unknown field raises ENotFound even with an
// unknown event. AValor counts only for "change".
void TFormularioWeb::Evento(const std::string& ATipo, const std::string& ANome, const std::string& AValor) {
  const TCampoApresentado* C = Campo(ANome);
  if (C == nullptr) throw ENotFound("O formulário não tem o campo " + ANome);
  TnpqParamItem& Item = FRelatorio.GetParams().Param(C->Nome);
  TnFraControle& Editor = Item.Editor();
  if (ATipo == "enter") {
    FInstancia->DoParamEnter(&Editor, &Item);
  } else if (ATipo == "change") {
    // A disabled editor takes no input, as on any form.
    if (!Editor.Enabled()) return;
    // Editor and parameter both take the new value before the notification, so the report class
    // can read it from either.
    Editor.SetAsString(AValor);
    Item.SetAsString(AValor);
    FInstancia->DoParamChange(&Editor, &Item);
  } else if (ATipo == "exit") {
    FInstancia->DoParamExit(&Editor, &Item);
  } else {
    throw EConvertError("Evento desconhecido: " + ATipo);
  }
}

// Each field has its own try, so one bad value does not hide the others. The first rule that fits
// decides: a filter parameter is checked only as an interval, even if it is an integer or has
// choices. A field that fits no rule passes unchecked.
std::map<std::string, std::string> TFormularioWeb::Validar() {
  std::map<std::string, std::string> Erros;
  for (const TGrupoApresentado& G : FApresentacao.Grupos)
    for (const TCampoApresentado& C : G.Campos) {
      const TnpqParamItem& Item = FRelatorio.GetParams().Param(C.Nome);
      const std::string Valor = Item.GetAsString();
      const std::string& Tipo = Item.Def().Type;
      try {
        auto Filtro = FFiltros.find(UpperCase(C.Nome));
        if (Filtro != FFiltros.end()) {
          // The same builder the main query uses: a list it refuses cannot reach a print.
          FilterInterval({C.Rotulo}, Valor, {1}, true, 0);
        } else if (Tipo == "boolean") {
          if (Valor != "0" && Valor != "1") throw EConvertError("valor inválido '" + Valor + "' (aceitos: 0, 1)");
        } else if (!C.Opcoes.empty()) {
          // The comparison is exact. A single option is trimmed before it gets here, while the
          // items of a list are not.
          auto Aceito = [&C](const std::string& AItem) {
            for (const auto& O : C.Opcoes)
              if (O.first == AItem) return true;
            return false;
          };
          // An empty list is accepted. With choices 1, 2 and 3, "1;3" passes, while "1;" is
          // refused for its empty last item.
          if (Tipo == "list") {
            if (!Valor.empty())
              for (const std::string& I : Itens(Valor))
                if (!Aceito(I)) throw EConvertError("código inválido '" + I + "'");
          } else if (!Aceito(Trim(Valor))) {
            throw EConvertError("opção inválida '" + Valor + "'");
          }
        } else if (Tipo == "integer") {
          std::int64_t N = 0;
          // Only the success of the conversion matters; the number itself is dropped.
          if (!TryStrToInt(Trim(Valor), N)) throw EConvertError("não é um número inteiro: '" + Valor + "'");
        }
      } catch (const Exception& E) {
        Erros[C.Nome] = E.Message();
      }
    }
  return Erros;
}

// Checks nothing itself: the values come out as they stand, in the order of the presentation, so
// Validar has to be called separately.
std::vector<std::pair<std::string, std::string>> TFormularioWeb::Valores() {
  std::vector<std::pair<std::string, std::string>> R;
  for (const TGrupoApresentado& G : FApresentacao.Grupos)
    for (const TCampoApresentado& C : G.Campos) R.emplace_back(C.Nome, FRelatorio.GetParams().GetValues(C.Nome));
  return R;
}

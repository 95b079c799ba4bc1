// The parameter form of one browser tab: the report's parameters and editors (the form model), the
// report class answering the form's events, the presentation of the fields (reports/*.form.json),
// and the checks a value passes before a print is started.
#pragma once
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>
#include "host/report/BaseDll.h"
#include "host/report/Definicao.h"

// How the form shows the report's parameters: groups of fields, the choices of combos and
// checklists, the pickers filled from the database. Raises Exception naming the file and the fault.
struct TCampoApresentado {
  std::string Nome, Rotulo, Dica, Seletor;  // Seletor: "empresas", "contratos" or empty
  std::vector<std::pair<std::string, std::string>> Opcoes;
};
struct TGrupoApresentado {
  std::string Rotulo;
  std::vector<TCampoApresentado> Campos;
};
struct TApresentacao {
  std::vector<TGrupoApresentado> Grupos;
};
TApresentacao CarregarApresentacao(const std::string& ACaminho, const TDefinicaoRelatorio& ADefinicao);

class TFormularioWeb {
 public:
  // The report class is created once for the form, through the plug-in's class reference.
  TFormularioWeb(const TDefinicaoRelatorio& ADefinicao, const TApresentacao& AApresentacao,
                 TnrwBaseDllClass& AClasse);
  ~TFormularioWeb();

  // Fields with value, editor text and enabled state, for the page.
  nlohmann::json Estado();
  // An editor event: "enter", "change" (the editor now shows AValor) or "exit". ENotFound for a
  // parameter the form does not show; EConvertError for an unknown event.
  void Evento(const std::string& ATipo, const std::string& ANome, const std::string& AValor);
  // The command line's checks, field by field; empty when every value may be printed.
  std::map<std::string, std::string> Validar();
  // The values the print takes, one per field of the form.
  std::vector<std::pair<std::string, std::string>> Valores();

 private:
  const TApresentacao& FApresentacao;
  const TCampoApresentado* Campo(const std::string& ANome) const;
  std::map<std::string, std::string> FFiltros;  // upper-case parameter -> column of the main query
  TnrwReport FRelatorio;
  std::unique_ptr<TnrwBaseDll> FInstancia;
};

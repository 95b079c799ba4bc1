// Definition loading. Column names and the order clause come from a file of the installation,
// not from the user, but they are spliced into SQL, so they are held to plain identifiers here:
// a definition cannot turn into a channel for arbitrary SQL.
#include "Definicao.h"
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include "../rtl/Platform.h"
#include "../rtl/ArquivoSaida.h"

using nlohmann::json;

namespace {

// Turns a JSON report definition into a TDefinicaoRelatorio and serves its layout, parameters and
// order columns to callers. Loading checks each part as it is read and stops at the first breach,
// which leaves through this function as an EConvertError naming the file. Filters are read before
// the parameters they refer to, so that link is checked last. CriarParametros and ColunasDaOrdem
// then work on the loaded structure without going back to the file.
[[noreturn]] void Falha(const std::string& AArquivo, const std::string& AMotivo) {
  throw EConvertError("Definição de relatório \"" + AArquivo + "\" inválida: " + AMotivo);
}

// The default stands in for an absent key alone: a key present as null or a number fails even when
// optional, and an empty string satisfies a required one.
std::string Texto(const json& AObj, const char* AChave, const std::string& AArquivo, bool AObrigatorio,
                  const std::string& APadrao = "") {
  auto It = AObj.find(AChave);
  if (It == AObj.end()) {
    if (AObrigatorio) Falha(AArquivo, std::string("falta \"") + AChave + "\"");
    return APadrao;
  }
  if (!It->is_string()) Falha(AArquivo, std::string("\"") + AChave + "\" deve ser um texto");
  return It->get<std::string>();
}

// The cast matters: isalnum is undefined for a negative char, which bytes of accented UTF-8
// letters can be.
bool IdentificadorChar(char C) { return std::isalnum(static_cast<unsigned char>(C)) || C == '_'; }

// "F.CodigoEmpresa": names separated by dots.
bool EhColuna(std::string_view S) {
  if (S.empty() || S.front() == '.' || S.back() == '.') return false;
  bool AnteriorPonto = false;
  for (char C : S) {
    if (C == '.') {
      // Two dots in a row would leave an empty name between them: "F..Codigo" stops here at the
      // second dot.
      if (AnteriorPonto) return false;
      AnteriorPonto = true;
    } else if (IdentificadorChar(C)) {
      AnteriorPonto = false;
    } else {
      return false;
    }
  }
  return !std::isdigit(static_cast<unsigned char>(S.front()));
}

// Columns separated by commas, each optionally followed by asc/desc.
bool EhOrdem(const std::string& S) {
  std::size_t Inicio = 0;
  // The <= gives a trailing comma its own empty item: for "A," the second pass starts at 2, the
  // size, and EhColuna refuses the empty name. With "A,B" the start ends at 4, past the size of 3.
  while (Inicio <= S.size()) {
    std::size_t Fim = S.find(',', Inicio);
    if (Fim == std::string::npos) Fim = S.size();
    std::string Item = Trim(std::string_view(S).substr(Inicio, Fim - Inicio));
    std::size_t Espaco = Item.find(' ');
    std::string Coluna = Item.substr(0, Espaco);
    if (!EhColuna(Coluna)) return false;
    if (Espaco != std::string::npos) {
      // All that follows the first space must be one direction, so "A desc B" is refused.
      std::string Direcao = Trim(std::string_view(Item).substr(Espaco));
      if (!SameText(Direcao, "asc") && !SameText(Direcao, "desc")) return false;
    }
    Inicio = Fim + 1;
  }
  return true;
}

}  // namespace

TDefinicaoRelatorio CarregarDefinicao(const std::string& APath) {
  std::ifstream In(PathFromUtf8(APath), std::ios::binary);
  if (!In) throw Exception("Não foi possível ler a definição de relatório \"" + APath + "\": " + MotivoDoSistema(errno));
  json J;
  try {
    J = json::parse(In);
  } catch (const json::exception& E) {
    Falha(APath, std::string("não é JSON válido: ") + E.what());
  }
  if (!J.is_object()) Falha(APath, "deve ser um objeto JSON");
  TDefinicaoRelatorio D;
  D.Arquivo = APath;
  D.Nome = Texto(J, "name", APath, true);
  D.Titulo = Texto(J, "title", APath, false, D.Nome);
  D.Autor = Texto(J, "author", APath, false);
  const std::string Layout = Texto(J, "layout", APath, true);
  std::filesystem::path LayoutPath = PathFromUtf8(Layout);
  // Any ".." in the text is refused, even inside a file name, which keeps the check simple and the
  // path below the definition's folder.
  if (LayoutPath.is_absolute() || Layout.find("..") != std::string::npos) {
    Falha(APath, "o layout deve estar na pasta da definição");
  }
  // Resolved against the definition's folder, so the working directory of the process plays no
  // part.
  D.ArquivoLayout = Utf8FromPath(PathFromUtf8(APath).parent_path() / LayoutPath);

  auto Q = J.find("mainQuery");
  if (Q == J.end() || !Q->is_object()) Falha(APath, "falta \"mainQuery\"");
  D.Consulta.Script = Texto(*Q, "script", APath, true);
  D.Consulta.OrderBy = Texto(*Q, "orderBy", APath, false);
  // An absent or empty clause means no order and skips the check, since EhOrdem refuses an empty
  // text.
  if (!D.Consulta.OrderBy.empty() && !EhOrdem(D.Consulta.OrderBy)) {
    Falha(APath, "\"orderBy\" deve ser uma lista de colunas: \"" + D.Consulta.OrderBy + "\"");
  }
  if (auto F = Q->find("filters"); F != Q->end()) {
    if (!F->is_array()) Falha(APath, "\"filters\" deve ser uma lista");
    for (const auto& Item : *F) {
      if (!Item.is_object()) Falha(APath, "cada filtro deve ser um objeto");
      TFiltroConsulta Filtro{Texto(Item, "param", APath, true), Texto(Item, "field", APath, true)};
      if (!EhColuna(Filtro.Campo)) Falha(APath, "coluna de filtro inválida \"" + Filtro.Campo + "\"");
      D.Consulta.Filtros.push_back(std::move(Filtro));
    }
  }

  auto P = J.find("parameters");
  // The list is required but may be empty, unlike "filters", which may be left out.
  if (P == J.end() || !P->is_array()) Falha(APath, "falta a lista \"parameters\"");
  for (const auto& Item : *P) {
    if (!Item.is_object()) Falha(APath, "cada parâmetro deve ser um objeto");
    TParamDef Def;
    Def.Name = Texto(Item, "name", APath, true);
    // The defaults for type and editor are the values a new TParamDef already holds.
    Def.Type = Texto(Item, "type", APath, false, Def.Type);
    Def.Default = Texto(Item, "default", APath, false);
    Def.Caption = Texto(Item, "caption", APath, false, Def.Name);
    Def.Editor = Texto(Item, "editor", APath, false, Def.Editor);
    if (Def.Type != "text" && Def.Type != "integer" && Def.Type != "list" && Def.Type != "boolean") {
      Falha(APath, "tipo desconhecido \"" + Def.Type + "\" do parâmetro " + Def.Name);
    }
    D.Parametros.push_back(std::move(Def));
  }
  // Waits until all the parameters are read, because a filter may name any of them.
  for (const auto& Filtro : D.Consulta.Filtros) {
    bool Existe = false;
    for (const auto& Def : D.Parametros) Existe = Existe || SameText(Def.Name, Filtro.Param);
    if (!Existe) Falha(APath, "o filtro usa o parâmetro " + Filtro.Param + ", que não está definido");
  }
  return D;
}

TLayout CarregarLayoutDefinicao(const TDefinicaoRelatorio& ADefinicao) { return LoadLayout(ADefinicao.ArquivoLayout); }

void CriarParametros(const TDefinicaoRelatorio& ADefinicao, TnpqPowerParam& AParams) {
  for (const TParamDef& Def : ADefinicao.Parametros) AParams.Add(Def);
}

// Gives the bare column names, or an empty list both when there is no order and when it can't be
// used column by column. "F.A, F.B asc" gives F.A and F.B; "F.A, F.B desc" gives nothing, dropping
// the F.A already collected, since a partial list would pass for the whole order.
std::vector<std::string> ColunasDaOrdem(const TDefinicaoRelatorio& ADefinicao) {
  std::vector<std::string> Colunas;
  const std::string& S = ADefinicao.Consulta.OrderBy;
  if (Trim(S).empty()) return Colunas;
  std::size_t Inicio = 0;
  while (Inicio <= S.size()) {
    std::size_t Fim = S.find(',', Inicio);
    if (Fim == std::string::npos) Fim = S.size();
    const std::string Item = Trim(std::string_view(S).substr(Inicio, Fim - Inicio));
    const std::size_t Espaco = Item.find(' ');
    // A descending column would need the comparison turned for it alone; such orders stay whole.
    if (Espaco != std::string::npos && !SameText(Trim(std::string_view(Item).substr(Espaco)), "asc")) return {};
    if (!EhColuna(Item.substr(0, Espaco))) return {};
    Colunas.push_back(Item.substr(0, Espaco));
    Inicio = Fim + 1;
  }
  return Colunas;
}

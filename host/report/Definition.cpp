// Definition loading. Column names and the order clause come from a file of the installation,
// not from the user, but they are spliced into SQL, so they are held to plain identifiers here:
// a definition cannot turn into a channel for arbitrary SQL.
#include "Definition.h"
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include "../rtl/Platform.h"
#include "../rtl/OutputFile.h"

using nlohmann::json;

namespace {

// Turns a JSON definition file into a filled TReportDefinition and answers questions about one
// already loaded. LoadDefinition reads the keys in turn, checks each as it goes, and throws at the
// first fault through this helper, so a caller gets a complete definition or none. The column and
// order checks run before the query parts are stored or returned, and OrderColumns applies the
// column check again when it cuts the order into names. No state is kept between calls: everything
// travels in the definition passed by reference.
[[noreturn]] void Fail(const std::string& AFile, const std::string& AReason) {
  throw EConvertError("Definição de relatório \"" + AFile + "\" inválida: " + AReason);
}

// A missing optional key gives ADefault, but a key that is present with another type, null
// included, fails even when optional. An empty text passes, even for a required key.
std::string Text(const json& AObj, const char* AKey, const std::string& AFile, bool ARequired,
                 const std::string& ADefault = "") {
  auto It = AObj.find(AKey);
  if (It == AObj.end()) {
    if (ARequired) Fail(AFile, std::string("falta \"") + AKey + "\"");
    return ADefault;
  }
  if (!It->is_string()) Fail(AFile, std::string("\"") + AKey + "\" deve ser um texto");
  return It->get<std::string>();
}

// The cast matters: isalnum is undefined for negative values, which the bytes of accented UTF-8
// letters become where char is signed.
bool IdentifierChar(char C) { return std::isalnum(static_cast<unsigned char>(C)) || C == '_'; }

// "F.CodigoEmpresa": names separated by dots.
bool IsColumn(std::string_view S) {
  // Refusing a dot at either end here leaves the loop only doubled dots to catch: "F.Codigo"
  // passes, "F..Codigo" stops at its second dot. It also ensures that front() below has a
  // character to read.
  if (S.empty() || S.front() == '.' || S.back() == '.') return false;
  bool PreviousPoint = false;
  for (char C : S) {
    if (C == '.') {
      if (PreviousPoint) return false;
      PreviousPoint = true;
    } else if (IdentifierChar(C)) {
      PreviousPoint = false;
    } else {
      return false;
    }
  }
  return !std::isdigit(static_cast<unsigned char>(S.front()));
}

// Columns separated by commas, each optionally followed by asc/desc.
bool IsOrder(const std::string& S) {
  std::size_t Start = 0;
  // The <= lets a trailing comma be seen: for "A," the second turn starts at 2, equal to the size,
  // and its empty item is refused as a column.
  while (Start <= S.size()) {
    std::size_t End = S.find(',', Start);
    if (End == std::string::npos) End = S.size();
    std::string Item = Trim(std::string_view(S).substr(Start, End - Start));
    // Item is already trimmed, so a space found here separates the column from its direction. All
    // that follows must be one word: "F.Nome desc" passes, "F.Nome desc x" does not.
    std::size_t Space = Item.find(' ');
    std::string Column = Item.substr(0, Space);
    if (!IsColumn(Column)) return false;
    if (Space != std::string::npos) {
      std::string Direction = Trim(std::string_view(Item).substr(Space));
      if (!SameText(Direction, "asc") && !SameText(Direction, "desc")) return false;
    }
    Start = End + 1;
  }
  return true;
}

}  // namespace

TReportDefinition LoadDefinition(const std::string& APath) {
  std::ifstream In(PathFromUtf8(APath), std::ios::binary);
  if (!In) throw Exception("Não foi possível ler a definição de relatório \"" + APath + "\": " + SystemReason(errno));
  json J;
  try {
    J = json::parse(In);
  } catch (const json::exception& E) {
    Fail(APath, "não é JSON válido: " + JsonSyntaxError(E));
  }
  if (!J.is_object()) Fail(APath, "deve ser um objeto JSON");
  TReportDefinition D;
  D.File = APath;
  D.Nome = Text(J, "name", APath, true);
  // The name must be read first, since it stands in for a missing title.
  D.Title = Text(J, "title", APath, false, D.Nome);
  D.Author = Text(J, "author", APath, false);
  const std::string Layout = Text(J, "layout", APath, true);
  std::filesystem::path LayoutPath = PathFromUtf8(Layout);
  // An absolute path would replace the definition's folder when joined below. The search for ".."
  // is on plain text, so a name such as "a..b.json" is refused too; subfolders are allowed.
  if (LayoutPath.is_absolute() || Layout.find("..") != std::string::npos) {
    Fail(APath, "o layout deve estar na pasta da definição");
  }
  D.LayoutFile = Utf8FromPath(PathFromUtf8(APath).parent_path() / LayoutPath);
  D.Plugin = Text(J, "plugin", APath, false);
  if (auto R = J.find("recordByRecord"); R != J.end()) {
    if (!R->is_boolean()) Fail(APath, "\"recordByRecord\" deve ser true ou false");
    D.RecordByRecord = R->get<bool>();
  }

  auto Q = J.find("mainQuery");
  if (Q == J.end() || !Q->is_object()) Fail(APath, "falta \"mainQuery\"");
  D.Query.Script = Text(*Q, "script", APath, true);
  D.Query.OrderBy = Text(*Q, "orderBy", APath, false);
  // An order left out or empty is accepted, but one made only of spaces fails, as its single item
  // trims to nothing.
  if (!D.Query.OrderBy.empty() && !IsOrder(D.Query.OrderBy)) {
    Fail(APath, "\"orderBy\" deve ser uma lista de colunas: \"" + D.Query.OrderBy + "\"");
  }
  if (auto F = Q->find("filters"); F != Q->end()) {
    if (!F->is_array()) Fail(APath, "\"filters\" deve ser uma lista");
    for (const auto& Item : *F) {
      if (!Item.is_object()) Fail(APath, "cada filtro deve ser um objeto");
      TQueryFilter Filter{Text(Item, "param", APath, true), Text(Item, "field", APath, true)};
      if (!IsColumn(Filter.Column)) Fail(APath, "coluna de filtro inválida \"" + Filter.Column + "\"");
      D.Query.Filters.push_back(std::move(Filter));
    }
  }

  if (auto B = J.find("bookmark"); B != J.end()) {
    if (!B->is_array() || B->empty()) Fail(APath, "\"bookmark\" deve ser uma lista de campos");
    for (const auto& Item : *B) {
      if (!Item.is_string() || Item.get<std::string>().empty())
        Fail(APath, "cada campo de \"bookmark\" deve ser um nome");
      D.Bookmark.push_back(Item.get<std::string>());
    }
  }
  D.Company = Text(J, "company", APath, false);
  if (auto N = J.find("fileNames"); N != J.end()) {
    if (!N->is_object() || N->empty()) Fail(APath, "\"fileNames\" deve ser um objeto de nomes e campos");
    // This json type keeps object keys sorted, so FileNames comes out in order of name, not in the
    // order written in the file.
    for (const auto& [Name, Field] : N->items()) {
      if (!Field.is_string() || Field.get<std::string>().empty() || Name.empty())
        Fail(APath, "cada nome de \"fileNames\" deve dar um campo");
      D.FileNames.emplace_back(Name, Field.get<std::string>());
    }
  }

  auto P = J.find("parameters");
  if (P == J.end() || !P->is_array()) Fail(APath, "falta a lista \"parameters\"");
  for (const auto& Item : *P) {
    if (!Item.is_object()) Fail(APath, "cada parâmetro deve ser um objeto");
    TParamDef Def;
    Def.Name = Text(Item, "name", APath, true);
    // The type TParamDef starts with serves as the default, and it goes through the check below
    // like a written one. That comparison is case-sensitive.
    Def.Type = Text(Item, "type", APath, false, Def.Type);
    Def.Default = Text(Item, "default", APath, false);
    Def.Caption = Text(Item, "caption", APath, false, Def.Name);
    Def.Editor = Text(Item, "editor", APath, false, Def.Editor);
    if (Def.Type != "text" && Def.Type != "integer" && Def.Type != "list" && Def.Type != "boolean") {
      Fail(APath, "tipo desconhecido \"" + Def.Type + "\" do parâmetro " + Def.Name);
    }
    D.Parameters.push_back(std::move(Def));
  }
  // Filters are read before the parameters, so their names can be matched only now; case is
  // ignored.
  for (const auto& Filter : D.Query.Filters) {
    bool Exists = false;
    for (const auto& Def : D.Parameters) Exists = Exists || SameText(Def.Name, Filter.Param);
    if (!Exists) Fail(APath, "o filtro usa o parâmetro " + Filter.Param + ", que não está definido");
  }
  return D;
}

TLayout LoadDefinitionLayout(const TReportDefinition& ADefinition) { return LoadLayout(ADefinition.LayoutFile); }

void CreateParameters(const TReportDefinition& ADefinition, TnpqPowerParam& AParams) {
  for (const TParamDef& Def : ADefinition.Parameters) AParams.Add(Def);
}

// One unsuitable item empties the whole result, even after earlier columns were collected: "F.A,
// F.B asc" gives F.A and F.B, while "F.A, F.B desc" gives nothing.
std::vector<std::string> OrderColumns(const TReportDefinition& ADefinition) {
  std::vector<std::string> Colunas;
  const std::string& S = ADefinition.Query.OrderBy;
  if (Trim(S).empty()) return Colunas;
  std::size_t Start = 0;
  while (Start <= S.size()) {
    std::size_t End = S.find(',', Start);
    if (End == std::string::npos) End = S.size();
    const std::string Item = Trim(std::string_view(S).substr(Start, End - Start));
    const std::size_t Space = Item.find(' ');
    // A descending column would need the comparison turned for it alone; such orders stay whole.
    if (Space != std::string::npos && !SameText(Trim(std::string_view(Item).substr(Space)), "asc")) return {};
    if (!IsColumn(Item.substr(0, Space))) return {};
    Colunas.push_back(Item.substr(0, Space));
    Start = End + 1;
  }
  return Colunas;
}

bool PrintsRecordByRecord(const TReportDefinition& ADefinition, const std::string& APluginPath) {
  if (!ADefinition.RecordByRecord || ADefinition.Plugin.empty()) return false;
  // The same plug-in wherever it is installed, and whatever its platform calls a library.
  std::string Stem = Utf8FromPath(PathFromUtf8(APluginPath).stem());
  // For the plug-in "ficha", "libficha.so" has the stem "libficha" and is cut to "ficha". When the
  // definition's own name starts with "lib", the prefix stays, or the two could not match.
  if (Stem.rfind("lib", 0) == 0 && !SameText(ADefinition.Plugin.substr(0, 3), "lib")) Stem.erase(0, 3);
  return SameText(Stem, ADefinition.Plugin);
}

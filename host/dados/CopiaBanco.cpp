// The table copy and the backend operations every engine can do the plain way.
#include "CopiaBanco.h"

#include <cctype>

#include "../rtl/SysUtils.h"

namespace {
// Accepts a name that is not empty, does not begin with a digit and holds nothing but
// alphanumerics and underscores. The casts to unsigned char matter because the character functions
// are undefined for negative char values, which bytes of accented letters can be.
bool NomeSimples(const std::string& ANome) {
  if (ANome.empty() || std::isdigit(static_cast<unsigned char>(ANome[0]))) return false;
  for (char C : ANome)
    if (!std::isalnum(static_cast<unsigned char>(C)) && C != '_') return false;
  return true;
}

// Names cannot be bound as parameters, so they are joined into the SQL text; each passes through
// here before its statement is prepared or run.
void ExigirNome(const std::string& ANome) {
  if (!NomeSimples(ANome)) throw EDatabaseError("nome de tabela ou coluna inválido: " + ANome);
}
}  // namespace

// Preparing the query is the test and it is not executed. An EDatabaseError from Prepare becomes
// false, whereas a malformed name throws, because ExigirNome stands outside the try.
bool ISqlBackend::HasTable(const std::string& ANome) {
  ExigirNome(ANome);
  try {
    Prepare("select * from " + ANome + " where 0 = 1");
    return true;
  } catch (const EDatabaseError&) {
    return false;
  }
}

// Prepares one insert and runs it for each row AProxima delivers, until it returns false. For
// columns A and B the text ends in "(A, B) values (?, ?)".
void ISqlBackend::InsertRows(const std::string& ATabela, const std::vector<std::string>& AColunas,
                             const std::function<bool(std::vector<Variant>&)>& AProxima) {
  ExigirNome(ATabela);
  std::string LSql = "insert into " + ATabela + " (";
  std::string LMarcas;
  for (std::size_t I = 0; I < AColunas.size(); ++I) {
    ExigirNome(AColunas[I]);
    LSql += (I ? ", " : "") + AColunas[I];
    LMarcas += I ? ", ?" : "?";
  }
  LSql += ") values (" + LMarcas + ")";
  const auto LStmt = Prepare(LSql);
  std::vector<Variant> LLinha;
  while (AProxima(LLinha)) {
    for (std::size_t I = 0; I < LLinha.size(); ++I) LStmt->Bind(static_cast<int>(I), LLinha[I]);
    LStmt->Execute();
  }
}

std::vector<std::string> TabelasDoSchema(const std::string& ASchema) {
  std::vector<std::string> LTabelas;
  // The search runs on an upper-case copy while names are cut from ASchema, so they keep their
  // case; this relies on UpperCase keeping every byte position.
  const std::string LMaiusculo = UpperCase(ASchema);
  const std::string KChave = "CREATE TABLE";
  for (std::size_t P = LMaiusculo.find(KChave); P != std::string::npos; P = LMaiusculo.find(KChave, P + 1)) {
    // Only at the start of a line: a comment may mention the words.
    if (P > 0 && LMaiusculo[P - 1] != '\n') continue;
    std::size_t I = P + KChave.size();
    while (I < ASchema.size() && std::isspace(static_cast<unsigned char>(ASchema[I]))) ++I;
    std::size_t F = I;
    while (F < ASchema.size() && (std::isalnum(static_cast<unsigned char>(ASchema[F])) || ASchema[F] == '_')) ++F;
    if (F > I) LTabelas.push_back(ASchema.substr(I, F - I));
  }
  return LTabelas;
}

void CopiarTabelas(ISqlBackend& AOrigem, ISqlBackend& ADestino, const std::vector<std::string>& ATabelas) {
  // The schema itself may fill code tables; the copy brings them too, so what was there goes first,
  // referring tables before the ones they refer to.
  for (auto T = ATabelas.rbegin(); T != ATabelas.rend(); ++T) {
    ExigirNome(*T);
    ADestino.ExecuteScript("delete from " + *T);
  }
  for (const std::string& LTabela : ATabelas) {
    ExigirNome(LTabela);
    const auto LLeitura = AOrigem.Prepare("select * from " + LTabela);
    std::vector<std::string> LColunas;
    // Naming the source's columns in the insert pairs values by name, whatever the column order in
    // the destination.
    for (const TColunaSQL& C : LLeitura->Columns()) LColunas.push_back(C.Nome);
    LLeitura->Execute();
    const std::size_t N = LColunas.size();
    ADestino.InsertRows(LTabela, LColunas, [&LLeitura, N](std::vector<Variant>& ALinha) {
      if (!LLeitura->Fetch()) return false;
      ALinha.resize(N);
      for (std::size_t I = 0; I < N; ++I) ALinha[I] = LLeitura->ColumnValue(static_cast<int>(I));
      return true;
    });
  }
}

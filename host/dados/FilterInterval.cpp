// Code lists of the parameter form ("1;2;5-9") read as numbers and ranges: as an SQL condition
// built only from validated digits (FilterInterval) and as a membership test (BitLigado).
// The list is user input; nothing of it reaches SQL text but the digits of numbers it parsed to.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "../rtl/SysUtils.h"
#include "SQL.h"

namespace {

bool Branco(char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n'; }

std::string_view Aparar(std::string_view S) {
  while (!S.empty() && Branco(S.front())) S.remove_prefix(1);
  while (!S.empty() && Branco(S.back())) S.remove_suffix(1);
  return S;
}

struct TFaixa {
  std::int64_t De, Ate;
};

// Digits only (no sign: "-" is the range mark), within 32 bits as the code columns are.
bool LerCodigo(std::string_view S, std::int64_t& AValor) {
  S = Aparar(S);
  if (S.empty() || S.size() > 10) return false;
  for (char C : S)
    if (C < '0' || C > '9') return false;
  std::from_chars(S.data(), S.data() + S.size(), AValor);
  return AValor <= INT32_MAX;
}

enum class TLeitura { Vazio, Valido, Invalido, Invertido };

TLeitura LerItem(std::string_view AItem, TFaixa& AFaixa) {
  AItem = Aparar(AItem);
  if (AItem.empty()) return TLeitura::Vazio;
  std::size_t Traco = AItem.find('-');
  if (Traco == std::string_view::npos) {
    if (!LerCodigo(AItem, AFaixa.De)) return TLeitura::Invalido;
    AFaixa.Ate = AFaixa.De;
    return TLeitura::Valido;
  }
  if (!LerCodigo(AItem.substr(0, Traco), AFaixa.De) || !LerCodigo(AItem.substr(Traco + 1), AFaixa.Ate))
    return TLeitura::Invalido;
  return AFaixa.De <= AFaixa.Ate ? TLeitura::Valido : TLeitura::Invertido;
}

template <class F>
void ParaCadaItem(std::string_view ALista, F AFazer) {
  std::size_t Inicio = 0;
  while (Inicio <= ALista.size()) {
    std::size_t Fim = ALista.find(';', Inicio);
    if (Fim == std::string_view::npos) Fim = ALista.size();
    AFazer(ALista.substr(Inicio, Fim - Inicio));
    Inicio = Fim + 1;
  }
}

// An identifier, optionally qualified by a table alias ("GC.TIPOGRCS"). The field name is the
// program's, but it is spliced into SQL, so it is held to that shape as well.
bool NomeDeCampo(std::string_view S) {
  if (S.empty() || S.front() == '.' || S.back() == '.') return false;
  bool InicioDeParte = true;
  for (char C : S) {
    const bool Letra = (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_';
    const bool Digito = C >= '0' && C <= '9';
    if (C == '.') {
      if (InicioDeParte) return false;
      InicioDeParte = true;
    } else if (Letra || (Digito && !InicioDeParte)) {
      InicioDeParte = false;
    } else {
      return false;
    }
  }
  return true;
}

// SQLite parses "a OR b OR c ..." into a tree as deep as the list is long and refuses one
// deeper than 1000; halving the list at each level keeps a few thousand ranges about 12 deep.
std::string OuEquilibrado(const std::vector<std::string>& ATermos, std::size_t ADe, std::size_t AAte) {
  if (AAte - ADe == 1) return ATermos.size() == 1 ? "(" + ATermos[ADe] + ")" : ATermos[ADe];
  if (AAte - ADe <= 8) {
    std::string R = "(";
    for (std::size_t I = ADe; I < AAte; ++I) R += (I > ADe ? " OR " : "") + ATermos[I];
    return R + ")";
  }
  const std::size_t Meio = ADe + (AAte - ADe) / 2;
  return "(" + OuEquilibrado(ATermos, ADe, Meio) + " OR " + OuEquilibrado(ATermos, Meio, AAte) + ")";
}

}  // namespace

std::string FilterInterval(const std::vector<std::string>& ACampos, const std::string& ALista,
                           const std::vector<int>& ATipos, bool AIncluirAnd, int ATipoLista) {
  if (ACampos.empty() || !NomeDeCampo(ACampos[0]))
    throw EConvertError("Nome de campo inválido para o filtro: " + Citar(ACampos.empty() ? std::string() : ACampos[0]));
  const std::string& Campo = ACampos[0];
  if (ATipos.empty() || ATipos[0] != 1)
    throw EConvertError("Tipo de campo não suportado no filtro de " + Campo + ": só códigos inteiros (1)");
  if (ATipoLista != 0 && ATipoLista != 3)
    throw EConvertError("Tipo de lista não suportado no filtro de " + Campo + ": " + std::to_string(ATipoLista));

  std::vector<TFaixa> Faixas;
  ParaCadaItem(ALista, [&](std::string_view AItem) {
    TFaixa F{};
    switch (LerItem(AItem, F)) {
      case TLeitura::Vazio:
        return;
      case TLeitura::Valido:
        Faixas.push_back(F);
        return;
      case TLeitura::Invertido:
        throw EConvertError("Faixa invertida na lista de códigos de " + Campo + ": " + Citar(Aparar(AItem)));
      case TLeitura::Invalido:
        throw EConvertError("Item inválido na lista de códigos de " + Campo + ": " + Citar(Aparar(AItem)));
    }
  });
  if (Faixas.empty()) return std::string();

  // Sorted, overlaps merged: a short condition whatever the user repeated, and a stable text.
  std::sort(Faixas.begin(), Faixas.end(), [](const TFaixa& A, const TFaixa& B) {
    return A.De != B.De ? A.De < B.De : A.Ate < B.Ate;
  });
  std::vector<TFaixa> Unidas;
  for (const TFaixa& F : Faixas) {
    // A range also takes in what touches it ("1-5;6-9" is 1-9, "1-5;6" is 1-6); lone codes stay
    // in the IN list.
    const bool Toca = !Unidas.empty() && F.De == Unidas.back().Ate + 1 && (F.De != F.Ate || Unidas.back().De != Unidas.back().Ate);
    if (!Unidas.empty() && (F.De <= Unidas.back().Ate || Toca)) Unidas.back().Ate = std::max(Unidas.back().Ate, F.Ate);
    else Unidas.push_back(F);
  }
  std::string Codigos;
  std::vector<std::string> Termos;
  for (const TFaixa& F : Unidas) {
    if (F.De == F.Ate) {
      Codigos += (Codigos.empty() ? "" : ",") + std::to_string(F.De);
    } else {
      Termos.push_back(Campo + " BETWEEN " + std::to_string(F.De) + " AND " + std::to_string(F.Ate));
    }
  }
  if (!Codigos.empty()) Termos.insert(Termos.begin(), Campo + " IN (" + Codigos + ")");
  return (AIncluirAnd ? " AND " : "") + OuEquilibrado(Termos, 0, Termos.size());
}

bool BitLigado(std::string_view ALista, int ACodigo) {
  bool Achou = false;
  ParaCadaItem(ALista, [&](std::string_view AItem) {
    TFaixa F{};
    if (!Achou && LerItem(AItem, F) == TLeitura::Valido) Achou = F.De <= ACodigo && ACodigo <= F.Ate;
  });
  return Achou;
}

// nFormatStr: formats a value with a mask of items separated by ";" (the language is described in
// nFormatStr.md beside this file). A mask is checked whole before the value is looked at, so a bad
// mask fails the same way for every value, null included.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "../rtl/DateUtils.h"
#include "../rtl/SysUtils.h"
#include "Rotinas.h"

namespace {

enum class TTipo { Nenhum, Real, HoraMinuto, Data };

struct TMascara {
  TTipo Tipo = TTipo::Nenhum;
  int Inteiros = -1;  // TR(i,d)
  int Decimais = -1;
  bool Editado = true;  // ED (default) maps picture separators to the locale; EL writes them as they stand
  std::optional<std::string> Figura;
  std::optional<std::string> SeparadorData;  // CDT=
};

[[noreturn]] void Falha(std::string_view AMascara, std::string_view AItem, std::string_view AMotivo) {
  throw EConvertError("Máscara de formatação inválida \"" + std::string(AMascara) + "\": item \"" +
                      std::string(AItem) + "\" (" + std::string(AMotivo) + ")");
}

bool Branco(char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n'; }

std::string_view Aparar(std::string_view S) {
  while (!S.empty() && Branco(S.front())) S.remove_prefix(1);
  while (!S.empty() && Branco(S.back())) S.remove_suffix(1);
  return S;
}

// ";" inside a picture's parentheses does not end an item.
std::vector<std::string_view> Itens(std::string_view AMascara) {
  std::vector<std::string_view> R;
  int Nivel = 0;
  std::size_t Inicio = 0;
  for (std::size_t I = 0; I <= AMascara.size(); ++I) {
    if (I == AMascara.size() || (AMascara[I] == ';' && Nivel == 0)) {
      std::string_view Item = Aparar(AMascara.substr(Inicio, I - Inicio));
      if (!Item.empty()) R.push_back(Item);
      Inicio = I + 1;
    } else if (AMascara[I] == '(') {
      ++Nivel;
    } else if (AMascara[I] == ')' && Nivel > 0) {
      --Nivel;
    }
  }
  return R;
}

bool LerInteiro(std::string_view S, int& AValor) {
  S = Aparar(S);
  if (S.empty() || S.size() > 2) return false;
  auto [P, Erro] = std::from_chars(S.data(), S.data() + S.size(), AValor);
  return Erro == std::errc() && P == S.data() + S.size();
}

// Flags are layout hints (justification, sign placement, padding): the text is never padded and a
// negative always gets a leading "-", but an unknown flag is a typo worth reporting.
bool FlagConhecida(std::string_view F) {
  static constexpr std::string_view Conhecidas[] = {"SM", "SL", "JD", "JT", "PL"};
  for (auto C : Conhecidas)
    if (F == C) return true;
  return false;
}

TMascara Analisar(std::string_view AMascara) {
  TMascara M;
  for (std::string_view Item : Itens(AMascara)) {
    if (Item.starts_with("MP(")) {
      if (!Item.ends_with(")")) Falha(AMascara, Item, "falta \")\"");
      if (M.Figura) Falha(AMascara, Item, "figura repetida");
      M.Figura = std::string(Item.substr(3, Item.size() - 4));
      if (M.Figura->empty()) Falha(AMascara, Item, "figura vazia");
    } else if (Item.starts_with("CDT=")) {
      M.SeparadorData = std::string(Item.substr(4));
    } else if (Item.front() == 'T') {
      if (M.Tipo != TTipo::Nenhum) Falha(AMascara, Item, "tipo repetido");
      if (Item == "THM") {
        M.Tipo = TTipo::HoraMinuto;
      } else if (Item == "TD") {
        M.Tipo = TTipo::Data;
      } else if (Item.starts_with("TR(") && Item.ends_with(")")) {
        std::string_view Args = Item.substr(3, Item.size() - 4);
        std::size_t V = Args.find(',');
        if (V == std::string_view::npos || !LerInteiro(Args.substr(0, V), M.Inteiros) ||
            !LerInteiro(Args.substr(V + 1), M.Decimais) || M.Inteiros < 1 || M.Decimais < 0)
          Falha(AMascara, Item, "esperado TR(inteiros,decimais)");
        M.Tipo = TTipo::Real;
      } else {
        Falha(AMascara, Item, "tipo desconhecido");
      }
    } else if (Item.front() == 'A') {
      if (Item != "AL" && Item != "AR" && Item != "AC") Falha(AMascara, Item, "alinhamento desconhecido");
    } else if (Item.front() == 'E') {
      if (Item == "ED") M.Editado = true;
      else if (Item == "EL") M.Editado = false;
      else Falha(AMascara, Item, "edição desconhecida");
    } else if (Item.front() == 'F') {
      std::string_view Resto = Item.substr(1);
      while (true) {
        std::size_t V = Resto.find(',');
        std::string_view F = Aparar(Resto.substr(0, V));
        if (!FlagConhecida(F)) Falha(AMascara, Item, "indicador desconhecido \"" + std::string(F) + "\"");
        if (V == std::string_view::npos) break;
        Resto = Resto.substr(V + 1);
      }
    } else {
      Falha(AMascara, Item, "item desconhecido");
    }
  }
  if (M.Tipo == TTipo::Nenhum) Falha(AMascara, AMascara, "falta o tipo (TR, THM ou TD)");
  if (M.SeparadorData && M.Tipo != TTipo::Data) Falha(AMascara, "CDT=" + *M.SeparadorData, "só vale para datas");
  return M;
}

// The decimal digits of |AValor| rounded half away from zero to ADecimais places. Rounds the
// shortest text that reads back as the same double, so 1.005 or 0.1+0.2 round as a person expects.
struct TDecimal {
  bool Negativo = false;
  std::string Inteiro;  // no leading zeros; "0" for zero
  std::string Fracao;   // exactly ADecimais digits
};

TDecimal Arredondar(double AValor, int ADecimais) {
  if (!std::isfinite(AValor)) throw EConvertError("Valor não numérico para a máscara: " + FloatToStr(AValor));
  char Buf[400];
  auto [Fim, Erro] = std::to_chars(Buf, Buf + sizeof Buf, std::fabs(AValor), std::chars_format::fixed);
  if (Erro != std::errc()) throw EConvertError("Valor fora do alcance da máscara");
  std::string_view T(Buf, static_cast<std::size_t>(Fim - Buf));
  std::size_t Ponto = T.find('.');
  std::string Int(T.substr(0, Ponto));
  std::string Fr = Ponto == std::string_view::npos ? std::string() : std::string(T.substr(Ponto + 1));
  bool Sobe = Fr.size() > static_cast<std::size_t>(ADecimais) && Fr[static_cast<std::size_t>(ADecimais)] >= '5';
  Fr.resize(static_cast<std::size_t>(ADecimais), '0');
  std::string Digitos = Int + Fr;
  if (Sobe) {
    int I = static_cast<int>(Digitos.size()) - 1;
    while (I >= 0 && Digitos[static_cast<std::size_t>(I)] == '9') Digitos[static_cast<std::size_t>(I--)] = '0';
    if (I < 0) Digitos.insert(Digitos.begin(), '1');
    else ++Digitos[static_cast<std::size_t>(I)];
  }
  TDecimal R;
  R.Fracao = Digitos.substr(Digitos.size() - static_cast<std::size_t>(ADecimais));
  R.Inteiro = Digitos.substr(0, Digitos.size() - static_cast<std::size_t>(ADecimais));
  std::size_t Zeros = R.Inteiro.find_first_not_of('0');
  R.Inteiro = Zeros == std::string::npos ? "0" : R.Inteiro.substr(Zeros);
  R.Negativo = AValor < 0 && Digitos.find_first_not_of('0') != std::string::npos;
  return R;
}

// A numeric picture split at its decimal separator; slots are '9', 'Z' and '.'.
struct TFiguraNumero {
  std::string Inteiro, Fracao;
  int DigitosInteiros = 0, DigitosDecimais = 0;
  int MinimoInteiros = 0;  // digits kept even when leading zeros: from the leftmost Z
  bool Milhares = false;
};

TFiguraNumero FiguraNumero(std::string_view AMascara, const std::string& AFigura) {
  TFiguraNumero F;
  std::size_t Virgula = AFigura.find(',');
  if (Virgula != std::string::npos && AFigura.find(',', Virgula + 1) != std::string::npos)
    Falha(AMascara, "MP(" + AFigura + ")", "mais de um separador decimal");
  F.Inteiro = AFigura.substr(0, Virgula);
  F.Fracao = Virgula == std::string::npos ? std::string() : AFigura.substr(Virgula + 1);
  for (char C : F.Fracao)
    if (C != '9' && C != 'Z') Falha(AMascara, "MP(" + AFigura + ")", "só 9 e Z depois da vírgula");
  F.DigitosDecimais = static_cast<int>(F.Fracao.size());
  int DesdeDireita = 0;
  for (std::size_t I = F.Inteiro.size(); I-- > 0;) {
    char C = F.Inteiro[I];
    if (C == '9' || C == 'Z') {
      ++DesdeDireita;
      if (C == 'Z') F.MinimoInteiros = DesdeDireita;
    } else if (C == '.') {
      F.Milhares = true;
    } else {
      Falha(AMascara, "MP(" + AFigura + ")", std::string("caractere \"") + C + "\" numa figura numérica");
    }
  }
  F.DigitosInteiros = DesdeDireita;
  if (F.DigitosInteiros == 0 && F.DigitosDecimais == 0) Falha(AMascara, "MP(" + AFigura + ")", "nenhum dígito");
  return F;
}

std::string FormatarReal(std::string_view AMascara, const TMascara& M, double AValor) {
  std::string Figura;
  if (M.Figura) {
    Figura = *M.Figura;
  } else {
    // Without a picture TR(i,d) stands for i grouped digits, the units always shown, d decimals.
    for (int I = M.Inteiros; I > 0; --I) {
      Figura += I == 1 ? 'Z' : '9';
      if (I > 1 && (I - 1) % 3 == 0) Figura += '.';
    }
    if (M.Decimais > 0) Figura += ',' + std::string(static_cast<std::size_t>(M.Decimais), 'Z');
  }
  TFiguraNumero F = FiguraNumero(AMascara, Figura);
  if (M.Figura && (F.DigitosInteiros != M.Inteiros || F.DigitosDecimais != M.Decimais))
    Falha(AMascara, "MP(" + Figura + ")", "não confere com TR(" + std::to_string(M.Inteiros) + "," +
                                             std::to_string(M.Decimais) + ")");
  const char Milhar = M.Editado ? FormatSettings().ThousandSeparator : '.';
  const char Decimal = M.Editado ? FormatSettings().DecimalSeparator : ',';

  TDecimal D = Arredondar(AValor, F.DigitosDecimais);
  std::string Digitos = D.Inteiro == "0" ? std::string() : D.Inteiro;
  if (static_cast<int>(Digitos.size()) < F.MinimoInteiros)
    Digitos.insert(0, static_cast<std::size_t>(F.MinimoInteiros) - Digitos.size(), '0');

  std::string Texto;
  if (static_cast<int>(Digitos.size()) > F.DigitosInteiros) {
    // The picture has no room for every digit: all are written, grouped by three when the picture
    // groups thousands, so a value is never cut short.
    const std::size_t N = Digitos.size();
    for (std::size_t I = 0; I < N; ++I) {
      if (F.Milhares && I > 0 && (N - I) % 3 == 0) Texto += Milhar;
      Texto += Digitos[I];
    }
  } else {
    // Right to left through the picture; a separator is written only with a digit to its left.
    std::string Inv;
    std::size_t Resta = Digitos.size();
    for (std::size_t I = F.Inteiro.size(); I-- > 0 && Resta > 0;) {
      if (F.Inteiro[I] == '.') Inv += Milhar;
      else Inv += Digitos[--Resta];
    }
    Texto.assign(Inv.rbegin(), Inv.rend());
  }
  // Decimals: a 9 drops a trailing zero, a Z always shows.
  std::string Fr = D.Fracao;
  std::size_t Manter = Fr.size();
  while (Manter > 0 && F.Fracao[Manter - 1] == '9' && Fr[Manter - 1] == '0') --Manter;
  Fr.resize(Manter);
  if (!Fr.empty()) Texto += Decimal + Fr;
  if (Texto.empty()) Texto = "0";
  return (D.Negativo ? "-" : "") + Texto;
}

// Hours times 60 on the decimal amount the value stands for (32.925 h is 1975.5 min, rounded up),
// not on the binary product (1975.4999...), as the number masks round on the decimal amount.
TDecimal MinutosDecimais(double AHoras) {
  if (!std::isfinite(AHoras)) throw EConvertError("Valor não numérico para a máscara: " + FloatToStr(AHoras));
  char Buf[400];
  auto [Fim, Erro] = std::to_chars(Buf, Buf + sizeof Buf, std::fabs(AHoras), std::chars_format::fixed);
  if (Erro != std::errc()) throw EConvertError("Valor fora do alcance da máscara");
  std::string_view T(Buf, static_cast<std::size_t>(Fim - Buf));
  const std::size_t Ponto = T.find('.');
  std::string Digitos(T.substr(0, Ponto));
  std::size_t Casas = 0;
  if (Ponto != std::string_view::npos) {
    Digitos += T.substr(Ponto + 1);
    Casas = T.size() - Ponto - 1;
  }
  // Digitos * 60, right to left.
  std::string Produto;
  int Vai = 0;
  for (std::size_t I = Digitos.size(); I-- > 0;) {
    const int V = (Digitos[I] - '0') * 60 + Vai;
    Produto.insert(Produto.begin(), static_cast<char>('0' + V % 10));
    Vai = V / 10;
  }
  for (; Vai > 0; Vai /= 10) Produto.insert(Produto.begin(), static_cast<char>('0' + Vai % 10));
  if (Produto.size() <= Casas) Produto.insert(0, Casas - Produto.size() + 1, '0');
  std::string Inteiro = Produto.substr(0, Produto.size() - Casas);
  if (Casas > 0 && Produto[Produto.size() - Casas] >= '5') {
    std::size_t I = Inteiro.size();
    while (I > 0 && Inteiro[I - 1] == '9') Inteiro[--I] = '0';
    if (I == 0) Inteiro.insert(Inteiro.begin(), '1');
    else ++Inteiro[I - 1];
  }
  TDecimal R;
  const std::size_t Zeros = Inteiro.find_first_not_of('0');
  R.Inteiro = Zeros == std::string::npos ? "0" : Inteiro.substr(Zeros);
  R.Negativo = AHoras < 0 && R.Inteiro != "0";
  return R;
}

bool EhLiteral(char C) { return !((C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9')); }

std::string FormatarHoras(std::string_view AMascara, const TMascara& M, double AHoras) {
  const std::string Figura = M.Figura.value_or("HH:NN");
  const std::string Item = "MP(" + Figura + ")";
  std::size_t H0 = Figura.find('H');
  std::size_t H1 = Figura.find_first_not_of('H', H0);
  std::size_t N0 = Figura.find('N');
  std::size_t N1 = Figura.find_first_not_of('N', N0);
  if (H0 == std::string::npos || Figura.find('H', H1) != std::string::npos || N0 == std::string::npos ||
      Figura.find('N', N1) != std::string::npos || (N1 == std::string::npos ? Figura.size() : N1) - N0 != 2)
    Falha(AMascara, Item, "esperado um grupo de H e um NN");
  for (char C : Figura)
    if (C != 'H' && C != 'N' && !EhLiteral(C)) Falha(AMascara, Item, std::string("caractere \"") + C + "\"");

  TDecimal Minutos = MinutosDecimais(AHoras);
  // Minutes of any realistic workload fit easily; the text length guards absurd values.
  if (Minutos.Inteiro.size() > 15) throw EConvertError("Horas fora do alcance da máscara: " + FloatToStr(AHoras));
  std::int64_t Total = 0;
  for (char C : Minutos.Inteiro) Total = Total * 10 + (C - '0');
  std::string Horas = std::to_string(Total / 60);
  std::size_t Largura = std::min<std::size_t>(2, (H1 == std::string::npos ? Figura.size() : H1) - H0);
  if (Horas.size() < Largura) Horas.insert(0, Largura - Horas.size(), '0');
  std::string Min = std::to_string(Total % 60);
  if (Min.size() < 2) Min.insert(0, 1, '0');

  std::string Texto = Minutos.Negativo ? "-" : "";
  for (std::size_t I = 0; I < Figura.size(); ++I) {
    if (I == H0) Texto += Horas;
    else if (I == N0) Texto += Min;
    else if (Figura[I] == 'H' || Figura[I] == 'N') continue;
    else if (Figura[I] == ':' && M.Editado) Texto += FormatSettings().TimeSeparator;
    else Texto += Figura[I];
  }
  return Texto;
}

std::string Digitos(int AValor, std::size_t ALargura) {
  std::string S = std::to_string(AValor);
  if (S.size() < ALargura) S.insert(0, ALargura - S.size(), '0');
  return S;
}

std::string FormatarData(std::string_view AMascara, const TMascara& M, TDateTime AData) {
  const std::string Figura = M.Figura.value_or("DD/MM/CCYY");
  std::string Separador = M.SeparadorData.value_or(
      M.Editado ? std::string(1, FormatSettings().DateSeparator) : std::string("/"));
  int Ano = 0, Mes = 0, Dia = 0;
  DecodeDate(AData, Ano, Mes, Dia);
  std::string Texto;
  std::string_view F = Figura;
  while (!F.empty()) {
    if (F.starts_with("CCYY")) {
      Texto += Digitos(Ano, 4);
      F.remove_prefix(4);
    } else if (F.starts_with("YY")) {
      Texto += Digitos(Ano % 100, 2);
      F.remove_prefix(2);
    } else if (F.starts_with("MM")) {
      Texto += Digitos(Mes, 2);
      F.remove_prefix(2);
    } else if (F.starts_with("DD")) {
      Texto += Digitos(Dia, 2);
      F.remove_prefix(2);
    } else if (F.front() == '/') {
      Texto += Separador;
      F.remove_prefix(1);
    } else if (EhLiteral(F.front())) {
      Texto += F.front();
      F.remove_prefix(1);
    } else {
      Falha(AMascara, "MP(" + Figura + ")", "esperado DD, MM, CCYY ou YY");
    }
  }
  return Texto;
}

}  // namespace

std::string nFormatStr(std::string_view AMascara, const Variant& AValor) {
  const TMascara M = Analisar(AMascara);
  // Validate the picture even for a null value, so a bad mask never hides behind empty data.
  switch (M.Tipo) {
    case TTipo::Real:
      if (AValor.IsNull()) {
        FormatarReal(AMascara, M, 0.0);
        return std::string();
      }
      return FormatarReal(AMascara, M, AValor.AsFloat());
    case TTipo::HoraMinuto:
      if (AValor.IsNull()) {
        FormatarHoras(AMascara, M, 0.0);
        return std::string();
      }
      // A time of day counts in days; the hours mask works in hours.
      if (AValor.Kind() == Variant::TKind::DateTime) return FormatarHoras(AMascara, M, AValor.AsDateTime() * 24.0);
      return FormatarHoras(AMascara, M, AValor.AsFloat());
    case TTipo::Data:
      if (AValor.IsNull()) {
        FormatarData(AMascara, M, 0.0);
        return std::string();
      }
      return FormatarData(AMascara, M, AValor.AsDateTime());
    case TTipo::Nenhum:
      break;
  }
  return std::string();
}

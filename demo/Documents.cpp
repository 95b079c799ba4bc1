// Check digits: Receita Federal for the CPF (Instrução Normativa RFB nº 1.548/2015) and the CNPJ
// (Instrução Normativa RFB nº 2.119/2022), both modulo 11; Caixa Econômica Federal for the PIS; for the voter registration the
// Tribunal Superior Eleitoral (Resolução TSE nº 21.538/2003, the roll's number with the state code
// and two modulo-11 digits, São Paulo and Minas Gerais writing 1 where the remainder is 0).
#include "Documents.h"

#include <array>
#include <cstring>

namespace demo {

namespace {

int Mod11(const std::string& ADigits, const int* AWeights) {
  int LSum = 0;
  for (std::size_t I = 0; I < ADigits.size(); ++I) LSum += (ADigits[I] - '0') * AWeights[I];
  const int LRest = LSum % 11;
  return LRest < 2 ? 0 : 11 - LRest;
}

// Codes of the states in the voter registration number, in the TSE's order.
constexpr std::array<const char*, 27> KVoterCardUf{"SP", "MG", "RJ", "RS", "BA", "PR", "CE", "PE", "SC",
                                                   "GO", "MA", "PB", "PA", "ES", "PI", "RN", "AL", "MT",
                                                   "MS", "DF", "SE", "AM", "RO", "AC", "AP", "RR", "TO"};

}  // namespace

std::string Cpf(const std::string& ABase9) {
  static constexpr int KP1[] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
  static constexpr int KP2[] = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
  std::string L = ABase9;
  L += char('0' + Mod11(L, KP1));
  L += char('0' + Mod11(L, KP2));
  return L.substr(0, 3) + "." + L.substr(3, 3) + "." + L.substr(6, 3) + "-" + L.substr(9, 2);
}

std::string Pis(const std::string& ABase10) {
  static constexpr int KP[] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  int LSum = 0;
  for (int I = 0; I < 10; ++I) LSum += (ABase10[static_cast<std::size_t>(I)] - '0') * KP[I];
  int LDigit = 11 - LSum % 11;
  if (LDigit >= 10) LDigit = 0;
  const std::string L = ABase10 + char('0' + LDigit);
  return L.substr(0, 3) + "." + L.substr(3, 5) + "." + L.substr(8, 2) + "-" + L.substr(10, 1);
}

std::string Cnpj(const std::string& ARoot8, int ABranch) {
  std::string LBranch = std::to_string(ABranch);
  std::string L = ARoot8 + std::string(4 - LBranch.size(), '0') + LBranch;
  static constexpr int KP1[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  static constexpr int KP2[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  L += char('0' + Mod11(L, KP1));
  L += char('0' + Mod11(L, KP2));
  return L.substr(0, 2) + "." + L.substr(2, 3) + "." + L.substr(5, 3) + "/" + L.substr(8, 4) + "-" + L.substr(12, 2);
}

std::string VoterCardUfCode(const std::string& AUf) {
  for (std::size_t I = 0; I < KVoterCardUf.size(); ++I)
    if (AUf == KVoterCardUf[I]) return std::string(1, char('0' + (I + 1) / 10)) + char('0' + (I + 1) % 10);
  return "";
}

std::string VoterCard(const std::string& ASequence8, const std::string& AUf) {
  const std::string LUf = VoterCardUfCode(AUf);
  if (LUf.empty()) return "";
  const bool LSpMg = LUf == "01" || LUf == "02";
  int LSum = 0;
  for (int I = 0; I < 8; ++I) LSum += (ASequence8[static_cast<std::size_t>(I)] - '0') * (I + 2);
  int LRest = LSum % 11;
  const int LCheckDigit1 = LRest == 10 ? 0 : (LRest == 0 && LSpMg) ? 1 : LRest;
  LRest = ((LUf[0] - '0') * 7 + (LUf[1] - '0') * 8 + LCheckDigit1 * 9) % 11;
  const int LCheckDigit2 = LRest == 10 ? 0 : (LRest == 0 && LSpMg) ? 1 : LRest;
  const std::string L = ASequence8 + LUf + char('0' + LCheckDigit1) + char('0' + LCheckDigit2);
  return L.substr(0, 4) + " " + L.substr(4, 4) + " " + L.substr(8, 4);
}

}  // namespace demo

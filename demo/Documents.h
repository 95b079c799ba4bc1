// Brazilian document numbers with their check digits, formatted as the payroll stores them. Each
// takes the base digits (drawn by the caller) and adds the digits the issuing body's rule gives.
#pragma once
#include <string>

namespace demo {

std::string Cpf(const std::string& ABase9);                // "123.456.789-09"
std::string Pis(const std::string& ABase10);               // "123.45678.90-1"
std::string Cnpj(const std::string& ARoot8, int ABranch);  // "12.345.678/0001-90"
// Voter registration: eight digits of sequence, the two-digit code of the state of the electoral
// roll, two check digits; "1234 5678 0606". Empty text for a state without a code.
std::string VoterCard(const std::string& ASequence8, const std::string& AUf);
std::string VoterCardUfCode(const std::string& AUf);  // "06" for "PR"; empty when unknown

}  // namespace demo

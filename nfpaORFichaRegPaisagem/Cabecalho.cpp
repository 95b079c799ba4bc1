// Header fields of the record: address, hazard percentages, schedule texts, salary in words, age.
#include "Contexto.h"
#include "nfpaORFichaRegPaisagem.h"

std::string TnfpaORFichaRegPaisagem::MontarEnderecoCompleto() { return {}; }
std::string TnfpaORFichaRegPaisagem::EnderecoTipoLograd() { return {}; }
std::string TnfpaORFichaRegPaisagem::EnderecoLogradouro() { return {}; }
std::string TnfpaORFichaRegPaisagem::EnderecoNumero() { return {}; }
std::string TnfpaORFichaRegPaisagem::EnderecoComplemento() { return {}; }
std::string TnfpaORFichaRegPaisagem::EnderecoBairro() { return {}; }
std::string TnfpaORFichaRegPaisagem::EnderecoMunicipio() { return {}; }
std::string TnfpaORFichaRegPaisagem::EnderecoEstado() { return {}; }
std::string TnfpaORFichaRegPaisagem::EnderecoCEP() { return {}; }
bool TnfpaORFichaRegPaisagem::EhEscalaSemanal() { return false; }
void TnfpaORFichaRegPaisagem::PreencherCabecalho(TContexto&) {}
void TnfpaORFichaRegPaisagem::PreencherAdicionais(TContexto&) {}
void TnfpaORFichaRegPaisagem::PreencherHorarios(TContexto&) {}
void TnfpaORFichaRegPaisagem::PreencherIdade(TContexto&) {}

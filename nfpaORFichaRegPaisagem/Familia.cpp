// Family data: parents, spouse and the nine-row dependents table.
#include "Contexto.h"
#include "nfpaORFichaRegPaisagem.h"

std::string TnfpaORFichaRegPaisagem::NomeParentesco(int) { return {}; }
bool TnfpaORFichaRegPaisagem::EmListaParente(TContexto&, const std::string&) { return false; }
void TnfpaORFichaRegPaisagem::AbrirDependentes(TContexto&) {}
void TnfpaORFichaRegPaisagem::PreencherFamilia(TContexto&) {}

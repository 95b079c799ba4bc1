// Column datasets of the history layouts and the merged position-salary history.
#include "Contexto.h"
#include "nfpaORFichaRegPaisagem.h"

void TnfpaORFichaRegPaisagem::CarregarColunas() {}
void TnfpaORFichaRegPaisagem::PrepararCargoSalario() {}
void TnfpaORFichaRegPaisagem::MontarCargoSalario() {}
void TnfpaORFichaRegPaisagem::ManterUltimasLinhas(TDataSet*) {}

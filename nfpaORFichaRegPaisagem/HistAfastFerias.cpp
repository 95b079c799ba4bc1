// Leave and vacation histories.
#include "Contexto.h"
#include "nfpaORFichaRegPaisagem.h"

void TnfpaORFichaRegPaisagem::HistoricoAfastamento(TContexto&) {}
void TnfpaORFichaRegPaisagem::HistoricoFerias(TContexto&) {}

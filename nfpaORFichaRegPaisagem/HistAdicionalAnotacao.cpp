// Hazard additions with harmful agents, and annotations.
#include "Contexto.h"
#include "nfpaORFichaRegPaisagem.h"

void TnfpaORFichaRegPaisagem::HistoricoAdicional(TContexto&) {}
void TnfpaORFichaRegPaisagem::HistoricoAnotacao(TContexto&) {}

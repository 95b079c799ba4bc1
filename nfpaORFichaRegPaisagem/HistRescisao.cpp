// Termination details.
#include "Contexto.h"
#include "nfpaORFichaRegPaisagem.h"

void TnfpaORFichaRegPaisagem::HistoricoRescisao(TContexto&) {}

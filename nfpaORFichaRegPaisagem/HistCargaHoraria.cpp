// Weekly working-hours table.
#include "Contexto.h"
#include "nfpaORFichaRegPaisagem.h"

void TnfpaORFichaRegPaisagem::TabelaCargaHoraria(TContexto&) {}

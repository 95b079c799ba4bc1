// Class hours of a professor, schedule, workplace and stability histories.
#include "Contexto.h"
#include "nfpaORFichaRegPaisagem.h"

void TnfpaORFichaRegPaisagem::TabelaCargaHorariaAula(TContexto&) {}
void TnfpaORFichaRegPaisagem::HistoricoEscala(TContexto&) {}
void TnfpaORFichaRegPaisagem::HistoricoLocal(TContexto&) {}
void TnfpaORFichaRegPaisagem::HistoricoEstabilidade(TContexto&) {}

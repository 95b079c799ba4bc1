// Salary history (or class pay of a professor) and position history.
#include "Contexto.h"
#include "nfpaORFichaRegPaisagem.h"

void TnfpaORFichaRegPaisagem::HistoricoSalario(TContexto&) {}
void TnfpaORFichaRegPaisagem::TabelaValorAula(TContexto&) {}
void TnfpaORFichaRegPaisagem::HistoricoCargo(TContexto&) {}

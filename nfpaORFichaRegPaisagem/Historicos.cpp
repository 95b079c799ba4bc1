// The detailed history printer: fixed block order, selection, open-or-refresh, page fit.
#include "Contexto.h"
#include "nfpaORFichaRegPaisagem.h"

std::string TnfpaORFichaRegPaisagem::NomeSQLHistorico(TnTipoHistorico) { return {}; }
bool TnfpaORFichaRegPaisagem::LocalizarContratoProf() { return false; }
void TnfpaORFichaRegPaisagem::ImprimirHistoricos(TContexto&) {}
bool TnfpaORFichaRegPaisagem::TesteProfessor(TContexto&) { return false; }
void TnfpaORFichaRegPaisagem::PaginaCabe(TContexto&, int) {}
TDataSet* TnfpaORFichaRegPaisagem::AbrirBloco(TContexto&, TnTipoHistorico, bool) { return nullptr; }
void TnfpaORFichaRegPaisagem::AbrirContratoProf(TContexto&) {}

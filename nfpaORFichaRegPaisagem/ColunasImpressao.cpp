// Column printers: the numbered fields R0 to R230.
#include "Contexto.h"
#include "nfpaORFichaRegPaisagem.h"

void TnfpaORFichaRegPaisagem::LimparCamposR() {}
void TnfpaORFichaRegPaisagem::ImprimirColunasNormal() {}
void TnfpaORFichaRegPaisagem::ImprimirColunasMTE() {}
void TnfpaORFichaRegPaisagem::ImprimirColunaFerias() {}
void TnfpaORFichaRegPaisagem::ImprimirColunaContribSind() {}
void TnfpaORFichaRegPaisagem::ImprimirColunaAfastamento() {}
void TnfpaORFichaRegPaisagem::ImprimirColunaCargoSalario() {}
void TnfpaORFichaRegPaisagem::GravarCampoR(const std::string&) {}
std::string TnfpaORFichaRegPaisagem::DescrTipoSalario(int) { return {}; }

// Union contribution history: the three query variants and the line printer.
#include "Contexto.h"
#include "nfpaORFichaRegPaisagem.h"

std::string TnfpaORFichaRegPaisagem::MontarSQLContribSind(const std::string&) { return {}; }
std::string TnfpaORFichaRegPaisagem::SQLContribSindTodas(const std::string&) { return {}; }
std::string TnfpaORFichaRegPaisagem::SQLContribSindUltima(const std::string&) { return {}; }
std::string TnfpaORFichaRegPaisagem::SQLContribSindUltimasDuas(const std::string&) { return {}; }
void TnfpaORFichaRegPaisagem::LimparCamposC() {}
void TnfpaORFichaRegPaisagem::HistoricoContribSind(TContexto&) {}
void TnfpaORFichaRegPaisagem::ImprimirLinhasContribSind(TContexto&, TDataSet*) {}

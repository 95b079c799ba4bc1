// Print run: set-up, the employee loop and the end-of-run releases.
#include "Contexto.h"
#include "nfpaORFichaRegPaisagem.h"

TnfpaORFichaRegPaisagem::TnfpaORFichaRegPaisagem(TnrwReport* AReport) : TnrwBaseDll(AReport) {}
TnfpaORFichaRegPaisagem::~TnfpaORFichaRegPaisagem() = default;
std::string TnfpaORFichaRegPaisagem::Versao() { return "[versao: 1.0.27.1]"; }
void TnfpaORFichaRegPaisagem::ImprimirInterno() {}
void TnfpaORFichaRegPaisagem::AbrirEscalas() {}
bool TnfpaORFichaRegPaisagem::EmListaTipoCons(TContexto&, int) { return false; }
void TnfpaORFichaRegPaisagem::SetP(const std::string& AName, const std::string& AValue) { FReport->GetParams().SetValues(AName, AValue); }
std::string TnfpaORFichaRegPaisagem::GetP(const std::string& AName) { return FReport->GetParams().GetValues(AName); }

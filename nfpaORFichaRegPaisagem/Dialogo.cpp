// Parameter form handlers.
#include "Contexto.h"
#include "nfpaORFichaRegPaisagem.h"

void TnfpaORFichaRegPaisagem::DoParamChange(TObject*, TnpqParamItem*) {}
void TnfpaORFichaRegPaisagem::DoParamEnter(TObject*, TnpqParamItem*) {}
void TnfpaORFichaRegPaisagem::DoParamExit(TObject*, TnpqParamItem*) {}

// Parameter form handlers: the observations option is only usable while the annotations history
// (code 9) is among the chosen history blocks.
#include "Contexto.h"
#include "nfpaORFichaRegPaisagem.h"

namespace {
constexpr int CodigoHistoricoAnotacao = 9;
}

void TnfpaORFichaRegPaisagem::DoParamChange(TObject*, TnpqParamItem* _AParam) {
  if (_AParam == nullptr || !SameText(_AParam->Name(), "pTipoCons")) return;
  TnpqPowerParam& params = FReport->GetParams();
  // The editor's text, not the parameter's value: the form may not have stored the change yet.
  const TnFraControle* editor = params.EdFindFieldControl("pTipoCons");
  if (editor == nullptr) return;
  params.EdEnabledField("pImprimeObserv", BitLigado(editor->GetAsString(), CodigoHistoricoAnotacao));
}

void TnfpaORFichaRegPaisagem::DoParamEnter(TObject*, TnpqParamItem*) {}
void TnfpaORFichaRegPaisagem::DoParamExit(TObject*, TnpqParamItem*) {}

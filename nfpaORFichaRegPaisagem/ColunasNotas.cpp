// The notes inside the closing section's grids: an inspector reading the face must not take an
// empty grid to mean "none" when the employee's rows are printed elsewhere, or not at all.
#include "Contexto.h"
#include "nfpaORFichaRegPaisagem.h"

namespace {

bool TemLinhas(TDataSet* ADataSet) { return ADataSet != nullptr && !ADataSet->IsEmpty(); }

// A layout of the host's own may have no notes: its grids are then as they were.
void Nota(TnpqPowerParam& AParams, const char* ANome, const std::string& ATexto) {
  if (AParams.ParamUnCheck(ANome) != nullptr) AParams.SetValues(ANome, ATexto);
}

}  // namespace

std::string TnfpaORFichaRegPaisagem::NotaColuna(bool ATemLinhas, bool AGradeMostra, bool AListadoDepois) {
  if (!ATemLinhas) return "nenhum registro";
  if (AGradeMostra) return {};
  return AListadoDepois ? "ver históricos nas folhas seguintes" : "históricos não listados nesta impressão";
}

// The grid shows its rows only in the history layouts; the plain layouts leave the details to the
// history blocks the user chose.
void TnfpaORFichaRegPaisagem::EscreverNotasColunas(TContexto& C) {
  const bool Mostra = FModelo == ntmNormalHist || FModelo == ntmMTEHist;
  const bool Cargos = TemLinhas(curFuncCargo) || TemLinhas(curFuncSalario);
  TnpqPowerParam& P = FReport->GetParams();
  Nota(P, "pNotaFerias", NotaColuna(TemLinhas(curReciboFerias), Mostra, EmListaTipoCons(C, 3)));
  Nota(P, "pNotaContribSind", NotaColuna(TemLinhas(curContribSind), Mostra, EmListaTipoCons(C, 4)));
  Nota(P, "pNotaCargoSalario", NotaColuna(Cargos, Mostra, EmListaTipoCons(C, 1) || EmListaTipoCons(C, 5)));
  const bool Afastamentos = FModelo == ntmMTE || FModelo == ntmMTEHist;
  Nota(P, "pNotaAfastamento", Afastamentos ? NotaColuna(TemLinhas(curAfastamento), Mostra, EmListaTipoCons(C, 2)) : "");
}

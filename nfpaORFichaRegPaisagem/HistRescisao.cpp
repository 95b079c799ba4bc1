// Termination details: cause, notice type, notice days and the end of the notice period. Run with
// the two keys by position, not with the employee's named parameters.
#include <cstdint>
#include "Contexto.h"
#include "nfpaORFichaRegPaisagem.h"

namespace {
std::string NomeAvisoPrevio(int ATipo) {
  switch (ATipo) {
    case 0: return {};
    case 1: return "Trabalhado";
    case 2: return "Indenizado";
    case 3: return "Ausência/Dispensa";
    case 4: return "Trabalhado Parcial";
    default: return "Outros";
  }
}
}  // namespace

void TnfpaORFichaRegPaisagem::HistoricoRescisao(TContexto& C) {
  const Variant LChaves = VarArrayOf({Variant(C.CodigoEmpresaAtual), Variant(C.CodigoFuncContrAtual)});
  TDataSet*& LSlot = C.DataSetsBloco.at(static_cast<std::size_t>(C.CodigoBloco));
  // Both calls leave the dataset on its first row.
  if (LSlot == nullptr)
    LSlot = ExecutarSQL(NomeSQLHistorico(nthRescisao), LChaves, true, true, -1, "", nullptr, true);
  else
    RefreshSQL(LSlot, LChaves, true);
  TDataSet* D = LSlot;
  if (D->IsEmpty()) return;
  PaginaCabe(C, 31);
  TnrwBaseDll::RepPrintSection(31);
  for (; !D->Eof(); D->Next()) {
    const std::string LCausa = D->FieldByName("CODIGOCAUSA").AsString();
    if (SameText(Trim(D->FieldByName("TIPOAFASTCAGED").AsString()), "32"))
      SetP("C1", LCausa + " - Dispensa");
    else
      SetP("C1", LCausa + " - " + D->FieldByName("DESCRCAUSA").AsString());
    SetP("C2", NomeAvisoPrevio(D->FieldByName("AVISOPREVIO").AsInteger()));
    TField& LDataAviso = D->FieldByName("DATAAVPREVIO");
    SetP("C3", LDataAviso.AsString());
    SetP("C4", D->FieldByName("DIASAVISOTRAB").AsString());
    const int LReav = D->FieldByName("DIASAVREAV").AsInteger();
    SetP("C5", LReav > 0 ? D->FieldByName("DIASAVREAV").AsString() : D->FieldByName("DIASAVINDEN").AsString());
    // Summed wide: three day counts near the limit of an int would overflow it.
    const std::int64_t LTotal = static_cast<std::int64_t>(D->FieldByName("DIASAVINDEN").AsInteger()) + LReav +
                                D->FieldByName("DIASAVISOTRAB").AsInteger();
    // Without a notice date there is no period to end; counting from the zero date would print 1900.
    // A notice of more than a hundred years is a broken record, not a date to print.
    if (LTotal <= 0 || LTotal > 36600 || LDataAviso.IsNull()) {
      SetP("C6", "");
    } else {
      // Counting from the notice date itself ends the period one day earlier.
      const int LDesloc = static_cast<int>(D->FieldByName("INICIOCONTAGEM").AsString() == "1" ? LTotal - 1 : LTotal);
      SetP("C6", DateToStr(IncDay(LDataAviso.AsDateTime(), LDesloc)));
    }
    TnrwBaseDll::RepPrintSection(32);
  }
}

// The detailed history printer: the blocks in their fixed order, the selection of each block, the
// open-once-then-refresh rule of the block datasets, the page-fit rule before a heading and the
// professor test that switches two blocks to the teaching-contract rows.
#include "Contexto.h"
#include "nfpaORFichaRegPaisagem.h"

std::string TnfpaORFichaRegPaisagem::NomeSQLHistorico(TnTipoHistorico ATipo) {
  const bool U = FListarHistoricoUltimosDois;
  switch (ATipo) {
    case nthSalario: return U ? "FuncSalarioUltimosDoisHistoricos" : "FuncSalario05";
    case nthAfastamento: return U ? "AfastamentoUltimosDoisHistoricos" : "Afastamento16";
    case nthFerias: return {};  // the vacation list takes the flag itself
    case nthCargo: return U ? "FuncCargoUltimosDoisHistoricos" : "FuncCargo06";
    case nthEscala: return U ? "FuncEscalaUltimosDoisHistoricos" : "FuncEscala06";
    case nthLocal: return U ? "FuncLocalUltimosDoisHistoricos" : "FuncLocal07";
    case nthEstabilidade: return U ? "FuncEstabilUltimosDoisHistoricos" : "FuncEstabil05";
    case nthAnotacao: return U ? "FuncAnotacaoUltimosDoisHistoricos" : "FuncAnotacao02";
    case nthCargaHoraria: return "FuncEscala07";
    case nthAdicional: return U ? "FuncAdicionalUltimosDoisHistoricos" : "FuncAdicional03";
    case nthRescisao: return "Rescisao14";
  }
  return {};
}

bool TnfpaORFichaRegPaisagem::LocalizarContratoProf() {
  // Not opened (the report does not define pRelatorioProfessor, or the run has not reached the
  // loop): nobody is a professor, rather than a failure on a missing dataset.
  if (FCurFuncContratoProf == nullptr) return false;
  const int LEmpresa = FDataSet->FieldByName("CodigoEmpresa").AsInteger();
  const int LContr = FDataSet->FieldByName("CodigoFuncContr").AsInteger();
  return CDS(FCurFuncContratoProf)->FindKey({Variant(LEmpresa), Variant(LContr)});
}

bool TnfpaORFichaRegPaisagem::TesteProfessor(TContexto&) {
  // The short-circuit matters: without the parameter the teaching-contract rows are never consulted.
  return FReport->GetParams().ParamUnCheck("pRelatorioProfessor") != nullptr && LocalizarContratoProf();
}

void TnfpaORFichaRegPaisagem::PaginaCabe(TContexto&, int ASecaoCabecalho) {
  if (!FReport->CanPrintSection({ASecaoCabecalho, 1})) FReport->SetCSLIsPageEnd(true);
}

TDataSet* TnfpaORFichaRegPaisagem::AbrirBloco(TContexto& C, TnTipoHistorico ATipo, bool AFlag) {
  TDataSet*& LSlot = C.DataSetsBloco.at(static_cast<std::size_t>(C.CodigoBloco));
  // One prepared statement per block for the whole run; later employees only re-bind their keys.
  if (LSlot == nullptr)
    LSlot = ExecutarSQL(NomeSQLHistorico(ATipo), C.ParamsFuncionario, true, AFlag, -1, "", nullptr, true);
  else
    RefreshSQL(LSlot, C.ParamsFuncionario, true);
  LSlot->First();
  return LSlot;
}

void TnfpaORFichaRegPaisagem::AbrirContratoProf(TContexto&) {
  TnpqPowerParam& P = FReport->GetParams();
  if (FCurFuncContratoProf != nullptr || P.ParamUnCheck("pRelatorioProfessor") == nullptr) return;
  // The same selection as the employee dataset, so every selected contract can be found by key.
  const std::string LSQL = PegarSQL("FuncContratoProf") +
                           FilterInterval({"P.CodigoEmpresa"}, Trim(P.GetValues("pCodigoEmpresa")), {1}, true, 0) +
                           FilterInterval({"P.CodigoFuncContr"}, Trim(P.GetValues("pCodigoFuncContr")), {1}, true, 0) +
                           // The class type breaks ties of one day, so every database lists them alike.
                           " order by 1, 2, 3, P.CodigoProfTipoAula";
  FCurFuncContratoProf = ExecutarSQL(LSQL, static_cast<const TParams*>(nullptr), true, true, -1, "", nullptr, true);
  CDS(FCurFuncContratoProf)->SetIndexFieldNames("CodigoEmpresa;CodigoFuncContr");
}

void TnfpaORFichaRegPaisagem::ImprimirHistoricos(TContexto& C) {
  // The code is set before every test because it also names the block's dataset slot.
  auto Escolhido = [&](int ACodigo) {
    C.CodigoBloco = ACodigo;
    return EmListaTipoCons(C, C.CodigoBloco);
  };

  if (Escolhido(1)) {
    if (TesteProfessor(C))
      TabelaValorAula(C);
    else
      HistoricoSalario(C);
  }
  if (Escolhido(2)) HistoricoAfastamento(C);
  if (Escolhido(3)) HistoricoFerias(C);
  if (Escolhido(4)) HistoricoContribSind(C);
  if (Escolhido(5)) HistoricoCargo(C);
  // For a professor the class hours take the schedule history's place, whether or not 6 is chosen.
  if (TesteProfessor(C)) {
    if (Escolhido(10)) TabelaCargaHorariaAula(C);
  } else if (Escolhido(6)) {
    HistoricoEscala(C);
  }
  if (Escolhido(7)) HistoricoLocal(C);
  if (Escolhido(8)) HistoricoEstabilidade(C);
  if (Escolhido(11)) HistoricoAdicional(C);
  if (Escolhido(9)) HistoricoAnotacao(C);
  if (Escolhido(10) && !TesteProfessor(C)) TabelaCargaHoraria(C);
  if (Escolhido(14)) HistoricoRescisao(C);
}

void TnfpaORFichaRegPaisagem::PercorrerContratoProf(const std::function<void(TDataSet&)>& ALinha) {
  TnClientDataSet* D = CDS(FCurFuncContratoProf);
  const std::vector<Variant> LChave{Variant(FDataSet->FieldByName("CodigoEmpresa").AsInteger()),
                                    Variant(FDataSet->FieldByName("CodigoFuncContr").AsInteger())};
  D->SetRange(LChave, LChave);
  for (D->First(); !D->Eof(); D->Next()) ALinha(*D);
  // The professor test of the next employee searches the whole dataset.
  D->CancelRange();
}

std::string TnfpaORFichaRegPaisagem::DataDMY(const TField& AField) {
  // A missing date would otherwise print as the zero date, 30/12/1899.
  return AField.IsNull() ? std::string() : FormatDateTime("dd/mm/yyyy", AField.AsDateTime());
}

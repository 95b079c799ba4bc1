// Leave history (sharing its sections with the stability periods, hence its own captions) and the
// vacation history from the vacation list of each employee.
#include "Contexto.h"
#include "nfpaORFichaRegPaisagem.h"

void TnfpaORFichaRegPaisagem::HistoricoAfastamento(TContexto& C) {
  TDataSet* D = AbrirBloco(C, nthAfastamento, true);
  C.TemLinha = !D->Eof();
  if (C.TemLinha) {
    SetP("C1", "Afastamentos");
    SetP("C2", "Data Afastamento");
    SetP("C3", "Data Término");
    SetP("C4", "Situação");
    SetP("C5", "Descrição");
    PaginaCabe(C, 13);
    FReport->RepPrintSection(13);
  }
  // C5 is not written per line: the layout shows the caption there.
  while (C.TemLinha) {
    SetP("C1", LeftStr(D->FieldByName("afDataAfast").AsString(), 10));
    SetP("C2", LeftStr(D->FieldByName("afDataTermino").AsString(), 10));
    SetP("C3", D->FieldByName("afCodigoSit").AsString());
    SetP("C4", D->FieldByName("sitDescrSit").AsString());
    FReport->RepPrintSection(14);
    D->Next();
    C.TemLinha = !D->Eof();
  }
}

void TnfpaORFichaRegPaisagem::HistoricoFerias(TContexto& C) {
  // A fresh list per employee; the previous one is released here, the last one by the run's end.
  DestruirSQL(C.cdsFerias);
  C.cdsFerias = ListarFerias(C.CodigoEmpresaAtual, C.CodigoFuncContrAtual, FListarHistoricoUltimosDois);
  TDataSet* D = C.cdsFerias;
  D->First();
  C.TemLinha = !D->Eof();
  if (C.TemLinha) {
    PaginaCabe(C, 15);
    FReport->RepPrintSection(15);
  }
  while (C.TemLinha) {
    SetP("C1", DataDMY(D->FieldByName("DataInicial")));
    SetP("C2", DataDMY(D->FieldByName("DataFinal")));
    SetP("C3", DataDMY(D->FieldByName("DataInicialFerias")));
    SetP("C4", DataDMY(D->FieldByName("DataFinalFerias")));
    SetP("C5", D->FieldByName("DiasFerias").AsString());
    SetP("C6", D->FieldByName("DiasAbono").AsString());
    SetP("C7", D->FieldByName("TipoFerias").AsString());
    SetP("C8", D->FieldByName("DiasFaltas").AsString());
    SetP("C9", D->FieldByName("DiasAfast").AsString());
    SetP("C10", D->FieldByName("DiasLicRem").AsString());
    SetP("C11", D->FieldByName("DiasLicMatern").AsString());
    SetP("C12", D->FieldByName("DiasServMilit").AsString());
    TnrwBaseDll::RepPrintSection(16);
    D->Next();
    C.TemLinha = !D->Eof();
  }
}

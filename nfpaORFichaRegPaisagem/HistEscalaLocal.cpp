// Class hours of a professor, and the schedule, workplace and stability histories. The stability
// periods share the leave sections, so they write their own title and captions.
#include "Contexto.h"
#include "nfpaORFichaRegPaisagem.h"

void TnfpaORFichaRegPaisagem::TabelaCargaHorariaAula(TContexto& C) {
  // The weekly table gives the same labels other captions, so each table sets all five.
  RepObjCaption("Etiqueta41", "Carga Horária por Tipo de Aula");
  RepObjCaption("Etiqueta45", "Data Inicial");
  RepObjCaption("Etiqueta43", "Tipo Aula");
  RepObjCaption("Etiqueta42", "Carga Hora Semanal");
  RepObjCaption("Etiqueta44", "");
  // Sections 27 and 28 also carry the annotations' observation column and the weekly table may
  // have centred these labels: without this, a professor's table would show the previous
  // employee's observation text and centred captions.
  for (const char* Nome : {"Etiqueta43", "Etiqueta42", "Etiqueta45"}) RepObjProperty(Nome, "Alignment", "npqaLeft");
  SetP("pDescrObserv", " ");
  SetP("pObserv", "");
  PaginaCabe(C, 27);
  FReport->RepPrintSection(27);
  PercorrerContratoProf([&](TDataSet& D) {
    SetP("C1", DataDMY(D.FieldByName("DataInicial")));
    SetP("C2", D.FieldByName("DescrProfTipoAula").AsString());
    SetP("C3",
         ConverteMinutoEmHoraStr(D.FieldByName("QtdeHoraDiaria").AsInteger(), false, "%hh:%mm", false) + " por Semana");
    SetP("C4", "");
    FReport->RepPrintSection(28);
  });
}

void TnfpaORFichaRegPaisagem::HistoricoEscala(TContexto& C) {
  TDataSet* D = AbrirBloco(C, nthEscala, true);
  C.TemLinha = !D->Eof();
  if (C.TemLinha) {
    PaginaCabe(C, 21);
    FReport->RepPrintSection(21);
  }
  while (C.TemLinha) {
    SetP("C1", LeftStr(D->FieldByName("feDataInicial").AsString(), 10));
    SetP("C2", D->FieldByName("feCodigoEscala").AsString());
    SetP("C3", D->FieldByName("esDescrEscala").AsString());
    SetP("C4", nFormatStr(C.MascaraHoras, Variant(D->FieldByName("esCargaHorMensal").AsFloat())));
    SetP("C5", nFormatStr(C.MascaraHoras, Variant(D->FieldByName("esCargaHorDiaria").AsFloat())));
    FReport->RepPrintSection(22);
    D->Next();
    C.TemLinha = !D->Eof();
  }
}

void TnfpaORFichaRegPaisagem::HistoricoLocal(TContexto& C) {
  TDataSet* D = AbrirBloco(C, nthLocal, true);
  C.TemLinha = !D->Eof();
  if (C.TemLinha) {
    PaginaCabe(C, 23);
    FReport->RepPrintSection(23);
  }
  while (C.TemLinha) {
    SetP("C1", LeftStr(D->FieldByName("flDataTransf").AsString(), 10));
    SetP("C2", D->FieldByName("flCodigoEstab").AsString());
    SetP("C3", D->FieldByName("esNomeFantasia").AsString());
    SetP("C4", D->FieldByName("flClassifOrgan").AsString());
    SetP("C5", D->FieldByName("organDescrOrgan").AsString());
    SetP("C6", D->FieldByName("esInscrFederal").AsString());
    FReport->RepPrintSection(24);
    D->Next();
    C.TemLinha = !D->Eof();
  }
}

void TnfpaORFichaRegPaisagem::HistoricoEstabilidade(TContexto& C) {
  TDataSet* D = AbrirBloco(C, nthEstabilidade, true);
  C.TemLinha = !D->Eof();
  if (C.TemLinha) {
    SetP("C1", "Estabilidades");
    SetP("C2", "Data Inicial");
    SetP("C3", "Data Final");
    SetP("C4", "Estabilidade");
    SetP("C5", "Descrição");
    PaginaCabe(C, 13);
    FReport->RepPrintSection(13);
  }
  while (C.TemLinha) {
    SetP("C1", LeftStr(D->FieldByName("feDataInicial").AsString(), 10));
    // The end date is shown whole: a moment keeps its time of day, midnight reads as the day alone.
    SetP("C2", D->FieldByName("feDataFinal").AsString());
    SetP("C3", D->FieldByName("feCodigoEstabil").AsString());
    SetP("C4", D->FieldByName("estDescrEstabil").AsString());
    FReport->RepPrintSection(14);
    D->Next();
    C.TemLinha = !D->Eof();
  }
}

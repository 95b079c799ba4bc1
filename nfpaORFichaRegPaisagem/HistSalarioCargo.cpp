// Salary history with its change against the previous line (or the class pay of a professor),
// and the position history.
#include "Contexto.h"
#include "nfpaORFichaRegPaisagem.h"

namespace {
// A code outside 1 to 6, such as 0, gives empty text, so the type column prints blank instead of
// failing.
std::string TipoSalario(int ACodigo) {
  switch (ACodigo) {
    case 1: return "Mensal";
    case 2: return "Comissão";
    case 3: return "Aula";
    case 4: return "Diário";
    case 5: return "Hora";
    case 6: return "Tarefa";
    default: return {};
  }
}
}  // namespace

// ImprimirHistoricos calls this only after TesteProfessor has found a row for the employee.
// PercorrerContratoProf relies on that, because it uses FCurFuncContratoProf without testing it
// for null.
void TnfpaORFichaRegPaisagem::TabelaValorAula(TContexto& C) {
  PaginaCabe(C, 37);
  FReport->RepPrintSection(37);
  PercorrerContratoProf([&](TDataSet& D) {
    SetP("C1", DataDMY(D.FieldByName("DataInicial")));
    SetP("C2", D.FieldByName("DescrProfTipoAula").AsString());
    SetP("C3", FormatFloat("R$ ##,###,###,##0.00", D.FieldByName("ValorAula").AsFloat()));
    SetP("C5", IntToStr(D.FieldByName("CodigoMotivo").AsInteger()));
    SetP("C6", D.FieldByName("DescrMotivo").AsString());
    FReport->RepPrintSection(38);
  });
}

void TnfpaORFichaRegPaisagem::HistoricoSalario(TContexto& C) {
  // The salary script is the one history opened without sharing its prepared statement.
  TDataSet* D = AbrirBloco(C, nthSalario, false);
  C.TemLinha = !D->Eof();
  if (C.TemLinha) {
    PaginaCabe(C, 11);
    FReport->RepPrintSection(11);
  }
  // Every employee's first line compares with nothing, so it shows no change.
  C.SalarioAnterior = 0;
  // The full history opens at admission, where there was no raise: 0,00 is true there. The last
  // two lines open on a line whose raise lies before them, so its change is left unsaid.
  bool SemAnterior = FListarHistoricoUltimosDois;
  while (C.TemLinha) {
    C.SalarioAtual = D->FieldByName("fsValorSal").AsFloat();
    C.PercentualAumento = C.SalarioAnterior > 0 ? (C.SalarioAtual - C.SalarioAnterior) * 100 / C.SalarioAnterior : 0;
    C.SalarioAnterior = C.SalarioAtual;
    SetP("C1", LeftStr(D->FieldByName("fsDataInicial").AsString(), 10));
    SetP("C2", nFormatStr(C.MascaraValor, Variant(C.SalarioAtual)));
    SetP("C3", SemAnterior ? std::string() : nFormatStr(C.MascaraPercentual, Variant(C.PercentualAumento)));
    SemAnterior = false;
    SetP("C4", TipoSalario(D->FieldByName("fsTipoSalario").AsInteger()));
    SetP("C5", D->FieldByName("fsCodigoMotivo").AsString());
    SetP("C6", D->FieldByName("motDescrMotivo").AsString());
    SetP("C7", D->FieldByName("fsCodigoEstrutSal").AsString());
    SetP("C8", D->FieldByName("fsCodigoTabSal").AsString());
    SetP("C9", LeftStr(D->FieldByName("FSDataEfeito").AsString(), 10));
    SetP("C10", D->FieldByName("FSSEQ").AsString());
    FReport->RepPrintSection(12);
    D->Next();
    C.TemLinha = !D->Eof();
  }
}

// Works like HistoricoSalario, with AbrirBloco leaving the dataset on its first row, but carries
// no value from one row to the next.
void TnfpaORFichaRegPaisagem::HistoricoCargo(TContexto& C) {
  TDataSet* D = AbrirBloco(C, nthCargo, true);
  C.TemLinha = !D->Eof();
  if (C.TemLinha) {
    PaginaCabe(C, 19);
    FReport->RepPrintSection(19);
  }
  while (C.TemLinha) {
    SetP("C1", LeftStr(D->FieldByName("fcDataInicial").AsString(), 10));
    SetP("C2", D->FieldByName("fcCodigoCargo").AsString());
    SetP("C3", D->FieldByName("carDescrCargo").AsString());
    SetP("C4", D->FieldByName("fcCodigoMotivo").AsString());
    SetP("C5", D->FieldByName("motDescrMotivo").AsString());
    SetP("C6", D->FieldByName("carCBO").AsString());
    FReport->RepPrintSection(20);
    D->Next();
    C.TemLinha = !D->Eof();
  }
}

// Weekly working-hours table: one line per scheduled day, the weekday named only where it changes.
#include "Contexto.h"
#include "nfpaORFichaRegPaisagem.h"

namespace {
std::string NomeDiaSemana(int ADia) {
  switch (ADia) {
    case 1: return "Domingo";
    case 2: return "Segunda-Feira";
    case 3: return "Terça-Feira";
    case 4: return "Quarta-Feira";
    case 5: return "Quinta-Feira";
    case 6: return "Sexta-Feira";
    case 7: return "Sábado";
    default: return {};
  }
}
}  // namespace

void TnfpaORFichaRegPaisagem::TabelaCargaHoraria(TContexto& C) {
  // The class-hours table shares these labels; set them even when no line follows.
  RepObjCaption("Etiqueta41", "Carga Horária");
  RepObjCaption("Etiqueta45", "Dia");
  RepObjCaption("Etiqueta43", "Entrada");
  RepObjCaption("Etiqueta42", "Saída");
  RepObjCaption("Etiqueta44", "Horas");
  TDataSet* D = AbrirBloco(C, nthCargaHoraria, true);
  if (D->Eof()) return;
  RepObjProperty("Etiqueta43", "Alignment", "npqaCenter");
  RepObjProperty("Etiqueta42", "Alignment", "npqaCenter");
  RepObjProperty("Etiqueta45", "Alignment", "npqaCenter");
  PaginaCabe(C, 29);
  FReport->RepPrintSection(29);
  C.DiaSemanaAnterior = 0;
  for (; !D->Eof(); D->Next()) {
    RepObjProperty("ECarDia", "Alignment", "npqaCenter");
    RepObjProperty("ECarEntra", "Alignment", "npqaCenter");
    RepObjProperty("ECarSai", "Alignment", "npqaCenter");
    const int LDia = DayOfWeek(D->FieldByName("edData").AsDateTime());
    if (LDia != C.DiaSemanaAnterior) {
      SetP("C1", NomeDiaSemana(LDia));
      C.DiaSemanaAnterior = LDia;
    } else {
      SetP("C1", "");
    }
    switch (D->FieldByName("horTipoHorario").AsInteger()) {
      case 1:
        SetP("C2", nFormatStr(C.MascaraHoras, Variant(D->FieldByName("hdHoraEntrada").AsFloat())));
        SetP("C3", nFormatStr(C.MascaraHoras, Variant(D->FieldByName("hdHoraSaida").AsFloat())));
        SetP("C4", nFormatStr(C.MascaraHoras, Variant(D->FieldByName("hdNumeroHoras").AsFloat())));
        break;
      case 2:
        SetP("C2", "Folga");
        SetP("C3", " ");
        SetP("C4", " ");
        break;
      case 3:
        SetP("C2", "Feriado");
        SetP("C3", " ");
        SetP("C4", " ");
        break;
      case 4:
        SetP("C2", "Compensado");
        SetP("C3", " ");
        SetP("C4", " ");
        break;
      case 5:
        SetP("C2", "DSR");
        SetP("C3", " ");
        SetP("C4", " ");
        break;
      default:
        // An unknown kind of day shows blanks: left alone, C2 to C4 would repeat the hours of the
        // line before, which would read as hours this day does not have.
        SetP("C2", " ");
        SetP("C3", " ");
        SetP("C4", " ");
        break;
    }
    FReport->RepPrintSection(30);
  }
}

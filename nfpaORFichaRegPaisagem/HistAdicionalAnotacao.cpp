// Hazard additions with the harmful-agent class, and annotations with their optional observation.
#include "Contexto.h"
#include "nfpaORFichaRegPaisagem.h"

namespace {
std::string AgenteNocivo(int ACodigo) {
  switch (ACodigo) {
    case 0: return "Não exposição a Agente Nocivo";
    case 15: return "Aposentadoria especial aos 15 anos de serviço";
    case 20: return "Aposentadoria especial aos 20 anos de serviço";
    case 25: return "Aposentadoria especial aos 25 anos de serviço";
    default: return {};
  }
}
}  // namespace

void TnfpaORFichaRegPaisagem::HistoricoAdicional(TContexto& C) {
  TDataSet* D = AbrirBloco(C, nthAdicional, true);
  if (D->Eof()) return;
  PaginaCabe(C, 25);
  FReport->RepPrintSection(25);
  for (; !D->Eof(); D->Next()) {
    SetP("C1", D->FieldByName("DataInicial").AsString());
    SetP("C2", FormatFloat("##0.00", D->FieldByName("PercInsalub").AsFloat()));
    SetP("C3", FormatFloat("##0.00", D->FieldByName("PercPericul").AsFloat()));
    SetP("C4", FormatFloat("##0.00", D->FieldByName("PercInNatura").AsFloat()));
    SetP("C5", FormatFloat("##0.00", D->FieldByName("PercTransf").AsFloat()));
    SetP("C6", FormatFloat("##0.00", D->FieldByName("PercEspec").AsFloat()));
    SetP("C7", D->FieldByName("JaExposto").AsInteger() == 1 ? "Sim" : "Não");
    SetP("C8", AgenteNocivo(D->FieldByName("AgenteNocivo").AsInteger()));
    FReport->RepPrintSection(26);
  }
}

void TnfpaORFichaRegPaisagem::HistoricoAnotacao(TContexto& C) {
  TDataSet* D = AbrirBloco(C, nthAnotacao, true);
  if (D->Eof()) return;
  // Read without a prior look-up: a report lacking the option fails here, and only when there is
  // something to print.
  SetP("pDescrObserv", GetP("pImprimeObserv") == "1" ? "Observação" : " ");
  // Heading 27 shares its five labels with the class-hours table, and the weekly table renames
  // them too; without giving them back their own captions, every annotations heading after one of
  // those tables would read "Carga Horária / Dia / Entrada".
  static const char* const Titulos[][2] = {{"Etiqueta41", "Anotações"},
                                           {"Etiqueta45", "Data"},
                                           {"Etiqueta43", "Código"},
                                           {"Etiqueta42", "Descrição"},
                                           {"Etiqueta44", ""}};
  for (const auto& T : Titulos) RepObjCaption(T[0], T[1]);
  for (const char* Nome : {"Etiqueta43", "Etiqueta42", "Etiqueta45"}) RepObjProperty(Nome, "Alignment", "npqaLeft");
  PaginaCabe(C, 27);
  FReport->RepPrintSection(27);
  for (; !D->Eof(); D->Next()) {
    SetP("C1", LeftStr(D->FieldByName("faDataAnot").AsString(), 10));
    SetP("C2", D->FieldByName("faCodigoAnot").AsString());
    SetP("C3", D->FieldByName("anotDescrAnot").AsString());
    SetP("pObserv", GetP("pImprimeObserv") == "1" ? D->FieldByName("Observ").AsString() : std::string());
    FReport->RepPrintSection(28);
  }
}

// Column printers: the latest vacations, union contributions, leaves and position-and-salary
// changes written into the numbered fields R0 to R230 that the closing section shows.
#include <array>
#include "Contexto.h"
#include "nfpaORFichaRegPaisagem.h"

namespace {

constexpr int UltimoCampoR = 230;
const char* const FormatoDia = "DD/MM/YYYY";
const char* const FormatoValor = "#,###0.00";

std::string NomeCampoR(int ANumero) { return "R" + IntToStr(ANumero); }

}  // namespace

void TnfpaORFichaRegPaisagem::LimparCamposR() {
  TnpqPowerParam& params = FReport->GetParams();
  for (int n = 0; n <= UltimoCampoR; ++n) {
    const std::string nome = NomeCampoR(n);
    // Layouts define only the fields they show; the others are simply not there to empty.
    if (params.ParamUnCheck(nome) != nullptr) params.Param(nome).SetAsString("");
  }
}

void TnfpaORFichaRegPaisagem::GravarCampoR(const std::string& ATexto) {
  RepParam(NomeCampoR(FReg), ATexto);
  ++FReg;
}

// Each column sets its own first field, so a short column never shifts the next one.
void TnfpaORFichaRegPaisagem::ImprimirColunasNormal() {
  FReg = 0;
  FLinhas = 10;
  ImprimirColunaFerias();
  FReg = 60;
  FLinhas = 11;
  ImprimirColunaContribSind();
  FReg = 151;
  FLinhas = 16;
  ImprimirColunaCargoSalario();
}

void TnfpaORFichaRegPaisagem::ImprimirColunasMTE() {
  FReg = 0;
  FLinhas = 12;
  ImprimirColunaFerias();
  FReg = 72;
  FLinhas = 13;
  ImprimirColunaContribSind();
  FReg = 111;
  FLinhas = 8;
  ImprimirColunaAfastamento();
  FReg = 151;
  FLinhas = 13;
  ImprimirColunaCargoSalario();
}

void TnfpaORFichaRegPaisagem::ImprimirColunaFerias() {
  TDataSet& ds = *curReciboFerias;
  ManterUltimasLinhas(&ds);
  ds.First();
  while (!ds.Eof()) {
    // The days sold (abono) come off one end of the period: when they open it, the vacation
    // taken starts the day after the abono; otherwise it simply ends earlier.
    const TDateTime inicioFerias = ds.FieldByName("DataInicialFerias").AsDateTime();
    const int diasFerias = ds.FieldByName("DiasFerias").AsInteger();
    TDateTime inicio = inicioFerias;
    TDateTime fim = ds.FieldByName("DataFinalFerias").AsDateTime();
    if (ds.FieldByName("DiasAbono").AsInteger() > 0) {
      if (inicioFerias == ds.FieldByName("DataAbono").AsDateTime()) {
        inicio = IncDay(ds.FieldByName("DataFimAbono").AsDateTime(), 1);
        fim = inicio + (static_cast<double>(diasFerias) - 1.0);  // no int overflow at the limits
      } else {
        fim = inicioFerias + (static_cast<double>(diasFerias) - 1.0);
      }
    }
    GravarCampoR(ds.FieldByName("DataInicial").EditText());
    GravarCampoR(ds.FieldByName("DataFinal").EditText());
    GravarCampoR(ds.FieldByName("DataAbono").EditText());
    GravarCampoR(ds.FieldByName("DataFimAbono").EditText());
    GravarCampoR(diasFerias > 0 ? DateToStr(inicio) : std::string());
    // As for a notice: more than a hundred years of vacation is a broken record, not a date to
    // print (and past the last date a date can hold, it would end the whole print).
    GravarCampoR(diasFerias > 0 && diasFerias <= 36600 ? DateToStr(fim) : std::string());
    ds.Next();
  }
}

void TnfpaORFichaRegPaisagem::ImprimirColunaContribSind() {
  TDataSet& ds = *curContribSind;
  ManterUltimasLinhas(&ds);
  ds.First();
  while (!ds.Eof()) {
    GravarCampoR(FormatDateTime("MM/YYYY", ds.FieldByName("Compet").AsDateTime()));
    GravarCampoR(ds.FieldByName("NomeSind").AsString());
    GravarCampoR(FormatFloat(FormatoValor, ds.FieldByName("ValorContrib").AsFloat()));
    ds.Next();
  }
}

void TnfpaORFichaRegPaisagem::ImprimirColunaAfastamento() {
  TDataSet& ds = *curAfastamento;
  ManterUltimasLinhas(&ds);
  ds.First();
  while (!ds.Eof()) {
    const TDateTime afast = ds.FieldByName("DataAfast").AsDateTime();
    TField& fTermino = ds.FieldByName("DataTermino");
    const TDateTime termino = fTermino.AsDateTime();
    GravarCampoR(ds.FieldByName("DescrSit").AsString());
    GravarCampoR(FormatDateTime(FormatoDia, afast));
    // A leave still running has no end yet: read as the zero date it would print 30/12/1899 and a
    // count of minus forty-odd thousand days.
    GravarCampoR(fTermino.IsNull() ? std::string() : FormatDateTime(FormatoDia, termino));
    GravarCampoR(fTermino.IsNull() ? std::string() : FloatToStr(termino - afast + 1));
    GravarCampoR(ds.FieldByName("Observ").AsString());
    ds.Next();
  }
}

void TnfpaORFichaRegPaisagem::ImprimirColunaCargoSalario() {
  MontarCargoSalario();
  TDataSet& ds = *curCargoSalario;
  ds.First();
  while (!ds.Eof()) {
    GravarCampoR(FormatDateTime(FormatoDia, ds.FieldByName("DataInicial").AsDateTime()));
    GravarCampoR(ds.FieldByName("DescrCargo").AsString());
    if (FModelo == ntmMTEHist) {
      GravarCampoR(ds.FieldByName("Cbo").AsString());
      GravarCampoR(FormatFloat(FormatoValor, ds.FieldByName("ValorSal").AsFloat()));
      GravarCampoR(DescrTipoSalario(ds.FieldByName("TipoSalario").AsInteger()));
    } else {
      GravarCampoR(FormatFloat(FormatoValor, ds.FieldByName("ValorSal").AsFloat()));
      GravarCampoR(std::string());
      GravarCampoR(ds.FieldByName("DescrMotivo").AsString());
    }
    ds.Next();
  }
}

std::string TnfpaORFichaRegPaisagem::DescrTipoSalario(int ACodigo) {
  static const std::array<const char*, 6> Textos = {"Mensal", "Comissão", "Aula", "Diário", "Hora", "Tarefa"};
  if (ACodigo < 1 || ACodigo > static_cast<int>(Textos.size())) return {};
  return Textos[static_cast<std::size_t>(ACodigo - 1)];
}

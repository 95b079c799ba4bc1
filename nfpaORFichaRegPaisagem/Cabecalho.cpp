// Header fields of the record that the layout cannot take straight from the employee row:
// the composed address, hazard percentages, schedule texts, salary in words and age at admission.
#include <algorithm>
#include <string>
#include "Contexto.h"
#include "host/rtl/SysUtils.h"
#include "nfpaORFichaRegPaisagem.h"

namespace {

const char* const SQLAdicional =
    "select F.PERCPERICUL ,F.PERCINSALUB from FUNCADICIONAL F where CODIGOEMPRESA = :pCodigoEmpresa and "
    "CodigoFuncContr = :pCodigoFuncContr and F.DATAINICIAL = (select max(FC.DATAINICIAL) from FUNCADICIONAL FC "
    "where FC.CodigoFuncContr = F.CodigoFuncContr and FC.CodigoEmpresa = F.CodigoEmpresa)";

std::string Campo(TDataSet* ADataSet, const char* ANome) { return ADataSet->FieldByName(ANome).AsString(); }

// The stored number is already the percentage; zero means the employee gets no such addition.
std::string Percentual(TDataSet* ADataSet, int AIndice) {
  const double Valor = ADataSet->IsEmpty() ? 0.0 : ADataSet->Fields(AIndice).AsFloat();
  return Valor > 0 ? FormatFloat("##0.00 %", Valor) : std::string();
}

}  // namespace

// A text of blanks counts as filled: only the truly empty pieces are left out.
std::string TnfpaORFichaRegPaisagem::MontarEnderecoCompleto() {
  return EnderecoTipoLograd() + EnderecoLogradouro() + EnderecoNumero() + EnderecoComplemento() + EnderecoBairro() +
         EnderecoMunicipio() + EnderecoEstado() + EnderecoCEP();
}

std::string TnfpaORFichaRegPaisagem::EnderecoTipoLograd() {
  const std::string Tipo = Campo(FDataSet, "DescrTipoLograd_1");
  return Tipo.empty() ? Tipo : Tipo + ": ";
}

std::string TnfpaORFichaRegPaisagem::EnderecoLogradouro() {
  const std::string Rua = Campo(FDataSet, "EnderEstab");
  return Rua.empty() ? Rua : Rua + ", ";
}

std::string TnfpaORFichaRegPaisagem::EnderecoNumero() {
  const std::string Numero = Campo(FDataSet, "Numero");
  return Numero.empty() ? Numero : Numero + ", ";
}

// Without a district the city follows the complement directly, so no comma is left hanging.
std::string TnfpaORFichaRegPaisagem::EnderecoComplemento() {
  const std::string Complemento = Campo(FDataSet, "ComplEnderEstab");
  if (!Complemento.empty() && !Campo(FDataSet, "Bairro").empty()) return Complemento + ", ";
  // Without a district the complement would run into the city ("FundosCuritiba"): a comma keeps
  // them apart.
  if (!Complemento.empty() && !Campo(FDataSet, "NomeMunicEstab").empty()) return Complemento + ", ";
  return Complemento;
}

std::string TnfpaORFichaRegPaisagem::EnderecoBairro() {
  const std::string Bairro = Campo(FDataSet, "Bairro");
  return Bairro.empty() ? Bairro : Bairro + ", ";
}

std::string TnfpaORFichaRegPaisagem::EnderecoMunicipio() { return Campo(FDataSet, "NomeMunicEstab"); }

std::string TnfpaORFichaRegPaisagem::EnderecoEstado() {
  const std::string Estado = Campo(FDataSet, "SiglaEstadoEstab");
  return Estado.empty() ? Estado : " - " + Estado;
}

// Some employees carry the bare postcode mask (" .   -   "), which is no postcode at all.
std::string TnfpaORFichaRegPaisagem::EnderecoCEP() {
  const std::string CEP = Campo(FDataSet, "CEP");
  std::string SemBrancos = CEP;
  SemBrancos.erase(std::remove(SemBrancos.begin(), SemBrancos.end(), ' '), SemBrancos.end());
  if (CEP.empty() || SemBrancos == ".-") return {};
  return " - " + CEP;
}

bool TnfpaORFichaRegPaisagem::EhEscalaSemanal() {
  TnClientDataSet* Escalas = CDS(FCurEscala);
  if (!Escalas->FindKey({Variant(FDataSet->FieldByName("CodigoEscala").AsInteger())})) return false;
  return Escalas->FieldByName("Total").AsInteger() == 7;
}

void TnfpaORFichaRegPaisagem::PreencherCabecalho(TContexto& C) {
  PreencherAdicionais(C);
  PreencherHorarios(C);
  SetP("pSalExtenso", ValorPorExtenso(FDataSet->FieldByName("ValorSal").AsFloat(), "real", "reais"));
}

// One statement for the whole run: the first employee prepares it, the others re-run it.
void TnfpaORFichaRegPaisagem::PreencherAdicionais(TContexto& C) {
  const Variant Chave = VarArrayOf({C.CodigoEmpresaAtual, C.CodigoFuncContrAtual});
  if (C.qryAdicional == nullptr) {
    C.qryAdicional = ExecutarSQL(SQLAdicional, Chave, true, true, -1, "", nullptr, true);
    C.idxPERCPERICUL = C.qryAdicional->FieldByName("PERCPERICUL").Index();
    C.idxPERCINSALUB = C.qryAdicional->FieldByName("PERCINSALUB").Index();
  } else {
    RefreshSQL(C.qryAdicional, Chave, true);
  }
  SetP("pInsalubridade", Percentual(C.qryAdicional, C.idxPERCINSALUB));
  SetP("pPericulosidade", Percentual(C.qryAdicional, C.idxPERCPERICUL));
}

void TnfpaORFichaRegPaisagem::PreencherHorarios(TContexto&) {
  const int Escala = FDataSet->FieldByName("CodigoEscala").AsInteger();
  const bool Semanal = EhEscalaSemanal();
  if (Semanal)
    SetP("pHorarioSemanal", FHorarioResumido->Escalas(Escala, 4, false));
  else
    SetP("pHorarioSemanal", "Horário Dias Uteis: " + FHorarioResumido->DiasUteis(Escala, false));
  // Saturday and the weekly rest say what the employee's own schedule says, so the face never
  // contradicts the weekly table printed sheets later. Without a schedule to read, Saturday is
  // taken as compensated in the week, the usual arrangement, and no rest day is claimed.
  if (FHorarioResumido->Escalas(Escala, 0, false).empty()) {
    SetP("pHorarioSabado", "Compensado");
    SetP("pRepouso", "");
  } else if (Semanal) {
    SetP("pHorarioSabado", FHorarioResumido->DiaSemana(Escala, 7));
    SetP("pRepouso", FHorarioResumido->DiasRepouso(Escala, false));
  } else {
    // A cycle of another length falls on every weekday in turn: no one text is true of Saturday.
    const std::string Repouso = FHorarioResumido->DiasRepouso(Escala, false);
    SetP("pHorarioSabado", "Conforme escala");
    SetP("pRepouso", Repouso.empty() ? "Conforme escala" : Repouso);
  }
}

void TnfpaORFichaRegPaisagem::PreencherIdade(TContexto&) {
  // Without a birth date the zero date would give an age of over a hundred years.
  if (FDataSet->FieldByName("DataNasc").IsNull() || FDataSet->FieldByName("DataAdm").IsNull()) {
    SetP("pIdade", "");
    return;
  }
  const auto Anos =
      TimeStampDiff(8, FDataSet->FieldByName("DataNasc").AsDateTime(), FDataSet->FieldByName("DataAdm").AsDateTime());
  SetP("pIdade", FormatFloat("00", static_cast<double>(Anos)));
}

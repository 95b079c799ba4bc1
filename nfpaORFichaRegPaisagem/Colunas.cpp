// Column datasets of the history layouts: the per-employee loads, the merged position-and-salary
// history built in memory, and the cut of a column's dataset down to its last rows.
#include <algorithm>
#include <memory>
#include "Contexto.h"
#include "nfpaORFichaRegPaisagem.h"

namespace {

// The values one source of the merge contributes. A source past its last row must go on showing
// that row, and our cursor shows nothing at Eof, so the values are taken while the row is current
// and kept until the source moves to a row of its own. A source without rows keeps the defaults:
// empty text, zero and the zero date.
struct TLinhaFonte {
  TDateTime DataInicial = 0;
  std::string DescrCargo;
  std::string Cbo;
  double ValorSal = 0;
  int TipoSalario = 0;
  std::string DescrMotivo;
};

class TFonteMerge {
 public:
  enum class TTipo { Cargo, Salario };
  TFonteMerge(TDataSet* ADataSet, TTipo ATipo) : FDataSet(ADataSet), FTipo(ATipo) {}

  void First() {
    FDataSet->First();
    Ler();
  }
  void Next() {
    if (FDataSet->Eof()) return;
    FDataSet->Next();
    Ler();
  }
  bool Eof() const { return FDataSet->Eof(); }
  const TLinhaFonte& Linha() const { return FLinha; }

 private:
  void Ler() {
    if (FDataSet->Eof()) return;
    FLinha.DataInicial = FDataSet->FieldByName("DataInicial").AsDateTime();
    FLinha.DescrMotivo = FDataSet->FieldByName("DescrMotivo").AsString();
    if (FTipo == TTipo::Cargo) {
      FLinha.DescrCargo = FDataSet->FieldByName("DescrCargo").AsString();
      FLinha.Cbo = FDataSet->FieldByName("Cbo").AsString();
    } else {
      FLinha.ValorSal = FDataSet->FieldByName("ValorSal").AsFloat();
      FLinha.TipoSalario = FDataSet->FieldByName("TipoSalario").AsInteger();
    }
  }

  TDataSet* FDataSet;
  TTipo FTipo;
  TLinhaFonte FLinha;
};

}  // namespace

void TnfpaORFichaRegPaisagem::CarregarColunas() {
  const int empresa = FDataSet->FieldByName("CodigoEmpresa").AsInteger();
  const int contrato = FDataSet->FieldByName("CodigoFuncContr").AsInteger();
  auto chaves = [&] { return VarArrayOf({empresa, contrato}); };

  FnUtilSQL->CarregarSQL(curReciboFerias, "ReciboFerias08", chaves(), true, true, -1, true);
  FnUtilSQL->CarregarSQL(curContribSind, "ContribSind", chaves(), true, true, -1, true);
  CDS(curContribSind)->SetIndexFieldNames("Compet");
  FnUtilSQL->CarregarSQL(curFuncCargo, "FuncCargo11", chaves(), true, true, -1, true);
  FnUtilSQL->CarregarSQL(curFuncSalario, "FuncSalario10", chaves(), true, true, -1, true);
  // Read again rather than taken from FModelo: the leaves belong to the labour-ministry columns only
  // (the plain labour-ministry layout loads them to say whether its empty grid means none).
  const int modelo = FReport->GetParams().Param("pImprimirRodape").GetAsInteger();
  if (modelo == ntmMTEHist || modelo == ntmMTE) {
    FnUtilSQL->CarregarSQL(curAfastamento, "Afastamento27", chaves(), true, true, -1, true);
    CDS(curAfastamento)->SetIndexFieldNames("DataAfast");
  }
}

void TnfpaORFichaRegPaisagem::PrepararCargoSalario() {
  if (curCargoSalario == nullptr) {
    // Held by a smart pointer until complete, so a source lacking a field leaks nothing.
    auto merged = std::make_unique<TnClientDataSet>(nullptr);
    TFieldDefs& defs = merged->FieldDefs();
    defs.AddCopy(curFuncCargo->FieldDefs().FindOrRaise("DataInicial"));
    defs.AddCopy(curFuncCargo->FieldDefs().FindOrRaise("DescrCargo"));
    defs.AddCopy(curFuncCargo->FieldDefs().FindOrRaise("Cbo"));
    defs.AddCopy(curFuncSalario->FieldDefs().FindOrRaise("ValorSal"));
    defs.AddCopy(curFuncSalario->FieldDefs().FindOrRaise("TipoSalario"));
    defs.AddCopy(curFuncCargo->FieldDefs().FindOrRaise("DescrMotivo"));
    // Most rows come from one history only and carry no reason of the other.
    defs.FindOrRaise("DescrMotivo").Required = false;
    merged->CreateDataSet();
    merged->SetIndexFieldNames("DataInicial");
    curCargoSalario = merged.release();
  }
  CDS(curCargoSalario)->EmptyDataSet();
}

void TnfpaORFichaRegPaisagem::MontarCargoSalario() {
  PrepararCargoSalario();
  // Both histories run from the latest change to the earliest; each merged row takes the later of
  // the two current dates and advances the source that made the change (both when they agree).
  TFonteMerge cargo(curFuncCargo, TFonteMerge::TTipo::Cargo);
  TFonteMerge salario(curFuncSalario, TFonteMerge::TTipo::Salario);
  cargo.First();
  salario.First();
  TDataSet& destino = *curCargoSalario;
  while ((!cargo.Eof() || !salario.Eof()) && destino.RecordCount() < FLinhas) {
    destino.Append();
    const TLinhaFonte& c = cargo.Linha();
    const TLinhaFonte& s = salario.Linha();
    destino.FieldByName("DataInicial").SetAsDateTime(c.DataInicial <= s.DataInicial ? s.DataInicial : c.DataInicial);
    destino.FieldByName("DescrCargo").SetAsString(c.DescrCargo);
    destino.FieldByName("Cbo").SetAsString(c.Cbo);
    destino.FieldByName("ValorSal").SetAsFloat(s.ValorSal);
    destino.FieldByName("TipoSalario").SetAsInteger(s.TipoSalario);
    destino.FieldByName("DescrMotivo").SetAsString("");
    if (c.DataInicial > s.DataInicial && !cargo.Eof()) {
      destino.FieldByName("DescrMotivo").SetAsString(c.DescrMotivo);
      cargo.Next();
    } else if (c.DataInicial < s.DataInicial && !salario.Eof()) {
      destino.FieldByName("DescrMotivo").SetAsString(s.DescrMotivo);
      salario.Next();
    } else {
      destino.FieldByName("DescrMotivo").SetAsString(c.DescrMotivo + "/" + s.DescrMotivo);
      cargo.Next();
      salario.Next();
    }
    destino.Post();
  }
}

void TnfpaORFichaRegPaisagem::ManterUltimasLinhas(TDataSet* ADataSet) {
  // A negative row count would otherwise ask to delete from an empty dataset.
  const int manter = std::max(FLinhas, 0);
  ADataSet->First();
  while (ADataSet->RecordCount() > manter) ADataSet->Delete();
}

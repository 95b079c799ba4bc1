// Print run: the options and the data every employee shares, the employee loop, and the
// releases that end every run, however it ends.
#include <string>
#include "Contexto.h"
#include "host/rtl/SysUtils.h"
#include "nfpaORFichaRegPaisagem.h"

TnfpaORFichaRegPaisagem::TnfpaORFichaRegPaisagem(TnrwReport* AReport) : TnrwBaseDll(AReport) {}
TnfpaORFichaRegPaisagem::~TnfpaORFichaRegPaisagem() = default;
std::string TnfpaORFichaRegPaisagem::Versao() { return "[versao: 1.0.27.1]"; }

namespace {

// The run's "finally": a normal end, the user's stop and an exception all leave through here, so
// nothing the run opened outlives it. The first group is the record's own order; the rest are the
// datasets the record leaves to whoever runs it, released here because nothing else owns them.
class TLiberacaoDaExecucao {
 public:
  TLiberacaoDaExecucao(TnfpaORFichaRegPaisagem& ARelatorio, TContexto& AContexto) : R(ARelatorio), C(AContexto) {}
  TLiberacaoDaExecucao(const TLiberacaoDaExecucao&) = delete;
  TLiberacaoDaExecucao& operator=(const TLiberacaoDaExecucao&) = delete;
  ~TLiberacaoDaExecucao() {
    DestruirSQL(C.cdsDependentes);  // opened by AbrirDependentes
    DestruirSQL(C.qryAdicional);    // opened by the hazard-percentage header field
    delete R.FHorarioResumido;      // created at set-up
    R.FHorarioResumido = nullptr;
    delete R.FnUtilSQL;  // created at set-up; the datasets it loaded are released below
    R.FnUtilSQL = nullptr;
    DestruirSQL(R.FCurEscala);                                    // opened by AbrirEscalas
    for (TDataSet*& Bloco : C.DataSetsBloco) DestruirSQL(Bloco);  // the history blocks' datasets
    DestruirSQL(C.cdsFerias);                                     // the vacation history's list
    delete C.ParamsFuncionario;                                   // created by the first employee
    C.ParamsFuncionario = nullptr;
    DestruirSQL(R.FCurFuncContratoProf);  // opened by AbrirContratoProf
    // The compact columns' datasets, loaded through FnUtilSQL or built in memory by the columns.
    DestruirSQL(R.curReciboFerias);
    DestruirSQL(R.curContribSind);
    DestruirSQL(R.curFuncCargo);
    DestruirSQL(R.curFuncSalario);
    DestruirSQL(R.curAfastamento);
    DestruirSQL(R.curCargoSalario);
  }

 private:
  TnfpaORFichaRegPaisagem& R;
  TContexto& C;
};

}  // namespace

void TnfpaORFichaRegPaisagem::ImprimirInterno() {
  TContexto C;
  TLiberacaoDaExecucao Liberacao(*this, C);
  TnpqPowerParam& Params = FReport->GetParams();

  C.MascaraMesAno = "TD;FJT,SL,PL;MP(MM/CCYY);CDT=/";
  C.MascaraValor = "TR(11,2);AR;ED;FSM,JD;MP(99.999.999.99Z,ZZ)";
  C.MascaraPercentual = "TR(3,2);AR;ED;FJD,SL,SM;MP(99Z,ZZ)";
  C.MascaraHoras = "THM;AL;EL;MP(HHH:NN)";

  FListarHistoricoUltimosDois = false;
  if (Params.ParamUnCheck("pListarHistorico") != nullptr) FListarHistoricoUltimosDois = GetP("pListarHistorico") == "1";
  FListarHistoricoSindical = 2;
  if (Params.ParamUnCheck("pListarHistoricoSindical") != nullptr) {
    // A number that does not fit the one-byte option counts as "not a number" rather than
    // wrapping round into another variant.
    std::int64_t Valor = 0;
    if (TryStrToInt(GetP("pListarHistoricoSindical"), Valor) && Valor >= 0 && Valor <= 255)
      FListarHistoricoSindical = static_cast<std::uint8_t>(Valor);
  }

  C.ListaParente = ";" + GetP("pParente") + ";";
  C.ListaTipoCons = ";" + GetP("pTipoCons") + ";";
  C.ListaTipoGRCS = GetP("pTipoGRCSCHeck");
  if (Trim(C.ListaTipoGRCS).empty()) C.ListaTipoGRCS = "1;2;3;4;5";
  C.SQLContribSind = MontarSQLContribSind(C.ListaTipoGRCS);

  FHorarioResumido = new TnHorarioResumido();

  // A report handed over without its employee dataset is the host's fault: say so rather than
  // dereference nothing, and let the release free the summariser.
  if (FDataSet == nullptr) throw Exception("O relatório não tem o conjunto de dados dos funcionários.");
  FDataSet->First();
  if (FDataSet->IsEmpty()) return;  // only FHorarioResumido exists yet; the release frees it

  AbrirEscalas();
  const int Modelo = Params.Param("pImprimirRodape").GetAsInteger();
  FModelo = (Modelo >= ntmNenhum && Modelo <= ntmMTEHist) ? static_cast<TnModeloRelat>(Modelo) : ntmNenhum;
  FnUtilSQL = new TnUtilSQL();
  C.TotalFuncionarios = FDataSet->RecordCount();
  C.ContadorImpressos = 0;
  AbrirDependentes(C);
  AbrirContratoProf(C);

  while (!FDataSet->Eof()) {
    C.CodigoEmpresaAtual = FDataSet->FieldByName("CodigoEmpresa").AsInteger();
    C.CodigoFuncContrAtual = FDataSet->FieldByName("CodigoFuncContr").AsInteger();
    SetP("pEnderecoCompleto", MontarEnderecoCompleto());

    const int CodigoConselho = FDataSet->FieldByName("CodigoConselho").AsInteger();
    if (C.ParamsFuncionario == nullptr) {
      C.ParamsFuncionario = new TParams();
      C.ParamsFuncionario->CreateParam(TFieldType::ftInteger, "CodigoEmpresa").SetAsInteger(C.CodigoEmpresaAtual);
      C.ParamsFuncionario->CreateParam(TFieldType::ftInteger, "CodigoFuncContr").SetAsInteger(C.CodigoFuncContrAtual);
      C.ParamsFuncionario->CreateParam(TFieldType::ftInteger, "pCodigoConselho").SetAsInteger(CodigoConselho);
      C.ParamsFuncionario->CreateParam(TFieldType::ftString, "TipoGRCS").SetAsString(C.ListaTipoGRCS);
    } else {
      C.ParamsFuncionario->Items(0).SetAsInteger(C.CodigoEmpresaAtual);
      C.ParamsFuncionario->Items(1).SetAsInteger(C.CodigoFuncContrAtual);
      C.ParamsFuncionario->Items(2).SetAsInteger(CodigoConselho);
    }

    PreencherCabecalho(C);
    PreencherFamilia(C);
    PreencherIdade(C);
    RepPrintSection(8);

    LimparCamposR();
    // The plain layouts load the columns too, only to tell an empty grid that means "none" from
    // one whose rows follow on later sheets.
    if (FModelo != ntmNenhum) CarregarColunas();
    if (FModelo == ntmNormalHist)
      ImprimirColunasNormal();
    else if (FModelo == ntmMTEHist)
      ImprimirColunasMTE();
    if (FModelo != ntmNenhum) EscreverNotasColunas(C);
    if (FModelo == ntmNormal || FModelo == ntmNormalHist)
      FReport->RepPrintSection(9);
    else if (FModelo == ntmMTE || FModelo == ntmMTEHist)
      FReport->RepPrintSection(10);

    ImprimirHistoricos(C);

    ++C.ContadorImpressos;
    FDataSet->Next();
    if (FReport->CSLShowProgress(C.ContadorImpressos, C.TotalFuncionarios)) break;
    // One blank as the history choice is the user's way of printing records back to back.
    if (C.ListaTipoCons != "; ;") FReport->SetCSLIsPageEnd(true);
  }
}

void TnfpaORFichaRegPaisagem::AbrirEscalas() {
  FCurEscala =
      ExecutarSQL(PegarSQL("Escala02"), static_cast<const TParams*>(nullptr), true, false, -1, "", nullptr, true);
  // The header's weekly-schedule test searches the schedules by code.
  CDS(FCurEscala)->SetIndexFieldNames("CodigoEscala");
}

bool TnfpaORFichaRegPaisagem::EmListaTipoCons(TContexto& C, int ACodigo) {
  return C.ListaTipoCons.find(";" + IntToStr(ACodigo) + ";") != std::string::npos;
}

void TnfpaORFichaRegPaisagem::SetP(const std::string& AName, const std::string& AValue) {
  FReport->GetParams().SetValues(AName, AValue);
}
std::string TnfpaORFichaRegPaisagem::GetP(const std::string& AName) { return FReport->GetParams().GetValues(AName); }

// The registration record in landscape: the report class of the plug-in. One instance lives for
// one print; the working values of that print live in the run context (Contexto.h).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include "host/db/ClientDataSet.h"
#include "host/db/Params.h"
#include "host/dados/Rotinas.h"
#include "host/dados/SQL.h"
#include "host/report/BaseDll.h"

enum TnModeloRelat : std::uint8_t { ntmNenhum = 0, ntmNormal = 1, ntmMTE = 2, ntmNormalHist = 3, ntmMTEHist = 4 };

enum TnTipoHistorico : std::uint8_t {
  nthSalario = 0,
  nthAfastamento = 1,
  nthFerias = 2,
  nthCargo = 3,
  nthEscala = 4,
  nthLocal = 5,
  nthEstabilidade = 6,
  nthAnotacao = 7,
  nthCargaHoraria = 8,
  nthAdicional = 9,
  nthRescisao = 10,
};

struct TContexto;

class TnfpaORFichaRegPaisagem : public TnrwBaseDll {
 public:
  explicit TnfpaORFichaRegPaisagem(TnrwReport* AReport);
  ~TnfpaORFichaRegPaisagem() override;

  std::string Versao() override;
  void ImprimirInterno() override;
  void DoParamChange(TObject* Sender, TnpqParamItem* _AParam) override;
  void DoParamEnter(TObject* Sender, TnpqParamItem* _AParam) override;
  void DoParamExit(TObject* Sender, TnpqParamItem* _AParam) override;

  // Set-up (Execucao.cpp)
  void AbrirEscalas();
  // Header fields (Cabecalho.cpp)
  std::string MontarEnderecoCompleto();
  std::string EnderecoTipoLograd();
  std::string EnderecoLogradouro();
  std::string EnderecoNumero();
  std::string EnderecoComplemento();
  std::string EnderecoBairro();
  std::string EnderecoMunicipio();
  std::string EnderecoEstado();
  std::string EnderecoCEP();
  bool EhEscalaSemanal();
  // Family data (Familia.cpp)
  static std::string NomeParentesco(int ACodigo);
  // History printer (Historicos.cpp)
  std::string NomeSQLHistorico(TnTipoHistorico ATipo);
  bool LocalizarContratoProf();
  // Union contributions (HistContribSind.cpp)
  std::string MontarSQLContribSind(const std::string& ATipos);
  std::string SQLContribSindTodas(const std::string& ATipos);
  std::string SQLContribSindUltima(const std::string& ATipos);
  std::string SQLContribSindUltimasDuas(const std::string& ATipos);
  void LimparCamposC();
  // Compact columns (Colunas.cpp, ColunasImpressao.cpp)
  void CarregarColunas();
  void PrepararCargoSalario();
  void MontarCargoSalario();
  void ManterUltimasLinhas(TDataSet* ADataSet);
  void LimparCamposR();
  void ImprimirColunasNormal();
  void ImprimirColunasMTE();
  void ImprimirColunaFerias();
  void ImprimirColunaContribSind();
  void ImprimirColunaAfastamento();
  void ImprimirColunaCargoSalario();
  void GravarCampoR(const std::string& ATexto);
  static std::string DescrTipoSalario(int ACodigo);
  // What an empty grid of the closing section means, written inside it (ColunasNotas.cpp).
  static std::string NotaColuna(bool ATemLinhas, bool AGradeMostra, bool AListadoDepois);

  // Run routines: they share the run context of the current print.
  bool EmListaTipoCons(TContexto& C, int ACodigo);
  bool EmListaParente(TContexto& C, const std::string& ACodigo);
  void AbrirDependentes(TContexto& C);
  void PreencherFamilia(TContexto& C);
  void PreencherCabecalho(TContexto& C);  // hazard percentages, schedule texts, salary in words
  void PreencherAdicionais(TContexto& C);
  void PreencherHorarios(TContexto& C);
  void PreencherIdade(TContexto& C);
  void ImprimirHistoricos(TContexto& C);
  void EscreverNotasColunas(TContexto& C);
  bool TesteProfessor(TContexto& C);
  void PaginaCabe(TContexto& C, int ASecaoCabecalho);  // the page-fit rule before a heading
  // Opens the block's script in DataSetsBloco[CodigoBloco] or re-runs it; the dataset on its first row.
  TDataSet* AbrirBloco(TContexto& C, TnTipoHistorico ATipo, bool AFlag);
  void HistoricoSalario(TContexto& C);
  void TabelaValorAula(TContexto& C);
  void HistoricoAfastamento(TContexto& C);
  void HistoricoFerias(TContexto& C);
  void HistoricoContribSind(TContexto& C);
  void ImprimirLinhasContribSind(TContexto& C, TDataSet* ADataSet);
  void HistoricoCargo(TContexto& C);
  void TabelaCargaHorariaAula(TContexto& C);
  void HistoricoEscala(TContexto& C);
  void HistoricoLocal(TContexto& C);
  void HistoricoEstabilidade(TContexto& C);
  void HistoricoAdicional(TContexto& C);
  void HistoricoAnotacao(TContexto& C);
  void TabelaCargaHoraria(TContexto& C);
  void HistoricoRescisao(TContexto& C);
  // Opens FCurFuncContratoProf for the selected employees when the report defines pRelatorioProfessor.
  void AbrirContratoProf(TContexto& C);

  // Parameter access shorthands on the report's collection.
  void SetP(const std::string& AName, const std::string& AValue);
  std::string GetP(const std::string& AName);

  // Fields, in their order.
  std::int32_t FReg = 0;
  std::int32_t FLinhas = 0;
  TnUtilSQL* FnUtilSQL = nullptr;
  TnModeloRelat FModelo = ntmNenhum;
  TDataSet* FCurEscala = nullptr;
  TDataSet* curFuncCargo = nullptr;
  TDataSet* curContribSind = nullptr;
  TDataSet* curFuncSalario = nullptr;
  TDataSet* curAfastamento = nullptr;
  TDataSet* curCargoSalario = nullptr;
  TDataSet* curReciboFerias = nullptr;
  TDataSet* FCurFuncContratoProf = nullptr;
  TnHorarioResumido* FHorarioResumido = nullptr;
  bool FListarHistoricoUltimosDois = false;
  std::uint8_t FListarHistoricoSindical = 0;

 private:
  // History printer helpers (Historicos.cpp).
  // Walks the current employee's teaching-contract rows under a range, which it cancels afterwards.
  void PercorrerContratoProf(const std::function<void(TDataSet&)>& ALinha);
  // A date-time field as "dd/mm/yyyy"; the empty text when it holds no value.
  static std::string DataDMY(const TField& AField);
};

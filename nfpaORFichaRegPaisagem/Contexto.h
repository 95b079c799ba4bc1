// The run context: the working values one print shares among its routines, owned by
// ImprimirInterno. Every item starts zero or empty and keeps its value from one employee to the next.
#pragma once
#include <array>
#include <string>
#include "nfpaORFichaRegPaisagem.h"

struct TContexto {
  // Set-up
  std::string ListaParente;
  std::string ListaTipoCons;
  std::string ListaTipoGRCS;
  std::string SQLContribSind;
  std::string MascaraMesAno;
  std::string MascaraValor;
  std::string MascaraPercentual;
  std::string MascaraHoras;
  // Dependents
  std::string SQLDependentes;
  TDataSet* cdsDependentes = nullptr;
  int idxCodigoDepend = 0, idxNomeDepend = 0, idxParentesco = 0, idxSexo = 0, idxDataNasc = 0;
  // Current employee
  std::int32_t CodigoEmpresaAtual = 0;
  std::int32_t CodigoFuncContrAtual = 0;
  TParams* ParamsFuncionario = nullptr;
  // Hazard additions of the header
  TDataSet* qryAdicional = nullptr;
  int idxPERCPERICUL = 0, idxPERCINSALUB = 0;
  // History printer
  std::int32_t CodigoBloco = 0;
  std::array<TDataSet*, 15> DataSetsBloco{};  // indexed by block code 1 to 14
  bool TemLinha = false;
  TDataSet* cdsFerias = nullptr;
  double SalarioAnterior = 0, SalarioAtual = 0, PercentualAumento = 0;
  std::string UltimaCompetencia;
  bool ContinuaLinha = false;
  bool TemValor = false;
  int DiaSemanaAnterior = 0;  // remembered weekday of the weekly table; 0 = none
  // Progress
  std::int32_t ContadorImpressos = 0;
  std::int32_t TotalFuncionarios = 0;
};

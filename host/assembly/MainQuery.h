// The report's main query, assembled from its definition and run on a connection: the one place
// that needs both the report layer (definition, parameters) and the data services (scripts, cursor).
#pragma once
#include <memory>
#include <string>
#include <vector>
#include "../db/DB.h"
#include "../report/Definicao.h"

class TConexao;

// The main query's text: the script, one FilterInterval condition per filter whose parameter is
// not blank, then the order. Only validated digits of the lists reach the text (EConvertError
// naming the bad item otherwise).
NHOST_API std::string MontarSQLPrincipal(const TDefinicaoRelatorio& ADefinicao, const TnpqPowerParam& AParams,
                                         TConexao& AConexao);
// A stretch of the main query's order, both ends included: the values of the order's columns at
// its first and at its last row (a run split over several processes prints one stretch each).
struct NHOST_API TFaixaOrdem {
  std::vector<Variant> De, Ate;
};
// Runs the main query, restricted to AFaixa when given (its values bound as parameters, one per
// column of ColunasDaOrdem); the dataset stands on its first row.
NHOST_API std::unique_ptr<TDataSet> AbrirConsultaPrincipal(const TDefinicaoRelatorio& ADefinicao,
                                                           const TnpqPowerParam& AParams, TConexao& AConexao,
                                                           const TFaixaOrdem* AFaixa = nullptr);

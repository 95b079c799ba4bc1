// Report definitions (reports/<name>.report.json): title and author, the parameters of the form,
// the layout file, and the main query that gives the employee dataset. The format is described
// in reports/README.md.
#pragma once
#include <memory>
#include <string>
#include <vector>
#include "../db/DB.h"
#include "Layout.h"
#include "PowerParam.h"

class TConexao;

struct NHOST_API TFiltroConsulta {
  std::string Param;  // report parameter holding a list of codes
  std::string Campo;  // the column the list restricts ("F.CodigoEmpresa")
};

struct NHOST_API TConsultaPrincipal {
  std::string Script;  // a script of the connection's library, ending in a WHERE clause
  std::vector<TFiltroConsulta> Filtros;
  std::string OrderBy;
};

struct NHOST_API TDefinicaoRelatorio {
  std::string Nome, Titulo, Autor;
  std::string Arquivo;       // the definition file
  std::string ArquivoLayout; // the layout file, resolved against the definition's folder
  TConsultaPrincipal Consulta;
  std::vector<TParamDef> Parametros;
};

// EConvertError naming the file and the fault when the definition is not valid; Exception when
// the file cannot be read.
NHOST_API TDefinicaoRelatorio CarregarDefinicao(const std::string& APath);
NHOST_API TLayout CarregarLayoutDefinicao(const TDefinicaoRelatorio& ADefinicao);
// Adds every parameter of the definition, holding its default.
NHOST_API void CriarParametros(const TDefinicaoRelatorio& ADefinicao, TnpqPowerParam& AParams);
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
// The order's columns when the order can be cut into stretches (plain columns, all ascending);
// empty otherwise.
NHOST_API std::vector<std::string> ColunasDaOrdem(const TDefinicaoRelatorio& ADefinicao);
// Runs the main query, restricted to AFaixa when given (its values bound as parameters, one per
// column of ColunasDaOrdem); the dataset stands on its first row.
NHOST_API std::unique_ptr<TDataSet> AbrirConsultaPrincipal(const TDefinicaoRelatorio& ADefinicao,
                                                           const TnpqPowerParam& AParams, TConexao& AConexao,
                                                           const TFaixaOrdem* AFaixa = nullptr);

// The main query: the definition's script with one FilterInterval condition per filled filter,
// read through a forward-only cursor.
#include "MainQuery.h"
#include "../dados/SQL.h"
#include "../dados/SQLCursor.h"
#include "../rtl/SysUtils.h"

std::string MontarSQLPrincipal(const TDefinicaoRelatorio& ADefinicao, const TnpqPowerParam& AParams,
                               TConexao& AConexao) {
  std::string Sql = PegarSQL(ADefinicao.Consulta.Script, &AConexao);
  for (const TFiltroConsulta& Filtro : ADefinicao.Consulta.Filtros) {
    const std::string Lista = Trim(AParams.GetValues(Filtro.Param));
    if (Lista.empty()) continue;
    Sql += FilterInterval({Filtro.Campo}, Lista, {1}, true, 0);
    Sql += ' ';
  }
  if (!ADefinicao.Consulta.OrderBy.empty()) Sql += " order by " + ADefinicao.Consulta.OrderBy;
  return Sql;
}

std::unique_ptr<TDataSet> AbrirConsultaPrincipal(const TDefinicaoRelatorio& ADefinicao, const TnpqPowerParam& AParams,
                                                 TConexao& AConexao) {
  const std::string Sql = MontarSQLPrincipal(ADefinicao, AParams, AConexao);
  // Read as the print goes: a run over every employee must not hold them all in memory.
  return std::make_unique<TSQLCursor>(AConexao, Sql, nullptr, ADefinicao.Consulta.Script);
}

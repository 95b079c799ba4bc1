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
                                                 TConexao& AConexao, const TFaixaOrdem* AFaixa) {
  std::string Sql = MontarSQLPrincipal(ADefinicao, AParams, AConexao);
  TParams Limites;
  if (AFaixa != nullptr) {
    const std::vector<std::string> Colunas = ColunasDaOrdem(ADefinicao);
    if (Colunas.empty() || AFaixa->De.size() != Colunas.size() || AFaixa->Ate.size() != Colunas.size())
      throw EConvertError("a faixa não corresponde à ordem da consulta principal (" + ADefinicao.Consulta.OrderBy + ")");
    // Row values compare column by column in the order's own sense, so the stretch is exactly the
    // rows the whole query gives between its two ends.
    std::string Lista, De, Ate;
    for (std::size_t I = 0; I < Colunas.size(); ++I) {
      const std::string Sep = I == 0 ? "" : ", ";
      Lista += Sep + Colunas[I];
      De += Sep + ":FaixaDe" + std::to_string(I);
      Ate += Sep + ":FaixaAte" + std::to_string(I);
      Limites.CreateParam(TFieldType::ftUnknown, "FaixaDe" + std::to_string(I)).SetValue(AFaixa->De[I]);
      Limites.CreateParam(TFieldType::ftUnknown, "FaixaAte" + std::to_string(I)).SetValue(AFaixa->Ate[I]);
    }
    const std::string Condicao = " and (" + Lista + ") >= (" + De + ") and (" + Lista + ") <= (" + Ate + ") ";
    const std::size_t Ordem = ADefinicao.Consulta.OrderBy.empty() ? std::string::npos : Sql.rfind(" order by ");
    Sql.insert(Ordem == std::string::npos ? Sql.size() : Ordem, Condicao);
  }
  // Read as the print goes: a run over every employee must not hold them all in memory.
  return std::make_unique<TSQLCursor>(AConexao, Sql, AFaixa != nullptr ? &Limites : nullptr, ADefinicao.Consulta.Script);
}

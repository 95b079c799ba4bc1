// The main query: the definition's script with one FilterInterval condition per filled filter,
// read through a forward-only cursor.
#include "MainQuery.h"
#include "../dados/SQL.h"
#include "../dados/SQLCursor.h"
#include "../rtl/SysUtils.h"

std::string BuildMainSQL(const TReportDefinition& ADefinition, const TnpqPowerParam& AParams,
                         TConnection& AConnection) {
  std::string Sql = PegarSQL(ADefinition.Query.Script, &AConnection);
  for (const TQueryFilter& Filter : ADefinition.Query.Filters) {
    const std::string List = Trim(AParams.GetValues(Filter.Param));
    if (List.empty()) continue;
    Sql += FilterInterval({Filter.Column}, List, {1}, true, 0);
    Sql += ' ';
  }
  if (!ADefinition.Query.OrderBy.empty()) Sql += " order by " + ADefinition.Query.OrderBy;
  return Sql;
}

std::unique_ptr<TDataSet> OpenMainQuery(const TReportDefinition& ADefinition, const TnpqPowerParam& AParams,
                                        TConnection& AConnection, const TOrderRange* ARange) {
  std::string Sql = BuildMainSQL(ADefinition, AParams, AConnection);
  TParams Limits;
  if (ARange != nullptr) {
    const std::vector<std::string> Colunas = OrderColumns(ADefinition);
    if (Colunas.empty() || ARange->From.size() != Colunas.size() || ARange->To.size() != Colunas.size())
      throw EConvertError("a faixa não corresponde à ordem da consulta principal (" + ADefinition.Query.OrderBy + ")");
    // Row values compare column by column in the order's own sense, so the stretch is exactly the
    // rows the whole query gives between its two ends.
    std::string List, From, To;
    for (std::size_t I = 0; I < Colunas.size(); ++I) {
      const std::string Sep = I == 0 ? "" : ", ";
      List += Sep + Colunas[I];
      From += Sep + ":FaixaDe" + std::to_string(I);
      To += Sep + ":FaixaAte" + std::to_string(I);
      Limits.CreateParam(TFieldType::ftUnknown, "FaixaDe" + std::to_string(I)).SetValue(ARange->From[I]);
      Limits.CreateParam(TFieldType::ftUnknown, "FaixaAte" + std::to_string(I)).SetValue(ARange->To[I]);
    }
    const std::string Condition = " and (" + List + ") >= (" + From + ") and (" + List + ") <= (" + To + ") ";
    const std::size_t Order = ADefinition.Query.OrderBy.empty() ? std::string::npos : Sql.rfind(" order by ");
    Sql.insert(Order == std::string::npos ? Sql.size() : Order, Condition);
  }
  // Read as the print goes: a run over every employee must not hold them all in memory.
  return std::make_unique<TSQLCursor>(AConnection, Sql, ARange != nullptr ? &Limits : nullptr,
                                      ADefinition.Query.Script);
}

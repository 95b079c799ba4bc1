// The vacation list of a contract: each acquisition period with each of its receipts, earliest
// first. A period not yet taken (the current one) is listed with empty vacation dates and counts.
#include <memory>
#include <string_view>

#include "Rotinas.h"
#include "SQLDataSet.h"

namespace {

// One text, so the connection's statement cache hands the same prepared statement to every call.
const std::string KSqlFerias =
    "SELECT P.DataInicial, P.DataFinal, R.DataInicialFerias, R.DataFinalFerias, R.DiasFerias, R.DiasAbono,"
    " coalesce(TF.DescrTipoFerias, cast(R.TipoFerias as text)) TipoFerias, P.DiasFaltas, P.DiasAfast, P.DiasLicRem, P.DiasLicMatern, P.DiasServMilit"
    " FROM PeriodoFerias P"
    " LEFT JOIN ReciboFerias R ON R.CodigoEmpresa = P.CodigoEmpresa AND R.CodigoFuncContr = P.CodigoFuncContr"
    " AND R.DataInicial = P.DataInicial"
    " LEFT JOIN TipoFerias TF ON TF.TipoFerias = R.TipoFerias"
    " WHERE P.CodigoEmpresa = :CodigoEmpresa AND P.CodigoFuncContr = :CodigoFuncContr"
    " ORDER BY P.DataInicial, R.Seq";

const char* const KCamposData[] = {"DataInicial", "DataFinal", "DataInicialFerias", "DataFinalFerias"};
// In the order of the columns. The kind of vacation comes by name ("Individual", "Coletiva"), the
// code when the kind is unnamed.
const char* const KCamposDias[] = {"DiasFerias", "DiasAbono", "TipoFerias", "DiasFaltas",
                                   "DiasAfast",  "DiasLicRem", "DiasLicMatern", "DiasServMilit"};

}  // namespace

TnClientDataSet* ListarFerias(int ACodigoEmpresa, int ACodigoFuncContr, bool AUltimosDois, TConexao* AConexao) {
  TConexao& LConexao = AConexao ? *AConexao : ConexaoAtual();
  EmitirTraceSQL(LConexao, "ListarFerias", KSqlFerias);
  const std::string LRotulo = "ListarFerias";
  TLinhasSQL LLinhas;
  {
    std::shared_ptr<ISqlStatement> LStmt;
    try {
      LStmt = LConexao.Preparar(KSqlFerias, true);
    } catch (const EDatabaseError& E) {
      throw EDatabaseError("erro no banco de dados em " + LRotulo + ": " + E.Message());
    }
    const Variant LValores = VarArrayOf({ACodigoEmpresa, ACodigoFuncContr});
    TValoresSQL LVinculo;
    LVinculo.Valores = &LValores;
    VincularValores(*LStmt, LVinculo, true, LRotulo);
    LLinhas = ExecutarLinhas(LConexao, *LStmt, -1, LRotulo);
    // The statement goes back to the cache here: the list keeps only its rows, so the next
    // employee's call finds the statement free.
  }
  auto LDataSet = std::make_unique<TnClientDataSet>();
  for (const char* LCampo : KCamposData) LDataSet->FieldDefs().Add(LCampo, TFieldType::ftDateTime);
  for (const char* LCampo : KCamposDias) {
    LDataSet->FieldDefs().Add(LCampo, std::string_view(LCampo) == "TipoFerias" ? TFieldType::ftString : TFieldType::ftInteger);
  }
  NormalizarLinhas(LLinhas, LDataSet->FieldDefs());
  LDataSet->CreateDataSet();
  const std::size_t LInicio = AUltimosDois && LLinhas.size() > 2 ? LLinhas.size() - 2 : 0;
  for (std::size_t I = LInicio; I < LLinhas.size(); ++I) LDataSet->LoadRow(std::move(LLinhas[I]));
  LDataSet->First();
  return LDataSet.release();
}

// The vacation list of a contract: each acquisition period with each of its receipts, earliest
// first. A period not yet taken (the current one) is listed with empty vacation dates and counts.
#include <memory>
#include <string_view>

#include "Rotinas.h"
#include "SQLDataSet.h"

namespace {

// One text, so the connection's statement cache hands the same prepared statement to every call.
const std::string KVacationSql =
    "SELECT P.DataInicial, P.DataFinal, R.DataInicialFerias, R.DataFinalFerias, R.DiasFerias, R.DiasAbono,"
    " coalesce(TF.DescrTipoFerias, cast(R.TipoFerias as text)) TipoFerias, P.DiasFaltas, P.DiasAfast, P.DiasLicRem, "
    "P.DiasLicMatern, P.DiasServMilit"
    " FROM PeriodoFerias P"
    " LEFT JOIN ReciboFerias R ON R.CodigoEmpresa = P.CodigoEmpresa AND R.CodigoFuncContr = P.CodigoFuncContr"
    " AND R.DataInicial = P.DataInicial"
    " LEFT JOIN TipoFerias TF ON TF.TipoFerias = R.TipoFerias"
    " WHERE P.CodigoEmpresa = :CodigoEmpresa AND P.CodigoFuncContr = :CodigoFuncContr"
    " ORDER BY P.DataInicial, R.Seq";

const char* const KDateFields[] = {"DataInicial", "DataFinal", "DataInicialFerias", "DataFinalFerias"};
// In the order of the columns. The kind of vacation comes by name ("Individual", "Coletiva"), the
// code when the kind is unnamed.
const char* const KDayFields[] = {"DiasFerias", "DiasAbono",  "TipoFerias",    "DiasFaltas",
                                  "DiasAfast",  "DiasLicRem", "DiasLicMatern", "DiasServMilit"};

}  // namespace

TnClientDataSet* ListarFerias(int ACompanyCode, int AContractCode, bool ALastTwo, TConnection* AConnection) {
  TConnection& LConnection = AConnection ? *AConnection : CurrentConnection();
  EmitSQLTrace(LConnection, "ListarFerias", KVacationSql);
  const std::string LLabel = "ListarFerias";
  auto LDataSet = std::make_unique<TnClientDataSet>();
  for (const char* LField : KDateFields) LDataSet->FieldDefs().Add(LField, TFieldType::ftDateTime);
  for (const char* LField : KDayFields) {
    LDataSet->FieldDefs().Add(LField,
                              std::string_view(LField) == "TipoFerias" ? TFieldType::ftString : TFieldType::ftInteger);
  }
  TSQLLines LLines;
  {
    std::shared_ptr<ISqlStatement> LStmt;
    try {
      LStmt = LConnection.Prepare(KVacationSql, true);
    } catch (const EDatabaseError& E) {
      throw EDatabaseError("erro no banco de dados em " + LLabel + ": " + E.Message());
    }
    const Variant LValues = VarArrayOf({ACompanyCode, AContractCode});
    TSQLValues LEmploymentType;
    LEmploymentType.Values = &LValues;
    BindValues(*LStmt, LEmploymentType, true, LLabel);
    LLines = ExecuteLines(LConnection, *LStmt, -1, LLabel);
    const TValueOrigin LOrigin{
        LStmt.get(), "empresa " + std::to_string(ACompanyCode) + ", contrato " + std::to_string(AContractCode)};
    NormaliseLines(LLines, LDataSet->FieldDefs(), &LOrigin);
    // The statement goes back to the cache here: the list keeps only its rows, so the next
    // employee's call finds the statement free.
  }
  LDataSet->CreateDataSet();
  const std::size_t LStart = ALastTwo && LLines.size() > 2 ? LLines.size() - 2 : 0;
  for (std::size_t I = LStart; I < LLines.size(); ++I) LDataSet->LoadRow(std::move(LLines[I]));
  LDataSet->First();
  return LDataSet.release();
}

// The SQL calls of the record: ExecutarSQL, RefreshSQL, PegarSQL, DestruirSQL and TnUtilSQL.
// Values are always bound to the statement's markers; no value ever becomes part of the SQL text.
#include "SQL.h"

#include <memory>

#include "SQLDataSet.h"

namespace {

TConexao& Resolver(TConexao* AConexao) { return AConexao ? *AConexao : ConexaoAtual(); }

struct TTextoResolvido {
  std::string NomeScript;  // empty when ASQL is SQL text
  std::string Sql;
};

TTextoResolvido Resolver(TConexao& AConexao, const std::string& ASQL) {
  if (const std::string* LTexto = AConexao.Scripts().Buscar(ASQL)) return {Trim(ASQL), *LTexto};
  return {"", ASQL};
}

// The one path of every query and command; ACall names the caller in the trace.
TDataSet* Executar(TConexao& AConexao, const char* ACall, const std::string& ASQL, const TValoresSQL& AValores,
                   bool AAbrir, bool AUsarCache, int AMaxLinhas, const std::string& AContexto, bool AChecarParams,
                   const void* ACarregador) {
  const TTextoResolvido LTexto = Resolver(AConexao, ASQL);
  EmitirTraceSQL(AConexao, ACall, LTexto.NomeScript.empty() ? LTexto.Sql : LTexto.NomeScript);
  const std::string LRotulo = RotuloSQL(LTexto.NomeScript, LTexto.Sql, AContexto);
  std::shared_ptr<ISqlStatement> LStmt;
  try {
    LStmt = AConexao.Preparar(LTexto.Sql, AUsarCache);
  } catch (const EDatabaseError& E) {
    throw EDatabaseError("erro no banco de dados em " + LRotulo + ": " + E.Message());
  }
  if (!AAbrir) {
    VincularValores(*LStmt, AValores, AChecarParams, LRotulo);
    ExecutarLinhas(AConexao, *LStmt, 0, LRotulo);
    return nullptr;
  }
  // Refused before running: a command asked for as a query would change data and then fail.
  if (LStmt->Columns().empty())
    throw EDatabaseError("erro em " + LRotulo + ": o comando não devolve linhas e foi pedido como consulta");
  auto LDataSet = std::make_unique<TSQLDataSet>(AConexao, std::move(LStmt), LTexto.NomeScript, AContexto,
                                                AMaxLinhas, AChecarParams);
  LDataSet->SetCarregador(ACarregador);
  LDataSet->Executar(AValores);
  return LDataSet.release();
}

TSQLDataSet& DataSetDeSQL(TDataSet* ADataSet) {
  auto* L = dynamic_cast<TSQLDataSet*>(ADataSet);
  if (!L)
    throw EConvertError("RefreshSQL: " + (ADataSet ? ADataSet->ClassName() : std::string("nenhum conjunto de dados")) +
                        " não veio de ExecutarSQL");
  return *L;
}

void Refresh(TDataSet* ADataSet, const TValoresSQL& AValores) {
  TSQLDataSet& L = DataSetDeSQL(ADataSet);
  EmitirTraceSQL(L.Conexao(), "RefreshSQL", L.TextoTrace());
  L.Executar(AValores);
}

}  // namespace

TDataSet* ExecutarSQL(const std::string& ASQL, const TParams* AParams, bool AAbrir, bool AUsarCache, int AMaxLinhas,
                      const std::string& AContexto, TConexao* AConexao, bool AChecarParams) {
  TValoresSQL LValores;
  LValores.Params = AParams;
  return Executar(Resolver(AConexao), "ExecutarSQL", ASQL, LValores, AAbrir, AUsarCache, AMaxLinhas, AContexto,
                  AChecarParams, nullptr);
}

TDataSet* ExecutarSQL(const std::string& ASQL, const Variant& AValores, bool AAbrir, bool AUsarCache, int AMaxLinhas,
                      const std::string& AContexto, TConexao* AConexao, bool AChecarParams) {
  TValoresSQL LValores;
  LValores.Valores = &AValores;
  return Executar(Resolver(AConexao), "ExecutarSQL", ASQL, LValores, AAbrir, AUsarCache, AMaxLinhas, AContexto,
                  AChecarParams, nullptr);
}

void RefreshSQL(TDataSet* ADataSet, const TParams* AParams, bool /*APrimeiro*/) {
  TValoresSQL LValores;
  LValores.Params = AParams;
  Refresh(ADataSet, LValores);
}

void RefreshSQL(TDataSet* ADataSet, const Variant& AValores, bool /*APrimeiro*/) {
  TValoresSQL LValores;
  LValores.Valores = &AValores;
  Refresh(ADataSet, LValores);
}

std::string PegarSQL(const std::string& ANome, TConexao* AConexao) {
  if (const std::string* LTexto = Resolver(AConexao).Scripts().Buscar(ANome)) return *LTexto;
  throw ENotFound("script não encontrado: " + ANome);
}

void DestruirSQL(TDataSet*& ADataSet) {
  delete ADataSet;
  ADataSet = nullptr;
}

TnUtilSQL::TnUtilSQL(TConexao* AConexao) : FConexao(AConexao) {}

void TnUtilSQL::CarregarSQL(TDataSet*& AVariavel, const std::string& AScript, const Variant& AValores, bool AAbrir,
                            bool AUsarCache, int AMaxLinhas, bool AChecarParams) {
  TConexao& LConexao = Resolver(FConexao);
  TValoresSQL LValores;
  LValores.Valores = &AValores;
  auto* LAtual = dynamic_cast<TSQLDataSet*>(AVariavel);
  const bool LMeu = LAtual && LAtual->Carregador() == this && &LAtual->Conexao() == &LConexao;
  const bool LMesmoTexto = LMeu && (LAtual->NomeScript().empty() ? LAtual->Sql() == AScript
                                                                   : SameText(LAtual->NomeScript(), Trim(AScript)));
  if (AAbrir && LMesmoTexto) {
    EmitirTraceSQL(LConexao, "CarregarSQL", LAtual->TextoTrace());
    LAtual->SetOpcoes(AMaxLinhas, AChecarParams);
    LAtual->Executar(LValores);
    return;
  }
  TDataSet* LNovo = Executar(LConexao, "CarregarSQL", AScript, LValores, AAbrir, AUsarCache, AMaxLinhas, "",
                             AChecarParams, this);
  if (!AAbrir) return;  // a command loads nothing: the variable keeps what it held
  // The variable's earlier dataset came from this loader and only the variable refers to it.
  if (LMeu) DestruirSQL(AVariavel);
  AVariavel = LNovo;
}

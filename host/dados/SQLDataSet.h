// A query result: a client dataset that keeps the prepared statement it came from, so RefreshSQL
// and CarregarSQL run the same statement again into the same object. Internal to the host library,
// with the helpers the SQL calls, the vacation list and the schedule summariser share.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "../db/ClientDataSet.h"
#include "../db/Params.h"
#include "Backend.h"
#include "Conexao.h"

// Values for a statement's markers: by name from a TParams, or by position from a Variant array.
struct TValoresSQL {
  const TParams* Params = nullptr;
  const Variant* Valores = nullptr;
};

class TSQLDataSet final : public TnClientDataSet {
 public:
  TSQLDataSet(TConexao& AConexao, std::shared_ptr<ISqlStatement> AStmt, std::string ANomeScript,
              std::string AContexto, int AMaxLinhas, bool AChecarParams);

  // Binds the values and runs the statement; the first run defines the fields, later runs replace
  // the rows. Always ends on the first row.
  void Executar(const TValoresSQL& AValores);

  TConexao& Conexao() const { return *FConexao; }
  const std::string& NomeScript() const { return FNomeScript; }
  const std::string& Sql() const { return FStmt->Sql(); }
  // What the trace shows for this dataset: the script name, else the SQL text.
  const std::string& TextoTrace() const { return FNomeScript.empty() ? FStmt->Sql() : FNomeScript; }
  void SetOpcoes(int AMaxLinhas, bool AChecarParams) {
    FMaxLinhas = AMaxLinhas;
    FChecarParams = AChecarParams;
  }
  // The TnUtilSQL that loaded it into a variable (identity only, never dereferenced).
  const void* Carregador() const { return FCarregador; }
  void SetCarregador(const void* ACarregador) { FCarregador = ACarregador; }

 private:
  TConexao* FConexao;
  std::shared_ptr<ISqlStatement> FStmt;
  std::string FNomeScript;
  std::string FContexto;
  int FMaxLinhas;
  bool FChecarParams;
  const void* FCarregador = nullptr;
};

using TLinhasSQL = std::vector<std::vector<Variant>>;

// Label of a statement in messages: AContexto, else the script name, else the start of the SQL.
std::string RotuloSQL(const std::string& ANomeScript, const std::string& ASql, const std::string& AContexto);
// Binds every marker of AStmt; a marker without a value raises naming it when AChecar, else gets null.
void VincularValores(ISqlStatement& AStmt, const TValoresSQL& AValores, bool AChecar, const std::string& ARotulo);
// Runs a bound statement and hands each of at most AMaxLinhas rows (-1: all) to ALinha as it is read.
void LerLinhas(TConexao& AConexao, ISqlStatement& AStmt, int AMaxLinhas, const std::string& ARotulo, bool AContar,
               const std::function<void(std::vector<Variant>&&)>& ALinha);
// Runs a bound statement and reads at most AMaxLinhas rows (-1: all). AContar: the execution counts
// in the connection's statistics, which count the record's own calls and not the helpers' reads.
TLinhasSQL ExecutarLinhas(TConexao& AConexao, ISqlStatement& AStmt, int AMaxLinhas, const std::string& ARotulo,
                          bool AContar = true);
// Types the fields of a result as its rows go by, so a reader that keeps no rows types them as
// one that keeps them all: a declared type decides at once; an expression is typed by its values.
class TTipagemCampos {
 public:
  explicit TTipagemCampos(const std::vector<TColunaSQL>& AColunas);
  // The columns whose type still depends on the values to come.
  const std::vector<int>& Pendentes() const { return FPendentes; }
  void Observar(int AColuna, const Variant& AValor);
  void Observar(const std::vector<Variant>& ALinha);
  void Definir(TFieldDefs& ADefs) const;

 private:
  const std::vector<TColunaSQL>* FColunas;
  std::vector<TFieldType> FTipos;
  std::vector<int> FPendentes;
};

// The field type of a declared column type ("DATE", "NUMERIC(15,2)"); ftUnknown when none is declared.
TFieldType TipoDeCampo(const std::string& ATipoDeclarado);
// Date and date-time fields hold date-times, float fields floats, whatever the engine stored.
void NormalizarLinhas(TLinhasSQL& ALinhas, const TFieldDefs& ADefs);
// ALinhaNr: the row's number in its result (1 is the first; 0 unknown), for warnings.
void NormalizarLinha(std::vector<Variant>& ALinha, const TFieldDefs& ADefs, std::size_t ALinhaNr = 0);
// A {"ev":"sql"} event on the connection's trace, when it has one.
void EmitirTraceSQL(TConexao& AConexao, const char* ACall, const std::string& ATexto);

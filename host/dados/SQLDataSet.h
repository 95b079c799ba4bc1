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

class NHOST_API TSQLDataSet final : public TnClientDataSet {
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

  // On a connection that serves in step (TConexao::SetServirEmPasso), a query without parameters
  // (a set-up table read once per run, like the dependents of every selected employee) is served
  // in step: rows are read from the statement as the caller's key searches move forward, and the
  // rows behind the last key searched are let go. Only a result whose own order is the key order
  // is served so. The caller gets exactly the rows, order and answers of a dataset that read
  // everything: any use this does not cover (a search backwards, a count, a move back, an edit)
  // first reads the whole result again and goes on from the same row.
  bool EmPasso() const { return FEmPasso; }
  std::size_t LinhasRetidas() const { return StoredRows(); }

  void SetIndexFieldNames(std::string_view AFields) override;
  bool FindKey(const std::vector<Variant>& AValues) override;
  void SetRange(const std::vector<Variant>& AStartValues, const std::vector<Variant>& AEndValues) override;
  void CancelRange() override;
  void First() override;
  void Next() override;
  void Prior() override;
  void Last() override;
  bool Eof() const override;
  bool Bof() const override;
  int RecordCount() const override;
  int RecNo() const override;
  void Append() override;
  void Edit() override;
  void Delete() override;
  Variant GetFieldValue(int AIndex) const override;

 private:
  bool Puxar();  // one more row; false when it came out of key order and everything was read
  bool Avancar(const std::vector<Variant>& AChave);  // rows up to past AChave; false as Puxar
  void Descartar(const std::vector<Variant>& AChave);  // lets go of the rows before AChave
  void Materializar();
  bool OrdemDaChave() const;
  void Perder(std::size_t ALinha, bool ABof, bool AEof);
  std::vector<Variant> ChaveDe(const std::vector<Variant>& ALinha) const;

  bool FEmPasso = false;
  bool FEsgotado = false;
  std::size_t FDescartadas = 0;      // rows of the result let go, from its start
  std::vector<Variant> FUltimaChave;  // the last key searched: searches go forward from it
  std::vector<Variant> FPrimeira;     // the result's first row (the cursor's place after First)
  // The cursor on a row already let go (after First, CancelRange or a search that found nothing):
  // its place in the result, its values and flags, until the next search or a full read.
  bool FPerdido = false;
  std::size_t FLinhaPerdida = 0;
  std::vector<Variant> FValoresPerdidos;
  bool FBofPerdido = true, FEofPerdido = false;
  std::string FRotulo;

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

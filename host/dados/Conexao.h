// The payroll database connection: a backend, the library of named scripts, the trace and the
// statement counters. A call of the plug-in that passes no connection reaches ConexaoAtual(): the
// connection the host made current for the print with a TConexaoAtiva guard (tests do the same
// with their own :memory: database, so no global outlives a test).
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include "../rtl/SysUtils.h"
#include "Backend.h"

class TTrace;

// Named SQL scripts: the name maps to the text of db/scripts/<Name>.sql. Names compare without case.
class NHOST_API TScriptLibrary {
 public:
  void CarregarPasta(const std::string& APasta);  // every *.sql of the folder
  void Adicionar(const std::string& ANome, std::string ATexto);
  const std::string* Buscar(std::string_view ANome) const;  // nullptr when absent

 private:
  std::map<std::string, std::string> FScripts;  // upper-case name -> text
};

struct NHOST_API TEstatisticasSQL {
  long Preparados = 0;  // statements compiled
  long Executados = 0;  // statement executions (ExecutarSQL, RefreshSQL, CarregarSQL, ListarFerias)
};

class NHOST_API TConexao : public TObject {
 public:
  explicit TConexao(std::unique_ptr<ISqlBackend> ABackend);
  ~TConexao() override;
  static std::unique_ptr<TConexao> AbrirSQLite(const std::string& ACaminho, bool ACriar = false,
                                               bool ASomenteLeitura = false);

  ISqlBackend& Backend() { return *FBackend; }
  TScriptLibrary& Scripts() { return FScripts; }
  void SetTrace(TTrace* ATrace) { FTrace = ATrace; }
  TTrace* Trace() const { return FTrace; }
  TEstatisticasSQL& Estatisticas() { return FEstatisticas; }
  // Queries without parameters served in step with their use (TSQLDataSet), for a print run that
  // only reads: the statement stays open while the dataset lives, as the run's main query does.
  void SetServirEmPasso(bool AValor) { FServirEmPasso = AValor; }
  bool ServirEmPasso() const { return FServirEmPasso; }

  // A prepared statement, counted; with AUsarCache the connection keeps it by text and hands the
  // same one out again while nobody else holds it.
  std::shared_ptr<ISqlStatement> Preparar(const std::string& ASql, bool AUsarCache);

 private:
  std::unique_ptr<ISqlBackend> FBackend;
  TScriptLibrary FScripts;
  TTrace* FTrace = nullptr;
  TEstatisticasSQL FEstatisticas;
  bool FServirEmPasso = false;
  std::map<std::string, std::shared_ptr<ISqlStatement>> FCache;
};

// The current connection; EDatabaseError when the host has made none current.
NHOST_API TConexao& ConexaoAtual();
NHOST_API TConexao* ConexaoAtualOuNula();

// Makes a connection current for its lifetime and restores the previous one afterwards.
class NHOST_API TConexaoAtiva {
 public:
  explicit TConexaoAtiva(TConexao& AConexao);
  ~TConexaoAtiva();
  TConexaoAtiva(const TConexaoAtiva&) = delete;
  TConexaoAtiva& operator=(const TConexaoAtiva&) = delete;

 private:
  TConexao* FAnterior;
};

// The payroll database connection, its script library and the current-connection guard.
//
// How a call of the plug-in finds its connection: the plug-in's calls (ExecutarSQL, ListarFerias,
// TnHorarioResumido, ...) pass no connection, so they reach ConexaoAtual(), a thread-local pointer
// in the host library. The host opens the connection before a print and wraps the call of Imprimir
// in a TConexaoAtiva guard, which sets the pointer and restores the previous one when it goes out of
// scope, exceptions included. Tests do the same with their own :memory: database. Thread-local,
// because the plug-in runs on the thread that called Imprimir and two prints (or two tests) on two
// threads must not see each other's database.
// Conexao.h uses TObject without including its header.
#include "../rtl/Platform.h"
#include "../rtl/SysUtils.h"
#include "Conexao.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

ISqlStatement::~ISqlStatement() = default;
ISqlBackend::~ISqlBackend() = default;

namespace {
thread_local TConexao* GConexaoAtual = nullptr;
}

void TScriptLibrary::CarregarPasta(const std::string& APasta) {
  namespace fs = std::filesystem;
  std::error_code LErro;
  const fs::path LPasta = PathFromUtf8(APasta);
  if (!fs::is_directory(LPasta, LErro)) throw ENotFound("pasta de scripts não encontrada: " + APasta);
  std::vector<fs::path> LArquivos;
  for (const auto& LEntrada : fs::directory_iterator(LPasta)) {
    if (LEntrada.is_regular_file() && LEntrada.path().extension() == ".sql") LArquivos.push_back(LEntrada.path());
  }
  // Directory order differs between systems; sorting makes a duplicate name resolve the same way.
  std::sort(LArquivos.begin(), LArquivos.end());
  for (const auto& LArquivo : LArquivos) {
    std::ifstream LIn(LArquivo, std::ios::binary);
    if (!LIn) throw EDatabaseError("não foi possível ler o script " + Utf8FromPath(LArquivo));
    std::ostringstream LTexto;
    LTexto << LIn.rdbuf();
    Adicionar(Utf8FromPath(LArquivo.stem()), LTexto.str());
  }
}

void TScriptLibrary::Adicionar(const std::string& ANome, std::string ATexto) {
  FScripts[UpperCase(Trim(ANome))] = std::move(ATexto);
}

const std::string* TScriptLibrary::Buscar(std::string_view ANome) const {
  const std::string LChave = UpperCase(Trim(ANome));
  if (LChave.empty()) return nullptr;
  const auto LIt = FScripts.find(LChave);
  return LIt == FScripts.end() ? nullptr : &LIt->second;
}

TConexao::TConexao(std::unique_ptr<ISqlBackend> ABackend) : FBackend(std::move(ABackend)) {
  if (!FBackend) throw EDatabaseError("conexão sem banco de dados");
}

TConexao::~TConexao() {
  // A guard that outlives its connection would leave a dangling current connection behind.
  if (GConexaoAtual == this) GConexaoAtual = nullptr;
  FCache.clear();
}

std::unique_ptr<TConexao> TConexao::AbrirSQLite(const std::string& ACaminho, bool ACriar, bool ASomenteLeitura) {
  return std::make_unique<TConexao>(AbrirBackendSQLite(ACaminho, ACriar, ASomenteLeitura));
}

std::unique_ptr<TConexao> TConexao::Abrir(const std::string& ABanco, bool ACriar, bool ASomenteLeitura) {
  if (EhConexaoPostgres(ABanco)) return std::make_unique<TConexao>(AbrirBackendPostgres(ABanco));
  return AbrirSQLite(ABanco, ACriar, ASomenteLeitura);
}

std::shared_ptr<ISqlStatement> TConexao::Preparar(const std::string& ASql, bool AUsarCache) {
  if (AUsarCache) {
    const auto LIt = FCache.find(ASql);
    // use_count 1: only the cache holds it, so no dataset is reading its rows.
    if (LIt != FCache.end() && LIt->second.use_count() == 1) return LIt->second;
  }
  std::shared_ptr<ISqlStatement> LStmt = FBackend->Prepare(ASql);
  ++FEstatisticas.Preparados;
  // A text already cached but busy keeps its cached statement; the new one is private to its caller.
  if (AUsarCache && FCache.find(ASql) == FCache.end()) FCache.emplace(ASql, LStmt);
  return LStmt;
}

TConexao& ConexaoAtual() {
  if (!GConexaoAtual) throw EDatabaseError("nenhuma conexão com o banco de dados está ativa");
  return *GConexaoAtual;
}

TConexao* ConexaoAtualOuNula() { return GConexaoAtual; }

TConexaoAtiva::TConexaoAtiva(TConexao& AConexao) : FAnterior(GConexaoAtual) { GConexaoAtual = &AConexao; }

TConexaoAtiva::~TConexaoAtiva() { GConexaoAtual = FAnterior; }

namespace {
std::function<void(const std::string&)>& AvisoDeDados() {
  static std::function<void(const std::string&)> GAviso;
  return GAviso;
}
}  // namespace

void DefinirAvisoDeDados(std::function<void(const std::string&)> AAviso) { AvisoDeDados() = std::move(AAviso); }

void AvisarDados(const std::string& AAviso) {
  if (AvisoDeDados()) AvisoDeDados()(AAviso);
}

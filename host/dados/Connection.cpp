// The payroll database connection, its script library and the current-connection guard.
//
// How a call of the plug-in finds its connection: the plug-in's calls (ExecutarSQL, ListarFerias,
// TnHorarioResumido, ...) pass no connection, so they reach CurrentConnection(), a thread-local pointer
// in the host library. The host opens the connection before a print and wraps the call of Imprimir
// in a TActiveConnection guard, which sets the pointer and restores the previous one when it goes out of
// scope, exceptions included. Tests do the same with their own :memory: database. Thread-local,
// because the plug-in runs on the thread that called Imprimir and two prints (or two tests) on two
// threads must not see each other's database.
// Connection.h uses TObject without including its header.
#include "../rtl/Platform.h"
#include "../rtl/SysUtils.h"
#include "../rtl/Warning.h"
#include "Connection.h"
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

ISqlStatement::~ISqlStatement() = default;
ISqlBackend::~ISqlBackend() = default;

namespace {
thread_local TConnection* GCurrentConnection = nullptr;
}

void TScriptLibrary::LoadDir(const std::string& ADir) {
  namespace fs = std::filesystem;
  std::error_code LError;
  const fs::path LDir = PathFromUtf8(ADir);
  if (!fs::is_directory(LDir, LError)) throw ENotFound("pasta de scripts não encontrada: " + ADir);
  std::vector<fs::path> LFiles;
  for (const auto& LInput : fs::directory_iterator(LDir)) {
    if (LInput.is_regular_file() && LInput.path().extension() == ".sql") LFiles.push_back(LInput.path());
  }
  // Directory order differs between systems; sorting makes a duplicate name resolve the same way.
  std::sort(LFiles.begin(), LFiles.end());
  for (const auto& LFile : LFiles) {
    std::ifstream LIn(LFile, std::ios::binary);
    if (!LIn) throw EDatabaseError("não foi possível ler o script " + Utf8FromPath(LFile));
    std::ostringstream LText;
    LText << LIn.rdbuf();
    Add(Utf8FromPath(LFile.stem()), LText.str());
  }
}

void TScriptLibrary::Add(const std::string& AName, std::string AText) {
  FScripts[UpperCase(Trim(AName))] = std::move(AText);
}

const std::string* TScriptLibrary::Fetch(std::string_view AName) const {
  const std::string LKey = UpperCase(Trim(AName));
  if (LKey.empty()) return nullptr;
  const auto LIt = FScripts.find(LKey);
  return LIt == FScripts.end() ? nullptr : &LIt->second;
}

TConnection::TConnection(std::unique_ptr<ISqlBackend> ABackend) : FBackend(std::move(ABackend)) {
  if (!FBackend) throw EDatabaseError("conexão sem banco de dados");
}

TConnection::~TConnection() {
  // A guard that outlives its connection would leave a dangling current connection behind.
  if (GCurrentConnection == this) GCurrentConnection = nullptr;
  FCache.clear();
}

std::unique_ptr<TConnection> TConnection::OpenSQLite(const std::string& APath, bool ACreate, bool AReadOnly) {
  return std::make_unique<TConnection>(OpenSQLiteBackend(APath, ACreate, AReadOnly));
}

std::unique_ptr<TConnection> TConnection::OpenFile(const std::string& ADatabase, bool ACreate, bool AReadOnly) {
  if (IsPostgresConnection(ADatabase)) return std::make_unique<TConnection>(OpenPostgresBackend(ADatabase));
  return OpenSQLite(ADatabase, ACreate, AReadOnly);
}

std::shared_ptr<ISqlStatement> TConnection::Prepare(const std::string& ASql, bool AUseCache) {
  if (AUseCache) {
    const auto LIt = FCache.find(ASql);
    // use_count 1: only the cache holds it, so no dataset is reading its rows.
    if (LIt != FCache.end() && LIt->second.use_count() == 1) return LIt->second;
  }
  std::shared_ptr<ISqlStatement> LStmt = FBackend->Prepare(ASql);
  ++FStatistics.Prepared;
  // A text already cached but busy keeps its cached statement; the new one is private to its caller.
  if (AUseCache && FCache.find(ASql) == FCache.end()) FCache.emplace(ASql, LStmt);
  return LStmt;
}

TConnection& CurrentConnection() {
  if (!GCurrentConnection) throw EDatabaseError("nenhuma conexão com o banco de dados está ativa");
  return *GCurrentConnection;
}

TConnection* CurrentConnectionOrNull() { return GCurrentConnection; }

TActiveConnection::TActiveConnection(TConnection& AConnection) : FPrevious(GCurrentConnection) {
  GCurrentConnection = &AConnection;
}

TActiveConnection::~TActiveConnection() { GCurrentConnection = FPrevious; }

void SetDataWarning(std::function<void(const std::string&)> AWarning) { SetWarningSink(std::move(AWarning)); }

void WarnData(const std::string& AWarning) { Warn(AWarning); }

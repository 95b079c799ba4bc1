// The connection: opened from a libpq text that carries no password, each cause of a refusal
// named as what it is, the session's commands and answers, and the one line that words a failure;
// the backend the data services see over it.
#include "Session.h"

#include <chrono>
#include <cstring>
#include <utility>

#include "../../rtl/SysUtils.h"

namespace pg {

std::string FirstLine(std::string AText) {
  const auto LEnd = AText.find('\n');
  if (LEnd != std::string::npos) AText.resize(LEnd);
  for (const char* LPrefix : {"ERROR:  ", "FATAL:  ", "ERRO:  "})
    if (AText.rfind(LPrefix, 0) == 0) AText.erase(0, std::strlen(LPrefix));
  return Trim(AText);
}

std::string TSession::Message(const PGresult* AResult) const {
  const char* LPrimary = AResult ? PQresultErrorField(AResult, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  std::string LText = LPrimary ? Trim(LPrimary) : FirstLine(PQerrorMessage(Conn.get()));
  if (LText.empty()) LText = "erro desconhecido";
  const char* LState = AResult ? PQresultErrorField(AResult, PG_DIAG_SQLSTATE) : nullptr;
  const std::string E = LState ? LState : "";
  if (Lost() || E.rfind("08", 0) == 0 || E.rfind("57P", 0) == 0)
    return "conexão com o servidor PostgreSQL perdida: " + LText;
  if (E == "57014") return "tempo limite do comando esgotado no servidor: " + LText;
  if (E == "42P01") return "tabela inexistente: " + LText;
  return LText;
}

void TSession::Fail(TResult AResult) const { throw EDatabaseError(Message(AResult.get())); }

void TSession::Exec(const char* ASql) {
  Settle();
  TResult R{PQexec(Conn.get(), ASql)};
  const ExecStatusType S = PQresultStatus(R.get());
  if (S != PGRES_COMMAND_OK && S != PGRES_TUPLES_OK) Fail(std::move(R));
}

void TSession::ExecIgnoring(const std::string& ASql) { TResult{PQexec(Conn.get(), ASql.c_str())}; }

// A print sends tens of thousands of small statements and renders between them; sleeping in
// poll() for each answer lets the core idle and the process come back slower, with cold caches,
// and that cost more than the server's own time. So it first waits awake for a short while, then
// falls back to libpq's blocking wait.
TResult TSession::AwaitResult() const {
  WaitAwake();
  TResult LLast;
  while (TResult R{PQgetResult(Conn.get())}) {
    LLast = std::move(R);
    if (Lost()) break;
  }
  return LLast;
}

namespace {
constexpr int KAwakeWaitMicroseconds = 2000;
}

void TSession::WaitAwake() const {
  const auto LLimit = std::chrono::steady_clock::now() + std::chrono::microseconds(KAwakeWaitMicroseconds);
  while (PQisBusy(Conn.get()) && PQconsumeInput(Conn.get()) && std::chrono::steady_clock::now() < LLimit) {}
}

void TSession::DrainResults() {
  while (const TResult R{PQgetResult(Conn.get())}) {}
}

namespace {

void IgnoreWarning(void*, const char*) {}  // NOTICEs ("table does not exist, skipping") stay off stderr

class TPostgresBackend final : public ISqlBackend {
 public:
  explicit TPostgresBackend(std::shared_ptr<TSession> ASession) : FSession(std::move(ASession)) {}

  std::unique_ptr<ISqlStatement> Prepare(const std::string& ASql) override { return PrepareStatement(FSession, ASql); }
  void ExecuteScript(const std::string& ASql) override { FSession->Exec(ASql.c_str()); }
  void Begin() override { FSession->Exec("BEGIN"); }
  void BeginSnapshot() override {
    FSession->EndSnapshot();
    FSession->Exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    FSession->Snapshot = true;
  }
  void Commit() override {
    FSession->EndSnapshot();
    FSession->Exec("COMMIT");
  }
  void Rollback() override {
    FSession->EndSnapshot();
    FSession->Exec("ROLLBACK");
  }
  std::string Nome() const override { return "PostgreSQL"; }

  bool HasTable(const std::string& AName) override {
    FSession->Settle();
    const char* LValues[] = {AName.c_str()};
    TResult R{PQexecParams(FSession->Conn.get(),
                           "select 1 from information_schema.tables where table_schema = any(current_schemas(false))"
                           " and lower(table_name) = lower($1)",
                           1, nullptr, LValues, nullptr, nullptr, 0)};
    if (PQresultStatus(R.get()) != PGRES_TUPLES_OK) FSession->Fail(std::move(R));
    return PQntuples(R.get()) > 0;
  }

  void InsertRows(const std::string& ATable, const std::vector<std::string>& AColumns,
                  const std::function<bool(std::vector<Variant>&)>& ANextOne) override {
    CopyRows(*FSession, ATable, AColumns, ANextOne);
  }

 private:
  std::shared_ptr<TSession> FSession;
};

// Where the connection went, for messages: never the password, only what names the server.
std::string Target(PGconn* AConn) {
  std::string LHost = PQhost(AConn) ? PQhost(AConn) : "";
  const std::string LPort = PQport(AConn) ? PQport(AConn) : "";
  const std::string LDatabase = PQdb(AConn) ? PQdb(AConn) : "";
  const std::string LUser = PQuser(AConn) ? PQuser(AConn) : "";
  std::string L = "banco \"" + LDatabase + "\"";
  if (!LUser.empty()) L += ", usuário \"" + LUser + "\"";
  if (!LHost.empty()) L += ", servidor " + LHost + (LPort.empty() ? "" : ":" + LPort);
  return L;
}

// A connection text that carries a password is refused before anything is tried.
void RefusePassword(const std::string& AConnection) {
  char* LError = nullptr;
  const TConninfo LOptions{PQconninfoParse(AConnection.c_str(), &LError)};
  const TMemory LErrorText{LError};
  if (!LOptions)
    throw EDatabaseError("conexão PostgreSQL inválida: " +
                         (LErrorText ? FirstLine(LErrorText.get()) : "texto inválido"));
  for (const PQconninfoOption* O = LOptions.get(); O->keyword; ++O)
    if (std::strcmp(O->keyword, "password") == 0 && O->val && *O->val)
      throw EDatabaseError(
          "a conexão PostgreSQL não pode trazer a senha: use PGPASSWORD, ~/.pgpass, um arquivo de serviço ou "
          "autenticação peer");
}

// Why the server refused the connection, in one line.
[[noreturn]] void FailConnect(PGconn* C) {
  const std::string LReason = FirstLine(PQerrorMessage(C));
  const std::string LTarget = Target(C);
  // A setting libpq itself refuses (an unknown sslmode, a port that is no number): nothing was tried.
  if (LReason.rfind("invalid ", 0) == 0) throw EDatabaseError("conexão PostgreSQL inválida: " + LReason);
  if (PQconnectionNeedsPassword(C))
    throw EDatabaseError("o servidor PostgreSQL pede uma senha e nenhuma foi dada (" + LTarget +
                         "): use PGPASSWORD, ~/.pgpass ou um arquivo de serviço");
  // Each cause named as what it is: the fix differs (a role to create, a password to correct, a
  // rule of the server's to add), and "inaccessible" would send the user after the network.
  const auto Says = [&LReason](const char* APart) { return LReason.find(APart) != std::string::npos; };
  if (Says("role \"") && Says("does not exist"))
    throw EDatabaseError("o usuário (papel) não existe no servidor PostgreSQL (" + LTarget + "): " + LReason);
  if (Says("password authentication failed"))
    throw EDatabaseError("senha incorreta no servidor PostgreSQL (" + LTarget + "): " + LReason);
  if (Says("no pg_hba.conf entry"))
    throw EDatabaseError("o servidor PostgreSQL não aceita este usuário por esta conexão (pg_hba.conf; " + LTarget +
                         "): " + LReason);
  if (Says("authentication failed"))
    throw EDatabaseError("falha de autenticação no servidor PostgreSQL (" + LTarget + "): " + LReason);
  if (LReason.find("database \"") != std::string::npos && LReason.find("does not exist") != std::string::npos)
    throw EDatabaseError("banco de dados inexistente no servidor PostgreSQL (" + LTarget + "): " + LReason);
  throw EDatabaseError("servidor PostgreSQL inacessível (" + LTarget + "): " + LReason);
}

}  // namespace

}  // namespace pg

std::unique_ptr<ISqlBackend> OpenPostgresBackend(const std::string& AConnection) {
  pg::RefusePassword(AConnection);
  auto LSession = std::make_shared<pg::TSession>();
  LSession->Conn.reset(PQconnectdb(AConnection.c_str()));
  if (!LSession->Conn) throw EDatabaseError("sem memória para conectar ao PostgreSQL");
  PQsetNoticeProcessor(LSession->Conn.get(), pg::IgnoreWarning, nullptr);
  if (PQstatus(LSession->Conn.get()) != CONNECTION_OK) pg::FailConnect(LSession->Conn.get());
  if (PQsetClientEncoding(LSession->Conn.get(), "UTF8") != 0) LSession->Fail(nullptr);
  // Dates as ISO text, the form SQLite keeps them in; floats in their shortest exact form.
  // The statements look rows up by key, so one plan made once serves every employee: planning
  // again for each run's values costs more than it could win.
  LSession->Exec("SET DateStyle = 'ISO, YMD'; SET extra_float_digits = 3; SET plan_cache_mode = force_generic_plan");
  return std::make_unique<pg::TPostgresBackend>(std::move(LSession));
}

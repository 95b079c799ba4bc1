// The server backend: PostgreSQL through libpq behind ISqlBackend. Nothing outside this file
// includes libpq-fe.h. Statements are prepared on the server once and run with bound values; the
// results come as text and are turned into the same values SQLite gives for the same data.
#include "Backend.h"
#include "../rtl/SysUtils.h"

bool IsPostgresConnection(const std::string& ADatabase) {
  const std::string L = LowerCase(Trim(ADatabase));
  if (L.rfind("postgresql://", 0) == 0 || L.rfind("postgres://", 0) == 0) return true;
  // "keyword=value ...": a word and "=" first, so a file name holding "=" stays a path.
  std::size_t I = 0;
  while (I < L.size() && ((L[I] >= 'a' && L[I] <= 'z') || L[I] == '_')) ++I;
  if (I == 0) return false;
  while (I < L.size() && L[I] == ' ') ++I;
  return I < L.size() && L[I] == '=';
}

#ifndef NHOST_COM_POSTGRES
std::unique_ptr<ISqlBackend> OpenPostgresBackend(const std::string&) {
  throw EDatabaseError("este programa foi compilado sem suporte a PostgreSQL (libpq)");
}
#else
#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <utility>

#include "../rtl/DateUtils.h"

namespace {

// Type OIDs of the server's catalogue; they are fixed since the first releases.
enum : Oid {
  KOidBool = 16,
  KOidInt8 = 20,
  KOidInt2 = 21,
  KOidInt4 = 23,
  KOidText = 25,
  KOidOid = 26,
  KOidFloat4 = 700,
  KOidFloat8 = 701,
  KOidBpchar = 1042,
  KOidVarchar = 1043,
  KOidDate = 1082,
  KOidTimestamp = 1114,
  KOidTimestampTz = 1184,
  KOidNumeric = 1700,
};

void IgnoreWarning(void*, const char*) {}  // NOTICEs ("table does not exist, skipping") stay off stderr

std::string FirstLine(std::string AText) {
  const auto LEnd = AText.find('\n');
  if (LEnd != std::string::npos) AText.resize(LEnd);
  for (const char* LPrefix : {"ERROR:  ", "FATAL:  ", "ERRO:  "})
    if (AText.rfind(LPrefix, 0) == 0) AText.erase(0, std::strlen(LPrefix));
  return Trim(AText);
}

class TPgStatement;

// The session is shared by the backend and its statements: a dataset may outlive the backend.
struct TSession {
  PGconn* Conn = nullptr;
  long Counter = 0;  // names of prepared statements
  ~TSession() {
    PQclear(LostCause);
    PQfinish(Conn);
  }

  bool Lost() const { return PQstatus(Conn) != CONNECTION_OK; }

  // One line naming the cause: the server's primary message, classified by its SQLSTATE.
  std::string Message(const PGresult* AResult) const {
    const char* LPrimary = AResult ? PQresultErrorField(AResult, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string LText = LPrimary ? Trim(LPrimary) : FirstLine(PQerrorMessage(Conn));
    if (LText.empty()) LText = "erro desconhecido";
    const char* LState = AResult ? PQresultErrorField(AResult, PG_DIAG_SQLSTATE) : nullptr;
    const std::string E = LState ? LState : "";
    if (Lost() || E.rfind("08", 0) == 0 || E.rfind("57P", 0) == 0)
      return "conexão com o servidor PostgreSQL perdida: " + LText;
    if (E == "57014") return "tempo limite do comando esgotado no servidor: " + LText;
    if (E == "42P01") return "tabela inexistente: " + LText;
    return LText;
  }

  [[noreturn]] void Fail(PGresult* AResult) const {
    std::string LMessage = Message(AResult);
    PQclear(AResult);
    throw EDatabaseError(LMessage);
  }

  // A command without rows; EDatabaseError on failure.
  void Exec(const char* ASql) {
    Settle();
    PGresult* R = PQexec(Conn, ASql);
    const ExecStatusType S = PQresultStatus(R);
    if (S != PGRES_COMMAND_OK && S != PGRES_TUPLES_OK) Fail(R);
    PQclear(R);
  }

  // The answer to what was just sent, as PQexec would give it. A print sends tens of thousands of
  // small statements and renders between them; sleeping in poll() for each answer lets the core
  // idle and the process come back slower, with cold caches, and that cost more than the server's
  // own time. So it first waits awake for a short while, then falls back to libpq's blocking wait.
  PGresult* AwaitResult() const {
    WaitAwake();
    PGresult* LLast = nullptr;
    while (PGresult* R = PQgetResult(Conn)) {
      PQclear(LLast);
      LLast = R;
      if (Lost()) break;
    }
    return LLast;
  }
  static constexpr int KAwakeWaitMicroseconds = 2000;

  void WaitAwake() const {
    const auto LLimit = std::chrono::steady_clock::now() + std::chrono::microseconds(KAwakeWaitMicroseconds);
    while (PQisBusy(Conn) && PQconsumeInput(Conn) && std::chrono::steady_clock::now() < LLimit) {}
  }

  bool InTransaction() const { return PQtransactionStatus(Conn) == PQTRANS_INTRANS; }

  // Statements sent ahead. A print runs the same statements for every employee, each with the
  // employee's company and contract, and waits a round trip for each. Inside the print's read-only
  // snapshot the answer to a statement with given values cannot change, so when one statement runs
  // with new values, the ones that followed it with its values last time are sent at once, in one
  // pipeline, and the server works through them while the client prints. A statement then run with
  // exactly the values sent takes the answer that came; any other run goes to the server as
  // always. The batch runs inside a savepoint, so a statement sent ahead that fails (a statement
  // timeout, a division by zero for a guess that was wrong) leaves the snapshot as it was, and the
  // failure comes, as it would have, only if the statement is really run.
  bool Snapshot = false;                  // inside the print's read-only snapshot
  bool Piped = false;                     // a batch sent ahead is still being answered
  bool Broken = false;                    // something in that batch failed
  PGresult* LostCause = nullptr;          // the connection went down while a batch was answered
  std::deque<TPgStatement*> Wire;         // what is still to be answered, in order; null: savepoint
  std::vector<TPgStatement*> Batch;       // what the batch on the wire sent ahead
  std::vector<TPgStatement*> Statements;  // every open statement of the session
  struct TRun {
    TPgStatement* Stmt;
    std::vector<std::string> Values;
    std::vector<bool> Nulls;
  };
  std::deque<TRun> Log;  // the last runs, for learning which statements follow which
  long LogStart = 0;     // sequence number of Log.front()
  static constexpr std::size_t KLogLength = 256;

  void ReadAhead();  // the next answer on the wire
  void Settle();     // every answer read, out of pipeline mode, the snapshot whole again
  bool TakeAhead(TPgStatement* AStmt, PGresult*& AResult);
  void AfterRun(TPgStatement* AStmt, bool ATaken);
  void Forget(TPgStatement* AStmt);
  void EndSnapshot();
};

bool IdentStart(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_'; }
bool IdentPart(char C) { return IdentStart(C) || (C >= '0' && C <= '9'); }

// The SQL text with the data services' markers (":Name", "?") turned into the server's "$n". A
// name used twice, in any case, is one parameter, as on SQLite. Strings, quoted names, comments
// and "::" casts are copied untouched. AGrafias keeps the first spelling of every bare word, so
// the column names the server folds to lower case get back the case the text gave them.
struct TServerText {
  std::string Sql;
  std::vector<std::string> Nomes;
  std::map<std::string, std::string> Spellings;  // lower case -> as written
};

TServerText Translate(const std::string& ASql) {
  TServerText R;
  const std::size_t N = ASql.size();
  auto LParameter = [&R](const std::string& AName) {
    for (std::size_t J = 0; J < R.Nomes.size(); ++J)
      if (SameText(R.Nomes[J], AName)) return J + 1;
    R.Nomes.push_back(AName);
    return R.Nomes.size();
  };
  std::size_t I = 0;
  while (I < N) {
    const char C = ASql[I];
    if (C == '\'' || C == '"') {
      std::size_t J = I + 1;
      while (J < N) {
        if (ASql[J] == C) {
          if (J + 1 < N && ASql[J + 1] == C) {
            J += 2;
            continue;
          }
          break;
        }
        ++J;
      }
      J = J < N ? J + 1 : N;
      R.Sql.append(ASql, I, J - I);
      I = J;
    } else if (C == '-' && I + 1 < N && ASql[I + 1] == '-') {
      const std::size_t J = ASql.find('\n', I);
      const std::size_t F = J == std::string::npos ? N : J;
      R.Sql.append(ASql, I, F - I);
      I = F;
    } else if (C == '/' && I + 1 < N && ASql[I + 1] == '*') {
      const std::size_t J = ASql.find("*/", I + 2);
      const std::size_t F = J == std::string::npos ? N : J + 2;
      R.Sql.append(ASql, I, F - I);
      I = F;
    } else if (C == ':' && I + 1 < N && ASql[I + 1] == ':') {
      R.Sql += "::";
      I += 2;
    } else if (C == ':' && I + 1 < N && IdentStart(ASql[I + 1])) {
      std::size_t J = I + 1;
      while (J < N && IdentPart(ASql[J])) ++J;
      R.Sql += '$' + std::to_string(LParameter(ASql.substr(I + 1, J - I - 1)));
      I = J;
    } else if (C == '?') {
      // SQLite numbers an anonymous marker by its position among all markers.
      R.Nomes.push_back(std::to_string(R.Nomes.size() + 1));
      R.Sql += '$' + std::to_string(R.Nomes.size());
      ++I;
    } else if (IdentStart(C)) {
      std::size_t J = I;
      while (J < N && IdentPart(ASql[J])) ++J;
      const std::string LWord = ASql.substr(I, J - I);
      R.Spellings.emplace(LowerCase(LWord), LWord);
      R.Sql += LWord;
      I = J;
    } else {
      R.Sql += C;
      ++I;
    }
  }
  return R;
}

// What SQLite reports for a plain column reference; an expression declares nothing and is typed by
// its values, as there.
std::string DeclaredType(Oid AType, int AModificador) {
  switch (AType) {
    case KOidInt2:
    case KOidInt4:
    case KOidInt8:
    case KOidOid:
    case KOidBool: return "INTEGER";
    case KOidNumeric:
      if (AModificador >= 4) {
        const int M = AModificador - 4;
        return "NUMERIC(" + std::to_string((M >> 16) & 0xFFFF) + "," + std::to_string(M & 0xFFFF) + ")";
      }
      return "NUMERIC";
    case KOidFloat4:
    case KOidFloat8: return "DOUBLE PRECISION";
    case KOidDate: return "DATE";
    case KOidTimestamp:
    case KOidTimestampTz: return "TIMESTAMP";
    case KOidVarchar:
    case KOidBpchar: return AModificador >= 4 ? "VARCHAR(" + std::to_string(AModificador - 4) + ")" : "VARCHAR";
    default: return "TEXT";
  }
}

// An expression: a number is typed by its column type at once; anything else (a date included)
// comes as text and is typed by its values, as SQLite types an expression.
std::string ExpressionType(Oid AType) {
  switch (AType) {
    case KOidInt2:
    case KOidInt4:
    case KOidInt8: return "INTEGER";
    case KOidNumeric: return "NUMERIC";
    case KOidFloat4:
    case KOidFloat8: return "DOUBLE PRECISION";
    default: return "";
  }
}

std::string NumberText(double AValue) {
  char LBuf[64];
  const auto R = std::to_chars(LBuf, LBuf + sizeof LBuf, AValue);
  return std::string(LBuf, R.ptr);
}

// A value as the server reads it in text form. Dates travel as ISO text, as SQLite stores them.
bool ValueText(const Variant& AValue, std::string& AText) {
  switch (AValue.Kind()) {
    case Variant::TKind::Null: return false;
    case Variant::TKind::Integer: AText = std::to_string(AValue.AsInteger()); return true;
    case Variant::TKind::Boolean: AText = AValue.AsBoolean() ? "1" : "0"; return true;
    case Variant::TKind::Float: AText = NumberText(AValue.AsFloat()); return true;
    case Variant::TKind::DateTime: {
      const TDateTime LData = AValue.AsDateTime();
      AText = DateTimeToIso(LData, LData != DateOf(LData));
      return true;
    }
    case Variant::TKind::Text: AText = AValue.AsString(); return true;
    case Variant::TKind::Array: break;
  }
  throw EDatabaseError("um vetor não é um valor de parâmetro");
}

// A numeric value as SQLite's numeric affinity keeps it: whole numbers as integers.
Variant Numeric(const char* AText, int ABytes) {
  const char* LEnd = AText + ABytes;
  const char* LPoint = static_cast<const char*>(std::memchr(AText, '.', static_cast<std::size_t>(ABytes)));
  bool LWhole = true;
  if (LPoint)
    for (const char* P = LPoint + 1; P < LEnd; ++P)
      if (*P != '0') LWhole = false;
  if (LWhole) {
    std::int64_t L = 0;
    const auto R = std::from_chars(AText, LPoint ? LPoint : LEnd, L);
    if (R.ec == std::errc() && R.ptr == (LPoint ? LPoint : LEnd)) return Variant(L);
  }
  double D = 0;
  std::from_chars(AText, LEnd, D);
  return Variant(D);
}

class TPgStatement final : public ISqlStatement {
 public:
  TPgStatement(std::shared_ptr<TSession> ASession, std::string AName, std::string ASql, TServerText AText,
               const PGresult* ADescription, std::vector<Oid> AParamTypes)
      : FSession(std::move(ASession)),
        FFileName(std::move(AName)),
        FSql(std::move(ASql)),
        FServerSql(std::move(AText.Sql)),
        FParamTypes(std::move(AParamTypes)),
        FParamNames(std::move(AText.Nomes)) {
    FValues.resize(FParamNames.size());
    FNulls.assign(FParamNames.size(), true);
    FSession->Statements.push_back(this);
    const int LColumns = PQnfields(ADescription);
    for (int C = 0; C < LColumns; ++C) {
      std::string LName = PQfname(ADescription, C);
      if (const auto It = AText.Spellings.find(LName); It != AText.Spellings.end()) LName = It->second;
      const Oid LType = PQftype(ADescription, C);
      FTypes.push_back(LType);
      FColumns.push_back({LName, PQftable(ADescription, C) != InvalidOid ? DeclaredType(LType, PQfmod(ADescription, C))
                                                                         : ExpressionType(LType)});
    }
  }

  ~TPgStatement() override {
    FSession->Forget(this);
    PQclear(FResult);
    // A statement of a session already lost or inside a failed transaction goes with the session.
    if (!FSession->Lost() && PQtransactionStatus(FSession->Conn) != PQTRANS_INERROR) {
      CloseCursor();
      PQclear(PQexec(FSession->Conn, ("DEALLOCATE " + FFileName).c_str()));
    }
  }

  void SetStreaming(bool AStreaming) override { FStreaming = AStreaming; }

  const std::vector<std::string>& ParamNames() const override { return FParamNames; }

  void Bind(int AIndex, const Variant& AValue) override {
    if (AIndex < 0 || AIndex >= static_cast<int>(FParamNames.size()))
      throw EDatabaseError("índice de parâmetro fora do intervalo: " + std::to_string(AIndex));
    const auto I = static_cast<std::size_t>(AIndex);
    try {
      FNulls[I] = !ValueText(AValue, FValues[I]);
    } catch (const EDatabaseError& E) {
      throw EDatabaseError("parâmetro " + FParamNames[I] + ": " + E.Message());
    }
  }

  void Execute() override {
    // A cursor left from a run read in batches goes first, whichever way this run is read.
    CloseCursor();
    PQclear(FResult);
    FResult = nullptr;
    FLinha = -1;
    if (!FStreaming && FSession->TakeAhead(this, FResult)) {
      FSession->AfterRun(this, true);
      return;
    }
    FSession->Settle();
    // The server's own words for a connection that went down while answering a batch sent ahead.
    if (FSession->LostCause) FSession->Fail(std::exchange(FSession->LostCause, nullptr));
    std::vector<const char*> LValues(FValues.size());
    for (std::size_t I = 0; I < FValues.size(); ++I) LValues[I] = FNulls[I] ? nullptr : FValues[I].c_str();
    if (FStreaming && FSession->InTransaction()) {
      // A cursor of the transaction: the rows come in batches, so memory stays flat however long
      // the result. Outside a transaction there is no cursor and the result comes whole.
      const std::string LDeclare = "DECLARE " + Cursor() + " NO SCROLL CURSOR FOR " + FServerSql;
      PGresult* D =
          PQexecParams(FSession->Conn, LDeclare.c_str(), static_cast<int>(LValues.size()),
                       FParamTypes.empty() ? nullptr : FParamTypes.data(), LValues.data(), nullptr, nullptr, 0);
      if (PQresultStatus(D) != PGRES_COMMAND_OK) FSession->Fail(D);
      PQclear(D);
      FCursorOpen = true;
      FetchBatch();
      return;
    }
    PGresult* R = PQsendQueryPrepared(FSession->Conn, FFileName.c_str(), static_cast<int>(LValues.size()),
                                      LValues.data(), nullptr, nullptr, 0)
                      ? FSession->AwaitResult()
                      : nullptr;
    const ExecStatusType S = PQresultStatus(R);
    if (S != PGRES_TUPLES_OK && S != PGRES_COMMAND_OK) FSession->Fail(R);
    FResult = R;
    FSession->AfterRun(this, false);
  }

  bool Fetch() override {
    if (!FResult) return false;
    if (FLinha + 1 >= PQntuples(FResult) && FCursorOpen && PQntuples(FResult) == KBatch) FetchBatch();
    if (FLinha + 1 >= PQntuples(FResult)) {
      FLinha = PQntuples(FResult);
      return false;
    }
    ++FLinha;
    return true;
  }

  const std::vector<TSQLColumn>& Columns() const override { return FColumns; }

  Variant ColumnValue(int AIndex) const override {
    if (!FResult || FLinha < 0 || FLinha >= PQntuples(FResult) || AIndex < 0 ||
        AIndex >= static_cast<int>(FTypes.size()))
      throw EDatabaseError("nenhuma linha lida para a coluna " + std::to_string(AIndex));
    if (PQgetisnull(FResult, FLinha, AIndex)) return Variant();
    const char* V = PQgetvalue(FResult, FLinha, AIndex);
    const int LBytes = PQgetlength(FResult, FLinha, AIndex);
    switch (FTypes[static_cast<std::size_t>(AIndex)]) {
      case KOidInt2:
      case KOidInt4:
      case KOidInt8:
      case KOidOid: {
        std::int64_t L = 0;
        std::from_chars(V, V + LBytes, L);
        return Variant(L);
      }
      case KOidBool: return Variant(static_cast<std::int64_t>(V[0] == 't' ? 1 : 0));
      case KOidNumeric: return Numeric(V, LBytes);
      case KOidFloat4:
      case KOidFloat8: {
        double D = 0;
        std::from_chars(V, V + LBytes, D);
        return Variant(D);
      }
      default: return Variant(std::string(V, static_cast<std::size_t>(LBytes)));
    }
  }

  const std::string& Sql() const override { return FSql; }

 private:
  static constexpr int KBatch = 500;  // rows a cursor brings per round trip

  std::string Cursor() const { return "cur_" + FFileName; }

  void FetchBatch() {
    FSession->Settle();
    PQclear(FResult);
    FResult = nullptr;
    FLinha = -1;
    PGresult* R = PQexec(FSession->Conn, ("FETCH " + std::to_string(KBatch) + " FROM " + Cursor()).c_str());
    if (PQresultStatus(R) != PGRES_TUPLES_OK) {
      FCursorOpen = false;
      FSession->Fail(R);
    }
    FResult = R;
  }

  void CloseCursor() {
    if (!FCursorOpen) return;
    FCursorOpen = false;
    FSession->Settle();
    if (FSession->InTransaction()) PQclear(PQexec(FSession->Conn, ("CLOSE " + Cursor()).c_str()));
  }

  friend struct TSession;
  // A run sent ahead with these values (TSession): its answer once it came, null while on the wire
  // or when it failed (Failed).
  struct TAhead {
    bool Sent = false;
    bool Arrived = false;
    bool Failed = false;
    std::vector<std::string> Values;
    std::vector<bool> Nulls;
    PGresult* Result = nullptr;
  };

  void DropAhead() {
    PQclear(FAhead.Result);
    FAhead = TAhead();
  }

  TAhead FAhead;
  std::vector<TPgStatement*> FFollowers;  // run after this one with its values last time
  long FLastRun = -1;                     // sequence number of its last run in TSession::Log

  std::shared_ptr<TSession> FSession;
  std::string FFileName;
  std::string FSql;              // as the caller gave it, markers and all: the trace and messages show this
  std::string FServerSql;        // with the server's "$n" markers
  std::vector<Oid> FParamTypes;  // empty: the server infers them
  bool FStreaming = false;
  bool FCursorOpen = false;
  std::vector<std::string> FParamNames;
  std::vector<std::string> FValues;
  std::vector<bool> FNulls;
  std::vector<TSQLColumn> FColumns;
  std::vector<Oid> FTypes;
  PGresult* FResult = nullptr;
  int FLinha = -1;
};

void TSession::ReadAhead() {
  TPgStatement* S = Wire.front();
  Wire.pop_front();
  PGresult* R = nullptr;
  if (!Lost()) {
    WaitAwake();
    while (PGresult* LNext = PQgetResult(Conn)) {
      PQclear(R);
      R = LNext;
      if (Lost()) break;
    }
  }
  const ExecStatusType LStatus = PQresultStatus(R);
  const bool LOk = R && (LStatus == PGRES_TUPLES_OK || LStatus == PGRES_COMMAND_OK);
  if (!LOk) {
    Broken = true;
    if (Lost() && R && LStatus == PGRES_FATAL_ERROR && !LostCause) {
      LostCause = R;
      R = nullptr;
    }
  }
  if (S) {
    S->FAhead.Arrived = true;
    S->FAhead.Failed = !LOk;
    if (LOk && S->FAhead.Sent) {
      S->FAhead.Result = R;
      R = nullptr;
    }
    if (!S->FAhead.Sent) S->DropAhead();  // given up while on the wire
  }
  PQclear(R);
}

void TSession::Settle() {
  if (!Piped) return;
  while (!Wire.empty()) ReadAhead();
  if (!Lost()) {
    WaitAwake();
    // The pipeline's sync point, then nothing more is owed.
    while (PGresult* R = PQgetResult(Conn)) {
      const bool LSync = PQresultStatus(R) == PGRES_PIPELINE_SYNC;
      PQclear(R);
      if (LSync || Lost()) break;
    }
  }
  PQexitPipelineMode(Conn);
  Piped = false;
  if (Broken) {
    // The release was skipped with the failure: back to where the batch began. What the batch
    // did is undone with it (the locks its statements took), so the answers not yet used go too,
    // and those statements run again, for real, when their turn comes.
    if (!Lost()) {
      PQclear(PQexec(Conn, "ROLLBACK TO SAVEPOINT nhost_adiante"));
      PQclear(PQexec(Conn, "RELEASE SAVEPOINT nhost_adiante"));
    }
    for (TPgStatement* S : Batch) S->DropAhead();
  }
  Batch.clear();
  Broken = false;
}

bool TSession::TakeAhead(TPgStatement* AStmt, PGresult*& AResult) {
  TPgStatement::TAhead& A = AStmt->FAhead;
  if (!A.Sent) return false;
  if (A.Values != AStmt->FValues || A.Nulls != AStmt->FNulls) {
    // Other values than guessed: the answer on its way is thrown away when it comes.
    if (A.Arrived)
      AStmt->DropAhead();
    else
      A.Sent = false;
    return false;
  }
  while (!A.Arrived && !Wire.empty()) ReadAhead();
  if (!A.Arrived || A.Failed) {
    AStmt->DropAhead();
    return false;
  }
  AResult = std::exchange(A.Result, nullptr);
  AStmt->DropAhead();
  return true;
}

void TSession::AfterRun(TPgStatement* AStmt, bool ATaken) {
  if (!Snapshot || AStmt->FStreaming) return;
  const long LNow = LogStart + static_cast<long>(Log.size());
  if (!ATaken && AStmt->FLastRun >= LogStart) {
    // What followed this statement's last run with the same values is what a print runs next.
    const TRun& P = Log[static_cast<std::size_t>(AStmt->FLastRun - LogStart)];
    std::vector<TPgStatement*> LFollowers;
    for (std::size_t I = static_cast<std::size_t>(AStmt->FLastRun - LogStart) + 1; I < Log.size(); ++I) {
      const TRun& R = Log[I];
      if (R.Stmt && R.Stmt != AStmt && R.Values == P.Values && R.Nulls == P.Nulls &&
          std::find(LFollowers.begin(), LFollowers.end(), R.Stmt) == LFollowers.end())
        LFollowers.push_back(R.Stmt);
    }
    AStmt->FFollowers = std::move(LFollowers);
  }
  Log.push_back({AStmt, AStmt->FValues, AStmt->FNulls});
  AStmt->FLastRun = LNow;
  while (Log.size() > KLogLength) {
    Log.pop_front();
    ++LogStart;
  }
  // A run served from a batch is part of one already sent; only a run that went to the server
  // starts a new one.
  if (ATaken || Piped || !InTransaction()) return;
  std::vector<TPgStatement*> LSend;
  for (TPgStatement* F : AStmt->FFollowers) {
    if (F->FStreaming) continue;
    if (F->FAhead.Sent) {
      if (F->FAhead.Values == AStmt->FValues && F->FAhead.Nulls == AStmt->FNulls) continue;
      F->DropAhead();
    }
    LSend.push_back(F);
  }
  if (LSend.empty() || !PQenterPipelineMode(Conn)) return;
  Piped = true;
  std::vector<const char*> LValues(AStmt->FValues.size());
  for (std::size_t I = 0; I < LValues.size(); ++I) LValues[I] = AStmt->FNulls[I] ? nullptr : AStmt->FValues[I].c_str();
  const int N = static_cast<int>(LValues.size());
  bool LSent = PQsendQueryParams(Conn, "SAVEPOINT nhost_adiante", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
  if (!LSent) {
    PQpipelineSync(Conn);
    return;
  }
  Wire.push_back(nullptr);
  for (TPgStatement* F : LSend) {
    LSent = PQsendQueryPrepared(Conn, F->FFileName.c_str(), N, LValues.data(), nullptr, nullptr, 0) == 1;
    if (!LSent) break;
    F->FAhead.Sent = true;
    F->FAhead.Values = AStmt->FValues;
    F->FAhead.Nulls = AStmt->FNulls;
    Wire.push_back(F);
    Batch.push_back(F);
  }
  if (LSent &&
      PQsendQueryParams(Conn, "RELEASE SAVEPOINT nhost_adiante", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1)
    Wire.push_back(nullptr);
  else
    Broken = true;  // the savepoint is still open
  PQpipelineSync(Conn);
}

void TSession::Forget(TPgStatement* AStmt) {
  Settle();
  AStmt->DropAhead();
  for (TRun& R : Log)
    if (R.Stmt == AStmt) R.Stmt = nullptr;
  for (TPgStatement* S : Statements) std::erase(S->FFollowers, AStmt);
  std::erase(Statements, AStmt);
}

// The answers kept belong to the snapshot that gave them.
void TSession::EndSnapshot() {
  Settle();
  Snapshot = false;
  for (TPgStatement* S : Statements) {
    S->DropAhead();
    S->FFollowers.clear();
    S->FLastRun = -1;
  }
  Log.clear();
  LogStart = 0;
}

bool SimpleIdentifier(const std::string& AName) {
  if (AName.empty() || !IdentStart(AName[0])) return false;
  for (char C : AName)
    if (!IdentPart(C)) return false;
  return true;
}

// COPY's text form: backslash escapes for the separators, \N for null.
void AppendCopy(std::string& ABuffer, const Variant& AValue) {
  std::string LText;
  if (!ValueText(AValue, LText)) {
    ABuffer += "\\N";
    return;
  }
  for (char C : LText) {
    switch (C) {
      case '\\': ABuffer += "\\\\"; break;
      case '\t': ABuffer += "\\t"; break;
      case '\n': ABuffer += "\\n"; break;
      case '\r': ABuffer += "\\r"; break;
      default: ABuffer += C;
    }
  }
}

class TPostgresBackend final : public ISqlBackend {
 public:
  explicit TPostgresBackend(std::shared_ptr<TSession> ASession) : FSession(std::move(ASession)) {}

  std::unique_ptr<ISqlStatement> Prepare(const std::string& ASql) override {
    FSession->Settle();
    TServerText LText = Translate(ASql);
    const std::string LName = "nhost_" + std::to_string(++FSession->Counter);
    // Inside a transaction a refused statement would abort it; a savepoint keeps the run going
    // so the caller gets the server's message and may go on.
    const bool LProtected = FSession->InTransaction();
    if (LProtected) FSession->Exec("SAVEPOINT nhost_preparo");
    // A refused text inside the print's snapshot rolls back to the savepoint, so the snapshot stays
    // usable; outside one, or with the connection gone, the session's own failure says why.
    const auto FailPrepare = [&](PGresult* AResult) {
      if (LProtected && !FSession->Lost()) {
        const std::string LMessage = FSession->Message(AResult);
        PQclear(AResult);
        FSession->Exec("ROLLBACK TO SAVEPOINT nhost_preparo");
        throw EDatabaseError(LMessage);
      }
      FSession->Fail(AResult);
    };
    PGresult* R =
        PQprepare(FSession->Conn, LName.c_str(), LText.Sql.c_str(), static_cast<int>(LText.Nomes.size()), nullptr);
    std::vector<Oid> LParamTypes;
    if (PQresultStatus(R) != PGRES_COMMAND_OK) {
      const char* LState = PQresultErrorField(R, PG_DIAG_SQLSTATE);
      const bool LUndetermined = LState && std::strcmp(LState, "42P18") == 0;
      const char* LPrimary = PQresultErrorField(R, PG_DIAG_MESSAGE_PRIMARY);
      if (LState && std::strcmp(LState, "42601") == 0 && LPrimary && std::strstr(LPrimary, "multiple commands")) {
        // The wording SQLite's backend gives, so the caller hears the same on both.
        PQclear(R);
        if (LProtected) FSession->Exec("ROLLBACK TO SAVEPOINT nhost_preparo");
        throw EDatabaseError("o texto SQL contém mais de um comando");
      }
      if (!LUndetermined) {
        FailPrepare(R);
      }
      // A marker whose type the text does not fix (a bare "select :x") is taken as text, as
      // SQLite takes whatever is bound.
      PQclear(R);
      if (LProtected) FSession->Exec("ROLLBACK TO SAVEPOINT nhost_preparo");
      LParamTypes.assign(LText.Nomes.size(), KOidText);
      R = PQprepare(FSession->Conn, LName.c_str(), LText.Sql.c_str(), static_cast<int>(LParamTypes.size()),
                    LParamTypes.data());
      if (PQresultStatus(R) != PGRES_COMMAND_OK) {
        FailPrepare(R);
      }
    }
    PQclear(R);
    PGresult* D = PQdescribePrepared(FSession->Conn, LName.c_str());
    if (PQresultStatus(D) != PGRES_COMMAND_OK) FSession->Fail(D);
    if (LProtected) FSession->Exec("RELEASE SAVEPOINT nhost_preparo");
    auto LStmt = std::make_unique<TPgStatement>(FSession, LName, ASql, std::move(LText), D, std::move(LParamTypes));
    PQclear(D);
    return LStmt;
  }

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
    PGresult* R =
        PQexecParams(FSession->Conn,
                     "select 1 from information_schema.tables where table_schema = any(current_schemas(false))"
                     " and lower(table_name) = lower($1)",
                     1, nullptr, LValues, nullptr, nullptr, 0);
    if (PQresultStatus(R) != PGRES_TUPLES_OK) FSession->Fail(R);
    const bool LHas = PQntuples(R) > 0;
    PQclear(R);
    return LHas;
  }

  void InsertRows(const std::string& ATable, const std::vector<std::string>& AColumns,
                  const std::function<bool(std::vector<Variant>&)>& ANextOne) override {
    // The names come from the schema; checking them keeps anything else out of the COPY text.
    if (!SimpleIdentifier(ATable)) throw EDatabaseError("nome de tabela inválido: " + ATable);
    std::string LCommand = "COPY " + ATable + " (";
    for (std::size_t I = 0; I < AColumns.size(); ++I) {
      if (!SimpleIdentifier(AColumns[I])) throw EDatabaseError("nome de coluna inválido: " + AColumns[I]);
      LCommand += (I ? ", " : "") + AColumns[I];
    }
    LCommand += ") FROM STDIN";
    FSession->Settle();
    PGresult* R = PQexec(FSession->Conn, LCommand.c_str());
    if (PQresultStatus(R) != PGRES_COPY_IN) FSession->Fail(R);
    PQclear(R);
    constexpr std::size_t KBlock = 1 << 18;
    std::string LBuffer;
    LBuffer.reserve(KBlock + 4096);
    auto LSend = [this, &LBuffer]() {
      if (!LBuffer.empty() && PQputCopyData(FSession->Conn, LBuffer.data(), static_cast<int>(LBuffer.size())) != 1)
        throw EDatabaseError(FSession->Message(nullptr));
      LBuffer.clear();
    };
    std::vector<Variant> LLine;
    try {
      while (ANextOne(LLine)) {
        if (LLine.size() != AColumns.size())
          throw EDatabaseError("linha com " + std::to_string(LLine.size()) + " valores para " +
                               std::to_string(AColumns.size()) + " colunas em " + ATable);
        for (std::size_t I = 0; I < LLine.size(); ++I) {
          if (I) LBuffer += '\t';
          AppendCopy(LBuffer, LLine[I]);
        }
        LBuffer += '\n';
        if (LBuffer.size() >= KBlock) LSend();
      }
      LSend();
    } catch (const std::exception& E) {
      PQputCopyEnd(FSession->Conn, "interrompido");
      PQclear(PQgetResult(FSession->Conn));
      while (PGresult* LRest = PQgetResult(FSession->Conn)) PQclear(LRest);
      throw;
    }
    if (PQputCopyEnd(FSession->Conn, nullptr) != 1) throw EDatabaseError(FSession->Message(nullptr));
    PGresult* LEnd = PQgetResult(FSession->Conn);
    if (PQresultStatus(LEnd) != PGRES_COMMAND_OK) {
      const std::string LMessage = FSession->Message(LEnd);
      PQclear(LEnd);
      while (PGresult* LRest = PQgetResult(FSession->Conn)) PQclear(LRest);
      throw EDatabaseError("erro ao copiar " + ATable + ": " + LMessage);
    }
    PQclear(LEnd);
    while (PGresult* LRest = PQgetResult(FSession->Conn)) PQclear(LRest);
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

}  // namespace

std::unique_ptr<ISqlBackend> OpenPostgresBackend(const std::string& AConnection) {
  char* LError = nullptr;
  PQconninfoOption* LOptions = PQconninfoParse(AConnection.c_str(), &LError);
  if (!LOptions) {
    const std::string LMessage = LError ? FirstLine(LError) : "texto inválido";
    PQfreemem(LError);
    throw EDatabaseError("conexão PostgreSQL inválida: " + LMessage);
  }
  bool LHasPassword = false;
  for (const PQconninfoOption* O = LOptions; O->keyword; ++O)
    if (std::strcmp(O->keyword, "password") == 0 && O->val && *O->val) LHasPassword = true;
  PQconninfoFree(LOptions);
  if (LHasPassword)
    throw EDatabaseError(
        "a conexão PostgreSQL não pode trazer a senha: use PGPASSWORD, ~/.pgpass, um arquivo de serviço ou "
        "autenticação peer");

  auto LSession = std::make_shared<TSession>();
  LSession->Conn = PQconnectdb(AConnection.c_str());
  if (!LSession->Conn) throw EDatabaseError("sem memória para conectar ao PostgreSQL");
  PQsetNoticeProcessor(LSession->Conn, IgnoreWarning, nullptr);
  if (PQstatus(LSession->Conn) != CONNECTION_OK) {
    PGconn* C = LSession->Conn;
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
  if (PQsetClientEncoding(LSession->Conn, "UTF8") != 0) LSession->Fail(nullptr);
  // Dates as ISO text, the form SQLite keeps them in; floats in their shortest exact form.
  // The statements look rows up by key, so one plan made once serves every employee: planning
  // again for each run's values costs more than it could win.
  LSession->Exec("SET DateStyle = 'ISO, YMD'; SET extra_float_digits = 3; SET plan_cache_mode = force_generic_plan");
  return std::make_unique<TPostgresBackend>(std::move(LSession));
}
#endif

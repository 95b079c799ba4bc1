// Private to the PostgreSQL backend: what the sources of this folder share, and nothing else
// includes (it is not installed, and no header outside this folder names libpq). The backend is
// ISqlBackend over one libpq connection: statements are prepared on the server once and run with
// bound values; the results come as text and are turned into the same values SQLite gives for the
// same data.
#pragma once
#include <libpq-fe.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../Backend.h"

namespace pg {

// libpq hands out C handles; each has one owner, so every path out, an exception's too, frees it.
struct TResultFree {
  void operator()(PGresult* AResult) const { PQclear(AResult); }
};
struct TConnectionFree {
  void operator()(PGconn* AConn) const { PQfinish(AConn); }
};
struct TConninfoFree {
  void operator()(PQconninfoOption* AOptions) const { PQconninfoFree(AOptions); }
};
struct TMemoryFree {
  void operator()(char* AText) const { PQfreemem(AText); }
};
using TResult = std::unique_ptr<PGresult, TResultFree>;
using TConnection = std::unique_ptr<PGconn, TConnectionFree>;
using TConninfo = std::unique_ptr<PQconninfoOption, TConninfoFree>;
using TMemory = std::unique_ptr<char, TMemoryFree>;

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

// The server's message without its severity and what follows the first line.
std::string FirstLine(std::string AText);

// Translation.cpp: the data services' SQL and values as the server takes them, and back.

bool IdentStart(char C);
bool IdentPart(char C);

// The SQL text with the data services' markers (":Name", "?") turned into the server's "$n". A
// name used twice, in any case, is one parameter, as on SQLite. Strings, quoted names, comments
// and "::" casts are copied untouched. Spellings keeps the first spelling of every bare word, so
// the column names the server folds to lower case get back the case the text gave them.
struct TServerText {
  std::string Sql;
  std::vector<std::string> Nomes;
  std::map<std::string, std::string> Spellings;  // lower case -> as written
};
TServerText Translate(const std::string& ASql);

// What SQLite reports for a plain column reference; an expression declares nothing and is typed by
// its values, as there.
std::string DeclaredType(Oid AType, int AModificador);
// An expression: a number is typed by its column type at once; anything else (a date included)
// comes as text and is typed by its values, as SQLite types an expression.
std::string ExpressionType(Oid AType);
// A value as the server reads it in text form; false for null. Dates travel as ISO text, as
// SQLite stores them.
bool ValueText(const Variant& AValue, std::string& AText);
// A numeric value as SQLite's numeric affinity keeps it: whole numbers as integers.
Variant Numeric(const char* AText, int ABytes);

class TPgStatement;

// The session is shared by the backend and its statements: a dataset may outlive the backend.
// Connection.cpp opens it and words its failures; SendAhead.cpp holds what it sends ahead.
struct TSession {
  TConnection Conn;
  long Counter = 0;                   // names of prepared statements
  std::map<Oid, std::string> Tables;  // names of the tables warnings named, by their oid

  bool Lost() const { return PQstatus(Conn.get()) != CONNECTION_OK; }
  bool InTransaction() const { return PQtransactionStatus(Conn.get()) == PQTRANS_INTRANS; }

  // One line naming the cause: the server's primary message, classified by its SQLSTATE.
  std::string Message(const PGresult* AResult) const;
  [[noreturn]] void Fail(TResult AResult) const;
  // A command without rows; EDatabaseError on failure.
  void Exec(const char* ASql);
  // A command whose answer changes nothing for the caller, sent as it stands (no settling first).
  void ExecIgnoring(const std::string& ASql);
  // The answer to what was just sent, as PQexec would give it.
  TResult AwaitResult() const;
  void WaitAwake() const;
  // Every answer still owed for what was sent, read and dropped.
  void DrainResults();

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
  TResult LostCause;                      // the connection went down while a batch was answered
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
  bool TakeAhead(TPgStatement* AStmt, TResult& AResult);
  void AfterRun(TPgStatement* AStmt, bool ATaken);
  void Record(TPgStatement* AStmt, bool ATaken);  // the run logged, what followed its last one learnt
  void SendFollowers(TPgStatement* AStmt);
  void Forget(TPgStatement* AStmt);
  void EndSnapshot();
};

class TPgStatement final : public ISqlStatement {
 public:
  TPgStatement(std::shared_ptr<TSession> ASession, std::string AName, std::string ASql, TServerText AText,
               const PGresult* ADescription, std::vector<Oid> AParamTypes);
  ~TPgStatement() override;

  void SetStreaming(bool AStreaming) override { FStreaming = AStreaming; }
  const std::vector<std::string>& ParamNames() const override { return FParamNames; }
  void Bind(int AIndex, const Variant& AValue) override;
  void Execute() override;
  bool Fetch() override;
  const std::vector<TSQLColumn>& Columns() const override { return FColumns; }
  Variant ColumnValue(int AIndex) const override;
  const std::string& Sql() const override { return FSql; }
  std::string ColumnTable(int AIndex) const override;

 private:
  static constexpr int KBatch = 500;  // rows a cursor brings per round trip

  std::string Cursor() const { return "cur_" + FFileName; }
  void FetchBatch();
  void CloseCursor();

  friend struct TSession;
  // A run sent ahead with these values (TSession): its answer once it came, null while on the wire
  // or when it failed (Failed).
  struct TAhead {
    bool Sent = false;
    bool Arrived = false;
    bool Failed = false;
    std::vector<std::string> Values;
    std::vector<bool> Nulls;
    TResult Result;
  };

  void DropAhead() { FAhead = TAhead(); }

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
  std::vector<Oid> FTableOids;
  std::map<std::string, std::string> FSpellings;
  TResult FResult;
  int FLinha = -1;
};

// Statement.cpp: a text prepared on the server and described, as the backend's Prepare gives it.
std::unique_ptr<ISqlStatement> PrepareStatement(const std::shared_ptr<TSession>& ASession, const std::string& ASql);

// Copy.cpp: the backend's InsertRows, one COPY FROM STDIN inside the open transaction.
void CopyRows(TSession& ASession, const std::string& ATable, const std::vector<std::string>& AColumns,
              const std::function<bool(std::vector<Variant>&)>& ANextOne);

}  // namespace pg

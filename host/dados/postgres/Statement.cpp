// A statement prepared on the server: its values bound as text, its runs (whole, taken from what
// was sent ahead, or through a cursor in batches) and its rows read back as SQLite's values.
#include "Session.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <utility>

#include "../../rtl/SysUtils.h"

namespace pg {

TPgStatement::TPgStatement(std::shared_ptr<TSession> ASession, std::string AName, std::string ASql, TServerText AText,
                           const PGresult* ADescription, std::vector<Oid> AParamTypes)
    : FSession(std::move(ASession)),
      FFileName(std::move(AName)),
      FSql(std::move(ASql)),
      FServerSql(std::move(AText.Sql)),
      FParamTypes(std::move(AParamTypes)),
      FParamNames(std::move(AText.Nomes)),
      FSpellings(AText.Spellings) {
  FValues.resize(FParamNames.size());
  FNulls.assign(FParamNames.size(), true);
  FSession->Statements.push_back(this);
  const int LColumns = PQnfields(ADescription);
  for (int C = 0; C < LColumns; ++C) {
    std::string LName = PQfname(ADescription, C);
    if (const auto It = AText.Spellings.find(LName); It != AText.Spellings.end()) LName = It->second;
    const Oid LType = PQftype(ADescription, C);
    FTypes.push_back(LType);
    FTableOids.push_back(PQftable(ADescription, C));
    FColumns.push_back({LName, PQftable(ADescription, C) != InvalidOid ? DeclaredType(LType, PQfmod(ADescription, C))
                                                                       : ExpressionType(LType)});
  }
}

TPgStatement::~TPgStatement() {
  FSession->Forget(this);
  FResult.reset();
  // A statement of a session already lost or inside a failed transaction goes with the session.
  if (!FSession->Lost() && PQtransactionStatus(FSession->Conn.get()) != PQTRANS_INERROR) {
    CloseCursor();
    FSession->ExecIgnoring("DEALLOCATE " + FFileName);
  }
}

void TPgStatement::Bind(int AIndex, const Variant& AValue) {
  if (AIndex < 0 || AIndex >= static_cast<int>(FParamNames.size()))
    throw EDatabaseError("índice de parâmetro fora do intervalo: " + std::to_string(AIndex));
  const auto I = static_cast<std::size_t>(AIndex);
  try {
    FNulls[I] = !ValueText(AValue, FValues[I]);
  } catch (const EDatabaseError& E) {
    throw EDatabaseError("parâmetro " + FParamNames[I] + ": " + E.Message());
  }
}

void TPgStatement::Execute() {
  // A cursor left from a run read in batches goes first, whichever way this run is read.
  CloseCursor();
  FResult.reset();
  FLinha = -1;
  if (!FStreaming && FSession->TakeAhead(this, FResult)) {
    FSession->AfterRun(this, true);
    return;
  }
  FSession->Settle();
  // The server's own words for a connection that went down while answering a batch sent ahead.
  if (FSession->LostCause) FSession->Fail(std::move(FSession->LostCause));
  std::vector<const char*> LValues(FValues.size());
  for (std::size_t I = 0; I < FValues.size(); ++I) LValues[I] = FNulls[I] ? nullptr : FValues[I].c_str();
  PGconn* LConn = FSession->Conn.get();
  if (FStreaming && FSession->InTransaction()) {
    // A cursor of the transaction: the rows come in batches, so memory stays flat however long
    // the result. Outside a transaction there is no cursor and the result comes whole.
    const std::string LDeclare = "DECLARE " + Cursor() + " NO SCROLL CURSOR FOR " + FServerSql;
    TResult D{PQexecParams(LConn, LDeclare.c_str(), static_cast<int>(LValues.size()),
                           FParamTypes.empty() ? nullptr : FParamTypes.data(), LValues.data(), nullptr, nullptr, 0)};
    if (PQresultStatus(D.get()) != PGRES_COMMAND_OK) FSession->Fail(std::move(D));
    D.reset();
    FCursorOpen = true;
    FetchBatch();
    return;
  }
  TResult R = PQsendQueryPrepared(LConn, FFileName.c_str(), static_cast<int>(LValues.size()), LValues.data(), nullptr,
                                  nullptr, 0)
                  ? FSession->AwaitResult()
                  : nullptr;
  const ExecStatusType S = PQresultStatus(R.get());
  if (S != PGRES_TUPLES_OK && S != PGRES_COMMAND_OK) FSession->Fail(std::move(R));
  FResult = std::move(R);
  FSession->AfterRun(this, false);
}

bool TPgStatement::Fetch() {
  if (!FResult) return false;
  if (FLinha + 1 >= PQntuples(FResult.get()) && FCursorOpen && PQntuples(FResult.get()) == KBatch) FetchBatch();
  if (FLinha + 1 >= PQntuples(FResult.get())) {
    FLinha = PQntuples(FResult.get());
    return false;
  }
  ++FLinha;
  return true;
}

Variant TPgStatement::ColumnValue(int AIndex) const {
  const PGresult* LResult = FResult.get();
  if (!LResult || FLinha < 0 || FLinha >= PQntuples(LResult) || AIndex < 0 || AIndex >= static_cast<int>(FTypes.size()))
    throw EDatabaseError("nenhuma linha lida para a coluna " + std::to_string(AIndex));
  if (PQgetisnull(LResult, FLinha, AIndex)) return Variant();
  const char* V = PQgetvalue(LResult, FLinha, AIndex);
  const int LBytes = PQgetlength(LResult, FLinha, AIndex);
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

// Looked up only for a warning, so a print of sound data asks the catalogue nothing; spelled as
// the statement's text spells it, as SQLite names it.
std::string TPgStatement::ColumnTable(int AIndex) const {
  if (AIndex < 0 || AIndex >= static_cast<int>(FTableOids.size())) return {};
  const Oid LOid = FTableOids[static_cast<std::size_t>(AIndex)];
  if (LOid == InvalidOid) return {};
  auto It = FSession->Tables.find(LOid);
  if (It == FSession->Tables.end()) {
    std::string LName;
    if (!FSession->Lost()) {
      FSession->Settle();
      const std::string LText = std::to_string(LOid);
      const char* LValues[] = {LText.c_str()};
      const TResult R{PQexecParams(FSession->Conn.get(), "SELECT relname FROM pg_catalog.pg_class WHERE oid = $1::oid",
                                   1, nullptr, LValues, nullptr, nullptr, 0)};
      if (PQresultStatus(R.get()) == PGRES_TUPLES_OK && PQntuples(R.get()) == 1) LName = PQgetvalue(R.get(), 0, 0);
    }
    if (const auto S = FSpellings.find(LowerCase(LName)); S != FSpellings.end()) LName = S->second;
    It = FSession->Tables.emplace(LOid, LName).first;
  }
  return It->second;
}

void TPgStatement::FetchBatch() {
  FSession->Settle();
  FResult.reset();
  FLinha = -1;
  TResult R{PQexec(FSession->Conn.get(), ("FETCH " + std::to_string(KBatch) + " FROM " + Cursor()).c_str())};
  if (PQresultStatus(R.get()) != PGRES_TUPLES_OK) {
    FCursorOpen = false;
    FSession->Fail(std::move(R));
  }
  FResult = std::move(R);
}

void TPgStatement::CloseCursor() {
  if (!FCursorOpen) return;
  FCursorOpen = false;
  FSession->Settle();
  if (FSession->InTransaction()) FSession->ExecIgnoring("CLOSE " + Cursor());
}

std::unique_ptr<ISqlStatement> PrepareStatement(const std::shared_ptr<TSession>& ASession, const std::string& ASql) {
  TSession& LSession = *ASession;
  LSession.Settle();
  TServerText LText = Translate(ASql);
  const std::string LName = "nhost_" + std::to_string(++LSession.Counter);
  // Inside a transaction a refused statement would abort it; a savepoint keeps the run going
  // so the caller gets the server's message and may go on.
  const bool LProtected = LSession.InTransaction();
  if (LProtected) LSession.Exec("SAVEPOINT nhost_preparo");
  // A refused text inside the print's snapshot rolls back to the savepoint, so the snapshot stays
  // usable; outside one, or with the connection gone, the session's own failure says why.
  const auto FailPrepare = [&](TResult AResult) {
    if (LProtected && !LSession.Lost()) {
      const std::string LMessage = LSession.Message(AResult.get());
      AResult.reset();
      LSession.Exec("ROLLBACK TO SAVEPOINT nhost_preparo");
      throw EDatabaseError(LMessage);
    }
    LSession.Fail(std::move(AResult));
  };
  PGconn* LConn = LSession.Conn.get();
  TResult R{PQprepare(LConn, LName.c_str(), LText.Sql.c_str(), static_cast<int>(LText.Nomes.size()), nullptr)};
  std::vector<Oid> LParamTypes;
  if (PQresultStatus(R.get()) != PGRES_COMMAND_OK) {
    const char* LState = PQresultErrorField(R.get(), PG_DIAG_SQLSTATE);
    const bool LUndetermined = LState && std::strcmp(LState, "42P18") == 0;
    const char* LPrimary = PQresultErrorField(R.get(), PG_DIAG_MESSAGE_PRIMARY);
    if (LState && std::strcmp(LState, "42601") == 0 && LPrimary && std::strstr(LPrimary, "multiple commands")) {
      // The wording SQLite's backend gives, so the caller hears the same on both.
      R.reset();
      if (LProtected) LSession.Exec("ROLLBACK TO SAVEPOINT nhost_preparo");
      throw EDatabaseError("o texto SQL contém mais de um comando");
    }
    if (!LUndetermined) {
      FailPrepare(std::move(R));
    }
    // A marker whose type the text does not fix (a bare "select :x") is taken as text, as
    // SQLite takes whatever is bound.
    R.reset();
    if (LProtected) LSession.Exec("ROLLBACK TO SAVEPOINT nhost_preparo");
    LParamTypes.assign(LText.Nomes.size(), KOidText);
    R.reset(
        PQprepare(LConn, LName.c_str(), LText.Sql.c_str(), static_cast<int>(LParamTypes.size()), LParamTypes.data()));
    if (PQresultStatus(R.get()) != PGRES_COMMAND_OK) {
      FailPrepare(std::move(R));
    }
  }
  R.reset();
  TResult D{PQdescribePrepared(LConn, LName.c_str())};
  if (PQresultStatus(D.get()) != PGRES_COMMAND_OK) LSession.Fail(std::move(D));
  if (LProtected) LSession.Exec("RELEASE SAVEPOINT nhost_preparo");
  return std::make_unique<TPgStatement>(ASession, LName, ASql, std::move(LText), D.get(), std::move(LParamTypes));
}

}  // namespace pg

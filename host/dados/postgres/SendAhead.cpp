// The send-ahead session: what followed a statement's last run is learnt from the runs of the
// print's snapshot, sent to the server in one pipeline inside a savepoint when the statement runs
// with new values, and taken by the run that comes with exactly those values (TSession, Session.h).
#include "Session.h"

#include <algorithm>
#include <utility>

namespace pg {

void TSession::ReadAhead() {
  TPgStatement* S = Wire.front();
  Wire.pop_front();
  TResult R;
  if (!Lost()) {
    WaitAwake();
    while (TResult LNext{PQgetResult(Conn.get())}) {
      R = std::move(LNext);
      if (Lost()) break;
    }
  }
  const ExecStatusType LStatus = PQresultStatus(R.get());
  const bool LOk = R && (LStatus == PGRES_TUPLES_OK || LStatus == PGRES_COMMAND_OK);
  if (!LOk) {
    Broken = true;
    if (Lost() && R && LStatus == PGRES_FATAL_ERROR && !LostCause) LostCause = std::move(R);
  }
  if (S) {
    S->FAhead.Arrived = true;
    S->FAhead.Failed = !LOk;
    if (LOk && S->FAhead.Sent) S->FAhead.Result = std::move(R);
    if (!S->FAhead.Sent) S->DropAhead();  // given up while on the wire
  }
}

void TSession::Settle() {
  if (!Piped) return;
  while (!Wire.empty()) ReadAhead();
  if (!Lost()) {
    WaitAwake();
    // The pipeline's sync point, then nothing more is owed.
    while (const TResult R{PQgetResult(Conn.get())}) {
      const bool LSync = PQresultStatus(R.get()) == PGRES_PIPELINE_SYNC;
      if (LSync || Lost()) break;
    }
  }
  PQexitPipelineMode(Conn.get());
  Piped = false;
  if (Broken) {
    // The release was skipped with the failure: back to where the batch began. What the batch
    // did is undone with it (the locks its statements took), so the answers not yet used go too,
    // and those statements run again, for real, when their turn comes.
    if (!Lost()) {
      ExecIgnoring("ROLLBACK TO SAVEPOINT nhost_adiante");
      ExecIgnoring("RELEASE SAVEPOINT nhost_adiante");
    }
    for (TPgStatement* S : Batch) S->DropAhead();
  }
  Batch.clear();
  Broken = false;
}

bool TSession::TakeAhead(TPgStatement* AStmt, TResult& AResult) {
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
  AResult = std::move(A.Result);
  AStmt->DropAhead();
  return true;
}

void TSession::AfterRun(TPgStatement* AStmt, bool ATaken) {
  if (!Snapshot || AStmt->FStreaming) return;
  Record(AStmt, ATaken);
  // A run served from a batch is part of one already sent; only a run that went to the server
  // starts a new one.
  if (ATaken || Piped || !InTransaction()) return;
  SendFollowers(AStmt);
}

void TSession::Record(TPgStatement* AStmt, bool ATaken) {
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
}

// What followed AStmt last time, sent with its values in one pipeline inside a savepoint.
void TSession::SendFollowers(TPgStatement* AStmt) {
  std::vector<TPgStatement*> LSend;
  for (TPgStatement* F : AStmt->FFollowers) {
    if (F->FStreaming) continue;
    if (F->FAhead.Sent) {
      if (F->FAhead.Values == AStmt->FValues && F->FAhead.Nulls == AStmt->FNulls) continue;
      F->DropAhead();
    }
    LSend.push_back(F);
  }
  if (LSend.empty() || !PQenterPipelineMode(Conn.get())) return;
  Piped = true;
  std::vector<const char*> LValues(AStmt->FValues.size());
  for (std::size_t I = 0; I < LValues.size(); ++I) LValues[I] = AStmt->FNulls[I] ? nullptr : AStmt->FValues[I].c_str();
  const int N = static_cast<int>(LValues.size());
  bool LSent = PQsendQueryParams(Conn.get(), "SAVEPOINT nhost_adiante", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
  if (!LSent) {
    PQpipelineSync(Conn.get());
    return;
  }
  Wire.push_back(nullptr);
  for (TPgStatement* F : LSend) {
    LSent = PQsendQueryPrepared(Conn.get(), F->FFileName.c_str(), N, LValues.data(), nullptr, nullptr, 0) == 1;
    if (!LSent) break;
    F->FAhead.Sent = true;
    F->FAhead.Values = AStmt->FValues;
    F->FAhead.Nulls = AStmt->FNulls;
    Wire.push_back(F);
    Batch.push_back(F);
  }
  if (LSent &&
      PQsendQueryParams(Conn.get(), "RELEASE SAVEPOINT nhost_adiante", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1)
    Wire.push_back(nullptr);
  else
    Broken = true;  // the savepoint is still open
  PQpipelineSync(Conn.get());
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

}  // namespace pg

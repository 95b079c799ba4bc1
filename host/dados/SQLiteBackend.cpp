// The embedded backend: a SQLite file or ":memory:" behind ISqlBackend. Nothing outside this file
// includes sqlite3.h, so a server backend replaces it without touching the data services.
#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <utility>

#include "Backend.h"
#include "../rtl/Platform.h"
#include "../rtl/SysUtils.h"

namespace {

constexpr int KBusyTimeMs = 5000;  // a second process (a demo generator) may hold the file briefly

// SQLite's own text for a full disk ("database or disk is full") is kept, but the cause comes first.
std::string DatabaseMessage(sqlite3* ADb) {
  const std::string Text = sqlite3_errmsg(ADb);
  const int Code = sqlite3_extended_errcode(ADb);
  if ((Code & 0xff) == SQLITE_FULL || ((Code & 0xff) == SQLITE_IOERR && sqlite3_system_errno(ADb) == ENOSPC))
    return "disco cheio (" + Text + ")";
  if ((Code & 0xff) == SQLITE_IOERR && sqlite3_system_errno(ADb) != 0)
    return Text + ": " + std::strerror(sqlite3_system_errno(ADb));
  return Text;
}

// Bytes that are not UTF-8 are read as Latin-1, the encoding legacy payroll databases hold.
bool RepairUtf8(const unsigned char* AText, int ABytes, std::string& ARepaired) {
  int I = 0;
  bool Repaired = false;
  while (I < ABytes) {
    const unsigned char C = AText[I];
    int N = C < 0x80                   ? 1
            : (C >= 0xC2 && C <= 0xDF) ? 2
            : (C >= 0xE0 && C <= 0xEF) ? 3
            : (C >= 0xF0 && C <= 0xF4) ? 4
                                       : 0;
    bool Valid = N > 0 && I + N <= ABytes;
    for (int K = 1; Valid && K < N; ++K) Valid = (AText[I + K] & 0xC0) == 0x80;
    if (Valid && N == 3) {
      const unsigned char C1 = AText[I + 1];
      Valid = !(C == 0xE0 && C1 < 0xA0) && !(C == 0xED && C1 >= 0xA0);  // overlong, surrogates
    } else if (Valid && N == 4) {
      const unsigned char C1 = AText[I + 1];
      Valid = !(C == 0xF0 && C1 < 0x90) && !(C == 0xF4 && C1 >= 0x90);
    }
    if (Valid) {
      ARepaired.append(reinterpret_cast<const char*>(AText + I), static_cast<std::size_t>(N));
      I += N;
    } else {
      ARepaired += static_cast<char>(0xC0 | (C >> 6));
      ARepaired += static_cast<char>(0x80 | (C & 0x3F));
      Repaired = true;
      ++I;
    }
  }
  return Repaired;
}

class TSQLiteStatement final : public ISqlStatement {
 public:
  TSQLiteStatement(sqlite3* ADb, sqlite3_stmt* AStmt, std::string ASql)
      : FDb(ADb), FStmt(AStmt), FSql(std::move(ASql)) {
    // SQLite numbers a repeated name once, but compares names with case; the data services match
    // names without case, so markers differing only in case collapse into one parameter here.
    const int LCount = sqlite3_bind_parameter_count(FStmt);
    for (int I = 1; I <= LCount; ++I) {
      const char* LName = sqlite3_bind_parameter_name(FStmt, I);
      // Anonymous "?" markers get a positional name so that positional binding still reaches them.
      std::string LCleanName = LName ? std::string(LName + 1) : std::to_string(I);
      int LIndex = -1;
      for (std::size_t J = 0; J < FParamNames.size(); ++J)
        if (SameText(FParamNames[J], LCleanName)) LIndex = static_cast<int>(J);
      if (LIndex < 0) {
        FParamNames.push_back(std::move(LCleanName));
        FSlots.emplace_back();
        LIndex = static_cast<int>(FParamNames.size()) - 1;
      }
      FSlots[LIndex].push_back(I);
    }
    const int LColumns = sqlite3_column_count(FStmt);
    for (int I = 0; I < LColumns; ++I) {
      const char* LType = sqlite3_column_decltype(FStmt, I);
      FColumns.push_back({sqlite3_column_name(FStmt, I), LType ? LType : ""});
    }
  }

  ~TSQLiteStatement() override { sqlite3_finalize(FStmt); }

  const std::vector<std::string>& ParamNames() const override { return FParamNames; }

  void Bind(int AIndex, const Variant& AValue) override {
    if (AIndex < 0 || AIndex >= static_cast<int>(FSlots.size()))
      throw EDatabaseError("índice de parâmetro fora do intervalo: " + std::to_string(AIndex));
    Rearm();
    for (int LSlot : FSlots[AIndex]) BindSlot(LSlot, AValue, FParamNames[AIndex]);
  }

  void Execute() override {
    Rearm();
    FDirty = true;
    const int LRc = sqlite3_step(FStmt);
    if (LRc == SQLITE_ROW) {
      FPendingLine = true;
      FHasFinished = false;
    } else if (LRc == SQLITE_DONE) {
      FPendingLine = false;
      FHasFinished = true;
    } else {
      FHasFinished = true;
      throw EDatabaseError(DatabaseMessage(FDb));
    }
    FLinha = 1;
  }

  bool Fetch() override {
    if (FPendingLine) {
      FPendingLine = false;
      return true;
    }
    if (FHasFinished) return false;
    const int LRc = sqlite3_step(FStmt);
    if (LRc == SQLITE_ROW) {
      ++FLinha;
      return true;
    }
    FHasFinished = true;
    if (LRc != SQLITE_DONE) throw EDatabaseError(DatabaseMessage(FDb));
    return false;
  }

  const std::vector<TSQLColumn>& Columns() const override { return FColumns; }

  Variant ColumnValue(int AIndex) const override {
    switch (sqlite3_column_type(FStmt, AIndex)) {
      case SQLITE_INTEGER: return Variant(static_cast<std::int64_t>(sqlite3_column_int64(FStmt, AIndex)));
      case SQLITE_FLOAT: return Variant(sqlite3_column_double(FStmt, AIndex));
      case SQLITE_NULL: return Variant();
      default: {
        const auto* LText = sqlite3_column_text(FStmt, AIndex);
        const int LBytes = sqlite3_column_bytes(FStmt, AIndex);
        std::string LRepaired;
        if (LText != nullptr && RepairUtf8(LText, LBytes, LRepaired)) {
          WarnRepair(AIndex);
          return Variant(std::move(LRepaired));
        }
        return Variant(std::string(reinterpret_cast<const char*>(LText), static_cast<std::size_t>(LBytes)));
      }
    }
  }

  const std::string& Sql() const override { return FSql; }

  std::string ColumnTable(int AIndex) const override {
    const char* LTable = sqlite3_column_table_name(FStmt, AIndex);
    return LTable ? LTable : "";
  }

 private:
  void WarnRepair(int AIndex) const {
    const char* LTable = sqlite3_column_table_name(FStmt, AIndex);
    const char* LField = sqlite3_column_origin_name(FStmt, AIndex);
    std::string LText = "texto que não é UTF-8 válido lido como Latin-1: tabela " +
                        std::string(LTable ? LTable : "(expressão)") + ", campo " +
                        (LField ? LField : sqlite3_column_name(FStmt, AIndex)) + ", registro " + std::to_string(FLinha);
    // The record is easier to find by its key (the leading whole-number columns) than by its
    // position in the result.
    std::string LKey;
    for (int I = 0; I < 2 && I < sqlite3_column_count(FStmt) && I != AIndex; ++I) {
      if (sqlite3_column_type(FStmt, I) != SQLITE_INTEGER) break;
      LKey += (LKey.empty() ? "" : ", ") + std::string(sqlite3_column_name(FStmt, I)) + " = " +
              std::to_string(sqlite3_column_int64(FStmt, I));
    }
    if (!LKey.empty()) LText += " (" + LKey + ")";
    WarnData(LText);
  }

  // A statement that has run must be reset before new values are bound or it is run again.
  void Rearm() {
    if (!FDirty) return;
    sqlite3_reset(FStmt);  // its code repeats the last step's error, already reported
    FDirty = false;
    FPendingLine = false;
    FHasFinished = false;
  }

  void BindSlot(int ASlot, const Variant& AValue, const std::string& AName) {
    int LRc = SQLITE_OK;
    switch (AValue.Kind()) {
      case Variant::TKind::Null: LRc = sqlite3_bind_null(FStmt, ASlot); break;
      case Variant::TKind::Integer: LRc = sqlite3_bind_int64(FStmt, ASlot, AValue.AsInteger()); break;
      case Variant::TKind::Boolean: LRc = sqlite3_bind_int(FStmt, ASlot, AValue.AsBoolean() ? 1 : 0); break;
      case Variant::TKind::Float: LRc = sqlite3_bind_double(FStmt, ASlot, AValue.AsFloat()); break;
      case Variant::TKind::DateTime: {
        // Dates are stored as ISO text, so a bound date compares with them as text does.
        const TDateTime LData = AValue.AsDateTime();
        const bool LWithTime = LData != DateOf(LData);
        const std::string LIso = DateTimeToIso(LData, LWithTime);
        LRc = sqlite3_bind_text(FStmt, ASlot, LIso.c_str(), static_cast<int>(LIso.size()), SQLITE_TRANSIENT);
        break;
      }
      case Variant::TKind::Text: {
        const std::string LText = AValue.AsString();
        LRc = sqlite3_bind_text(FStmt, ASlot, LText.c_str(), static_cast<int>(LText.size()), SQLITE_TRANSIENT);
        break;
      }
      case Variant::TKind::Array: throw EDatabaseError("parâmetro " + AName + ": um vetor não é um valor de parâmetro");
    }
    if (LRc != SQLITE_OK) throw EDatabaseError("parâmetro " + AName + ": " + DatabaseMessage(FDb));
  }

  sqlite3* FDb;
  sqlite3_stmt* FStmt;
  std::string FSql;
  std::vector<std::string> FParamNames;
  std::vector<std::vector<int>> FSlots;  // per distinct name, SQLite's parameter numbers
  std::vector<TSQLColumn> FColumns;
  bool FDirty = false;
  bool FPendingLine = false;
  bool FHasFinished = false;
  long FLinha = 0;  // the fetched row's number in the result, for warnings
};

bool OnlyBlanksAndComments(const char* AText) {
  const char* P = AText;
  while (*P) {
    if (*P == ' ' || *P == '\t' || *P == '\r' || *P == '\n' || *P == ';') {
      ++P;
    } else if (P[0] == '-' && P[1] == '-') {
      while (*P && *P != '\n') ++P;
    } else if (P[0] == '/' && P[1] == '*') {
      P += 2;
      while (*P && !(P[0] == '*' && P[1] == '/')) ++P;
      if (*P) P += 2;
    } else {
      return false;
    }
  }
  return true;
}

class TSQLiteBackend final : public ISqlBackend {
 public:
  explicit TSQLiteBackend(sqlite3* ADb) : FDb(ADb) {}
  // close_v2: a dataset may still hold a statement; the handle then closes when the last one goes.
  ~TSQLiteBackend() override { sqlite3_close_v2(FDb); }

  std::unique_ptr<ISqlStatement> Prepare(const std::string& ASql) override {
    sqlite3_stmt* LStmt = nullptr;
    const char* LRest = nullptr;
    const int LRc = sqlite3_prepare_v3(FDb, ASql.c_str(), static_cast<int>(ASql.size()) + 1, SQLITE_PREPARE_PERSISTENT,
                                       &LStmt, &LRest);
    if (LRc != SQLITE_OK) {
      sqlite3_finalize(LStmt);
      throw EDatabaseError(DatabaseMessage(FDb));
    }
    if (!LStmt) throw EDatabaseError("o texto SQL não contém comando");
    // A second statement would be silently dropped by SQLite; refusing it keeps a caller from
    // believing it ran.
    if (LRest && !OnlyBlanksAndComments(LRest)) {
      sqlite3_finalize(LStmt);
      throw EDatabaseError("o texto SQL contém mais de um comando");
    }
    return std::make_unique<TSQLiteStatement>(FDb, LStmt, ASql);
  }

  void ExecuteScript(const std::string& ASql) override { Exec(ASql.c_str()); }
  void Begin() override { Exec("BEGIN"); }
  void Commit() override { Exec("COMMIT"); }
  // SQLite ends a transaction by itself on some errors (a full disk); there is nothing left to
  // undo then, and saying "no transaction is active" would hide the real cause.
  void Rollback() override {
    if (sqlite3_get_autocommit(FDb) == 0) Exec("ROLLBACK");
  }
  std::string Nome() const override { return "SQLite"; }

 private:
  void Exec(const char* ASql) {
    char* LError = nullptr;
    if (sqlite3_exec(FDb, ASql, nullptr, nullptr, &LError) != SQLITE_OK) {
      std::string LMessage = DatabaseMessage(FDb);
      sqlite3_free(LError);
      throw EDatabaseError(LMessage);
    }
  }

  sqlite3* FDb;
};

// Whether the schema can be read: a read-only WAL database in a read-only folder cannot.
bool CanRead(sqlite3* ADb) {
  sqlite3_extended_result_codes(ADb, 1);
  const int LRc = sqlite3_exec(ADb, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  return !((LRc & 0xff) == SQLITE_READONLY || (LRc & 0xff) == SQLITE_CANTOPEN);
}

std::string EncodeUri(const std::string& APath) {
  static const char Hex[] = "0123456789ABCDEF";
  std::string R;
  for (unsigned char C : APath) {
    const bool Plain = (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '/' ||
                       C == '-' || C == '_' || C == '.' || C == '~';
    if (Plain)
      R += static_cast<char>(C);
    else
      ((R += '%') += Hex[C >> 4]) += Hex[C & 15];
  }
  return R;
}

}  // namespace

std::unique_ptr<ISqlBackend> OpenSQLiteHeldBackend(const std::string& APath) {
  std::error_code LError;
  if (!std::filesystem::is_regular_file(PathFromUtf8(APath), LError))
    throw EDatabaseError("banco de dados não encontrado: " + APath);
  sqlite3* LDb = nullptr;
  const std::string LUri = "file:" + EncodeUri(APath) + "?immutable=1";
  const int LRc = sqlite3_open_v2(LUri.c_str(), &LDb, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  if (LRc != SQLITE_OK) {
    std::string LMessage = LDb ? sqlite3_errmsg(LDb) : sqlite3_errstr(LRc);
    sqlite3_close_v2(LDb);
    throw EDatabaseError("não foi possível abrir o banco de dados " + APath + ": " + LMessage);
  }
  auto LBackend = std::make_unique<TSQLiteBackend>(LDb);
  sqlite3_extended_result_codes(LDb, 1);
  return LBackend;
}

std::unique_ptr<ISqlBackend> OpenSQLiteBackend(const std::string& APath, bool ACreate, bool AReadOnly) {
  const bool LMemory = APath == ":memory:";
  if (!LMemory && !ACreate) {
    std::error_code LError;
    if (!std::filesystem::is_regular_file(PathFromUtf8(APath), LError))
      throw EDatabaseError("banco de dados não encontrado: " + APath);
  }
  sqlite3* LDb = nullptr;
  const int LFlags = AReadOnly && !LMemory ? SQLITE_OPEN_READONLY
                                           : SQLITE_OPEN_READWRITE | (ACreate || LMemory ? SQLITE_OPEN_CREATE : 0);
  const int LRc = sqlite3_open_v2(APath.c_str(), &LDb, LFlags, nullptr);
  if (LRc != SQLITE_OK) {
    std::string LMessage = LDb ? sqlite3_errmsg(LDb) : sqlite3_errstr(LRc);
    sqlite3_close_v2(LDb);
    throw EDatabaseError("não foi possível abrir o banco de dados " + APath + ": " + LMessage);
  }
  if (AReadOnly && !LMemory && !CanRead(LDb)) {
    // A WAL database needs its -shm file even to be read; in a folder we may not write to it
    // cannot be made. With no -wal file beside it, the main file holds every committed change, so
    // it is read as it stands.
    std::error_code LError;
    if (std::filesystem::exists(APath + "-wal", LError)) {
      // Changes still in the -wal file cannot be read without the -shm index, and reading the
      // main file alone would print a state the database never had.
      sqlite3_close_v2(LDb);
      const std::string LFolder = Utf8FromPath(PathFromUtf8(APath).parent_path());
      throw EDatabaseError("o banco " + APath + " está no modo WAL, tem alterações no arquivo " + APath +
                           "-wal e não pode ser lido sem criar " + APath + "-shm, mas a pasta " +
                           (LFolder.empty() ? std::string(".") : LFolder) +
                           " não permite gravação: abra-o uma vez com quem pode gravar na pasta "
                           "(sqlite3 \"" +
                           APath +
                           "\" \"PRAGMA wal_checkpoint(TRUNCATE)\"), ou copie-o para uma pasta "
                           "gravável");
    }
    {
      sqlite3_close_v2(LDb);
      LDb = nullptr;
      const std::string LUri = "file:" + EncodeUri(APath) + "?immutable=1";
      const int LRc2 = sqlite3_open_v2(LUri.c_str(), &LDb, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
      if (LRc2 != SQLITE_OK) {
        std::string LMessage = LDb ? sqlite3_errmsg(LDb) : sqlite3_errstr(LRc2);
        sqlite3_close_v2(LDb);
        throw EDatabaseError("não foi possível abrir o banco de dados " + APath + ": " + LMessage);
      }
    }
  }
  auto LBackend = std::make_unique<TSQLiteBackend>(LDb);
  sqlite3_busy_timeout(LDb, KBusyTimeMs);
  sqlite3_extended_result_codes(LDb, 1);
  LBackend->ExecuteScript("PRAGMA foreign_keys = ON");
  return LBackend;
}

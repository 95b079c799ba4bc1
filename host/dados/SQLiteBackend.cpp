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

constexpr int KTempoOcupadoMs = 5000;  // a second process (a demo generator) may hold the file briefly

// SQLite's own text for a full disk ("database or disk is full") is kept, but the cause comes first.
std::string MensagemDoBanco(sqlite3* ADb) {
  const std::string Texto = sqlite3_errmsg(ADb);
  const int Codigo = sqlite3_extended_errcode(ADb);
  if ((Codigo & 0xff) == SQLITE_FULL || ((Codigo & 0xff) == SQLITE_IOERR && sqlite3_system_errno(ADb) == ENOSPC))
    return "disco cheio (" + Texto + ")";
  if ((Codigo & 0xff) == SQLITE_IOERR && sqlite3_system_errno(ADb) != 0)
    return Texto + ": " + std::strerror(sqlite3_system_errno(ADb));
  return Texto;
}

// Bytes that are not UTF-8 are read as Latin-1, the encoding legacy payroll databases hold.
bool RepararUtf8(const unsigned char* ATexto, int ABytes, std::string& AReparado) {
  int I = 0;
  bool Reparou = false;
  while (I < ABytes) {
    const unsigned char C = ATexto[I];
    int N = C < 0x80 ? 1 : (C >= 0xC2 && C <= 0xDF) ? 2 : (C >= 0xE0 && C <= 0xEF) ? 3 : (C >= 0xF0 && C <= 0xF4) ? 4 : 0;
    bool Valido = N > 0 && I + N <= ABytes;
    for (int K = 1; Valido && K < N; ++K) Valido = (ATexto[I + K] & 0xC0) == 0x80;
    if (Valido && N == 3) {
      const unsigned char C1 = ATexto[I + 1];
      Valido = !(C == 0xE0 && C1 < 0xA0) && !(C == 0xED && C1 >= 0xA0);  // overlong, surrogates
    } else if (Valido && N == 4) {
      const unsigned char C1 = ATexto[I + 1];
      Valido = !(C == 0xF0 && C1 < 0x90) && !(C == 0xF4 && C1 >= 0x90);
    }
    if (Valido) {
      AReparado.append(reinterpret_cast<const char*>(ATexto + I), static_cast<std::size_t>(N));
      I += N;
    } else {
      AReparado += static_cast<char>(0xC0 | (C >> 6));
      AReparado += static_cast<char>(0x80 | (C & 0x3F));
      Reparou = true;
      ++I;
    }
  }
  return Reparou;
}

class TSQLiteStatement final : public ISqlStatement {
 public:
  TSQLiteStatement(sqlite3* ADb, sqlite3_stmt* AStmt, std::string ASql)
      : FDb(ADb), FStmt(AStmt), FSql(std::move(ASql)) {
    // SQLite numbers a repeated name once, but compares names with case; the data services match
    // names without case, so markers differing only in case collapse into one parameter here.
    const int LCount = sqlite3_bind_parameter_count(FStmt);
    for (int I = 1; I <= LCount; ++I) {
      const char* LNome = sqlite3_bind_parameter_name(FStmt, I);
      // Anonymous "?" markers get a positional name so that positional binding still reaches them.
      std::string LNomeLimpo = LNome ? std::string(LNome + 1) : std::to_string(I);
      int LIndice = -1;
      for (std::size_t J = 0; J < FParamNames.size(); ++J)
        if (SameText(FParamNames[J], LNomeLimpo)) LIndice = static_cast<int>(J);
      if (LIndice < 0) {
        FParamNames.push_back(std::move(LNomeLimpo));
        FSlots.emplace_back();
        LIndice = static_cast<int>(FParamNames.size()) - 1;
      }
      FSlots[LIndice].push_back(I);
    }
    const int LColunas = sqlite3_column_count(FStmt);
    for (int I = 0; I < LColunas; ++I) {
      const char* LTipo = sqlite3_column_decltype(FStmt, I);
      FColumns.push_back({sqlite3_column_name(FStmt, I), LTipo ? LTipo : ""});
    }
  }

  ~TSQLiteStatement() override { sqlite3_finalize(FStmt); }

  const std::vector<std::string>& ParamNames() const override { return FParamNames; }

  void Bind(int AIndex, const Variant& AValue) override {
    if (AIndex < 0 || AIndex >= static_cast<int>(FSlots.size()))
      throw EDatabaseError("índice de parâmetro fora do intervalo: " + std::to_string(AIndex));
    Rearmar();
    for (int LSlot : FSlots[AIndex]) BindSlot(LSlot, AValue, FParamNames[AIndex]);
  }

  void Execute() override {
    Rearmar();
    FSujo = true;
    const int LRc = sqlite3_step(FStmt);
    if (LRc == SQLITE_ROW) {
      FLinhaPendente = true;
      FTerminou = false;
    } else if (LRc == SQLITE_DONE) {
      FLinhaPendente = false;
      FTerminou = true;
    } else {
      FTerminou = true;
      throw EDatabaseError(MensagemDoBanco(FDb));
    }
    FLinha = 1;
  }

  bool Fetch() override {
    if (FLinhaPendente) {
      FLinhaPendente = false;
      return true;
    }
    if (FTerminou) return false;
    const int LRc = sqlite3_step(FStmt);
    if (LRc == SQLITE_ROW) {
      ++FLinha;
      return true;
    }
    FTerminou = true;
    if (LRc != SQLITE_DONE) throw EDatabaseError(MensagemDoBanco(FDb));
    return false;
  }

  const std::vector<TColunaSQL>& Columns() const override { return FColumns; }

  Variant ColumnValue(int AIndex) const override {
    switch (sqlite3_column_type(FStmt, AIndex)) {
      case SQLITE_INTEGER:
        return Variant(static_cast<std::int64_t>(sqlite3_column_int64(FStmt, AIndex)));
      case SQLITE_FLOAT:
        return Variant(sqlite3_column_double(FStmt, AIndex));
      case SQLITE_NULL:
        return Variant();
      default: {
        const auto* LTexto = sqlite3_column_text(FStmt, AIndex);
        const int LBytes = sqlite3_column_bytes(FStmt, AIndex);
        std::string LReparado;
        if (LTexto != nullptr && RepararUtf8(LTexto, LBytes, LReparado)) {
          AvisarReparo(AIndex);
          return Variant(std::move(LReparado));
        }
        return Variant(std::string(reinterpret_cast<const char*>(LTexto), static_cast<std::size_t>(LBytes)));
      }
    }
  }

  const std::string& Sql() const override { return FSql; }

 private:
  void AvisarReparo(int AIndex) const {
    const char* LTabela = sqlite3_column_table_name(FStmt, AIndex);
    const char* LCampo = sqlite3_column_origin_name(FStmt, AIndex);
    std::string LTexto = "texto que não é UTF-8 válido lido como Latin-1: tabela " +
                         std::string(LTabela ? LTabela : "(expressão)") + ", campo " +
                         (LCampo ? LCampo : sqlite3_column_name(FStmt, AIndex)) + ", registro " + std::to_string(FLinha);
    // The record is easier to find by its key (the leading whole-number columns) than by its
    // position in the result.
    std::string LChave;
    for (int I = 0; I < 2 && I < sqlite3_column_count(FStmt) && I != AIndex; ++I) {
      if (sqlite3_column_type(FStmt, I) != SQLITE_INTEGER) break;
      LChave += (LChave.empty() ? "" : ", ") + std::string(sqlite3_column_name(FStmt, I)) + " = " +
                std::to_string(sqlite3_column_int64(FStmt, I));
    }
    if (!LChave.empty()) LTexto += " (" + LChave + ")";
    AvisarDados(LTexto);
  }

  // A statement that has run must be reset before new values are bound or it is run again.
  void Rearmar() {
    if (!FSujo) return;
    sqlite3_reset(FStmt);  // its code repeats the last step's error, already reported
    FSujo = false;
    FLinhaPendente = false;
    FTerminou = false;
  }

  void BindSlot(int ASlot, const Variant& AValue, const std::string& ANome) {
    int LRc = SQLITE_OK;
    switch (AValue.Kind()) {
      case Variant::TKind::Null:
        LRc = sqlite3_bind_null(FStmt, ASlot);
        break;
      case Variant::TKind::Integer:
        LRc = sqlite3_bind_int64(FStmt, ASlot, AValue.AsInteger());
        break;
      case Variant::TKind::Boolean:
        LRc = sqlite3_bind_int(FStmt, ASlot, AValue.AsBoolean() ? 1 : 0);
        break;
      case Variant::TKind::Float:
        LRc = sqlite3_bind_double(FStmt, ASlot, AValue.AsFloat());
        break;
      case Variant::TKind::DateTime: {
        // Dates are stored as ISO text, so a bound date compares with them as text does.
        const TDateTime LData = AValue.AsDateTime();
        const bool LComHora = LData != DateOf(LData);
        const std::string LIso = DateTimeToIso(LData, LComHora);
        LRc = sqlite3_bind_text(FStmt, ASlot, LIso.c_str(), static_cast<int>(LIso.size()), SQLITE_TRANSIENT);
        break;
      }
      case Variant::TKind::Text: {
        const std::string LTexto = AValue.AsString();
        LRc = sqlite3_bind_text(FStmt, ASlot, LTexto.c_str(), static_cast<int>(LTexto.size()), SQLITE_TRANSIENT);
        break;
      }
      case Variant::TKind::Array:
        throw EDatabaseError("parâmetro " + ANome + ": um vetor não é um valor de parâmetro");
    }
    if (LRc != SQLITE_OK) throw EDatabaseError("parâmetro " + ANome + ": " + MensagemDoBanco(FDb));
  }

  sqlite3* FDb;
  sqlite3_stmt* FStmt;
  std::string FSql;
  std::vector<std::string> FParamNames;
  std::vector<std::vector<int>> FSlots;  // per distinct name, SQLite's parameter numbers
  std::vector<TColunaSQL> FColumns;
  bool FSujo = false;
  bool FLinhaPendente = false;
  bool FTerminou = false;
  long FLinha = 0;  // the fetched row's number in the result, for warnings
};

bool SoBrancosEComentarios(const char* ATexto) {
  const char* P = ATexto;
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
    const char* LResto = nullptr;
    const int LRc = sqlite3_prepare_v3(FDb, ASql.c_str(), static_cast<int>(ASql.size()) + 1,
                                       SQLITE_PREPARE_PERSISTENT, &LStmt, &LResto);
    if (LRc != SQLITE_OK) {
      sqlite3_finalize(LStmt);
      throw EDatabaseError(MensagemDoBanco(FDb));
    }
    if (!LStmt) throw EDatabaseError("o texto SQL não contém comando");
    // A second statement would be silently dropped by SQLite; refusing it keeps a caller from
    // believing it ran.
    if (LResto && !SoBrancosEComentarios(LResto)) {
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
    char* LErro = nullptr;
    if (sqlite3_exec(FDb, ASql, nullptr, nullptr, &LErro) != SQLITE_OK) {
      std::string LMensagem = MensagemDoBanco(FDb);
      sqlite3_free(LErro);
      throw EDatabaseError(LMensagem);
    }
  }

  sqlite3* FDb;
};

// Whether the schema can be read: a read-only WAL database in a read-only folder cannot.
bool PodeLer(sqlite3* ADb) {
  sqlite3_extended_result_codes(ADb, 1);
  const int LRc = sqlite3_exec(ADb, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  return !((LRc & 0xff) == SQLITE_READONLY || (LRc & 0xff) == SQLITE_CANTOPEN);
}

std::string CodificarUri(const std::string& ACaminho) {
  static const char Hex[] = "0123456789ABCDEF";
  std::string R;
  for (unsigned char C : ACaminho) {
    const bool Livre = (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') ||
                       C == '/' || C == '-' || C == '_' || C == '.' || C == '~';
    if (Livre) R += static_cast<char>(C);
    else ((R += '%') += Hex[C >> 4]) += Hex[C & 15];
  }
  return R;
}

}  // namespace

std::unique_ptr<ISqlBackend> AbrirBackendSQLite(const std::string& ACaminho, bool ACriar, bool ASomenteLeitura) {
  const bool LMemoria = ACaminho == ":memory:";
  if (!LMemoria && !ACriar) {
    std::error_code LErro;
    if (!std::filesystem::is_regular_file(PathFromUtf8(ACaminho), LErro))
      throw EDatabaseError("banco de dados não encontrado: " + ACaminho);
  }
  sqlite3* LDb = nullptr;
  const int LFlags = ASomenteLeitura && !LMemoria ? SQLITE_OPEN_READONLY
                                                  : SQLITE_OPEN_READWRITE | (ACriar || LMemoria ? SQLITE_OPEN_CREATE : 0);
  const int LRc = sqlite3_open_v2(ACaminho.c_str(), &LDb, LFlags, nullptr);
  if (LRc != SQLITE_OK) {
    std::string LMensagem = LDb ? sqlite3_errmsg(LDb) : sqlite3_errstr(LRc);
    sqlite3_close_v2(LDb);
    throw EDatabaseError("não foi possível abrir o banco de dados " + ACaminho + ": " + LMensagem);
  }
  if (ASomenteLeitura && !LMemoria && !PodeLer(LDb)) {
    // A WAL database needs its -shm file even to be read; in a folder we may not write to it
    // cannot be made. With no -wal file beside it, the main file holds every committed change, so
    // it is read as it stands.
    std::error_code LErro;
    if (!std::filesystem::exists(ACaminho + "-wal", LErro)) {
      sqlite3_close_v2(LDb);
      LDb = nullptr;
      const std::string LUri = "file:" + CodificarUri(ACaminho) + "?immutable=1";
      const int LRc2 = sqlite3_open_v2(LUri.c_str(), &LDb, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
      if (LRc2 != SQLITE_OK) {
        std::string LMensagem = LDb ? sqlite3_errmsg(LDb) : sqlite3_errstr(LRc2);
        sqlite3_close_v2(LDb);
        throw EDatabaseError("não foi possível abrir o banco de dados " + ACaminho + ": " + LMensagem);
      }
    }
  }
  auto LBackend = std::make_unique<TSQLiteBackend>(LDb);
  sqlite3_busy_timeout(LDb, KTempoOcupadoMs);
  sqlite3_extended_result_codes(LDb, 1);
  LBackend->ExecuteScript("PRAGMA foreign_keys = ON");
  return LBackend;
}

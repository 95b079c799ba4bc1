// The server backend: PostgreSQL through libpq behind ISqlBackend. Nothing outside this file
// includes libpq-fe.h. Statements are prepared on the server once and run with bound values; the
// results come as text and are turned into the same values SQLite gives for the same data.
#include "Backend.h"
#include "../rtl/SysUtils.h"

bool EhConexaoPostgres(const std::string& ABanco) {
  const std::string L = LowerCase(Trim(ABanco));
  if (L.rfind("postgresql://", 0) == 0 || L.rfind("postgres://", 0) == 0) return true;
  // "keyword=value ...": a word and "=" first, so a file name holding "=" stays a path.
  std::size_t I = 0;
  while (I < L.size() && ((L[I] >= 'a' && L[I] <= 'z') || L[I] == '_')) ++I;
  if (I == 0) return false;
  while (I < L.size() && L[I] == ' ') ++I;
  return I < L.size() && L[I] == '=';
}

#ifndef NHOST_COM_POSTGRES
std::unique_ptr<ISqlBackend> AbrirBackendPostgres(const std::string&) {
  throw EDatabaseError("este programa foi compilado sem suporte a PostgreSQL (libpq)");
}
#else
#include <libpq-fe.h>

#include <charconv>
#include <cstdint>
#include <cstring>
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

void IgnorarAviso(void*, const char*) {}  // NOTICEs ("table does not exist, skipping") stay off stderr

std::string PrimeiraLinha(std::string ATexto) {
  const auto LFim = ATexto.find('\n');
  if (LFim != std::string::npos) ATexto.resize(LFim);
  for (const char* LPrefixo : {"ERROR:  ", "FATAL:  ", "ERRO:  "})
    if (ATexto.rfind(LPrefixo, 0) == 0) ATexto.erase(0, std::strlen(LPrefixo));
  return Trim(ATexto);
}

// The session is shared by the backend and its statements: a dataset may outlive the backend.
struct TSessao {
  PGconn* Conn = nullptr;
  long Contador = 0;  // names of prepared statements
  ~TSessao() { PQfinish(Conn); }

  bool Perdida() const { return PQstatus(Conn) != CONNECTION_OK; }

  // One line naming the cause: the server's primary message, classified by its SQLSTATE.
  std::string Mensagem(const PGresult* AResultado) const {
    const char* LPrimaria = AResultado ? PQresultErrorField(AResultado, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string LTexto = LPrimaria ? Trim(LPrimaria) : PrimeiraLinha(PQerrorMessage(Conn));
    if (LTexto.empty()) LTexto = "erro desconhecido";
    const char* LEstado = AResultado ? PQresultErrorField(AResultado, PG_DIAG_SQLSTATE) : nullptr;
    const std::string E = LEstado ? LEstado : "";
    if (Perdida() || E.rfind("08", 0) == 0 || E.rfind("57P", 0) == 0)
      return "conexão com o servidor PostgreSQL perdida: " + LTexto;
    if (E == "57014") return "tempo limite do comando esgotado no servidor: " + LTexto;
    if (E == "42P01") return "tabela inexistente: " + LTexto;
    return LTexto;
  }

  [[noreturn]] void Falhar(PGresult* AResultado) const {
    std::string LMensagem = Mensagem(AResultado);
    PQclear(AResultado);
    throw EDatabaseError(LMensagem);
  }

  // A command without rows; EDatabaseError on failure.
  void Exec(const char* ASql) const {
    PGresult* R = PQexec(Conn, ASql);
    const ExecStatusType S = PQresultStatus(R);
    if (S != PGRES_COMMAND_OK && S != PGRES_TUPLES_OK) Falhar(R);
    PQclear(R);
  }

  bool EmTransacao() const { return PQtransactionStatus(Conn) == PQTRANS_INTRANS; }
};

bool InicioIdent(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_'; }
bool ParteIdent(char C) { return InicioIdent(C) || (C >= '0' && C <= '9'); }

// The SQL text with the data services' markers (":Name", "?") turned into the server's "$n". A
// name used twice, in any case, is one parameter, as on SQLite. Strings, quoted names, comments
// and "::" casts are copied untouched. AGrafias keeps the first spelling of every bare word, so
// the column names the server folds to lower case get back the case the text gave them.
struct TTextoServidor {
  std::string Sql;
  std::vector<std::string> Nomes;
  std::map<std::string, std::string> Grafias;  // lower case -> as written
};

TTextoServidor Traduzir(const std::string& ASql) {
  TTextoServidor R;
  const std::size_t N = ASql.size();
  auto LParametro = [&R](const std::string& ANome) {
    for (std::size_t J = 0; J < R.Nomes.size(); ++J)
      if (SameText(R.Nomes[J], ANome)) return J + 1;
    R.Nomes.push_back(ANome);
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
    } else if (C == ':' && I + 1 < N && InicioIdent(ASql[I + 1])) {
      std::size_t J = I + 1;
      while (J < N && ParteIdent(ASql[J])) ++J;
      R.Sql += '$' + std::to_string(LParametro(ASql.substr(I + 1, J - I - 1)));
      I = J;
    } else if (C == '?') {
      // SQLite numbers an anonymous marker by its position among all markers.
      R.Nomes.push_back(std::to_string(R.Nomes.size() + 1));
      R.Sql += '$' + std::to_string(R.Nomes.size());
      ++I;
    } else if (InicioIdent(C)) {
      std::size_t J = I;
      while (J < N && ParteIdent(ASql[J])) ++J;
      const std::string LPalavra = ASql.substr(I, J - I);
      R.Grafias.emplace(LowerCase(LPalavra), LPalavra);
      R.Sql += LPalavra;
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
std::string TipoDeclarado(Oid ATipo, int AModificador) {
  switch (ATipo) {
    case KOidInt2:
    case KOidInt4:
    case KOidInt8:
    case KOidOid:
    case KOidBool:
      return "INTEGER";
    case KOidNumeric:
      if (AModificador >= 4) {
        const int M = AModificador - 4;
        return "NUMERIC(" + std::to_string((M >> 16) & 0xFFFF) + "," + std::to_string(M & 0xFFFF) + ")";
      }
      return "NUMERIC";
    case KOidFloat4:
    case KOidFloat8:
      return "DOUBLE PRECISION";
    case KOidDate:
      return "DATE";
    case KOidTimestamp:
    case KOidTimestampTz:
      return "TIMESTAMP";
    case KOidVarchar:
    case KOidBpchar:
      return AModificador >= 4 ? "VARCHAR(" + std::to_string(AModificador - 4) + ")" : "VARCHAR";
    default:
      return "TEXT";
  }
}

// An expression: a number is typed by its column type at once; anything else (a date included)
// comes as text and is typed by its values, as SQLite types an expression.
std::string TipoDeExpressao(Oid ATipo) {
  switch (ATipo) {
    case KOidInt2:
    case KOidInt4:
    case KOidInt8:
      return "INTEGER";
    case KOidNumeric:
      return "NUMERIC";
    case KOidFloat4:
    case KOidFloat8:
      return "DOUBLE PRECISION";
    default:
      return "";
  }
}

std::string NumeroTexto(double AValor) {
  char LBuf[64];
  const auto R = std::to_chars(LBuf, LBuf + sizeof LBuf, AValor);
  return std::string(LBuf, R.ptr);
}

// A value as the server reads it in text form. Dates travel as ISO text, as SQLite stores them.
bool TextoDoValor(const Variant& AValor, std::string& ATexto) {
  switch (AValor.Kind()) {
    case Variant::TKind::Null:
      return false;
    case Variant::TKind::Integer:
      ATexto = std::to_string(AValor.AsInteger());
      return true;
    case Variant::TKind::Boolean:
      ATexto = AValor.AsBoolean() ? "1" : "0";
      return true;
    case Variant::TKind::Float:
      ATexto = NumeroTexto(AValor.AsFloat());
      return true;
    case Variant::TKind::DateTime: {
      const TDateTime LData = AValor.AsDateTime();
      ATexto = DateTimeToIso(LData, LData != DateOf(LData));
      return true;
    }
    case Variant::TKind::Text:
      ATexto = AValor.AsString();
      return true;
    case Variant::TKind::Array:
      break;
  }
  throw EDatabaseError("um vetor não é um valor de parâmetro");
}

// A numeric value as SQLite's numeric affinity keeps it: whole numbers as integers.
Variant Numerico(const char* ATexto, int ABytes) {
  const char* LFim = ATexto + ABytes;
  const char* LPonto = static_cast<const char*>(std::memchr(ATexto, '.', static_cast<std::size_t>(ABytes)));
  bool LInteiro = true;
  if (LPonto)
    for (const char* P = LPonto + 1; P < LFim; ++P)
      if (*P != '0') LInteiro = false;
  if (LInteiro) {
    std::int64_t L = 0;
    const auto R = std::from_chars(ATexto, LPonto ? LPonto : LFim, L);
    if (R.ec == std::errc() && R.ptr == (LPonto ? LPonto : LFim)) return Variant(L);
  }
  double D = 0;
  std::from_chars(ATexto, LFim, D);
  return Variant(D);
}

class TPgStatement final : public ISqlStatement {
 public:
  TPgStatement(std::shared_ptr<TSessao> ASessao, std::string ANome, std::string ASql, TTextoServidor ATexto,
               const PGresult* ADescricao, std::vector<Oid> ATiposParam)
      : FSessao(std::move(ASessao)),
        FNome(std::move(ANome)),
        FSql(std::move(ASql)),
        FSqlServidor(std::move(ATexto.Sql)),
        FTiposParam(std::move(ATiposParam)),
        FParamNames(std::move(ATexto.Nomes)) {
    FValores.resize(FParamNames.size());
    FNulos.assign(FParamNames.size(), true);
    const int LColunas = PQnfields(ADescricao);
    for (int C = 0; C < LColunas; ++C) {
      std::string LNome = PQfname(ADescricao, C);
      if (const auto It = ATexto.Grafias.find(LNome); It != ATexto.Grafias.end()) LNome = It->second;
      const Oid LTipo = PQftype(ADescricao, C);
      FTipos.push_back(LTipo);
      FColumns.push_back({LNome, PQftable(ADescricao, C) != InvalidOid ? TipoDeclarado(LTipo, PQfmod(ADescricao, C))
                                                                       : TipoDeExpressao(LTipo)});
    }
  }

  ~TPgStatement() override {
    PQclear(FResultado);
    // A statement of a session already lost or inside a failed transaction goes with the session.
    if (!FSessao->Perdida() && PQtransactionStatus(FSessao->Conn) != PQTRANS_INERROR) {
      FecharCursor();
      PQclear(PQexec(FSessao->Conn, ("DEALLOCATE " + FNome).c_str()));
    }
  }

  void SetStreaming(bool AStreaming) override { FStreaming = AStreaming; }

  const std::vector<std::string>& ParamNames() const override { return FParamNames; }

  void Bind(int AIndex, const Variant& AValue) override {
    if (AIndex < 0 || AIndex >= static_cast<int>(FParamNames.size()))
      throw EDatabaseError("índice de parâmetro fora do intervalo: " + std::to_string(AIndex));
    const auto I = static_cast<std::size_t>(AIndex);
    try {
      FNulos[I] = !TextoDoValor(AValue, FValores[I]);
    } catch (const EDatabaseError& E) {
      throw EDatabaseError("parâmetro " + FParamNames[I] + ": " + E.Message());
    }
  }

  void Execute() override {
    // A cursor left from a run read in batches goes first, whichever way this run is read.
    FecharCursor();
    PQclear(FResultado);
    FResultado = nullptr;
    FLinha = -1;
    std::vector<const char*> LValores(FValores.size());
    for (std::size_t I = 0; I < FValores.size(); ++I) LValores[I] = FNulos[I] ? nullptr : FValores[I].c_str();
    if (FStreaming && FSessao->EmTransacao()) {
      // A cursor of the transaction: the rows come in batches, so memory stays flat however long
      // the result. Outside a transaction there is no cursor and the result comes whole.
      const std::string LDeclarar = "DECLARE " + Cursor() + " NO SCROLL CURSOR FOR " + FSqlServidor;
      PGresult* D = PQexecParams(FSessao->Conn, LDeclarar.c_str(), static_cast<int>(LValores.size()),
                                 FTiposParam.empty() ? nullptr : FTiposParam.data(), LValores.data(), nullptr, nullptr, 0);
      if (PQresultStatus(D) != PGRES_COMMAND_OK) FSessao->Falhar(D);
      PQclear(D);
      FCursorAberto = true;
      BuscarLote();
      return;
    }
    PGresult* R = PQexecPrepared(FSessao->Conn, FNome.c_str(), static_cast<int>(LValores.size()), LValores.data(),
                                 nullptr, nullptr, 0);
    const ExecStatusType S = PQresultStatus(R);
    if (S != PGRES_TUPLES_OK && S != PGRES_COMMAND_OK) FSessao->Falhar(R);
    FResultado = R;
  }

  bool Fetch() override {
    if (!FResultado) return false;
    if (FLinha + 1 >= PQntuples(FResultado) && FCursorAberto && PQntuples(FResultado) == KLote) BuscarLote();
    if (FLinha + 1 >= PQntuples(FResultado)) {
      FLinha = PQntuples(FResultado);
      return false;
    }
    ++FLinha;
    return true;
  }

  const std::vector<TColunaSQL>& Columns() const override { return FColumns; }

  Variant ColumnValue(int AIndex) const override {
    if (!FResultado || FLinha < 0 || FLinha >= PQntuples(FResultado) || AIndex < 0 ||
        AIndex >= static_cast<int>(FTipos.size()))
      throw EDatabaseError("nenhuma linha lida para a coluna " + std::to_string(AIndex));
    if (PQgetisnull(FResultado, FLinha, AIndex)) return Variant();
    const char* V = PQgetvalue(FResultado, FLinha, AIndex);
    const int LBytes = PQgetlength(FResultado, FLinha, AIndex);
    switch (FTipos[static_cast<std::size_t>(AIndex)]) {
      case KOidInt2:
      case KOidInt4:
      case KOidInt8:
      case KOidOid: {
        std::int64_t L = 0;
        std::from_chars(V, V + LBytes, L);
        return Variant(L);
      }
      case KOidBool:
        return Variant(static_cast<std::int64_t>(V[0] == 't' ? 1 : 0));
      case KOidNumeric:
        return Numerico(V, LBytes);
      case KOidFloat4:
      case KOidFloat8: {
        double D = 0;
        std::from_chars(V, V + LBytes, D);
        return Variant(D);
      }
      default:
        return Variant(std::string(V, static_cast<std::size_t>(LBytes)));
    }
  }

  const std::string& Sql() const override { return FSql; }

 private:
  static constexpr int KLote = 500;  // rows a cursor brings per round trip

  std::string Cursor() const { return "cur_" + FNome; }

  void BuscarLote() {
    PQclear(FResultado);
    FResultado = nullptr;
    FLinha = -1;
    PGresult* R = PQexec(FSessao->Conn, ("FETCH " + std::to_string(KLote) + " FROM " + Cursor()).c_str());
    if (PQresultStatus(R) != PGRES_TUPLES_OK) {
      FCursorAberto = false;
      FSessao->Falhar(R);
    }
    FResultado = R;
  }

  void FecharCursor() {
    if (!FCursorAberto) return;
    FCursorAberto = false;
    if (FSessao->EmTransacao()) PQclear(PQexec(FSessao->Conn, ("CLOSE " + Cursor()).c_str()));
  }

  std::shared_ptr<TSessao> FSessao;
  std::string FNome;
  std::string FSql;  // as the caller gave it, markers and all: the trace and messages show this
  std::string FSqlServidor;  // with the server's "$n" markers
  std::vector<Oid> FTiposParam;  // empty: the server infers them
  bool FStreaming = false;
  bool FCursorAberto = false;
  std::vector<std::string> FParamNames;
  std::vector<std::string> FValores;
  std::vector<bool> FNulos;
  std::vector<TColunaSQL> FColumns;
  std::vector<Oid> FTipos;
  PGresult* FResultado = nullptr;
  int FLinha = -1;
};

bool IdentificadorSimples(const std::string& ANome) {
  if (ANome.empty() || !InicioIdent(ANome[0])) return false;
  for (char C : ANome)
    if (!ParteIdent(C)) return false;
  return true;
}

// COPY's text form: backslash escapes for the separators, \N for null.
void AcrescentarCopia(std::string& ABuffer, const Variant& AValor) {
  std::string LTexto;
  if (!TextoDoValor(AValor, LTexto)) {
    ABuffer += "\\N";
    return;
  }
  for (char C : LTexto) {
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
  explicit TPostgresBackend(std::shared_ptr<TSessao> ASessao) : FSessao(std::move(ASessao)) {}

  std::unique_ptr<ISqlStatement> Prepare(const std::string& ASql) override {
    TTextoServidor LTexto = Traduzir(ASql);
    const std::string LNome = "nhost_" + std::to_string(++FSessao->Contador);
    // Inside a transaction a refused statement would abort it; a savepoint keeps the run going
    // so the caller gets the server's message and may go on.
    const bool LProtegido = FSessao->EmTransacao();
    if (LProtegido) FSessao->Exec("SAVEPOINT nhost_preparo");
    PGresult* R = PQprepare(FSessao->Conn, LNome.c_str(), LTexto.Sql.c_str(), static_cast<int>(LTexto.Nomes.size()), nullptr);
    std::vector<Oid> LTiposParam;
    if (PQresultStatus(R) != PGRES_COMMAND_OK) {
      const char* LEstado = PQresultErrorField(R, PG_DIAG_SQLSTATE);
      const bool LIndeterminado = LEstado && std::strcmp(LEstado, "42P18") == 0;
      const char* LPrimaria = PQresultErrorField(R, PG_DIAG_MESSAGE_PRIMARY);
      if (LEstado && std::strcmp(LEstado, "42601") == 0 && LPrimaria && std::strstr(LPrimaria, "multiple commands")) {
        // The wording SQLite's backend gives, so the caller hears the same on both.
        PQclear(R);
        if (LProtegido) FSessao->Exec("ROLLBACK TO SAVEPOINT nhost_preparo");
        throw EDatabaseError("o texto SQL contém mais de um comando");
      }
      if (!LIndeterminado) {
        if (LProtegido && !FSessao->Perdida()) {
          const std::string LMensagem = FSessao->Mensagem(R);
          PQclear(R);
          FSessao->Exec("ROLLBACK TO SAVEPOINT nhost_preparo");
          throw EDatabaseError(LMensagem);
        }
        FSessao->Falhar(R);
      }
      // A marker whose type the text does not fix (a bare "select :x") is taken as text, as
      // SQLite takes whatever is bound.
      PQclear(R);
      if (LProtegido) FSessao->Exec("ROLLBACK TO SAVEPOINT nhost_preparo");
      LTiposParam.assign(LTexto.Nomes.size(), KOidText);
      R = PQprepare(FSessao->Conn, LNome.c_str(), LTexto.Sql.c_str(), static_cast<int>(LTiposParam.size()),
                    LTiposParam.data());
      if (PQresultStatus(R) != PGRES_COMMAND_OK) {
        if (LProtegido && !FSessao->Perdida()) {
          const std::string LMensagem = FSessao->Mensagem(R);
          PQclear(R);
          FSessao->Exec("ROLLBACK TO SAVEPOINT nhost_preparo");
          throw EDatabaseError(LMensagem);
        }
        FSessao->Falhar(R);
      }
    }
    PQclear(R);
    PGresult* D = PQdescribePrepared(FSessao->Conn, LNome.c_str());
    if (PQresultStatus(D) != PGRES_COMMAND_OK) FSessao->Falhar(D);
    if (LProtegido) FSessao->Exec("RELEASE SAVEPOINT nhost_preparo");
    auto LStmt = std::make_unique<TPgStatement>(FSessao, LNome, ASql, std::move(LTexto), D, std::move(LTiposParam));
    PQclear(D);
    return LStmt;
  }

  void ExecuteScript(const std::string& ASql) override { FSessao->Exec(ASql.c_str()); }
  void Begin() override { FSessao->Exec("BEGIN"); }
  void BeginSnapshot() override { FSessao->Exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"); }
  void Commit() override { FSessao->Exec("COMMIT"); }
  void Rollback() override { FSessao->Exec("ROLLBACK"); }
  std::string Nome() const override { return "PostgreSQL"; }

  bool HasTable(const std::string& ANome) override {
    const char* LValores[] = {ANome.c_str()};
    PGresult* R = PQexecParams(FSessao->Conn,
                               "select 1 from information_schema.tables where table_schema = any(current_schemas(false))"
                               " and lower(table_name) = lower($1)",
                               1, nullptr, LValores, nullptr, nullptr, 0);
    if (PQresultStatus(R) != PGRES_TUPLES_OK) FSessao->Falhar(R);
    const bool LTem = PQntuples(R) > 0;
    PQclear(R);
    return LTem;
  }

  void InsertRows(const std::string& ATabela, const std::vector<std::string>& AColunas,
                  const std::function<bool(std::vector<Variant>&)>& AProxima) override {
    // The names come from the schema; checking them keeps anything else out of the COPY text.
    if (!IdentificadorSimples(ATabela)) throw EDatabaseError("nome de tabela inválido: " + ATabela);
    std::string LComando = "COPY " + ATabela + " (";
    for (std::size_t I = 0; I < AColunas.size(); ++I) {
      if (!IdentificadorSimples(AColunas[I])) throw EDatabaseError("nome de coluna inválido: " + AColunas[I]);
      LComando += (I ? ", " : "") + AColunas[I];
    }
    LComando += ") FROM STDIN";
    PGresult* R = PQexec(FSessao->Conn, LComando.c_str());
    if (PQresultStatus(R) != PGRES_COPY_IN) FSessao->Falhar(R);
    PQclear(R);
    constexpr std::size_t KBloco = 1 << 18;
    std::string LBuffer;
    LBuffer.reserve(KBloco + 4096);
    auto LEnviar = [this, &LBuffer]() {
      if (!LBuffer.empty() && PQputCopyData(FSessao->Conn, LBuffer.data(), static_cast<int>(LBuffer.size())) != 1)
        throw EDatabaseError(FSessao->Mensagem(nullptr));
      LBuffer.clear();
    };
    std::vector<Variant> LLinha;
    try {
      while (AProxima(LLinha)) {
        if (LLinha.size() != AColunas.size())
          throw EDatabaseError("linha com " + std::to_string(LLinha.size()) + " valores para " +
                               std::to_string(AColunas.size()) + " colunas em " + ATabela);
        for (std::size_t I = 0; I < LLinha.size(); ++I) {
          if (I) LBuffer += '\t';
          AcrescentarCopia(LBuffer, LLinha[I]);
        }
        LBuffer += '\n';
        if (LBuffer.size() >= KBloco) LEnviar();
      }
      LEnviar();
    } catch (const std::exception& E) {
      PQputCopyEnd(FSessao->Conn, "interrompido");
      PQclear(PQgetResult(FSessao->Conn));
      while (PGresult* LResto = PQgetResult(FSessao->Conn)) PQclear(LResto);
      throw;
    }
    if (PQputCopyEnd(FSessao->Conn, nullptr) != 1) throw EDatabaseError(FSessao->Mensagem(nullptr));
    PGresult* LFim = PQgetResult(FSessao->Conn);
    if (PQresultStatus(LFim) != PGRES_COMMAND_OK) {
      const std::string LMensagem = FSessao->Mensagem(LFim);
      PQclear(LFim);
      while (PGresult* LResto = PQgetResult(FSessao->Conn)) PQclear(LResto);
      throw EDatabaseError("erro ao copiar " + ATabela + ": " + LMensagem);
    }
    PQclear(LFim);
    while (PGresult* LResto = PQgetResult(FSessao->Conn)) PQclear(LResto);
  }

 private:
  std::shared_ptr<TSessao> FSessao;
};

// Where the connection went, for messages: never the password, only what names the server.
std::string Alvo(PGconn* AConn) {
  std::string LHost = PQhost(AConn) ? PQhost(AConn) : "";
  const std::string LPorta = PQport(AConn) ? PQport(AConn) : "";
  const std::string LBanco = PQdb(AConn) ? PQdb(AConn) : "";
  const std::string LUsuario = PQuser(AConn) ? PQuser(AConn) : "";
  std::string L = "banco \"" + LBanco + "\"";
  if (!LUsuario.empty()) L += ", usuário \"" + LUsuario + "\"";
  if (!LHost.empty()) L += ", servidor " + LHost + (LPorta.empty() ? "" : ":" + LPorta);
  return L;
}

}  // namespace

std::unique_ptr<ISqlBackend> AbrirBackendPostgres(const std::string& AConexao) {
  char* LErro = nullptr;
  PQconninfoOption* LOpcoes = PQconninfoParse(AConexao.c_str(), &LErro);
  if (!LOpcoes) {
    const std::string LMensagem = LErro ? PrimeiraLinha(LErro) : "texto inválido";
    PQfreemem(LErro);
    throw EDatabaseError("conexão PostgreSQL inválida: " + LMensagem);
  }
  bool LTemSenha = false;
  for (const PQconninfoOption* O = LOpcoes; O->keyword; ++O)
    if (std::strcmp(O->keyword, "password") == 0 && O->val && *O->val) LTemSenha = true;
  PQconninfoFree(LOpcoes);
  if (LTemSenha)
    throw EDatabaseError(
        "a conexão PostgreSQL não pode trazer a senha: use PGPASSWORD, ~/.pgpass, um arquivo de serviço ou "
        "autenticação peer");

  auto LSessao = std::make_shared<TSessao>();
  LSessao->Conn = PQconnectdb(AConexao.c_str());
  if (!LSessao->Conn) throw EDatabaseError("sem memória para conectar ao PostgreSQL");
  PQsetNoticeProcessor(LSessao->Conn, IgnorarAviso, nullptr);
  if (PQstatus(LSessao->Conn) != CONNECTION_OK) {
    PGconn* C = LSessao->Conn;
    const std::string LMotivo = PrimeiraLinha(PQerrorMessage(C));
    const std::string LAlvo = Alvo(C);
    // A setting libpq itself refuses (an unknown sslmode, a port that is no number): nothing was tried.
    if (LMotivo.rfind("invalid ", 0) == 0) throw EDatabaseError("conexão PostgreSQL inválida: " + LMotivo);
    if (PQconnectionNeedsPassword(C))
      throw EDatabaseError("o servidor PostgreSQL pede uma senha e nenhuma foi dada (" + LAlvo +
                           "): use PGPASSWORD, ~/.pgpass ou um arquivo de serviço");
    if (LMotivo.find("authentication failed") != std::string::npos ||
        LMotivo.find("no pg_hba.conf entry") != std::string::npos)
      throw EDatabaseError("falha de autenticação no servidor PostgreSQL (" + LAlvo + "): " + LMotivo);
    if (LMotivo.find("database \"") != std::string::npos && LMotivo.find("does not exist") != std::string::npos)
      throw EDatabaseError("banco de dados inexistente no servidor PostgreSQL (" + LAlvo + "): " + LMotivo);
    throw EDatabaseError("servidor PostgreSQL inacessível (" + LAlvo + "): " + LMotivo);
  }
  if (PQsetClientEncoding(LSessao->Conn, "UTF8") != 0) LSessao->Falhar(nullptr);
  // Dates as ISO text, the form SQLite keeps them in; floats in their shortest exact form.
  // The statements look rows up by key, so one plan made once serves every employee: planning
  // again for each run's values costs more than it could win.
  LSessao->Exec("SET DateStyle = 'ISO, YMD'; SET extra_float_digits = 3; SET plan_cache_mode = force_generic_plan");
  return std::make_unique<TPostgresBackend>(std::move(LSessao));
}
#endif

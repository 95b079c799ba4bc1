// The form server. Every answer comes from this program's own embedded files or the JSON API; no
// path of a request reaches the file system. A request must name this server in Host (a page of
// another site that rebinds its name to 127.0.0.1 is refused), a request that says where it
// comes from (Origin) must come from this server's page, and everything under a session needs
// that session's token, which only the page that opened the session holds.
#include "Server.h"
#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>
#include "Form.h"
#include "ChildPrint.h"
#include "Page.h"
#include "Plugin.h"
#include "host/dados/Connection.h"
#include "host/dados/SQL.h"
#include "host/rtl/SysUtils.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr std::size_t BodyLimit = 64 * 1024;
// With 32 sessions open, the next page gets a 503 until one closes or expires.
constexpr std::size_t SessionLimit = 32;
// A tab that stopped asking (closed without its farewell, machine asleep) loses its session and
// its print; the page asks every few seconds, and more often while it prints.
constexpr auto SessionValidity = std::chrono::seconds(90);

// Gives two lowercase hex digits per byte, so Random(12) is 24 characters and the byte 0xAF
// becomes "af". The session routes match ids with [0-9a-f]+, so another alphabet here would need
// those patterns changed too.
std::string Random(std::size_t ABytes) {
  std::ifstream In("/dev/urandom", std::ios::binary);
  std::string Bytes(ABytes, '\0');
  // A short read throws instead of going on with the zero bytes the buffer started with.
  if (!In.read(Bytes.data(), static_cast<std::streamsize>(ABytes)))
    throw Exception("não foi possível ler /dev/urandom");
  static const char* const Hex = "0123456789abcdef";
  std::string R;
  // The unsigned type matters: a negative char would index Hex out of bounds after the shift.
  for (unsigned char C : Bytes) {
    R += Hex[C >> 4];
    R += Hex[C & 15];
  }
  return R;
}

// The differences of all bytes are gathered before the answer, so the time taken does not tell how
// many leading characters of a guess were right. Only a wrong length returns early, and the length
// of a token is no secret.
bool EqualInConstantTime(const std::string& A, const std::string& B) {
  if (A.size() != B.size()) return false;
  unsigned char D = 0;
  for (std::size_t I = 0; I < A.size(); ++I) D |= static_cast<unsigned char>(A[I] ^ B[I]);
  return D == 0;
}

// Compares text only and resolves no name; Execute uses it to decide whether to print the warning
// about other machines.
bool IsLoopback(const std::string& AAddress) {
  return AAddress == "127.0.0.1" || AAddress == "localhost" || AAddress == "::1" || AAddress.rfind("127.", 0) == 0;
}

// A host name of the Host header made only of digits and dots, or in brackets: an address typed
// by the person, which no other site can make the browser send for its own pages.
bool IsLiteralAddress(const std::string& AHost) {
  if (AHost.empty()) return false;
  if (AHost.front() == '[') return AHost.back() == ']';
  for (char C : AHost)
    if (!(std::isdigit(static_cast<unsigned char>(C)) || C == '.')) return false;
  return true;
}

// Lock guards Form, Print, Prints and Seen. Id, Token and Dir are set before the session enters
// the map and do not change afterwards, so they are read without it. Requests hold the session by
// shared_ptr, so one erased from the map lives until its last user lets go.
struct TSession {
  std::string Id, Token, Dir;
  std::mutex Lock;
  std::unique_ptr<TWebForm> Form;
  std::unique_ptr<TChildPrint> Print;
  // Counts the prints started in this session; it numbers the PDF files and tells the page which
  // print a progress answer is about.
  int Prints = 0;
  // A steady clock, so that changing the machine's time neither expires sessions nor keeps them
  // alive.
  std::chrono::steady_clock::time_point Seen = std::chrono::steady_clock::now();
};

// These words are part of the JSON API. Progress adds a further one, "ociosa", for a session
// without a print.
const char* StateName(TPrintState E) {
  switch (E) {
    case TPrintState::Printing: return "imprimindo";
    case TPrintState::Completed: return "concluida";
    case TPrintState::Interrupted: return "interrompida";
    case TPrintState::Erro: return "erro";
  }
  return "erro";
}

// Requests run on httplib's threads beside the cleaning and signal threads. FSessionsLock guards
// only the map and is released before anyone waits for a session's Lock; Cleanup, which holds it
// while looking at sessions, merely tries theirs. FConnectionLock is taken last, inside a
// session's action. Keep this order, or two threads can block each other.
class TServer {
 public:
  explicit TServer(const TServerOptions& AOptions);
  ~TServer();
  int Execute();

 private:
  void Routes();
  bool HostAllowed(const std::string& AHost) const;
  void Respond(httplib::Response& R, int AStatus, const json& J);
  std::shared_ptr<TSession> RequestSession(const httplib::Request& Q, httplib::Response& R);
  void WithSession(const httplib::Request& Q, httplib::Response& R, const std::function<void(TSession&)>& AAction);
  json Progress(TSession& S);
  void Imprimir(TSession& S, httplib::Response& R);
  json ListAll(const std::string& ASql, const std::vector<std::string>& AValues, int AColumns);
  void Cleanup();
  void Discard(std::shared_ptr<TSession> S);

  TServerOptions FOp;
  std::string FDefinitionFile;
  TReportDefinition FDefinition;
  TPresentation FPresentation;
  // Declared before FSessions and therefore destroyed after it, so the plug-in outlives the forms
  // built from its class.
  std::unique_ptr<TPlugin> FPlugin;
  std::unique_ptr<TConnection> FConnection;
  std::mutex FConnectionLock;
  std::string FDir;
  // Zero until Execute binds the socket; from then on the real port, which HostAllowed compares
  // with.
  int FPort = 0;
  httplib::Server FHttp;
  std::mutex FSessionsLock;
  std::map<std::string, std::shared_ptr<TSession>> FSessions;
  std::atomic<bool> FShuttingDown{false};
  std::mutex FCleanupLock;
  std::condition_variable FWakeCleanup;
};

// Loads and checks all that the form needs before any port is opened, so a bad definition, plug-in
// or database ends the program with an exception instead of failing at the first request.
TServer::TServer(const TServerOptions& AOptions) : FOp(AOptions) {
  const fs::path Fonts(FOp.Print.FontsDir);
  FDefinitionFile = FOp.Print.Definition.empty() ? (Fonts / "reports" / "FichaRegPaisagem.report.json").string()
                                                 : FOp.Print.Definition;
  FDefinition = LoadDefinition(FDefinitionFile);
  std::string Presentation = FDefinitionFile;
  const std::string Suffix = ".report.json";
  // The form's layout sits beside the definition: "x/A.report.json" leads to "x/A.form.json". A
  // name without the suffix is kept whole, so "a.json" leads to "a.json.form.json".
  if (Presentation.size() > Suffix.size() &&
      Presentation.compare(Presentation.size() - Suffix.size(), Suffix.size(), Suffix) == 0)
    Presentation.resize(Presentation.size() - Suffix.size());
  FPresentation = LoadPresentation(Presentation + ".form.json", FDefinition);
  FPlugin = std::make_unique<TPlugin>(FOp.Print.Plugin);
  if (FPlugin->ClassDll() == nullptr) throw Exception("o plug-in não informou sua classe de relatório");
  // A PostgreSQL connection is not a path, so only a database file is looked for on disk.
  if (!IsPostgresConnection(FOp.Print.Database) && !fs::exists(FOp.Print.Database))
    throw Exception("banco de dados não encontrado: " + FOp.Print.Database);
  FConnection = TConnection::OpenFile(FOp.Print.Database, false);
  // Made last, because a constructor that throws runs no destructor and the folder would stay
  // behind. mkdtemp replaces the six X in place, which is why it gets the string's own buffer.
  std::string Modelo = (fs::temp_directory_path() / "ficha-servidor-XXXXXX").string();
  if (::mkdtemp(Modelo.data()) == nullptr) throw Exception("não foi possível criar a pasta temporária");
  FDir = Modelo;
}

TServer::~TServer() {
  std::map<std::string, std::shared_ptr<TSession>> AllSessions;
  {
    // Emptying the map first leaves the sessions reachable only from here, and the lock is not
    // held during the waits below.
    std::lock_guard<std::mutex> L(FSessionsLock);
    AllSessions.swap(FSessions);
  }
  // Every print is asked to stop at once, then each is waited for.
  for (auto& [Id, S] : AllSessions) {
    std::lock_guard<std::mutex> L(S->Lock);
    if (S->Print) S->Print->Stop();
  }
  for (auto& [Id, S] : AllSessions) Discard(S);
  // With an error_code a failed removal is ignored; an exception leaving a destructor would end
  // the program.
  std::error_code E;
  fs::remove_all(FDir, E);
}

// With port 8080, "localhost:8080" is split into "localhost" and ":8080". A header with another
// port, no port or nothing before the port is refused.
bool TServer::HostAllowed(const std::string& AHostPort) const {
  const std::string Port = ":" + std::to_string(FPort);
  if (AHostPort.size() <= Port.size() || AHostPort.compare(AHostPort.size() - Port.size(), Port.size(), Port) != 0)
    return false;
  const std::string Host = LowerCase(AHostPort.substr(0, AHostPort.size() - Port.size()));
  if (Host == "localhost" || Host == "127.0.0.1" || Host == "[::1]") return true;
  // Both sides are lower-cased because host names ignore case. The bracketed form is how a Host
  // header writes an IPv6 address.
  if (Host == LowerCase(FOp.Endereco) || Host == "[" + LowerCase(FOp.Endereco) + "]") return true;
  // Listening on every interface: the person reaches it by one of this machine's addresses.
  return (FOp.Endereco == "0.0.0.0" || FOp.Endereco == "::") && IsLiteralAddress(Host);
}

void TServer::Respond(httplib::Response& R, int AStatus, const json& J) {
  R.status = AStatus;
  // Bytes that are not valid UTF-8, from the database for instance, are replaced; by default dump
  // would throw on them.
  R.set_content(J.dump(-1, ' ', false, json::error_handler_t::replace), "application/json; charset=utf-8");
}

// Finds the session by the first group of the route's pattern, so each session route must capture
// the id there. The header wins over the "token" parameter, which serves requests that cannot set
// headers, such as a PDF loaded in a frame. The result is not locked; on null the answer is
// already written.
std::shared_ptr<TSession> TServer::RequestSession(const httplib::Request& Q, httplib::Response& R) {
  std::shared_ptr<TSession> S;
  {
    std::lock_guard<std::mutex> L(FSessionsLock);
    auto It = FSessions.find(Q.matches[1].str());
    if (It != FSessions.end()) S = It->second;
  }
  const std::string Token =
      Q.has_header("X-Ficha-Token") ? Q.get_header_value("X-Ficha-Token") : Q.get_param_value("token");
  // An unknown id and a wrong token get the same answer, so the reply does not reveal which ids
  // exist.
  if (S == nullptr || !EqualInConstantTime(Token, S->Token)) {
    Respond(R, 403, {{"erro", "Sessão inválida ou expirada. Recarregue a página."}});
    return nullptr;
  }
  return S;
}

// Runs the action with the session locked, so requests of one tab take turns while other tabs go
// on. Exceptions become 404 or 400 answers here and do not reach the general handler's 500.
void TServer::WithSession(const httplib::Request& Q, httplib::Response& R,
                          const std::function<void(TSession&)>& AAction) {
  std::shared_ptr<TSession> S = RequestSession(Q, R);
  if (S == nullptr) return;
  std::lock_guard<std::mutex> L(S->Lock);
  // Renewed only once the token has matched, so requests with a wrong token do not keep a session
  // alive.
  S->Seen = std::chrono::steady_clock::now();
  try {
    AAction(*S);
  } catch (const ENotFound& E) {
    Respond(R, 404, {{"erro", E.Message()}});
  } catch (const json::exception& E) {
    Respond(R, 400, {{"erro", std::string("pedido inválido: ") + E.what()}});
  } catch (const std::exception& E) {
    Respond(R, 400, {{"erro", E.what()}});
  }
}

// The caller must hold the session's lock. All fields come from a single Situation, so they
// describe the same moment.
json TServer::Progress(TSession& S) {
  if (!S.Print) return {{"estado", "ociosa"}};
  const TPrintSituation Si = S.Print->Situation();
  json J = {{"estado", StateName(Si.Estado)},
            {"impressao", S.Prints},
            {"feitos", Si.DoneCount},
            {"total", Si.Total},
            {"decorridos", Si.Elapsed},
            {"parando", Si.StopRequest && Si.Estado == TPrintState::Printing},
            {"pdf", Si.HasPdf},
            {"mensagem", Si.Message}};
  // A negative value means there is no estimate, which the page receives as null.
  J["restantes"] = Si.Remaining >= 0 ? json(Si.Remaining) : json(nullptr);
  return J;
}

// WithSession holds the lock throughout, so of two quick clicks the second finds the first print
// running and gets 409.
void TServer::Imprimir(TSession& S, httplib::Response& R) {
  if (S.Print && S.Print->Situation().Estado == TPrintState::Printing) {
    Respond(R, 409, {{"erro", "Já há uma impressão em andamento nesta página."}});
    return;
  }
  // Checked before the old print is dropped: a form with errors leaves the last PDF available.
  const std::map<std::string, std::string> Errors = S.Form->Validate();
  if (!Errors.empty()) {
    Respond(R, 422, {{"erros", Errors}});
    return;
  }
  // The old print must end before its folder is emptied.
  S.Print.reset();  // its files go with the next names
  std::error_code E;
  for (const auto& Old : fs::directory_iterator(S.Dir, E)) fs::remove_all(Old.path(), E);
  // A fresh name for each print: fichas-1.pdf, then fichas-2.pdf.
  ++S.Prints;
  const std::string Pdf = (fs::path(S.Dir) / ("fichas-" + std::to_string(S.Prints) + ".pdf")).string();
  // One process per print: the server may run a print for every open tab at once.
  std::vector<std::string> Args = {
      FOp.Program,   "--processos",   "1",  "--db", FOp.Print.Database, "--plugin", FOp.Print.Plugin,
      "--relatorio", FDefinitionFile, "-o", Pdf,    "--progress-fd",    "3"};
  for (const auto& [Nome, Valor] : S.Form->Values()) {
    Args.push_back("--param");
    Args.push_back(Nome + "=" + Valor);
  }
  // The tests' pause, announced in the session's own folder so that two tabs never share it.
  if (FOp.Print.PauseAt > 0)
    Args.insert(Args.end(),
                {"--pausar-em", std::to_string(FOp.Print.PauseAt), "--pausa", (fs::path(S.Dir) / "pausa").string()});
  S.Print = std::make_unique<TChildPrint>(std::move(Args), Pdf, (fs::path(S.Dir) / "erros.txt").string());
  // 202, as the print has only started; the page follows it through /progresso.
  Respond(R, 202, Progress(S));
}

// Values are bound by the position of each parameter name. The searches write :Busca twice and
// give one value, so this relies on ParamNames listing a repeated name once; with more names than
// values, at() throws. Each row becomes an array of strings.
json TServer::ListAll(const std::string& ASql, const std::vector<std::string>& AValues, int AColumns) {
  // One connection serves all sessions, so the lock is kept until the last row is read. The
  // statement is declared after it and is therefore released first.
  std::lock_guard<std::mutex> L(FConnectionLock);
  std::shared_ptr<ISqlStatement> C = FConnection->Prepare(ASql, true);
  for (std::size_t I = 0; I < C->ParamNames().size(); ++I) C->Bind(static_cast<int>(I), Variant(AValues.at(I)));
  C->Execute();
  json Lines = json::array();
  while (C->Fetch()) {
    json Linha = json::array();
    for (int I = 0; I < AColumns; ++I) Linha.push_back(C->ColumnValue(I).AsString());
    Lines.push_back(Linha);
  }
  return Lines;
}

// Callers take the session out of the map first, so no new request can find it. Locking waits for
// a request still using it, and the print goes before the folder it writes in. The by-value
// pointer keeps the mutex alive until the guard has released it.
void TServer::Discard(std::shared_ptr<TSession> S) {
  std::lock_guard<std::mutex> L(S->Lock);
  S->Print.reset();
  std::error_code E;
  fs::remove_all(S->Dir, E);
}

void TServer::Cleanup() {
  std::unique_lock<std::mutex> Wait(FCleanupLock);
  while (!FShuttingDown) {
    // Wakes each second, or at once on shutdown; a spurious wake only brings an early sweep.
    FWakeCleanup.wait_for(Wait, std::chrono::seconds(1));
    std::vector<std::shared_ptr<TSession>> Overdue;
    {
      std::lock_guard<std::mutex> L(FSessionsLock);
      const auto Now = std::chrono::steady_clock::now();
      for (auto It = FSessions.begin(); It != FSessions.end();) {
        // A session whose lock is taken is in use, hence not overdue. Waiting for it here would
        // hold FSessionsLock and stall every other tab.
        std::unique_lock<std::mutex> LS(It->second->Lock, std::try_to_lock);
        if (LS.owns_lock() && Now - It->second->Seen > SessionValidity) {
          // This copy must come before the erase: LS still holds the session's mutex, which would
          // otherwise be destroyed while locked.
          Overdue.push_back(It->second);
          It = FSessions.erase(It);
        } else {
          ++It;
        }
      }
    }
    // Done after FSessionsLock is released, since ending a print may take time.
    for (auto& S : Overdue) Discard(S);
  }
}

void TServer::Routes() {
  FHttp.set_payload_max_length(BodyLimit);
  // An idle connection occupies one of httplib's worker threads, so it is given up quickly.
  FHttp.set_keep_alive_timeout(2);
  FHttp.set_read_timeout(10, 0);
  FHttp.set_write_timeout(30, 0);

  // Runs before any route, so refusals carry these headers too. Handled ends the request with the
  // answer set here; Unhandled lets the routes have it.
  FHttp.set_pre_routing_handler([this](const httplib::Request& Q, httplib::Response& R) {
    R.set_header("X-Content-Type-Options", "nosniff");
    R.set_header("Referrer-Policy", "no-referrer");
    R.set_header("X-Frame-Options", "DENY");
    R.set_header("Cache-Control", "no-store");
    // Inline scripts and styles are blocked by this policy, so the page's code has to stay in
    // ficha.js and ficha.css.
    R.set_header("Content-Security-Policy",
                 "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; img-src 'self'; "
                 "frame-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'none'");
    if (!HostAllowed(Q.get_header_value("Host"))) {
      Respond(R, 403, {{"erro", "Host não permitido"}});
      return httplib::Server::HandlerResponse::Handled;
    }
    const bool Mutates = Q.method != "GET" && Q.method != "HEAD";
    if (Q.has_header("Origin") || Mutates) {
      const std::string Origin = Q.get_header_value("Origin");
      if (Origin != "http://" + Q.get_header_value("Host")) {
        Respond(R, 403, {{"erro", "Origem não permitida"}});
        return httplib::Server::HandlerResponse::Handled;
      }
    }
    if (Q.body.size() > BodyLimit) {
      Respond(R, 413, {{"erro", "Pedido grande demais"}});
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  // The handler keeps only a view of the name, so pass string literals, and only names that are
  // embedded: the result is used without a null check.
  auto File = [](std::string_view AName) {
    return [AName](const httplib::Request&, httplib::Response& R) {
      const TEmbeddedFile* A = EmbeddedFile(AName);
      R.set_content(A->Content.data(), A->Content.size(), std::string(A->Tipo).c_str());
    };
  };
  FHttp.Get("/", File("index.html"));
  FHttp.Get("/ficha.css", File("ficha.css"));
  FHttp.Get("/ficha.js", File("ficha.js"));

  FHttp.Post("/api/sessao", [this](const httplib::Request&, httplib::Response& R) {
    auto S = std::make_shared<TSession>();
    S->Id = Random(12);
    S->Token = Random(32);
    S->Dir = (fs::path(FDir) / S->Id).string();
    S->Form = std::make_unique<TWebForm>(FDefinition, FPresentation, *FPlugin->ClassDll());
    {
      std::lock_guard<std::mutex> L(FSessionsLock);
      // Count and insertion share one lock, so two pages cannot both take the last place. The
      // folder is created after the check, so a refused page leaves none behind.
      if (FSessions.size() >= SessionLimit) {
        Respond(R, 503, {{"erro", "Páginas abertas demais; feche alguma e recarregue."}});
        return;
      }
      fs::create_directory(S->Dir);
      FSessions[S->Id] = S;
    }
    // The only answer that carries the token. The form is read without its lock because no other
    // request knows the id yet.
    Respond(R, 201,
            {{"sessao", S->Id}, {"token", S->Token}, {"titulo", FDefinition.Title}, {"formulario", S->Form->Estado()}});
  });

  FHttp.Get(R"(/api/sessao/([0-9a-f]+)/formulario)", [this](const httplib::Request& Q, httplib::Response& R) {
    WithSession(Q, R, [&](TSession& S) { Respond(R, 200, S.Form->Estado()); });
  });

  FHttp.Post(R"(/api/sessao/([0-9a-f]+)/evento)", [this](const httplib::Request& Q, httplib::Response& R) {
    WithSession(Q, R, [&](TSession& S) {
      // Malformed JSON, or a missing "nome" or "tipo", throws and becomes a 400; a missing "valor"
      // counts as empty text.
      const json J = json::parse(Q.body);
      const std::string Nome = J.at("nome").get<std::string>();
      S.Form->Event(J.at("tipo").get<std::string>(), Nome, J.value("valor", std::string()));
      json Response = S.Form->Estado();
      // The whole form is validated, but only the error of the field just touched is sent; the
      // others are reported when a print is asked for.
      const auto Errors = S.Form->Validate();
      auto It = Errors.find(Nome);
      Response["erros"] = It == Errors.end() ? json::object() : json{{It->first, It->second}};
      Respond(R, 200, Response);
    });
  });

  FHttp.Get(R"(/api/sessao/([0-9a-f]+)/empresas)", [this](const httplib::Request& Q, httplib::Response& R) {
    WithSession(Q, R, [&](TSession&) {
      const std::string Search = Q.get_param_value("busca");
      std::string Sql = "select CodigoEmpresa, NomeEmpresa from Empresa";
      std::vector<std::string> Values;
      if (!Trim(Search).empty()) {
        Sql += " where NomeEmpresa like :Busca or cast(CodigoEmpresa as text) like :Busca";
        // Bound as a parameter, never joined to the SQL. Searching 12 gives "%12%", which finds
        // code 312 as well as names containing 12.
        Values.push_back("%" + Trim(Search) + "%");
      }
      Respond(R, 200, {{"itens", ListAll(Sql + " order by 1 limit 50", Values, 2)}});
    });
  });

  FHttp.Get(R"(/api/sessao/([0-9a-f]+)/contratos)", [this](const httplib::Request& Q, httplib::Response& R) {
    WithSession(Q, R, [&](TSession&) {
      const std::string Search = Q.get_param_value("busca");
      // The condition that is always true lets each filter below be appended as one more.
      std::string Sql = "select F.CodigoEmpresa, F.CodigoFuncContr, F.NomeFunc from FuncContrato F where 1 = 1";
      try {
        Sql += FilterInterval({"F.CodigoEmpresa"}, Q.get_param_value("empresas"), {1}, true, 0);
      } catch (const Exception&) {
        // The companies' field shows its own error; the list just is not narrowed by it.
      }
      std::vector<std::string> Values;
      if (!Trim(Search).empty()) {
        // Without the parentheses the "or" would let contracts of other companies past the filter
        // above.
        Sql += " and (F.NomeFunc like :Busca or cast(F.CodigoFuncContr as text) like :Busca)";
        Values.push_back("%" + Trim(Search) + "%");
      }
      Respond(R, 200, {{"itens", ListAll(Sql + " order by 1, 2 limit 50", Values, 3)}});
    });
  });

  FHttp.Post(R"(/api/sessao/([0-9a-f]+)/imprimir)", [this](const httplib::Request& Q, httplib::Response& R) {
    WithSession(Q, R, [&](TSession& S) { Imprimir(S, R); });
  });

  FHttp.Get(R"(/api/sessao/([0-9a-f]+)/progresso)", [this](const httplib::Request& Q, httplib::Response& R) {
    WithSession(Q, R, [&](TSession& S) { Respond(R, 200, Progress(S)); });
  });

  FHttp.Post(R"(/api/sessao/([0-9a-f]+)/parar)", [this](const httplib::Request& Q, httplib::Response& R) {
    WithSession(Q, R, [&](TSession& S) {
      // Only asks; the answer may still say the print is running, and the page sees the end
      // through /progresso.
      if (S.Print) S.Print->Stop();
      Respond(R, 200, Progress(S));
    });
  });

  // The tab's farewell (sent as it closes): its print stops and its files go.
  FHttp.Post(R"(/api/sessao/([0-9a-f]+)/fechar)", [this](const httplib::Request& Q, httplib::Response& R) {
    // Does not use WithSession, which would hold the lock that Discard takes itself. The order is
    // erase, stop, discard: from the erase on, further requests with this id get 403.
    std::shared_ptr<TSession> S = RequestSession(Q, R);
    if (S == nullptr) return;
    {
      std::lock_guard<std::mutex> L(FSessionsLock);
      FSessions.erase(S->Id);
    }
    {
      std::lock_guard<std::mutex> L(S->Lock);
      if (S->Print) S->Print->Stop();
    }
    Discard(S);
    Respond(R, 200, {{"fechada", true}});
  });

  FHttp.Get(R"(/api/sessao/([0-9a-f]+)/fichas\.pdf)", [this](const httplib::Request& Q, httplib::Response& R) {
    WithSession(Q, R, [&](TSession& S) {
      if (!S.Print || !S.Print->Situation().HasPdf) {
        Respond(R, 404, {{"erro", "Não há PDF desta página."}});
        return;
      }
      // Opened now, the file stays readable to this answer even if a new print replaces it.
      auto InFile = std::make_shared<std::ifstream>(S.Print->Pdf(), std::ios::binary);
      std::error_code E;
      const auto Size = fs::file_size(S.Print->Pdf(), E);
      if (!*InFile || E) {
        Respond(R, 404, {{"erro", "Não há PDF desta página."}});
        return;
      }
      const bool Lower = Q.get_param_value("baixar") == "1";
      // A PDF from a print that did not complete is named as partial.
      const std::string Nome =
          S.Print->Situation().Estado == TPrintState::Completed ? "fichas.pdf" : "fichas-parcial.pdf";
      R.set_header("Content-Disposition", std::string(Lower ? "attachment" : "inline") + "; filename=\"" + Nome + "\"");
      // The browser's PDF viewer runs inside the page's own frame rules.
      R.headers.erase("Content-Security-Policy");
      R.headers.erase("X-Frame-Options");
      // httplib calls this repeatedly after the handler has returned and the session is unlocked,
      // so the lambda shares ownership of the stream. A file of 150,000 bytes goes out as 65,536,
      // 65,536 and 18,928.
      R.set_content_provider(static_cast<std::size_t>(Size), "application/pdf",
                             [InFile](std::size_t AOffset, std::size_t ASize, httplib::DataSink& Sink) {
                               std::vector<char> Buf(std::min<std::size_t>(ASize, 64 * 1024));
                               // Clears any state left by an earlier read, because seekg fails on
                               // a stream marked as failed.
                               InFile->clear();
                               InFile->seekg(static_cast<std::streamoff>(AOffset));
                               InFile->read(Buf.data(), static_cast<std::streamsize>(Buf.size()));
                               const auto ReadOnes = InFile->gcount();
                               // The length has already been announced, so a file that ends early
                               // can only abort the answer.
                               if (ReadOnes <= 0) return false;
                               return Sink.write(Buf.data(), static_cast<std::size_t>(ReadOnes));
                             });
    });
  });

  // Reached by exceptions outside WithSession, such as a failure to create a session's folder.
  FHttp.set_exception_handler([this](const httplib::Request&, httplib::Response& R, std::exception_ptr P) {
    std::string Msg = "erro interno";
    try {
      if (P) std::rethrow_exception(P);
    } catch (const std::exception& E) {
      Msg = E.what();
    } catch (...) {}
    Respond(R, 500, {{"erro", Msg}});
  });
}

int TServer::Execute() {
  // Signals wait for one thread of their own; the server's threads and the prints' children never
  // see them (each child sets its own mask back before it starts).
  sigset_t Signals;
  sigemptyset(&Signals);
  sigaddset(&Signals, SIGINT);
  sigaddset(&Signals, SIGTERM);
  // Must come before any thread is created, since threads inherit the mask; one started earlier
  // could receive the signal and end the process without cleaning up.
  pthread_sigmask(SIG_BLOCK, &Signals, nullptr);

  Routes();
  FPort = FOp.Port == 0 ? FHttp.bind_to_any_port(FOp.Endereco)
                        : (FHttp.bind_to_port(FOp.Endereco, FOp.Port) ? FOp.Port : -1);
  if (FPort <= 0) throw Exception("não foi possível escutar em " + FOp.Endereco + ":" + std::to_string(FOp.Port));
  if (!IsLoopback(FOp.Endereco))
    std::cerr << "Atenção: o servidor aceita conexões de outras máquinas em " << FOp.Endereco
              << "; quem alcançar esta porta vê os dados da folha.\n";
  const std::string Visible = (FOp.Endereco == "0.0.0.0" || FOp.Endereco == "::") ? "127.0.0.1" : FOp.Endereco;
  const std::string HostUrl = Visible.find(':') != std::string::npos ? "[" + Visible + "]" : Visible;
  std::cout << "Formulário em http://" << HostUrl << ":" << FPort << "/ (Ctrl-C encerra)" << std::endl;
  std::cout << "Arquivos temporários em " << FDir << std::endl;

  // sigwait returns in an ordinary thread, which may use streams and locks as a signal handler may
  // not. The flag is set before the cleaner is woken, so that it sees it, and stop() makes
  // listen_after_bind return.
  std::thread Watchdog([this, Signals] {
    int Signal = 0;
    sigwait(&Signals, &Signal);
    if (!FShuttingDown) std::cerr << "Encerrando o servidor...\n";
    FShuttingDown = true;
    FWakeCleanup.notify_all();
    FHttp.stop();
  });
  std::thread Cleaner([this] { Cleanup(); });
  FHttp.listen_after_bind();
  if (!FShuttingDown) {
    // The server ended by itself: wake the signal thread so it can be joined.
    FShuttingDown = true;
    ::kill(::getpid(), SIGTERM);
  }
  FWakeCleanup.notify_all();
  // Both threads use this object and must end before it does; destroying an unjoined std::thread
  // would terminate the program. A wake-up the cleaner misses costs at most its one-second wait.
  Watchdog.join();
  Cleaner.join();
  return 0;
}

}  // namespace

int RunServer(const TServerOptions& AOptions) {
  // A local object, so its destructor stops the prints and removes the folder after Execute
  // returns, with no server thread left.
  TServer Server(AOptions);
  return Server.Execute();
}

// The form server. Every answer comes from this program's own embedded files or the JSON API; no
// path of a request reaches the file system. Opening a session needs the key made at start,
// which only the person who started the server saw (in the address it printed); the page then
// keeps it in a cookie scripts cannot read. A request must name this server in Host (a page of
// another site that rebinds its name to this machine is refused), a request that says where it
// comes from (Origin) must come from this server's page, and everything under a session needs
// that session's token, which only the page that opened the session holds.
//
// A few clients must not lock the person out: a request has a deadline for its headers and body
// whatever pace it keeps, a client address holds a bounded number of connections (the one that
// waited longest for its request gives way to a new one, as it does when every worker is held),
// of sessions, and the prints run at most one per core, the others queued.
//
// The certificate a print is signed with is the one the server was started with, its password
// read once at start: nothing of it comes from the page or goes to it but the signer's name, and
// a child print reads the password from a pipe of its own.
#include "ficha/server/Server.h"
#include <arpa/inet.h>
#include <httplib.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <openssl/crypto.h>
#include <pthread.h>
#include <signal.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <thread>
#include "ficha/server/ChildPrint.h"
#include "ficha/server/Form.h"
#include "ficha/server/Page.h"
#include "ficha/print/Plugin.h"
#include "ficha/print/PrintSession.h"
#include "ficha/print/Signature.h"
#include "host/dados/Connection.h"
#include "host/dados/SQL.h"
#include "host/rtl/OutputFile.h"
#include "host/rtl/SysUtils.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr std::size_t BodyLimit = 64 * 1024;
constexpr std::size_t SessionLimit = 64;
constexpr std::size_t SessionsPerClient = 12;
constexpr std::size_t ConnectionsPerClient = 24;
constexpr std::size_t ChosenLimit = 500;
constexpr int Workers = 64;
constexpr int SearchLines = 50;
// Headers and body of a request, and the wait for the next one on a kept connection.
std::chrono::seconds RequestDeadline(8);
// A tab that stopped asking (closed without its farewell, machine asleep) loses its session and
// its print; the page asks every few seconds, and more often while it prints.
constexpr auto SessionValidity = std::chrono::seconds(90);
// A tab's farewell is also sent by a reload, whose new page takes the session back at once.
constexpr auto FarewellGrace = std::chrono::seconds(3);

std::string Random(std::size_t ABytes) {
  std::ifstream In("/dev/urandom", std::ios::binary);
  std::string Bytes(ABytes, '\0');
  if (!In.read(Bytes.data(), static_cast<std::streamsize>(ABytes)))
    throw Exception("não foi possível ler /dev/urandom");
  static const char* const Hex = "0123456789abcdef";
  std::string R;
  for (unsigned char C : Bytes) {
    R += Hex[C >> 4];
    R += Hex[C & 15];
  }
  return R;
}

bool EqualInConstantTime(const std::string& A, const std::string& B) {
  if (A.size() != B.size()) return false;
  unsigned char D = 0;
  for (std::size_t I = 0; I < A.size(); ++I) D |= static_cast<unsigned char>(A[I] ^ B[I]);
  return D == 0;
}

bool IsLoopback(const std::string& AAddress) {
  return AAddress == "127.0.0.1" || AAddress == "localhost" || AAddress == "::1" || AAddress.rfind("127.", 0) == 0;
}

bool IsWildcard(const std::string& AAddress) { return AAddress == "0.0.0.0" || AAddress == "::"; }

std::string Bracketed(const std::string& AAddress) {
  return AAddress.find(':') != std::string::npos ? "[" + AAddress + "]" : AAddress;
}

// One line per event, to standard error and to the option's file; codes and addresses only.
class TAccessLog {
 public:
  void Open(const std::string& APath) {
    if (APath.empty()) return;
    FFile.open(APath, std::ios::app | std::ios::binary);
    if (!FFile) throw Exception("não foi possível abrir o registro de acessos " + APath);
  }
  void Line(const std::string& AClient, const std::string& AText) {
    char When[32];
    const std::time_t Now = std::time(nullptr);
    std::tm T{};
    ::gmtime_r(&Now, &T);
    std::strftime(When, sizeof When, "%Y-%m-%dT%H:%M:%SZ", &T);
    const std::string L = std::string(When) + " " + AClient + " " + AText + "\n";
    std::lock_guard<std::mutex> G(FLock);
    std::cerr << L << std::flush;
    if (FFile.is_open()) FFile << L << std::flush;
  }

 private:
  std::mutex FLock;
  std::ofstream FFile;
};

void AddressOf(const sockaddr_storage& A, std::string& AIp, int& APort) {
  char Text[INET6_ADDRSTRLEN] = "";
  APort = 0;
  if (A.ss_family == AF_INET) {
    const auto* V4 = reinterpret_cast<const sockaddr_in*>(&A);
    ::inet_ntop(AF_INET, &V4->sin_addr, Text, sizeof Text);
    APort = ntohs(V4->sin_port);
  } else if (A.ss_family == AF_INET6) {
    const auto* V6 = reinterpret_cast<const sockaddr_in6*>(&A);
    ::inet_ntop(AF_INET6, &V6->sin6_addr, Text, sizeof Text);
    APort = ntohs(V6->sin6_port);
  }
  AIp = Text;
}

// The connections the server holds. Each request must be in whole (headers and body) by its
// deadline, however slowly its bytes come; a client address holds a bounded number of them.
class TConnections {
 public:
  struct TEntry {
    std::string Client;
    int Socket = -1;
    std::chrono::steady_clock::time_point Since;
    bool Handling = false;  // the request is in; its answer may take as long as it needs
    bool Gone = false;      // shut by the server to make room
  };
  // False when the client holds its share and none of them may give way; otherwise the one of
  // its connections that waited longest for a request is shut.
  bool Admit(long AId, int ASocket, const std::string& AClient) {
    TEntry E;
    E.Client = AClient;
    E.Socket = ASocket;
    E.Since = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> L(FLock);
    if (FQueued > 0) --FQueued;
    std::size_t Held = 0;
    TEntry* Oldest = nullptr;
    for (auto& [Id, Other] : FEntries) {
      if (Other.Client != E.Client || Other.Gone) continue;
      ++Held;
      if (!Other.Handling && (Oldest == nullptr || Other.Since < Oldest->Since)) Oldest = &Other;
    }
    if (Held >= ConnectionsPerClient) {
      if (Oldest == nullptr) return false;
      Oldest->Gone = true;
      ::shutdown(Oldest->Socket, SHUT_RDWR);
    }
    FEntries[AId] = E;
    return true;
  }
  // Every worker holds a connection: the one that waited longest for its request, whatever its
  // client, is shut so the connection just accepted finds a worker.
  void MakeRoom(std::size_t AWorkers) {
    std::lock_guard<std::mutex> L(FLock);
    // Those still waiting for a worker will each hold one.
    std::size_t Held = ++FQueued;
    TEntry* Oldest = nullptr;
    for (auto& [Id, E] : FEntries) {
      if (E.Gone) continue;
      ++Held;
      if (!E.Handling && (Oldest == nullptr || E.Since < Oldest->Since)) Oldest = &E;
    }
    if (Held > AWorkers && Oldest != nullptr) {
      Oldest->Gone = true;
      ::shutdown(Oldest->Socket, SHUT_RDWR);
    }
  }
  // Before the socket is closed, so a shut never reaches a number the system gave again.
  void Leave(long AId) {
    std::lock_guard<std::mutex> L(FLock);
    FEntries.erase(AId);
  }
  void Handling(long AId, bool AHandling) {
    std::lock_guard<std::mutex> L(FLock);
    auto It = FEntries.find(AId);
    if (It == FEntries.end()) return;
    It->second.Handling = AHandling;
    if (!AHandling) It->second.Since = std::chrono::steady_clock::now();
  }

 private:
  std::mutex FLock;
  std::map<long, TEntry> FEntries;
  std::size_t FQueued = 0;  // accepted, not yet given to a worker
};

// A connection's socket as the HTTP library reads and writes it, with the request's deadline in
// every wait for bytes: a client that sends a byte now and then no longer keeps the request open.
class TDeadlineStream : public httplib::Stream {
 public:
  TDeadlineStream(int ASocket, std::chrono::milliseconds AReadWait, std::chrono::milliseconds AWriteWait)
      : FSocket(ASocket), FReadWait(AReadWait), FWriteWait(AWriteWait) {
    Restart();
  }
  // A new request: its own deadline.
  void Restart() { FDeadline = std::chrono::steady_clock::now() + RequestDeadline; }
  // A wait for bytes ran out: what the library answers then ends the connection.
  bool Expired() const { return FExpired; }
  void Handling() { FDeadline = std::chrono::steady_clock::time_point::max(); }
  // Waits for the next request at most AWait (and never past the deadline).
  bool AwaitRequest(std::chrono::milliseconds AWait) const { return FStart < FEnd || Wait(POLLIN, AWait); }

  bool is_readable() const override { return FStart < FEnd || Wait(POLLIN, FReadWait); }
  bool is_writable() const override { return Wait(POLLOUT, FWriteWait, false); }
  ssize_t read(char* APtr, size_t ASize) override {
    if (FStart == FEnd) {
      if (!Wait(POLLIN, FReadWait)) return -1;
      ssize_t N;
      do N = ::recv(FSocket, FBuffer, sizeof FBuffer, 0);
      while (N < 0 && errno == EINTR);
      if (N <= 0) return N;
      FStart = 0;
      FEnd = static_cast<std::size_t>(N);
    }
    const std::size_t N = std::min(ASize, FEnd - FStart);
    std::memcpy(APtr, FBuffer + FStart, N);
    FStart += N;
    return static_cast<ssize_t>(N);
  }
  ssize_t write(const char* APtr, size_t ASize) override {
    if (!is_writable()) return -1;
    ssize_t N;
    do N = ::send(FSocket, APtr, ASize, MSG_NOSIGNAL);
    while (N < 0 && errno == EINTR);
    return N;
  }
  void get_remote_ip_and_port(std::string& AIp, int& APort) const override {
    sockaddr_storage A{};
    socklen_t N = sizeof A;
    if (::getpeername(FSocket, reinterpret_cast<sockaddr*>(&A), &N) == 0) AddressOf(A, AIp, APort);
  }
  void get_local_ip_and_port(std::string& AIp, int& APort) const override {
    sockaddr_storage A{};
    socklen_t N = sizeof A;
    if (::getsockname(FSocket, reinterpret_cast<sockaddr*>(&A), &N) == 0) AddressOf(A, AIp, APort);
  }
  socket_t socket() const override { return FSocket; }

 private:
  bool Wait(short AEvent, std::chrono::milliseconds AWait, bool AByDeadline = true) const {
    auto Limit = std::chrono::steady_clock::now() + AWait;
    if (AByDeadline && FDeadline < Limit) Limit = FDeadline;
    for (;;) {
      const auto Left =
          std::chrono::duration_cast<std::chrono::milliseconds>(Limit - std::chrono::steady_clock::now()).count();
      if (Left <= 0) {
        FExpired = true;
        return false;
      }
      pollfd P{FSocket, AEvent, 0};
      const int R = ::poll(&P, 1, static_cast<int>(std::min<long long>(Left, 1000)));
      if (R > 0) return true;
      if (R < 0 && errno != EINTR) return false;
    }
  }
  int FSocket;
  std::chrono::milliseconds FReadWait, FWriteWait;
  std::chrono::steady_clock::time_point FDeadline;
  mutable bool FExpired = false;
  char FBuffer[4096];
  std::size_t FStart = 0, FEnd = 0;
};

// The library's workers, told of each accepted connection before it waits for one of them.
class TGuardedPool : public httplib::TaskQueue {
 public:
  TGuardedPool(std::size_t AWorkers, TConnections& AConnections)
      : FWorkers(AWorkers), FPool(AWorkers), FConnections(AConnections) {}
  void enqueue(std::function<void()> AJob) override {
    FConnections.MakeRoom(FWorkers);
    FPool.enqueue(std::move(AJob));
  }
  void shutdown() override { FPool.shutdown(); }

 private:
  std::size_t FWorkers;
  httplib::ThreadPool FPool;
  TConnections& FConnections;
};

// What the handlers of the request now served know of its connection.
struct TCurrent {
  long Id = -1;
  TDeadlineStream* Stream = nullptr;
};
thread_local TCurrent Current;

class TGuardedServer : public httplib::Server {
 public:
  TConnections Connections;
  void Handling() {
    if (Current.Stream) Current.Stream->Handling();
    Connections.Handling(Current.Id, true);
  }
  void Answered() {
    if (Current.Stream) Current.Stream->Restart();
    Connections.Handling(Current.Id, false);
  }

 private:
  bool process_and_close_socket(socket_t ASocket) override {
    const long Id = ++FNext;
    sockaddr_storage A{};
    socklen_t N = sizeof A;
    std::string Client = "?";
    int Port = 0;
    if (::getpeername(ASocket, reinterpret_cast<sockaddr*>(&A), &N) == 0) AddressOf(A, Client, Port);
    bool Ok = false;
    if (!Connections.Admit(Id, ASocket, Client)) {
      static const char Busy[] =
          "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\nRetry-After: 2\r\n\r\n";
      [[maybe_unused]] const ssize_t W = ::send(ASocket, Busy, sizeof Busy - 1, MSG_NOSIGNAL);
    } else {
      TDeadlineStream Stream(ASocket, std::chrono::seconds(read_timeout_sec_),
                             std::chrono::seconds(write_timeout_sec_));
      Current = {Id, &Stream};
      for (std::size_t Left = keep_alive_max_count_; Left > 0 && svr_sock_ != INVALID_SOCKET; --Left) {
        if (!Stream.AwaitRequest(
                std::chrono::seconds(Left == keep_alive_max_count_ ? read_timeout_sec_ : keep_alive_timeout_sec_)))
          break;
        bool Closed = false;
        Ok = process_request(Stream, Left == 1, Closed, nullptr);
        if (!Ok || Closed || Stream.Expired()) break;
      }
      Current = {};
      Connections.Leave(Id);
    }
    ::shutdown(ASocket, SHUT_RDWR);
    ::close(ASocket);
    return Ok;
  }
  std::atomic<long> FNext{0};
};

struct TSession {
  std::string Id, Token, Dir, Client;
  std::mutex Lock;
  std::unique_ptr<TWebForm> Form;
  std::unique_ptr<TChildPrint> Print;
  int Prints = 0;
  bool PrintLogged = true;  // the end of the last print is in the log
  // The page's choice of file, kept for a reload: one file per record in a zip, signed.
  bool Zip = false, Sign = false;
  bool PrintSigned = false;  // the last print was signed
  std::chrono::steady_clock::time_point Seen = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point Farewell{};  // set: the tab said goodbye then
  bool Running() {
    if (!Print) return false;
    const TPrintState E = Print->Situation().State;
    return E == TPrintState::Printing || E == TPrintState::Queued;
  }
};

const char* StateName(TPrintState E) {
  switch (E) {
    case TPrintState::Queued: return "na-fila";
    case TPrintState::Printing: return "imprimindo";
    case TPrintState::Completed: return "concluida";
    case TPrintState::Interrupted: return "interrompida";
    case TPrintState::Failed: return "erro";
  }
  return "erro";
}

// The count of a choice and what is wrong with it, field by field.
struct TCount {
  long Records = 0;
  std::map<std::string, std::string> Errors;
  json Companies = json::array();  // [code, name] of the typed companies that exist
};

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
  void NewSession(const httplib::Request& Q, httplib::Response& R);
  json Progress(TSession& S);
  json Whole(TSession& S);
  void StartPrint(TSession& S, const json& AChoice, httplib::Response& R);
  void Deliver(TSession& S, const httplib::Request& Q, httplib::Response& R, bool AZip);
  TCount Count(TSession& S);
  void Choose(TSession& S, const json& AChosen);
  json ListAll(const std::string& AScript, const std::string& AFilters, const std::string& ATail,
               const std::vector<std::string>& AValues, int AColumns);
  void Cleanup();
  void Discard(std::shared_ptr<TSession> S);
  std::string CookieName() const { return "ficha_chave_" + std::to_string(FPort); }
  bool HasKey(const httplib::Request& Q, const json& ABody) const;

  TServerOptions FOptions;
  std::string FDefinitionFile;
  TReportDefinition FDefinition;
  TPresentation FPresentation;
  std::unique_ptr<TPlugin> FPlugin;
  std::unique_ptr<TConnection> FConnection;
  std::mutex FConnectionLock;
  std::string FDir, FKey;
  std::set<std::string> FNames;  // host names of the Host header, lower case, IPv6 in brackets
  int FPort = 0;
  TGuardedServer FHttp;
  TAccessLog FLog;
  std::unique_ptr<TPrintQueue> FQueue;
  std::string FCertificate, FPassword;
  std::unique_ptr<TSigner> FSigner;
  std::mutex FSessionsLock;
  std::map<std::string, std::shared_ptr<TSession>> FSessions;
  std::atomic<bool> FShuttingDown{false};
  std::mutex FCleanupLock;
  std::condition_variable FWakeCleanup;
};

TServer::TServer(const TServerOptions& AOptions) : FOptions(AOptions) {
  // First, so a certificate that cannot sign costs a second. The prints' children never find the
  // password in the environment they inherit, and it is wiped where it was (which is what
  // /proc/PID/environ shows of this long-lived process).
  if (!FOptions.Certificate.empty()) {
    FCertificate = fs::absolute(FOptions.Certificate).string();
    FPassword = CertificatePassword(FOptions.PasswordFile, "FICHA_SENHA_CERTIFICADO");
    FSigner = std::make_unique<TSigner>(FCertificate, FPassword);
  }
  if (char* Inherited = std::getenv("FICHA_SENHA_CERTIFICADO")) OPENSSL_cleanse(Inherited, std::strlen(Inherited));
  ::unsetenv("FICHA_SENHA_CERTIFICADO");
  const TPrintSession Session(FOptions.Print);
  FDefinitionFile = Session.DefinitionFile();
  FDefinition = Session.Definition();
  // A report without a form definition prints from the command line, but has no form to serve.
  if (!Session.Presentation())
    throw Exception("Não foi possível ler a apresentação do formulário \"" + PresentationPath(FDefinitionFile) + "\"");
  FPresentation = *Session.Presentation();
  FPlugin = std::make_unique<TPlugin>(FOptions.Print.Plugin);
  if (FPlugin->ClassDll() == nullptr) throw Exception("o plug-in não informou sua classe de relatório");
  TPrintSession::CheckDatabase(FOptions.Print);
  FConnection = TConnection::OpenFile(FOptions.Print.Database, false);
  FConnection->Scripts().LoadDir(Session.ScriptsDir());
  // Choices named by the database's own code tables; the presentation's list stays for a
  // database that lacks the table.
  for (TPresentedGroup& G : FPresentation.Groups)
    for (TPresentedField& C : G.Fields) {
      if (C.ChoicesScript.empty()) continue;
      try {
        std::vector<std::pair<std::string, std::string>> Options;
        for (const json& L : ListAll(C.ChoicesScript, "", "", {}, 2)) Options.emplace_back(L.at(0), L.at(1));
        if (!Options.empty()) C.Options = std::move(Options);
      } catch (const std::exception&) {}
      if (C.Options.empty()) throw Exception("o campo " + C.Name + " não tem opções (script " + C.ChoicesScript + ")");
    }
  FLog.Open(FOptions.LogFile);
  if (FOptions.RequestDeadline > 0) RequestDeadline = std::chrono::seconds(FOptions.RequestDeadline);
  FQueue = std::make_unique<TPrintQueue>(
      FOptions.PrintsAtOnce > 0 ? FOptions.PrintsAtOnce : static_cast<int>(std::thread::hardware_concurrency()));
  FKey = Random(16);
  std::string Template = (fs::temp_directory_path() / "ficha-servidor-XXXXXX").string();
  if (::mkdtemp(Template.data()) == nullptr)
    throw Exception("não foi possível criar a pasta temporária: " + SystemReason(errno));
  FDir = Template;
}

TServer::~TServer() {
  std::map<std::string, std::shared_ptr<TSession>> AllSessions;
  {
    std::lock_guard<std::mutex> L(FSessionsLock);
    AllSessions.swap(FSessions);
  }
  // Every print is asked to stop at once, then each is waited for.
  for (auto& [Id, S] : AllSessions) {
    std::lock_guard<std::mutex> L(S->Lock);
    if (S->Print) S->Print->Stop();
  }
  for (auto& [Id, S] : AllSessions) Discard(S);
  std::error_code E;
  fs::remove_all(FDir, E);
  OPENSSL_cleanse(FPassword.data(), FPassword.size());
}

bool TServer::HostAllowed(const std::string& AHostPort) const {
  const std::string Port = ":" + std::to_string(FPort);
  if (AHostPort.size() <= Port.size() || AHostPort.compare(AHostPort.size() - Port.size(), Port.size(), Port) != 0)
    return false;
  return FNames.count(LowerCase(AHostPort.substr(0, AHostPort.size() - Port.size()))) > 0;
}

void TServer::Respond(httplib::Response& R, int AStatus, const json& J) {
  R.status = AStatus;
  R.set_content(J.dump(-1, ' ', false, json::error_handler_t::replace), "application/json; charset=utf-8");
}

bool TServer::HasKey(const httplib::Request& Q, const json& ABody) const {
  if (ABody.is_object() && ABody.contains("chave") && ABody.at("chave").is_string() &&
      EqualInConstantTime(ABody.at("chave").get<std::string>(), FKey))
    return true;
  const std::string Cookies = Q.get_header_value("Cookie");
  const std::string Name = CookieName() + "=";
  for (std::size_t Start = 0; Start < Cookies.size();) {
    std::size_t End = Cookies.find(';', Start);
    if (End == std::string::npos) End = Cookies.size();
    const std::string One = Trim(Cookies.substr(Start, End - Start));
    if (One.rfind(Name, 0) == 0 && EqualInConstantTime(One.substr(Name.size()), FKey)) return true;
    Start = End + 1;
  }
  return false;
}

std::shared_ptr<TSession> TServer::RequestSession(const httplib::Request& Q, httplib::Response& R) {
  std::shared_ptr<TSession> S;
  {
    std::lock_guard<std::mutex> L(FSessionsLock);
    auto It = FSessions.find(Q.matches[1].str());
    if (It != FSessions.end()) S = It->second;
  }
  const std::string Token =
      Q.has_header("X-Ficha-Token") ? Q.get_header_value("X-Ficha-Token") : Q.get_param_value("token");
  if (S == nullptr || !EqualInConstantTime(Token, S->Token)) {
    Respond(R, 403,
            {{"erro", "Esta página perdeu a ligação com o servidor (sessão expirada). Recarregue a página."},
             {"sessao", "invalida"}});
    return nullptr;
  }
  return S;
}

void TServer::WithSession(const httplib::Request& Q, httplib::Response& R,
                          const std::function<void(TSession&)>& AAction) {
  std::shared_ptr<TSession> S = RequestSession(Q, R);
  if (S == nullptr) return;
  std::lock_guard<std::mutex> L(S->Lock);
  S->Seen = std::chrono::steady_clock::now();
  S->Farewell = {};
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

json TServer::Progress(TSession& S) {
  if (!S.Print) return {{"estado", "ociosa"}};
  const TPrintSituation Si = S.Print->Situation();
  json J = {{"estado", StateName(Si.State)},
            {"impressao", S.Prints},
            {"feitos", Si.DoneCount},
            {"total", Si.Total},
            {"decorridos", Si.Elapsed},
            {"parando", Si.StopRequest && Si.State == TPrintState::Printing},
            {"pdf", Si.HasFile && !S.Print->IsZip()},
            {"zip", Si.HasFile && S.Print->IsZip()},
            {"assinada", S.PrintSigned},
            {"mensagem", Si.Message}};
  if (Si.State == TPrintState::Queued) J["afrente"] = Si.Ahead;
  J["restantes"] = Si.Remaining >= 0 ? json(Si.Remaining) : json(nullptr);
  const bool Over = Si.State != TPrintState::Queued && Si.State != TPrintState::Printing;
  if (Over && !S.PrintLogged) {
    S.PrintLogged = true;
    FLog.Line(S.Client, "impressao-fim sessao=" + S.Id + " impressao=" + std::to_string(S.Prints) +
                            " estado=" + StateName(Si.State) + " fichas=" + std::to_string(Si.DoneCount));
  }
  return J;
}

json TServer::Whole(TSession& S) {
  json J = S.Form->State();
  json Chosen = json::array();
  for (const TChosenContract& C : S.Form->Chosen()) Chosen.push_back({C.Company, C.Contract, C.Name});
  J["escolhidos"] = Chosen;
  J["progresso"] = Progress(S);
  J["titulo"] = FDefinition.Title;
  J["saida"] = {
      {"zip", S.Zip}, {"assinar", S.Sign}, {"certificado", FSigner ? json(FSigner->SignerName()) : json(nullptr)}};
  return J;
}

json TServer::ListAll(const std::string& AScript, const std::string& AFilters, const std::string& ATail,
                      const std::vector<std::string>& AValues, int AColumns) {
  std::lock_guard<std::mutex> L(FConnectionLock);
  const std::string Sql = PegarSQL(AScript, FConnection.get()) + AFilters + ATail;
  std::shared_ptr<ISqlStatement> C = FConnection->Prepare(Sql, true);
  for (std::size_t I = 0; I < C->ParamNames().size(); ++I) C->Bind(static_cast<int>(I), Variant(AValues.at(I)));
  C->Execute();
  json Lines = json::array();
  while (C->Fetch()) {
    json Row = json::array();
    for (int I = 0; I < AColumns; ++I) Row.push_back(C->ColumnValue(I).AsString());
    Lines.push_back(Row);
  }
  return Lines;
}

TCount TServer::Count(TSession& S) {
  TCount R;
  TWebForm& F = *S.Form;
  const auto Errors = F.Validate();
  for (const std::string* P : {&F.CompaniesParam(), &F.ContractsParam()}) {
    auto It = Errors.find(*P);
    if (It != Errors.end()) R.Errors[*P] = It->second;
  }
  if (!R.Errors.empty()) return R;
  std::string Companies;
  for (const auto& [Name, Value] : F.Values())
    if (Name == F.CompaniesParam()) Companies = Trim(Value);
  if (!Companies.empty()) {
    const json Found =
        ListAll("FormEmpresas", FilterInterval({"E.CodigoEmpresa"}, Companies, {1}, true, 0), " order by 1", {"%"}, 2);
    std::set<std::string> Codes;
    for (const json& L : Found) Codes.insert(L.at(0).get<std::string>());
    std::string Missing;
    std::size_t Start = 0;
    while (Start <= Companies.size()) {
      std::size_t End = Companies.find(';', Start);
      if (End == std::string::npos) End = Companies.size();
      const std::string Item = Trim(Companies.substr(Start, End - Start));
      if (!Item.empty() && Item.find('-') == std::string::npos) {
        const std::string Code = std::to_string(std::stoll(Item));
        if (!Codes.count(Code)) Missing += (Missing.empty() ? "" : ", ") + Code;
      }
      Start = End + 1;
    }
    if (Found.size() <= 200) R.Companies = Found;
    if (!Missing.empty())
      R.Errors[F.CompaniesParam()] = (Missing.find(',') == std::string::npos ? "Não há empresa com o código "
                                                                             : "Não há empresas com os códigos ") +
                                     Missing + ". Procure a empresa pelo nome.";
    else if (Found.empty())
      R.Errors[F.CompaniesParam()] = "Nenhuma empresa nestas faixas. Procure a empresa pelo nome.";
  }
  for (const TSelectionPart& P : F.Parts()) {
    const std::string Filters = FilterInterval({"F.CodigoEmpresa"}, P.Companies, {1}, true, 0) +
                                FilterInterval({"F.CodigoFuncContr"}, P.Contracts, {1}, true, 0);
    R.Records += std::stol(ListAll("FormContagem", Filters, "", {}, 1).at(0).at(0).get<std::string>());
  }
  if (R.Records == 0 && R.Errors.empty())
    R.Errors[F.ContractsParam()] =
        "Nenhuma ficha para esta escolha: nenhum contrato destes códigos nas empresas escolhidas.";
  return R;
}

void TServer::Choose(TSession& S, const json& AChosen) {
  if (!AChosen.is_array() || AChosen.size() > ChosenLimit)
    throw EConvertError("a lista de pessoas escolhidas não é uma lista de até " + std::to_string(ChosenLimit));
  std::vector<TChosenContract> Chosen;
  for (const json& P : AChosen) {
    TChosenContract C;
    C.Company = P.at(0).get<int>();
    C.Contract = P.at(1).get<int>();
    if (C.Company < 0 || C.Contract < 0) throw EConvertError("código negativo na lista de pessoas escolhidas");
    bool Repeated = false;
    for (const TChosenContract& O : Chosen) Repeated = Repeated || (O.Company == C.Company && O.Contract == C.Contract);
    if (Repeated) continue;
    // Only what the database holds is kept, with the name it holds.
    const json Found = ListAll("FormContratos",
                               FilterInterval({"F.CodigoEmpresa"}, std::to_string(C.Company), {1}, true, 0) +
                                   FilterInterval({"F.CodigoFuncContr"}, std::to_string(C.Contract), {1}, true, 0),
                               "", {"%"}, 3);
    if (Found.empty()) continue;
    C.Name = Found.at(0).at(2).get<std::string>();
    Chosen.push_back(std::move(C));
  }
  S.Form->SetChosen(std::move(Chosen));
}

void TServer::StartPrint(TSession& S, const json& AChoice, httplib::Response& R) {
  if (S.Running()) {
    Respond(R, 409, {{"erro", "Já há uma impressão em andamento nesta página."}});
    return;
  }
  const json Choice = AChoice.is_object() ? AChoice : json::object();
  const bool Zip = Choice.value("zip", false);
  const bool Sign = Choice.value("assinar", FSigner != nullptr);
  if (Sign && !FSigner) {
    Respond(R, 400,
            {{"erro", "Este servidor foi aberto sem certificado (ficha servidor --assinar); não há como assinar."}});
    return;
  }
  S.Zip = Zip;
  S.Sign = Sign;
  std::map<std::string, std::string> Errors = S.Form->Validate();
  TCount Counted;
  if (Errors.empty()) {
    Counted = Count(S);
    Errors = Counted.Errors;
  }
  if (!Errors.empty()) {
    Respond(R, 422, {{"erros", Errors}});
    return;
  }
  S.Print.reset();  // its files go with the next names
  std::error_code E;
  for (const auto& Old : fs::directory_iterator(S.Dir, E)) fs::remove_all(Old.path(), E);
  ++S.Prints;
  const std::string Pdf = (fs::path(S.Dir) / ("fichas-" + std::to_string(S.Prints) + ".pdf")).string();
  const std::vector<TSelectionPart> Parts = S.Form->Parts();
  TPrintOutput Output;
  Output.File = Pdf;
  if (Zip) {
    Output.File = (fs::path(S.Dir) / ("fichas-" + std::to_string(S.Prints) + ".zip")).string();
    Output.Folder = (fs::path(S.Dir) / ("fichas-" + std::to_string(S.Prints))).string();
    if (::mkdir(Output.Folder.c_str(), 0700) != 0)
      throw Exception("não foi possível criar a pasta temporária das fichas: " + SystemReason(errno));
  }
  // A part's child signs its own file, unless the print's PDF is joined from several parts: a
  // signature covers the whole file, so the join is signed here once it is whole.
  const bool ChildSigns = Sign && (Zip || Parts.size() == 1);
  if (Sign && !ChildSigns) Output.Signer = FSigner.get();
  const auto Values = S.Form->Values();
  std::vector<TPrintPart> Runs;
  std::string Options;
  for (const auto& [Name, Value] : Values)
    if (Name != S.Form->CompaniesParam() && Name != S.Form->ContractsParam()) Options += " " + Name + "=" + Value;
  std::string Selection;
  for (std::size_t I = 0; I < Parts.size(); ++I) {
    TPrintPart Run;
    // One process per part: the server's queue, not the print, decides how many cores work.
    Run.Args = {FOptions.Program, "--processos",        "1", "--db", FOptions.Print.Database,
                "--plugin",       FOptions.Print.Plugin};
    Run.Args.insert(Run.Args.end(), {"--relatorio", FDefinitionFile, "--progress-fd", "3"});
    if (Zip) {
      // The parts' records differ, and so do their files' names.
      Run.Args.insert(Run.Args.end(), {"--uma-por-ficha", Output.Folder});
    } else {
      Run.Pdf = Parts.size() == 1 ? Pdf : Pdf + ".parte" + std::to_string(I + 1);
      Run.Args.insert(Run.Args.end(), {"-o", Run.Pdf});
    }
    if (ChildSigns) {
      Run.Args.insert(Run.Args.end(), {"--assinar", FCertificate, "--senha-arquivo", "/dev/fd/4"});
      Run.Secret = FPassword;
    }
    // A part does not know the sheets before it.
    if (Parts.size() > 1) Run.Args.push_back("--sem-folha-continua");
    // The tests' pause, announced in the session's own folder so that two tabs never share it; a
    // print of several parts pauses in its first.
    if (FOptions.Print.PauseAt > 0 && I == 0)
      Run.Args.insert(Run.Args.end(), {"--pausar-em", std::to_string(FOptions.Print.PauseAt), "--pausa",
                                       (fs::path(S.Dir) / "pausa").string()});
    for (const auto& [Name, Value] : Values) {
      Run.Args.push_back("--param");
      if (Name == S.Form->CompaniesParam())
        Run.Args.push_back(Name + "=" + Parts[I].Companies);
      else if (Name == S.Form->ContractsParam())
        Run.Args.push_back(Name + "=" + Parts[I].Contracts);
      else
        Run.Args.push_back(Name + "=" + Value);
    }
    const std::string Filters = FilterInterval({"F.CodigoEmpresa"}, Parts[I].Companies, {1}, true, 0) +
                                FilterInterval({"F.CodigoFuncContr"}, Parts[I].Contracts, {1}, true, 0);
    Run.Expected = std::stoi(ListAll("FormContagem", Filters, "", {}, 1).at(0).at(0).get<std::string>());
    Selection += (Selection.empty() ? "" : " ") + std::string("empresas=") +
                 (Parts[I].Companies.empty() ? "todas" : Parts[I].Companies) +
                 "/contratos=" + (Parts[I].Contracts.empty() ? "todos" : Parts[I].Contracts);
    Runs.push_back(std::move(Run));
  }
  S.Print = std::make_unique<TChildPrint>(*FQueue, std::move(Runs), std::move(Output),
                                          (fs::path(S.Dir) / "erros.txt").string());
  S.PrintLogged = false;
  S.PrintSigned = Sign;
  FLog.Line(S.Client, "impressao sessao=" + S.Id + " impressao=" + std::to_string(S.Prints) + " " + Selection +
                          " fichas=" + std::to_string(Counted.Records) + " assinada=" + (Sign ? "sim" : "nao") +
                          " zip=" + (Zip ? "sim" : "nao") + Options);
  Respond(R, 202, Progress(S));
}

void TServer::Deliver(TSession& S, const httplib::Request& Q, httplib::Response& R, bool AZip) {
  const char* Missing = AZip ? "Não há zip das fichas desta página." : "Não há PDF desta página.";
  if (!S.Print || !S.Print->Situation().HasFile || S.Print->IsZip() != AZip) {
    Respond(R, 404, {{"erro", Missing}});
    return;
  }
  // Opened now, the file stays readable to this answer even if a new print replaces it.
  auto InFile = std::make_shared<std::ifstream>(S.Print->File(), std::ios::binary);
  std::error_code E;
  const auto Size = fs::file_size(S.Print->File(), E);
  if (!*InFile || E) {
    Respond(R, 404, {{"erro", Missing}});
    return;
  }
  // A zip is only ever downloaded; a PDF opens in the page unless asked for as a download.
  const bool Lower = AZip || Q.get_param_value("baixar") == "1";
  const std::string Name =
      std::string(S.Print->Situation().State == TPrintState::Completed ? "fichas" : "fichas-parcial") +
      (AZip ? ".zip" : ".pdf");
  FLog.Line(S.Client, std::string(Lower ? "download" : "visualizacao") + " sessao=" + S.Id + " impressao=" +
                          std::to_string(S.Prints) + " arquivo=" + Name + " bytes=" + std::to_string(Size));
  R.set_header("Content-Disposition", std::string(Lower ? "attachment" : "inline") + "; filename=\"" + Name + "\"");
  if (!AZip) {
    // The browser's PDF viewer runs inside the page's own frame rules.
    R.headers.erase("Content-Security-Policy");
    R.headers.erase("X-Frame-Options");
  }
  R.set_content_provider(static_cast<std::size_t>(Size), AZip ? "application/zip" : "application/pdf",
                         [InFile](std::size_t AOffset, std::size_t ASize, httplib::DataSink& Sink) {
                           std::vector<char> Buf(std::min<std::size_t>(ASize, 64 * 1024));
                           InFile->clear();
                           InFile->seekg(static_cast<std::streamoff>(AOffset));
                           InFile->read(Buf.data(), static_cast<std::streamsize>(Buf.size()));
                           const auto ReadOnes = InFile->gcount();
                           if (ReadOnes <= 0) return false;
                           return Sink.write(Buf.data(), static_cast<std::size_t>(ReadOnes));
                         });
}

void TServer::Discard(std::shared_ptr<TSession> S) {
  std::lock_guard<std::mutex> L(S->Lock);
  S->Print.reset();
  std::error_code E;
  fs::remove_all(S->Dir, E);
}

void TServer::Cleanup() {
  std::unique_lock<std::mutex> Wait(FCleanupLock);
  while (!FShuttingDown) {
    FWakeCleanup.wait_for(Wait, std::chrono::milliseconds(250));
    std::vector<std::shared_ptr<TSession>> Overdue;
    {
      std::lock_guard<std::mutex> L(FSessionsLock);
      const auto Now = std::chrono::steady_clock::now();
      for (auto It = FSessions.begin(); It != FSessions.end();) {
        std::unique_lock<std::mutex> LS(It->second->Lock, std::try_to_lock);
        const bool Gone = It->second->Farewell != std::chrono::steady_clock::time_point{} &&
                          Now - It->second->Farewell > FarewellGrace;
        if (LS.owns_lock() && (Gone || Now - It->second->Seen > SessionValidity)) {
          FLog.Line(It->second->Client, std::string("sessao-fim sessao=") + It->first +
                                            (Gone ? " motivo=aba-fechada" : " motivo=sem-contato"));
          Overdue.push_back(It->second);
          It = FSessions.erase(It);
        } else {
          ++It;
        }
      }
    }
    for (auto& S : Overdue) {
      {
        std::lock_guard<std::mutex> L(S->Lock);
        if (S->Print) S->Print->Stop();
      }
      Discard(S);
    }
  }
}

void TServer::NewSession(const httplib::Request& Q, httplib::Response& R) {
  json Body = json::parse(Q.body, nullptr, false);
  if (!HasKey(Q, Body)) {
    FLog.Line(Q.remote_addr, "sessao-recusada motivo=chave");
    Respond(R, 403,
            {{"erro",
              "Falta a chave de acesso. Abra o endereço completo que o servidor mostrou ao iniciar "
              "(com ?chave=...)."},
             {"chave", "falta"}});
    return;
  }
  auto S = std::make_shared<TSession>();
  S->Id = Random(12);
  S->Token = Random(32);
  S->Client = Q.remote_addr;
  S->Dir = (fs::path(FDir) / S->Id).string();
  S->Sign = FSigner != nullptr;
  S->Form = std::make_unique<TWebForm>(FDefinition, FPresentation, *FPlugin->ClassDll());
  std::shared_ptr<TSession> GivesWay;
  {
    std::lock_guard<std::mutex> L(FSessionsLock);
    // A client at its share loses its oldest session that prints nothing (a tab long gone).
    std::size_t Held = 0;
    for (auto& [Id, Other] : FSessions) {
      if (Other->Client != S->Client) continue;
      ++Held;
      std::unique_lock<std::mutex> LS(Other->Lock, std::try_to_lock);
      if (LS.owns_lock() && !Other->Running() && (GivesWay == nullptr || Other->Seen < GivesWay->Seen))
        GivesWay = Other;
    }
    if (Held < SessionsPerClient) GivesWay.reset();
    if ((Held >= SessionsPerClient && GivesWay == nullptr) ||
        (GivesWay == nullptr && FSessions.size() >= SessionLimit)) {
      FLog.Line(S->Client, "sessao-recusada motivo=sessoes-demais");
      Respond(R, 503, {{"erro", "Páginas abertas demais; feche alguma e recarregue."}});
      return;
    }
    if (GivesWay) FSessions.erase(GivesWay->Id);
    fs::create_directory(S->Dir);
    FSessions[S->Id] = S;
  }
  if (GivesWay) {
    FLog.Line(GivesWay->Client, "sessao-fim sessao=" + GivesWay->Id + " motivo=substituida");
    Discard(GivesWay);
  }
  FLog.Line(S->Client, "sessao sessao=" + S->Id);
  R.set_header("Set-Cookie", CookieName() + "=" + FKey + "; Path=/; HttpOnly; SameSite=Strict");
  json J = Whole(*S);
  Respond(R, 201, {{"sessao", S->Id}, {"token", S->Token}, {"titulo", FDefinition.Title}, {"formulario", J}});
}

void TServer::Routes() {
  FHttp.new_task_queue = [this] { return new TGuardedPool(Workers, FHttp.Connections); };
  FHttp.set_payload_max_length(BodyLimit);
  FHttp.set_keep_alive_timeout(2);
  // A wait for the next bytes; a test's longer deadline is its longer wait too.
  FHttp.set_read_timeout(std::max<long>(5, FOptions.RequestDeadline), 0);
  FHttp.set_write_timeout(30, 0);

  FHttp.set_logger([this](const httplib::Request& Q, const httplib::Response& R) {
    FHttp.Answered();
    // The refusals, without the query (a download's carries the session's token).
    if (R.status == 403 || R.status == 413 || R.status == 503 || R.status == 400)
      FLog.Line(Q.remote_addr, "recusado " + std::to_string(R.status) + " " + Q.method + " " + Q.path);
  });

  FHttp.set_pre_routing_handler([this](const httplib::Request& Q, httplib::Response& R) {
    R.set_header("X-Content-Type-Options", "nosniff");
    R.set_header("Referrer-Policy", "no-referrer");
    R.set_header("X-Frame-Options", "DENY");
    R.set_header("Cache-Control", "no-store");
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
    return httplib::Server::HandlerResponse::Unhandled;
  });

  // A handler runs once the request is in whole: from here its connection has no deadline.
  using THandler = std::function<void(const httplib::Request&, httplib::Response&)>;
  auto In = [this](THandler AHandler) {
    return [this, AHandler](const httplib::Request& Q, httplib::Response& R) {
      FHttp.Handling();
      if (Q.body.size() > BodyLimit) {
        Respond(R, 413, {{"erro", "Pedido grande demais"}});
        return;
      }
      AHandler(Q, R);
    };
  };
  auto File = [](std::string_view AName) {
    return [AName](const httplib::Request&, httplib::Response& R) {
      const TEmbeddedFile* A = EmbeddedFile(AName);
      R.set_content(A->Content.data(), A->Content.size(), std::string(A->Type).c_str());
    };
  };
  FHttp.Get("/", In(File("index.html")));
  FHttp.Get("/ficha.css", In(File("ficha.css")));
  FHttp.Get("/ficha.js", In(File("ficha.js")));

  FHttp.Post("/api/sessao", In([this](const httplib::Request& Q, httplib::Response& R) { NewSession(Q, R); }));

  // A reload takes its session back: the form as it was, the chosen people, the print.
  FHttp.Get(R"(/api/sessao/([0-9a-f]+)/formulario)", In([this](const httplib::Request& Q, httplib::Response& R) {
              WithSession(Q, R, [&](TSession& S) { Respond(R, 200, Whole(S)); });
            }));

  FHttp.Post(R"(/api/sessao/([0-9a-f]+)/evento)", In([this](const httplib::Request& Q, httplib::Response& R) {
               WithSession(Q, R, [&](TSession& S) {
                 const json J = json::parse(Q.body);
                 const std::string Name = J.at("nome").get<std::string>();
                 // The running print took the choice as it was; what changes now would show a choice that
                 // is not the one being printed.
                 if (S.Running() && J.at("tipo") == "change") {
                   Respond(
                       R, 409,
                       {{"erro", "A impressão em andamento usa a escolha feita. Espere o fim ou clique em Parar."}});
                   return;
                 }
                 S.Form->Event(J.at("tipo").get<std::string>(), Name, J.value("valor", std::string()));
                 json Response = S.Form->State();
                 const auto Errors = S.Form->Validate();
                 auto It = Errors.find(Name);
                 Response["erros"] = It == Errors.end() ? json::object() : json{{It->first, It->second}};
                 Respond(R, 200, Response);
               });
             }));

  FHttp.Post(R"(/api/sessao/([0-9a-f]+)/escolhidos)", In([this](const httplib::Request& Q, httplib::Response& R) {
               WithSession(Q, R, [&](TSession& S) {
                 if (S.Running()) {
                   Respond(
                       R, 409,
                       {{"erro", "A impressão em andamento usa a escolha feita. Espere o fim ou clique em Parar."}});
                   return;
                 }
                 Choose(S, json::parse(Q.body).at("escolhidos"));
                 json Chosen = json::array();
                 for (const TChosenContract& C : S.Form->Chosen()) Chosen.push_back({C.Company, C.Contract, C.Name});
                 Respond(R, 200, {{"escolhidos", Chosen}});
               });
             }));

  FHttp.Get(R"(/api/sessao/([0-9a-f]+)/contagem)", In([this](const httplib::Request& Q, httplib::Response& R) {
              WithSession(Q, R, [&](TSession& S) {
                const TCount C = Count(S);
                Respond(R, 200, {{"fichas", C.Records}, {"erros", C.Errors}, {"empresas", C.Companies}});
              });
            }));

  FHttp.Get(R"(/api/sessao/([0-9a-f]+)/empresas)", In([this](const httplib::Request& Q, httplib::Response& R) {
              WithSession(Q, R, [&](TSession&) {
                const json Found = ListAll("FormEmpresas", "", " order by 1 limit " + std::to_string(SearchLines + 1),
                                           {"%" + Trim(Q.get_param_value("busca")) + "%"}, 2);
                json Lines = json::array();
                for (std::size_t I = 0; I < Found.size() && I < SearchLines; ++I) Lines.push_back(Found[I]);
                Respond(R, 200, {{"itens", Lines}, {"mais", Found.size() > SearchLines}});
              });
            }));

  FHttp.Get(R"(/api/sessao/([0-9a-f]+)/contratos)", In([this](const httplib::Request& Q, httplib::Response& R) {
              WithSession(Q, R, [&](TSession&) {
                std::string Filters;
                try {
                  Filters = FilterInterval({"F.CodigoEmpresa"}, Q.get_param_value("empresas"), {1}, true, 0);
                } catch (const Exception&) {
                  // The companies' field shows its own error; the list just is not narrowed by it.
                }
                const json Found =
                    ListAll("FormContratos", Filters, " order by 1, 2 limit " + std::to_string(SearchLines + 1),
                            {"%" + Trim(Q.get_param_value("busca")) + "%"}, 4);
                json Lines = json::array();
                for (std::size_t I = 0; I < Found.size() && I < SearchLines; ++I) Lines.push_back(Found[I]);
                Respond(R, 200, {{"itens", Lines}, {"mais", Found.size() > SearchLines}});
              });
            }));

  FHttp.Post(R"(/api/sessao/([0-9a-f]+)/imprimir)", In([this](const httplib::Request& Q, httplib::Response& R) {
               WithSession(Q, R, [&](TSession& S) { StartPrint(S, json::parse(Q.body.empty() ? "{}" : Q.body), R); });
             }));

  FHttp.Get(R"(/api/sessao/([0-9a-f]+)/progresso)", In([this](const httplib::Request& Q, httplib::Response& R) {
              WithSession(Q, R, [&](TSession& S) { Respond(R, 200, Progress(S)); });
            }));

  FHttp.Post(R"(/api/sessao/([0-9a-f]+)/parar)", In([this](const httplib::Request& Q, httplib::Response& R) {
               WithSession(Q, R, [&](TSession& S) {
                 if (S.Print) S.Print->Stop();
                 Respond(R, 200, Progress(S));
               });
             }));

  // The tab's farewell (sent as it closes or reloads): unless the page comes back at once, its
  // print stops and its files go.
  FHttp.Post(R"(/api/sessao/([0-9a-f]+)/fechar)", In([this](const httplib::Request& Q, httplib::Response& R) {
               std::shared_ptr<TSession> S = RequestSession(Q, R);
               if (S == nullptr) return;
               {
                 std::lock_guard<std::mutex> L(S->Lock);
                 S->Farewell = std::chrono::steady_clock::now();
               }
               FWakeCleanup.notify_all();
               Respond(R, 200, {{"fechada", true}});
             }));

  FHttp.Get(R"(/api/sessao/([0-9a-f]+)/fichas\.pdf)", In([this](const httplib::Request& Q, httplib::Response& R) {
              WithSession(Q, R, [&](TSession& S) { Deliver(S, Q, R, false); });
            }));
  FHttp.Get(R"(/api/sessao/([0-9a-f]+)/fichas\.zip)", In([this](const httplib::Request& Q, httplib::Response& R) {
              WithSession(Q, R, [&](TSession& S) { Deliver(S, Q, R, true); });
            }));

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
  pthread_sigmask(SIG_BLOCK, &Signals, nullptr);

  Routes();
  FPort = FOptions.Port == 0 ? FHttp.bind_to_any_port(FOptions.Address)
                             : (FHttp.bind_to_port(FOptions.Address, FOptions.Port) ? FOptions.Port : -1);
  if (FPort <= 0)
    throw Exception("não foi possível escutar em " + FOptions.Address + ":" + std::to_string(FOptions.Port));
  // The names a person types for this server: the loopback ones when it listens there, the
  // address it was started on, the machine's own addresses when it listens on every interface,
  // and the names given; no other name, however it looks.
  const std::string Address = LowerCase(FOptions.Address);
  if (IsLoopback(Address) || IsWildcard(Address)) FNames.insert({"localhost", "127.0.0.1", "[::1]"});
  FNames.insert(Bracketed(Address));
  if (IsWildcard(Address)) {
    ifaddrs* List = nullptr;
    if (::getifaddrs(&List) == 0) {
      for (ifaddrs* I = List; I != nullptr; I = I->ifa_next) {
        if (I->ifa_addr == nullptr) continue;
        char Text[INET6_ADDRSTRLEN] = "";
        if (I->ifa_addr->sa_family == AF_INET)
          ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(I->ifa_addr)->sin_addr, Text, sizeof Text);
        else if (I->ifa_addr->sa_family == AF_INET6 && Address == "::")
          ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(I->ifa_addr)->sin6_addr, Text, sizeof Text);
        const std::string A = Text;
        if (!A.empty() && A.find('%') == std::string::npos) FNames.insert(Bracketed(A));
      }
      ::freeifaddrs(List);
    }
    char Machine[256] = "";
    if (::gethostname(Machine, sizeof Machine - 1) == 0 && Machine[0] != '\0') FNames.insert(LowerCase(Machine));
  }
  for (const std::string& N : FOptions.Names) FNames.insert(Bracketed(LowerCase(Trim(N))));
  if (!IsLoopback(FOptions.Address))
    std::cerr << "Atenção: o servidor aceita conexões de outras máquinas em " << FOptions.Address
              << ", em HTTP sem criptografia: quem estiver na mesma rede pode ver os dados da folha que passam. "
                 "Só quem tiver o endereço com a chave abre o formulário.\n";
  const std::string Visible = IsWildcard(FOptions.Address) ? "127.0.0.1" : FOptions.Address;
  std::cout << "Formulário em http://" << Bracketed(Visible) << ":" << FPort << "/?chave=" << FKey
            << " (Ctrl-C encerra)" << std::endl;
  std::cout << "Arquivos temporários em " << FDir << std::endl;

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
  Watchdog.join();
  Cleaner.join();
  return 0;
}

}  // namespace

int RunServer(const TServerOptions& AOptions) {
  TServer Server(AOptions);
  return Server.Execute();
}

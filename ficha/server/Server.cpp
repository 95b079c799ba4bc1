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
//
// Its topics are files of their own (FormServer.h says which); this one starts the server, runs it
// until a signal and stops it.
#include "ficha/server/Server.h"
#include <openssl/crypto.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <thread>
#include "ficha/server/FormServer.h"
#include "ficha/print/PrintSession.h"
#include "host/rtl/OutputFile.h"
#include "host/rtl/SysUtils.h"

namespace fs = std::filesystem;

namespace server {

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
  LoadChoices();
  FLog.Open(FOptions.LogFile);
  FQueue = std::make_unique<TPrintQueue>(
      FOptions.PrintsAtOnce > 0 ? FOptions.PrintsAtOnce : static_cast<int>(std::thread::hardware_concurrency()));
  FGuard.MakeKey();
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

int TServer::Execute() {
  // Signals wait for one thread of their own; the server's threads and the prints' children never
  // see them (each child sets its own mask back before it starts).
  sigset_t Signals;
  sigemptyset(&Signals);
  sigaddset(&Signals, SIGINT);
  sigaddset(&Signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &Signals, nullptr);

  Routes();
  const int Port = FOptions.Port == 0 ? FHttp.bind_to_any_port(FOptions.Address)
                                      : (FHttp.bind_to_port(FOptions.Address, FOptions.Port) ? FOptions.Port : -1);
  if (Port <= 0)
    throw Exception("não foi possível escutar em " + FOptions.Address + ":" + std::to_string(FOptions.Port));
  FGuard.Listen(Port, FOptions.Address, FOptions.Names);
  if (!IsLoopback(FOptions.Address))
    std::cerr << "Atenção: o servidor aceita conexões de outras máquinas em " << FOptions.Address
              << ", em HTTP sem criptografia: quem estiver na mesma rede pode ver os dados da folha que passam. "
                 "Só quem tiver o endereço com a chave abre o formulário.\n";
  const std::string Visible = IsWildcard(FOptions.Address) ? "127.0.0.1" : FOptions.Address;
  std::cout << "Formulário em http://" << Bracketed(Visible) << ":" << Port << "/?chave=" << FGuard.Key()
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

}  // namespace server

int RunServer(const TServerOptions& AOptions) {
  server::TServer Server(AOptions);
  return Server.Execute();
}

// The form server over HTTP, as the page uses it: a real ficha servidor on a port the system
// chooses, a demo database, the JSON API, the prints it runs and the refusals that protect it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "tests/support/Pause.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Runs the command through the shell with its output thrown away and gives the exit status, or -1
// when the shell did not exit normally. The redirection binds to the last command of a chain, so a
// chain that must be quiet as a whole needs its own parentheses, as the certificate set-up does.
int System(const std::string& ACmd) {
  const int Status = std::system((ACmd + " >/dev/null 2>&1").c_str());
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

// Gives what the command wrote to its standard output. The exit status is dropped, so callers
// judge by the text: an empty string means a failed start or a command that printed nothing.
// Standard error is not captured unless the command itself adds 2>&1.
std::string Output(const std::string& ACmd) {
  std::string R;
  if (FILE* P = ::popen(ACmd.c_str(), "r")) {
    char Buf[4096];
    // Read in blocks until fread gives 0, so output longer than the buffer and output with null
    // bytes both arrive whole.
    std::size_t N;
    while ((N = std::fread(Buf, 1, sizeof Buf, P)) > 0) R.append(Buf, N);
    ::pclose(P);
  }
  return R;
}

// The server as a child process; its first two lines give the address and its temporary folder.
class TServerTest {
 public:
  // AErrors: where the server's standard error goes (empty: the test's own).
  explicit TServerTest(const fs::path& ADatabase, std::vector<std::string> AMore = {}, const fs::path& AErrors = {}) {
    // Port 0 lets the system pick a free port, which is then read back from the first line
    // printed. The extra options come last, after the database.
    std::vector<std::string> Args = {FICHA_EXE_PATH, "servidor", "--porta", "0", "--db", ADatabase.string()};
    Args.insert(Args.end(), AMore.begin(), AMore.end());
    // Argv points into the strings of Args, so Args must not change from here to execv. Both are
    // built before the fork, which leaves the child with little more to do than redirect and
    // execute.
    std::vector<char*> Argv;
    for (std::string& A : Args) Argv.push_back(A.data());
    Argv.push_back(nullptr);
    // The pipe carries the child's standard output to the parent: the child writes its address
    // line there, and the constructor blocks on it until the server is up.
    int Pipe[2];
    EXPECT_EQ(::pipe(Pipe), 0);
    FPid = ::fork();
    if (FPid == 0) {
      ::dup2(Pipe[1], 1);
      ::close(Pipe[0]);
      // Opened in the child, so the parent's own standard error stays as it was. If the file
      // cannot be opened, the server keeps the inherited one.
      if (!AErrors.empty()) {
        const int E = ::open(AErrors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (E >= 0) ::dup2(E, 2);
      }
      ::execv(Argv[0], Argv.data());
      ::_exit(127);
    }
    ::close(Pipe[1]);
    // The parent has just closed its copy of the write end. Otherwise a server that died before
    // printing would leave fgets waiting without end instead of seeing the end of the pipe.
    FOutput = ::fdopen(Pipe[0], "r");
    char Linha[1024];
    if (std::fgets(Linha, sizeof Linha, FOutput)) {
      const std::string L(Linha);
      const auto Url = L.find("http://");
      const auto I = Url == std::string::npos ? Url : L.find(':', Url + 7);
      if (I != std::string::npos) Port = std::stoi(L.substr(I + 1));
      // The key runs from after "?chave=", seven characters, up to the next space. In the example
      // above K + 7 points at "ab" and the length comes out as 2.
      const auto K = L.find("?chave=");
      if (K != std::string::npos) Key = L.substr(K + 7, L.find(' ', K) - K - 7);
    }
    // Blocks until the second line arrives, so a constructed object means the server has printed
    // both. Dir stays empty if the line does not begin with the prefix.
    if (std::fgets(Linha, sizeof Linha, FOutput)) {
      std::string L(Linha);
      const std::string Prefix = "Arquivos temporários em ";
      // The last character is the newline that fgets keeps, so it is cut off together with the
      // prefix.
      if (L.rfind(Prefix, 0) == 0) Dir = L.substr(Prefix.size(), L.size() - Prefix.size() - 1);
    }
  }
  ~TServerTest() { Shutdown(); }
  // SIGINT as Ctrl-C; the exit status, or -1 when the server had to be killed.
  int Shutdown() {
    // A second call gives the remembered status and sends no signal. The fixture relies on this:
    // TearDown calls Shutdown to check the status, and the destructor then calls it again.
    if (FPid <= 0) return FStatus;
    ::kill(FPid, SIGINT);
    int Status = 0;
    // Up to 300 waits of 100 ms, so about 30 seconds for the server to stop its prints and clean
    // up before it is killed.
    for (int I = 0; I < 300; ++I) {
      if (::waitpid(FPid, &Status, WNOHANG) == FPid) {
        // The child has been reaped, so its number may be given to another process. Setting -1
        // keeps a later call from signalling that one.
        FPid = -1;
        std::fclose(FOutput);
        // A server that died of a signal instead of exiting also gives -1, so a test that expects
        // 0 sees a crash at shutdown.
        return FStatus = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(FPid, SIGKILL);
    ::waitpid(FPid, &Status, 0);
    FPid = -1;
    std::fclose(FOutput);
    return FStatus = -1;
  }
  std::string Host() const { return "127.0.0.1:" + std::to_string(Port); }
  // Gives -1 once Shutdown has reaped the server.
  pid_t Pid() const { return FPid; }
  int Port = 0;
  std::string Dir, Key;

 private:
  pid_t FPid = -1;
  FILE* FOutput = nullptr;
  int FStatus = -1;
};

// One tab of the page.
class TTab {
 public:
  // Opens a session the way the page does, with the server's own origin and the key of its launch,
  // and keeps the session name and token that the later calls need. Status stays 0 when no answer
  // came at all.
  explicit TTab(const TServerTest& AServer) : FHost(AServer.Host()), FClient("127.0.0.1", AServer.Port) {
    // A server that stops answering makes the call fail after 30 seconds rather than hang the
    // test.
    FClient.set_read_timeout(30, 0);
    auto R = FClient.Post("/api/sessao", {{"Origin", "http://" + FHost}}, json{{"chave", AServer.Key}}.dump(),
                          "application/json");
    EXPECT_TRUE(R);
    if (!R) return;
    Status = R->status;
    Start = json::parse(R->body);
    // A refusal is JSON without these members, so the defaults leave both empty instead of
    // throwing.
    Session = Start.value("sessao", "");
    Token = Start.value("token", "");
  }
  // Sends both the origin and the token, since a POST is refused without either. The result may
  // hold no answer, so callers test it before reading the status.
  httplib::Result Post(const std::string& APath, const json& ABody) {
    return FClient.Post(("/api/sessao/" + Session + "/" + APath).c_str(),
                        {{"Origin", "http://" + FHost}, {"X-Ficha-Token", Token}}, ABody.dump(), "application/json");
  }
  // Sends the token without an origin, which is enough for reading.
  httplib::Result Get(const std::string& APath) {
    return FClient.Get(("/api/sessao/" + Session + "/" + APath).c_str(), {{"X-Ficha-Token", Token}});
  }
  // Plays one editor event and returns the whole form as it stands afterwards. It expects 200, so
  // a test that wants a refusal must call Post("evento") itself.
  json Event(const std::string& AType, const std::string& AName, const std::string& AValue) {
    auto R = Post("evento", {{"tipo", AType}, {"nome", AName}, {"valor", AValue}});
    EXPECT_TRUE(R && R->status == 200) << (R ? R->body : "sem resposta");
    return R ? json::parse(R->body) : json();
  }
  // A null JSON stands for no answer or a refusal. Reading a member of it with at() throws, which
  // fails the test.
  json Progress() {
    auto R = Get("progresso");
    return R && R->status == 200 ? json::parse(R->body) : json();
  }
  // Waits for the print to end (bounded only against a hung print, far beyond a slow one); the last
  // progress answer.
  json Await() {
    json P;
    // 12000 waits of 50 ms make ten minutes. A queued print counts as not ended. When the time
    // runs out the last answer is returned still unfinished, so the caller's check of the state
    // fails.
    for (int I = 0; I < 12000; ++I) {
      P = Progress();
      if (P.value("estado", "") != "imprimindo" && P.value("estado", "") != "na-fila") return P;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return P;
  }
  // Saves the PDF and returns its content type. Any status but 200 returns an empty string and
  // writes no file, so one comparison with "application/pdf" covers both the status and the type.
  std::string Pdf(const fs::path& ATarget) {
    auto R = Get("fichas.pdf");
    if (!R || R->status != 200) return "";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // another program opens it.
    std::ofstream(ATarget, std::ios::binary) << R->body;
    return R->get_header_value("Content-Type");
  }
  httplib::Client& Client() { return FClient; }
  int Status = 0;
  // The answer to the session's creation, a snapshot: later events do not update it, which lets a
  // test put a field back to its initial value.
  json Start;
  std::string Session, Token;

 private:
  std::string FHost;
  httplib::Client FClient;
};

// Looks through the groups for a field by name and returns a copy. A null JSON means the form has
// no such field, which one test uses to show that a field is not offered.
json FieldOf(const json& AForm, const std::string& AName) {
  for (const json& G : AForm.at("grupos"))
    for (const json& C : G.at("campos"))
      if (C.at("nome") == AName) return C;
  return json();
}

// Gives -1 when qpdf prints no count, as for a file it cannot read, so a check for more than 0
// pages fails without stoi throwing on empty text.
int PagesOf(const fs::path& APdf) {
  const std::string S = Output("qpdf --show-npages '" + APdf.string() + "' 2>/dev/null");
  return S.empty() ? -1 : std::stoi(S);
}

// A client that opens a connection and sends a request only in part, as slowly as it likes.
class TSlowClient {
 public:
  // From AFrom, another address of the loopback network when given.
  explicit TSlowClient(int APort, const char* AFrom = nullptr) {
    FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (AFrom != nullptr) {
      sockaddr_in Own{};
      Own.sin_family = AF_INET;
      ::inet_pton(AF_INET, AFrom, &Own.sin_addr);
      ::bind(FSocket, reinterpret_cast<sockaddr*>(&Own), sizeof Own);
    }
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_port = htons(static_cast<uint16_t>(APort));
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Failure is recorded rather than checked here, because a gtest ASSERT cannot be used in a
    // constructor. The tests assert on Connected.
    Connected = ::connect(FSocket, reinterpret_cast<sockaddr*>(&A), sizeof A) == 0;
  }
  ~TSlowClient() { ::close(FSocket); }
  // False once the server has shut the connection.
  bool Send(const std::string& AText) { return ::send(FSocket, AText.data(), AText.size(), MSG_NOSIGNAL) > 0; }
  // Waits up to AWaitMs for something to read. Silence gives false. Bytes of an answer also give
  // false but are consumed, so the end of the connection shows on a later call.
  bool ClosedByTheServer(int AWaitMs) {
    pollfd P{FSocket, POLLIN, 0};
    if (::poll(&P, 1, AWaitMs) <= 0) return false;
    char Answer[512];  // the refusal's answer, if any, then the end
    // After poll reports the socket readable, 0 is an orderly end and a negative result a reset;
    // both count as closed. MSG_DONTWAIT keeps the call from blocking.
    return ::recv(FSocket, Answer, sizeof Answer, MSG_DONTWAIT) <= 0;
  }
  bool Connected = false;

 private:
  int FSocket = -1;
};

// An unreadable file gives an empty string. The stream is copied to its end without asking for a
// size, which matters for files under /proc, whose reported size is 0.
std::string ReadFile(const fs::path& P) {
  std::ifstream In(P, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

// One demo database serves the whole suite, while each test gets a fresh server. Sessions, queues
// and prints of one test therefore cannot reach the next.
class THttpServer : public ::testing::Test {
 protected:
  // The number of records and the seed are fixed because tests count on the result: 240 records in
  // all, four companies, and contract 1 in each of them.
  static void SetUpTestSuite() {
    Dir = FreshDirectory("ficha_servidor");
    Database = Dir / "demo.db";
    ASSERT_EQ(
        System(std::string(FICHA_EXE_PATH) + " demo --funcionarios 240 --semente 5 -o '" + Database.string() + "'"), 0);
  }
  static void TearDownTestSuite() { fs::remove_all(Dir); }
  // A port and a folder together show that both start lines were read; a server that failed to
  // start stops the test here.
  void SetUp() override {
    Server = std::make_unique<TServerTest>(Database);
    ASSERT_GT(Server->Port, 0);
    ASSERT_FALSE(Server->Dir.empty());
  }
  void TearDown() override {
    // There is no server when a derived fixture skipped the test before starting one. Otherwise
    // exit status 0 is required after each test, so a crash or a hang at Ctrl-C fails the test
    // that caused it.
    if (Server) {
      EXPECT_EQ(Server->Shutdown(), 0);
    }
  }
  // Set anew by each suite's set-up and removed by its tear-down. Files the tests write go in this
  // folder, so they need no clean-up of their own.
  static inline fs::path Dir, Database;
  std::unique_ptr<TServerTest> Server;
};

TEST_F(THttpServer, SessionDeliversTheReportForm) {
  TTab Tab(*Server);
  ASSERT_EQ(Tab.Status, 201);
  EXPECT_EQ(Tab.Token.size(), 64u);
  const json& F = Tab.Start.at("formulario");
  const json Historicos = FieldOf(F, "pTipoCons");
  EXPECT_EQ(Historicos.at("editor"), "checklist");
  // Codes 12 and 13 are not among the choices. The test of invalid values counts on that when it
  // sends "1;12".
  EXPECT_EQ(Historicos.at("texto"), "1;2;3;4;5;6;7;8;9;10;11;14");
  EXPECT_EQ(Historicos.at("opcoes").size(), 12u);
  EXPECT_EQ(FieldOf(F, "pCodigoEmpresa").at("seletor"), "empresas");
  EXPECT_EQ(FieldOf(F, "pImprimeObserv").at("habilitado"), true);
  EXPECT_TRUE(FieldOf(F, "pNomePai").is_null()) << "fields the record writes are not options";
  auto R = Tab.Get("empresas?busca=");
  ASSERT_TRUE(R);
  // An empty search lists everything, here the four companies of the demo database.
  EXPECT_EQ(json::parse(R->body).at("itens").size(), 4u);
}

TEST_F(THttpServer, ANoteFollowsTheChoiceOfHistories) {
  TTab Tab(*Server);
  // The note is enabled exactly when 9 is one of the chosen codes. "1;19" is the telling case: the
  // digit 9 is in the text, but the item is 19, so the list must be compared item by item and not
  // searched as text.
  const struct {
    const char* Historicos;
    bool Enabled;
  } Cases[] = {{"1;2", false}, {"1;9", true}, {"1;19", false}, {"9", true}, {"", false}, {"10;11;14", false}};
  for (const auto& C : Cases) {
    const json F = Tab.Event("change", "pTipoCons", C.Historicos);
    EXPECT_EQ(FieldOf(F, "pImprimeObserv").at("habilitado"), C.Enabled) << C.Historicos;
    EXPECT_EQ(FieldOf(F, "pTipoCons").at("valor"), C.Historicos);
    EXPECT_EQ(FieldOf(F, "pImprimeObserv").at("valor"), "1") << "the handler only enables, never writes";
  }
  // Entering and leaving an editor, and a change of another option, leave the state alone.
  Tab.Event("change", "pTipoCons", "1");
  EXPECT_EQ(FieldOf(Tab.Event("enter", "pTipoCons", ""), "pImprimeObserv").at("habilitado"), false);
  EXPECT_EQ(FieldOf(Tab.Event("change", "pImprimirRodape", "1"), "pImprimeObserv").at("habilitado"), false);
  EXPECT_EQ(FieldOf(Tab.Event("exit", "pTipoCons", ""), "pImprimeObserv").at("habilitado"), false);
  // Sent with Post because Event would itself report the 404 as a failure.
  auto R = Tab.Post("evento", {{"tipo", "change"}, {"nome", "pNaoExiste"}, {"valor", "1"}});
  ASSERT_TRUE(R);
  EXPECT_EQ(R->status, 404);
}

TEST_F(THttpServer, InvalidValueShowsInTheFieldAndNothingIsPrinted) {
  TTab Tab(*Server);
  // The cases cover a non-number in a list, a range without its end, and codes or words that the
  // option does not offer.
  const struct {
    const char* Nome;
    const char* Valor;
  } Cases[] = {{"pCodigoEmpresa", "1;x"}, {"pCodigoFuncContr", "3-"},  {"pImprimirRodape", "7"},
               {"pTipoCons", "1;12"},     {"pListarHistorico", "sim"}, {"pTipoGRCSCHeck", "6"}};
  for (const auto& C : Cases) {
    const json F = Tab.Event("change", C.Nome, C.Valor);
    // Event has already expected 200: a bad value is accepted into the form and reported under its
    // field. It is the print that gets refused, with 422 and the same field named.
    EXPECT_TRUE(F.at("erros").contains(C.Nome)) << C.Nome << "=" << C.Valor;
    auto R = Tab.Post("imprimir", json::object());
    ASSERT_TRUE(R);
    EXPECT_EQ(R->status, 422) << C.Nome;
    EXPECT_TRUE(json::parse(R->body).at("erros").contains(C.Nome));
    EXPECT_EQ(Tab.Progress().at("estado"), "ociosa");
    // Puts the field's first value back, so that the next case fails through its own field and not
    // through this one.
    Tab.Event("change", C.Nome, FieldOf(Tab.Start.at("formulario"), C.Nome).at("valor"));
  }
  // Also shows that no error of the earlier cases is left behind once their values were restored.
  EXPECT_TRUE(Tab.Event("change", "pCodigoEmpresa", "1;3-4").at("erros").empty());
}

TEST_F(THttpServer, TwoTabsPrintSideBySideWithoutMixing) {
  TTab A(*Server), B(*Server);
  A.Event("change", "pCodigoEmpresa", "1");
  B.Event("change", "pCodigoEmpresa", "2");
  // Both prints are requested before either is awaited, so the two are outstanding in the server
  // at once.
  auto RA = A.Post("imprimir", json::object());
  auto RB = B.Post("imprimir", json::object());
  ASSERT_TRUE(RA && RB);
  EXPECT_EQ(RA->status, 202);
  EXPECT_EQ(RB->status, 202);
  // Any state but idle will do, since the print may still be queued or may already be running when
  // the answer is written.
  EXPECT_NE(json::parse(RA->body).at("estado"), "ociosa");
  const json PA = A.Await(), PB = B.Await();
  ASSERT_EQ(PA.at("estado"), "concluida") << PA.dump();
  ASSERT_EQ(PB.at("estado"), "concluida") << PB.dump();
  EXPECT_GT(PA.at("total").get<int>(), 0);
  // A finished print has counted each of its records; the line above rules out an empty print,
  // where 0 of 0 would also agree.
  EXPECT_EQ(PA.at("feitos"), PA.at("total"));
  const fs::path FileA = Dir / "a.pdf", FileB = Dir / "b.pdf";
  EXPECT_EQ(A.Pdf(FileA), "application/pdf");
  EXPECT_EQ(B.Pdf(FileB), "application/pdf");
  EXPECT_EQ(System("qpdf --check '" + FileA.string() + "'"), 0);
  EXPECT_EQ(System("qpdf --check '" + FileB.string() + "'"), 0);
  // The dash makes pdftotext write to standard output, where Output can collect it.
  const std::string TextA = Output("pdftotext '" + FileA.string() + "' -"),
                    TextB = Output("pdftotext '" + FileB.string() + "' -");
  auto R = A.Get("empresas?busca=");
  const json Empresas = json::parse(R->body).at("itens");
  // The first two rows are taken as companies 1 and 2, with the name in the second column. Each
  // PDF must hold its own company's name and lack the other's, which is what shows that the tabs
  // did not mix.
  const std::string Name1 = Empresas.at(0).at(1), Name2 = Empresas.at(1).at(1);
  EXPECT_NE(TextA.find(Name1), std::string::npos);
  EXPECT_EQ(TextA.find(Name2), std::string::npos);
  EXPECT_NE(TextB.find(Name2), std::string::npos);
  EXPECT_EQ(TextB.find(Name1), std::string::npos);
  // The same PDF, offered for download.
  auto Lower = A.Get("fichas.pdf?baixar=1");
  ASSERT_TRUE(Lower);
  EXPECT_EQ(Lower->get_header_value("Content-Disposition"), "attachment; filename=\"fichas.pdf\"");
}

// The prints of this server wait at the start of their third record, so "Parar", closing the tab
// and Ctrl-C all come while a print is really in its middle.
TEST_F(THttpServer, StopKeepsThePartialPdf) {
  // A second server beside the fixture's, since the pause is an option of the launch. The
  // fixture's own stays idle.
  TServerTest Paused(Database, {"--pausar-em", "3"});
  TTab Tab(Paused);
  Tab.Event("change", "pTipoCons", "1;2;3;4;5;6;7;8;9;10;11;14");
  auto R = Tab.Post("imprimir", json::object());
  ASSERT_TRUE(R);
  ASSERT_EQ(R->status, 202);
  // The pause file lies in the session's folder under the server's temporary folder. Waiting for
  // it, rather than for a length of time, makes sure the print has really reached record 3.
  ASSERT_EQ(AwaitPause(fs::path(Paused.Dir) / Tab.Session / "pausa"), "pausa 3");
  auto Again = Tab.Post("imprimir", json::object());
  ASSERT_TRUE(Again);
  EXPECT_EQ(Again->status, 409) << "a second print of the same tab while the first runs";
  // Starts as null, on which value() would throw, so the loop below tests is_object() first. It
  // asks up to 6000 times at 5 ms, about 30 seconds.
  json P;
  // The progress line comes before the pause; the server reads it on a thread of its own.
  for (int I = 0; I < 6000 && (!P.is_object() || P.value("feitos", 0) < 2); ++I) {
    P = Tab.Progress();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(P.at("estado"), "imprimindo");
  // Held at the start of the third record, the print has finished exactly two. The total is the
  // whole database because no company or contract was chosen.
  EXPECT_EQ(P.at("feitos"), 2);
  EXPECT_EQ(P.at("total"), 240);
  EXPECT_TRUE(P.at("restantes").is_number());
  auto Stop = Tab.Post("parar", json::object());
  ASSERT_TRUE(Stop);
  EXPECT_EQ(Stop->status, 200);
  P = Tab.Await();
  ASSERT_EQ(P.at("estado"), "interrompida") << P.dump();
  // Still two: the record at which the print was held does not count, and the PDF holds what was
  // finished before it.
  EXPECT_EQ(P.at("feitos"), 2);
  ASSERT_EQ(P.at("pdf"), true);
  const fs::path InFile = Dir / "parcial.pdf";
  EXPECT_EQ(Tab.Pdf(InFile), "application/pdf");
  EXPECT_EQ(System("qpdf --check '" + InFile.string() + "'"), 0);
  EXPECT_GT(PagesOf(InFile), 0);
  auto Lower = Tab.Get("fichas.pdf?baixar=1");
  ASSERT_TRUE(Lower);
  // The file name tells the person that the download is incomplete; a finished print is offered as
  // fichas.pdf.
  EXPECT_EQ(Lower->get_header_value("Content-Disposition"), "attachment; filename=\"fichas-parcial.pdf\"");
  EXPECT_EQ(Paused.Shutdown(), 0);
}

TEST_F(THttpServer, ClosingTheTabStopsThePrintAndDeletesItsFiles) {
  TServerTest Paused(Database, {"--pausar-em", "3"});
  TTab Tab(Paused);
  ASSERT_EQ(Tab.Post("imprimir", json::object())->status, 202);
  // Built from the folder the server printed at its start and the session's name. It holds the
  // pause file and must vanish with the session.
  const fs::path TabDir = fs::path(Paused.Dir) / Tab.Session;
  ASSERT_EQ(AwaitPause(TabDir / "pausa"), "pausa 3");
  auto R = Tab.Post("fechar", json::object());
  ASSERT_TRUE(R);
  EXPECT_EQ(R->status, 200);
  // A reload says the same farewell and comes back at once; a closed tab does not come back.
  for (int I = 0; I < 200 && fs::exists(TabDir); ++I) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The answer to the closing comes before the deletion, so the loop above gave it up to 200 waits
  // of 50 ms, ten seconds.
  EXPECT_FALSE(fs::exists(TabDir));
  // A closed session is refused just as a wrong token is, so the answer does not tell that the
  // session once existed.
  EXPECT_EQ(Tab.Get("progresso")->status, 403);
  EXPECT_EQ(Paused.Shutdown(), 0);
}

TEST_F(THttpServer, CtrlCStopsThePrintsAndDeletesTheTemporaries) {
  TServerTest Paused(Database, {"--pausar-em", "3"});
  TTab Tab(Paused);
  ASSERT_EQ(Tab.Post("imprimir", json::object())->status, 202);
  ASSERT_EQ(AwaitPause(fs::path(Paused.Dir) / Tab.Session / "pausa"), "pausa 3");
  // Status 0 means the server ended by itself within Shutdown's 30 seconds, although a print was
  // being held in its middle.
  EXPECT_EQ(Paused.Shutdown(), 0);
  EXPECT_FALSE(fs::exists(Paused.Dir));
}

// A server on another loopback address answers the name it was given, and still no other.
TEST_F(THttpServer, AServerOnAnotherAddressAnswersItsOwnName) {
  TServerTest Other(Database, {"--endereco", "127.0.0.2"});
  ASSERT_GT(Other.Port, 0);
  // Connects to the second address directly. The Host header is then set per case, so the name is
  // the only thing that varies.
  httplib::Client C("127.0.0.2", Other.Port);
  const std::string Port = std::to_string(Other.Port);
  const struct {
    std::string Host;
    int Expected;
  } Cases[] = {{"127.0.0.2:" + Port, 200}, {"atacante.invalid:" + Port, 403}, {"192.0.2.1:" + Port, 403}};
  for (const auto& K : Cases) {
    auto R = C.Get("/", {{"Host", K.Host}});
    ASSERT_TRUE(R) << K.Host;
    EXPECT_EQ(R->status, K.Expected) << K.Host;
  }
  EXPECT_EQ(Other.Shutdown(), 0);
}

TEST_F(THttpServer, PrintFailureShowsTheProgramsMessage) {
  // The prints open the database again; one that has gone makes the child fail with its line.
  const fs::path Copy = Dir / ("sumira-" + std::to_string(::getpid()) + ".db");
  // The test works on a copy because it deletes the file, and the other tests of the suite still
  // need the original. The process number in the name keeps parallel runs apart.
  fs::copy_file(Database, Copy, fs::copy_options::overwrite_existing);
  TServerTest Other(Copy);
  ASSERT_GT(Other.Port, 0);
  TTab Tab(Other);
  // The order matters: the server and the session start while the file is there, and it goes
  // before the print, whose process opens it again by path.
  fs::remove(Copy);
  auto R = Tab.Post("imprimir", json::object());
  ASSERT_TRUE(R);
  // Accepted all the same, because the failure happens later in the child. It reaches the page
  // through the progress answer, not through this status.
  ASSERT_EQ(R->status, 202);
  const json P = Tab.Await();
  EXPECT_EQ(P.at("estado"), "erro");
  EXPECT_NE(P.at("mensagem").get<std::string>().find("banco de dados não encontrado"), std::string::npos) << P.dump();
  EXPECT_EQ(P.at("pdf"), false);
  // With no file made there is nothing to download, so the address answers 404 rather than an
  // empty PDF.
  EXPECT_EQ(Tab.Get("fichas.pdf")->status, 404);
  EXPECT_EQ(Other.Shutdown(), 0);
}

TEST_F(THttpServer, RefusesOtherOriginOtherHostAndNoToken) {
  TTab Tab(*Server);
  // A bare client beside the tab: it adds neither origin nor token, so a row's headers are the
  // ones that decide its outcome.
  httplib::Client C("127.0.0.1", Server->Port);
  const std::string Own = "http://" + Server->Host();
  // The address that starts a print, so a call that slipped past the checks would leave a trace:
  // the progress checked after the loop would no longer be idle.
  const std::string Event = "/api/sessao/" + Tab.Session + "/imprimir";
  const std::string Progress = "/api/sessao/" + Tab.Session + "/progresso";
  const std::string Port = std::to_string(Server->Port);
  // The token wrong in one character only, at either end; cut short or one character longer.
  auto Other = [](char C) { return C == 'a' ? 'b' : 'a'; };
  std::string LastWrong = Tab.Token, FirstWrong = Tab.Token;
  // Replaced by a character sure to differ: 'a' becomes 'b' and anything else becomes 'a'. The
  // wrong tokens keep the right length and 63 of the 64 characters.
  LastWrong.back() = Other(LastWrong.back());
  FirstWrong.front() = Other(FirstWrong.front());
  // Each refused row breaks one rule, and rows with 200 stand beside them as a control. Without
  // the row that sends the session's own token, a server refusing everything would pass the token
  // cases.
  const struct {
    const char* Case;
    std::string Method, Path;
    httplib::Headers Headers;
    int Expected;
  } Cases[] = {
      {"outra origem cria sessão", "POST", "/api/sessao", {{"Origin", "http://exemplo.invalid"}}, 403},
      {"POST sem origem", "POST", "/api/sessao", {}, 403},
      {"origem com outra porta", "POST", "/api/sessao", {{"Origin", "http://127.0.0.1:1"}}, 403},
      {"nome religado a 127.0.0.1", "GET", "/", {{"Host", "atacante.invalid:" + std::to_string(Server->Port)}}, 403},
      {"host sem a porta", "GET", "/", {{"Host", "127.0.0.1"}}, 403},
      {"sem token", "POST", Event, {{"Origin", Own}}, 403},
      {"token de outra sessão", "POST", Event, {{"Origin", Own}, {"X-Ficha-Token", std::string(64, 'a')}}, 403},
      {"token errado no último caractere", "GET", Progress, {{"X-Ficha-Token", LastWrong}}, 403},
      {"token errado no primeiro caractere", "GET", Progress, {{"X-Ficha-Token", FirstWrong}}, 403},
      {"token sem o primeiro caractere", "GET", Progress, {{"X-Ficha-Token", Tab.Token.substr(1)}}, 403},
      {"token com um caractere a mais", "GET", Progress, {{"X-Ficha-Token", Tab.Token + "a"}}, 403},
      {"token da sessão", "GET", Progress, {{"X-Ficha-Token", Tab.Token}}, 200},
      {"endereço literal como Host", "GET", "/", {{"Host", "192.0.2.1:" + Port}}, 403},
      {"endereço IPv6 literal como Host", "GET", "/", {{"Host", "[2001:db8::1]:" + Port}}, 403},
      {"Host com outra porta", "GET", "/", {{"Host", "127.0.0.1:1"}}, 403},
      {"localhost com a porta", "GET", "/", {{"Host", "localhost:" + Port}}, 200},
      {"[::1] com a porta", "GET", "/", {{"Host", "[::1]:" + Port}}, 200},
      {"outra origem com token",
       "POST",
       Event,
       {{"Origin", "http://exemplo.invalid"}, {"X-Ficha-Token", Tab.Token}},
       403},
      {"arquivo fora da página", "GET", "/../../etc/passwd", {}, 404},
      {"fonte do servidor", "GET", "/Server.cpp", {}, 404},
      {"página", "GET", "/", {}, 200},
      {"script da página", "GET", "/ficha.js", {}, 200},
  };
  for (const auto& K : Cases) {
    // POST rows carry an empty JSON object, so a refusal cannot be put down to a malformed body.
    auto R = K.Method == "GET" ? C.Get(K.Path.c_str(), K.Headers)
                               : C.Post(K.Path.c_str(), K.Headers, "{}", "application/json");
    ASSERT_TRUE(R) << K.Case;
    EXPECT_EQ(R->status, K.Expected) << K.Case;
  }
  EXPECT_EQ(Tab.Progress().at("estado"), "ociosa") << "no refused call started a print";
  // A body over the limit is refused before it reaches a handler.
  auto Large =
      Tab.Post("evento", {{"tipo", "change"}, {"nome", "pCodigoEmpresa"}, {"valor", std::string(100000, '1')}});
  ASSERT_TRUE(Large);
  // The tab sends the right origin and token here, which leaves the size of the body as the ground
  // for refusal.
  EXPECT_EQ(Large->status, 413);
}

TEST_F(THttpServer, ASessionNeedsTheKeyOfTheLaunch) {
  ASSERT_EQ(Server->Key.size(), 32u) << "the address printed at start carries the key";
  // The cookie's name carries the port because browsers share cookies between the ports of one
  // host. Two servers on the same machine would otherwise overwrite each other's key.
  const std::string Own = "http://" + Server->Host(), Cookie = "ficha_chave_" + std::to_string(Server->Port);
  // The key may come in the body or in the cookie. The cookie row puts another cookie first, so
  // the header must be split properly, and the last row holds the right key under another port's
  // name.
  const struct {
    const char* Case;
    std::string Body;
    httplib::Headers Headers;
    int Expected;
  } Cases[] = {
      {"sem chave", "{}", {}, 403},
      {"chave errada", json{{"chave", std::string(32, '0')}}.dump(), {}, 403},
      {"chave curta", json{{"chave", Server->Key.substr(0, 16)}}.dump(), {}, 403},
      {"chave que não é texto", R"({"chave": 7})", {}, 403},
      {"chave certa", json{{"chave", Server->Key}}.dump(), {}, 201},
      {"cookie certo", "{}", {{"Cookie", "outro=1; " + Cookie + "=" + Server->Key}}, 201},
      {"cookie errado", "{}", {{"Cookie", Cookie + "=" + std::string(32, 'f')}}, 403},
      {"cookie de outra porta", "{}", {{"Cookie", "ficha_chave_1=" + Server->Key}}, 403},
  };
  for (const auto& K : Cases) {
    httplib::Client C("127.0.0.1", Server->Port);
    httplib::Headers H = K.Headers;
    // The right origin goes with each row, so the key alone decides.
    H.emplace("Origin", Own);
    auto R = C.Post("/api/sessao", H, K.Body, "application/json");
    ASSERT_TRUE(R) << K.Case;
    EXPECT_EQ(R->status, K.Expected) << K.Case;
    // Either way of giving the key sets the cookie again. HttpOnly keeps it from the page's
    // scripts, and SameSite=Strict keeps the browser from sending it with requests that other
    // sites start.
    if (R->status == 201) {
      const std::string SetCookie = R->get_header_value("Set-Cookie");
      EXPECT_NE(SetCookie.find(Cookie + "=" + Server->Key), std::string::npos) << K.Case;
      EXPECT_NE(SetCookie.find("HttpOnly"), std::string::npos) << K.Case;
      EXPECT_NE(SetCookie.find("SameSite=Strict"), std::string::npos) << K.Case;
    } else {
      EXPECT_FALSE(R->has_header("Set-Cookie")) << K.Case;
      // A refusal must give away neither the cookie nor a token.
      EXPECT_EQ(json::parse(R->body).count("token"), 0u) << K.Case;
    }
  }
}

TEST_F(THttpServer, HostOnlyForTheNamesTheServerWasStartedFor) {
  // Given in mixed case on purpose: the table asks for it in lower and in upper case, so the
  // comparison must ignore case.
  TServerTest Named(Database, {"--nome", "Ficha.Exemplo"});
  ASSERT_GT(Named.Port, 0);
  const std::string Port = ":" + std::to_string(Named.Port);
  const struct {
    std::string Host;
    int Expected;
  } Cases[] = {{"127.0.0.1" + Port, 200},     {"localhost" + Port, 200},
               {"ficha.exemplo" + Port, 200}, {"FICHA.EXEMPLO" + Port, 200},
               {"outra.exemplo" + Port, 403}, {"999.999.999.999" + Port, 403},
               {"10.0.0.1" + Port, 403},      {"ficha.exemplo.invalid" + Port, 403},
               {"[::2]" + Port, 403}};
  for (const auto& K : Cases) {
    httplib::Client C("127.0.0.1", Named.Port);
    auto R = C.Get("/", {{"Host", K.Host}});
    ASSERT_TRUE(R) << K.Host;
    EXPECT_EQ(R->status, K.Expected) << K.Host;
  }
  EXPECT_EQ(Named.Shutdown(), 0);
}

// Slow connections from the same address as the person's: theirs still get in, at once, and a
// request that never ends is shut whatever pace its bytes keep.
// Slow connections, from the person's address and from others: the person's requests still get
// in, without waiting for the slow ones' deadline (two minutes here, beyond the client's 30 s).
TEST_F(THttpServer, SlowClientsDoNotBlockAFastOne) {
  TServerTest Patient(Database, {"--prazo-pedido", "120"});
  ASSERT_GT(Patient.Port, 0);
  // 14 and 40 from the person's address, then 120 from six other addresses of the loopback
  // network: more than the server's workers.
  const char* const Others[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6", "127.0.0.7"};
  for (int Slow : {14, 40, 120}) {
    // Declared inside the loop, so the sockets of one round close before the next and the rounds
    // do not add up.
    std::vector<std::unique_ptr<TSlowClient>> Held;
    for (int I = 0; I < Slow; ++I) {
      // With 14 and 40 the slow ones share the person's address. With 120, I % 6 spreads them
      // evenly, 20 from each of the six others.
      Held.push_back(std::make_unique<TSlowClient>(Patient.Port, Slow > 40 ? Others[I % 6] : nullptr));
      ASSERT_TRUE(Held.back()->Connected);
      // The empty line that ends the headers is missing, so the server has to go on waiting. The
      // result is not checked, since the server may already have shut some of these connections.
      Held.back()->Send("GET / HTTP/1.1\r\nHost: " + Patient.Host() + "\r\n");
    }
    TTab Tab(Patient);
    ASSERT_EQ(Tab.Status, 201) << Slow << " slow connections";
    auto Page = Tab.Client().Get("/");
    ASSERT_TRUE(Page) << Slow;
    EXPECT_EQ(Page->status, 200);
    // Company 3 and contract 1 together choose a single record, which keeps the print short: the
    // point is that it gets through at all.
    Tab.Event("change", "pCodigoEmpresa", "3");
    Tab.Event("change", "pCodigoFuncContr", "1");
    ASSERT_EQ(Tab.Post("imprimir", json::object())->status, 202) << Slow;
    EXPECT_EQ(Tab.Await().at("estado"), "concluida") << Slow;
  }
  EXPECT_EQ(Patient.Shutdown(), 0);
}

TEST_F(THttpServer, ARequestWhoseHeadersNeverEndIsShut) {
  TSlowClient Trickle(Server->Port);
  ASSERT_TRUE(Trickle.Connected);
  // The loop sends the request line first and then one more header each time, never the empty line
  // that would end them. ClosedByTheServer(500) is also the half-second pause, so 60 rounds come
  // to about 30 seconds.
  bool Shut = false;
  // A header line every half second, for longer than the deadline.
  for (int I = 0; I < 60 && !Shut; ++I)
    Shut = !Trickle.Send(I == 0 ? "GET / HTTP/1.1\r\n" : "X-Devagar: " + std::to_string(I) + "\r\n") ||
           Trickle.ClosedByTheServer(500);
  // Still open after all the rounds would mean that each new byte puts the deadline off.
  EXPECT_TRUE(Shut);
}

TEST_F(THttpServer, AClientAtItsShareOfSessionsLosesItsOldestIdleOne) {
  std::vector<std::unique_ptr<TTab>> Tabs;
  for (int I = 0; I < 40; ++I) {
    Tabs.push_back(std::make_unique<TTab>(*Server));
    // None of the 40 is refused, although most are beyond the share: room is made by ending an
    // older session, not by turning the new one away.
    ASSERT_EQ(Tabs.back()->Status, 201) << I;
  }
  int Alive = 0;
  // Each comparison adds 1 for a session that still answers and 0 for one that is gone.
  for (auto& T : Tabs) Alive += T->Get("progresso")->status == 200;
  EXPECT_EQ(Alive, 12);
  EXPECT_EQ(Tabs.front()->Get("progresso")->status, 403) << "the oldest gave way";
  EXPECT_EQ(Tabs.back()->Get("progresso")->status, 200);
}

TEST_F(THttpServer, PrintsBeyondTheCapWaitInTheQueue) {
  TServerTest One(Database, {"--impressoes", "1"});
  TTab A(One), B(One), C(One);
  // No company is chosen, so A prints the whole database with all the histories, a print long
  // enough for B and C to queue behind it.
  A.Event("change", "pTipoCons", "1;2;3;4;5;6;7;8;9;10;11;14");
  ASSERT_EQ(A.Post("imprimir", json::object())->status, 202);
  json P;
  for (int I = 0; I < 2000; ++I) {
    P = A.Progress();
    // Leaves at the first state that is not queued; the check after the loop then insists that it
    // is printing and has not already ended.
    if (P.at("estado") != "na-fila") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(P.at("estado"), "imprimindo");
  // A holds the one place until it ends: B and C wait behind it, in order.
  B.Event("change", "pCodigoEmpresa", "3");
  C.Event("change", "pCodigoEmpresa", "2");
  auto RB = B.Post("imprimir", json::object());
  auto RC = C.Post("imprimir", json::object());
  ASSERT_EQ(RB->status, 202);
  const json QB = json::parse(RB->body), QC = json::parse(RC->body);
  // Asked after both answers were received. If A is printing now, it held the one place when B and
  // C were accepted, so both must have been queued. If A has already ended, their states prove
  // nothing and are not checked.
  if (A.Progress().at("estado") == "imprimindo") {
    EXPECT_EQ(QB.at("estado"), "na-fila");
    EXPECT_EQ(QC.at("estado"), "na-fila");
    // One ahead is B. The running print of A is not counted among those waiting.
    EXPECT_EQ(QC.at("afrente"), 1);
  }
  // One stopped while queued leaves the queue without starting.
  C.Post("parar", json::object());
  const json PC = C.Await();
  EXPECT_EQ(PC.at("estado"), "interrompida");
  // Stopped before it started, so unlike a print stopped in its middle it leaves no partial file.
  EXPECT_EQ(PC.at("pdf"), false);
  int Together = 0;
  for (int I = 0; I < 4000; ++I) {
    // B first: A still printing after B was seen printing would be two at once.
    const json PB = B.Progress();
    const json PA = A.Progress();
    // Adds the two comparisons: 0, 1 or 2 prints seen running in this round. The largest value is
    // kept, and the final check for exactly 1 also shows that the loop saw at least one print
    // running.
    Together = std::max(Together, (PA.at("estado") == "imprimindo") + (PB.at("estado") == "imprimindo"));
    // B has ended, and A was ahead of it, so no later round could show the two together.
    if (PB.at("estado") != "na-fila" && PB.at("estado") != "imprimindo") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(Together, 1) << "never two prints at once";
  EXPECT_EQ(A.Await().at("estado"), "concluida");
  EXPECT_EQ(B.Await().at("estado"), "concluida");
  EXPECT_EQ(One.Shutdown(), 0);
}

// Chosen people are (company, contract) pairs; what prints is exactly the choice.
TEST_F(THttpServer, ChosenContractsPrintOnlyThosePeople) {
  TTab Tab(*Server);
  auto Count = [&] { return json::parse(Tab.Get("contagem")->body); };
  // Counts the records of the two filters alone. The chosen list is emptied first because it adds
  // to the count and outlasts changes of the filters.
  auto CountOf = [&](const std::string& AEmpresas, const std::string& AContratos) {
    Tab.Post("escolhidos", {{"escolhidos", json::array()}});
    Tab.Event("change", "pCodigoEmpresa", AEmpresas);
    Tab.Event("change", "pCodigoFuncContr", AContratos);
    return Count().at("fichas").get<int>();
  };
  const int Company3 = CountOf("3", ""), Company1 = CountOf("1", ""), Contract1 = CountOf("", "1");
  ASSERT_EQ(Contract1, 4) << "contract 1 exists in each of the four companies";
  // The result is the union of the filters and the chosen pairs. Company 1 plus the pair (3, 1)
  // gives one more; company 3 plus the same pair gives no more, as it is already in. With both
  // filters empty the pairs stand alone, not added to all 240. A repeated pair counts once and an
  // unknown one, (99, 1), not at all.
  const struct {
    const char *Empresas, *Contratos;
    json Chosen;
    int Expected;
  } Cases[] = {
      {"", "", {{3, 1}}, 1},
      {"", "", {{3, 1}, {1, 2}}, 2},
      {"", "", {{3, 1}, {3, 1}, {99, 1}}, 1},
      {"3", "", {{3, 1}}, Company3},
      {"1", "", {{3, 1}}, Company1 + 1},
      {"", "1", {{3, 1}}, Contract1},
      {"", "1", {{3, 2}}, Contract1 + 1},
  };
  for (const auto& K : Cases) {
    Tab.Event("change", "pCodigoEmpresa", K.Empresas);
    Tab.Event("change", "pCodigoFuncContr", K.Contratos);
    auto R = Tab.Post("escolhidos", {{"escolhidos", K.Chosen}});
    ASSERT_EQ(R->status, 200);
    EXPECT_EQ(Count().at("fichas"), K.Expected) << K.Empresas << "/" << K.Contratos << " " << K.Chosen.dump();
  }
  Tab.Event("change", "pCodigoEmpresa", "");
  Tab.Event("change", "pCodigoFuncContr", "");
  // The answer gives the accepted pairs back with more columns, among them the person's name in
  // the third, which is then looked for in the PDF.
  const json Chosen = json::parse(Tab.Post("escolhidos", {{"escolhidos", {{3, 1}, {1, 2}}}})->body).at("escolhidos");
  ASSERT_EQ(Chosen.size(), 2u);
  ASSERT_EQ(Tab.Post("imprimir", json::object())->status, 202);
  const json P = Tab.Await();
  ASSERT_EQ(P.at("estado"), "concluida") << P.dump();
  EXPECT_EQ(P.at("feitos"), 2);
  const fs::path InFile = Dir / "escolhidos.pdf";
  EXPECT_EQ(Tab.Pdf(InFile), "application/pdf");
  EXPECT_EQ(System("qpdf --check '" + InFile.string() + "'"), 0);
  const std::string Text = Output("pdftotext '" + InFile.string() + "' -");
  for (const json& C : Chosen) EXPECT_NE(Text.find(C.at(2).get<std::string>()), std::string::npos) << C.dump();
  // Contract 1 of the other companies is not printed.
  const json Others = json::parse(Tab.Get("contratos?busca=")->body).at("itens");
  // Rows are texts: company, contract, name. The filter picks contract 1 outside company 3, people
  // who share a contract number with a chosen one and would appear if the pair were matched by
  // contract alone.
  for (const json& L : Others) {
    if (L.at(1) == "1" && L.at(0) != "3") {
      EXPECT_EQ(Text.find(L.at(2).get<std::string>()), std::string::npos) << L.dump();
    }
  }
  // The reload finds the form, the chosen people and the print as they were.
  const json Whole = json::parse(Tab.Get("formulario")->body);
  // Compared with the server's own earlier answer, so the names and the order must survive as well
  // as the pairs.
  EXPECT_EQ(Whole.at("escolhidos"), Chosen);
  EXPECT_EQ(Whole.at("progresso").at("estado"), "concluida");
  EXPECT_EQ(Whole.at("progresso").at("pdf"), true);
}

TEST_F(THttpServer, UnknownOrEmptyChoicesAreSaidByTheirField) {
  TTab Tab(*Server);
  // Messages are matched as part of the text. "2;99" names only the code that is missing, though 2
  // exists. In the last case the company is fine by itself, so the error goes to the contract
  // field, whose value leaves nothing to print.
  const struct {
    const char *Empresas, *Contratos, *Field, *Message;
  } Cases[] = {
      {"2;99", "", "pCodigoEmpresa", "Não há empresa com o código 99"},
      {"90-95", "", "pCodigoEmpresa", "Nenhuma empresa nestas faixas"},
      {"3 a 5", "", "pCodigoEmpresa", "Use números e faixas separados por ';', por exemplo 3;10-15"},
      {"5-3", "", "pCodigoEmpresa", "está invertida"},
      {"1", "999999", "pCodigoFuncContr", "Nenhuma ficha para esta escolha"},
  };
  for (const auto& K : Cases) {
    Tab.Event("change", "pCodigoEmpresa", K.Empresas);
    Tab.Event("change", "pCodigoFuncContr", K.Contratos);
    const json C = json::parse(Tab.Get("contagem")->body);
    ASSERT_TRUE(C.at("erros").contains(K.Field)) << K.Empresas << "/" << K.Contratos << " " << C.dump();
    EXPECT_NE(C.at("erros").at(K.Field).get<std::string>().find(K.Message), std::string::npos) << C.dump();
    auto R = Tab.Post("imprimir", json::object());
    // The print repeats the check of the count and names the same field, so a page that ignored
    // the count still cannot start an empty print.
    EXPECT_EQ(R->status, 422) << K.Empresas;
    EXPECT_TRUE(json::parse(R->body).at("erros").contains(K.Field));
  }
  EXPECT_EQ(Tab.Progress().at("estado"), "ociosa");
}

TEST_F(THttpServer, UnionTypesAreNamedByTheCodeTable) {
  TTab Tab(*Server);
  const json Tipos = FieldOf(Tab.Start.at("formulario"), "pTipoGRCSCHeck").at("opcoes");
  ASSERT_EQ(Tipos.size(), 5u);
  EXPECT_EQ(Tipos.at(0).at("texto"), "Sindical");
  EXPECT_EQ(Tipos.at(1).at("texto"), "Assistencial");
}

TEST_F(THttpServer, TheFormTakesNoEditWhileItPrints) {
  TTab Tab(*Server);
  // Every record: the print outlasts the two requests that follow its start.
  ASSERT_EQ(Tab.Post("imprimir", json::object())->status, 202);
  // Changes to the fields and to the chosen people are both refused while the print runs, so the
  // form goes on showing what is being printed.
  EXPECT_EQ(Tab.Post("evento", {{"tipo", "change"}, {"nome", "pCodigoEmpresa"}, {"valor", "1"}})->status, 409);
  EXPECT_EQ(Tab.Post("escolhidos", {{"escolhidos", {{3, 1}}}})->status, 409);
  EXPECT_EQ(Tab.Event("enter", "pCodigoEmpresa", "").at("erros"), json::object()) << "focus still reaches the handler";
  Tab.Post("parar", json::object());
  Tab.Await();
  // The very edit refused above is now accepted, which shows that the refusal came from the
  // running print and not from the value.
  EXPECT_EQ(Tab.Post("evento", {{"tipo", "change"}, {"nome", "pCodigoEmpresa"}, {"valor", "1"}})->status, 200);
}

TEST_F(THttpServer, TheAccessLogHoldsSessionsPrintsAndDownloadsButNoPersonalData) {
  const fs::path Log = Dir / ("acessos-" + std::to_string(::getpid()) + ".log");
  // A log left by an earlier run could satisfy the searches below by itself.
  fs::remove(Log);
  TServerTest Logged(Database, {"--registro", Log.string()});
  {
    httplib::Client C("127.0.0.1", Logged.Port);
    // No key in the body, so this call is refused and leaves the "sessao-recusada" line expected
    // first in the table.
    C.Post("/api/sessao", {{"Origin", "http://" + Logged.Host()}}, "{}", "application/json");
  }
  TTab Tab(Logged);
  const json Pessoa = json::parse(Tab.Get("contratos?busca=&empresas=3")->body).at("itens").at(0);
  // The list gives the contract as text, while the chosen pairs take numbers.
  Tab.Post("escolhidos", {{"escolhidos", {{3, std::stoi(Pessoa.at(1).get<std::string>())}}}});
  ASSERT_EQ(Tab.Post("imprimir", json::object())->status, 202);
  ASSERT_EQ(Tab.Await().at("estado"), "concluida");
  ASSERT_EQ(Tab.Get("fichas.pdf?baixar=1")->status, 200);
  // The server is ended before the log is read, so nothing is still to be written.
  EXPECT_EQ(Logged.Shutdown(), 0);
  const std::string Text = ReadFile(Log);
  const std::string Contract = "empresas=3/contratos=" + Pessoa.at(1).get<std::string>();
  // The space after "fichas=1" in the print line matters: without it, "fichas=10" would match too.
  const struct {
    std::string Line;
  } Expected[] = {{"127.0.0.1 sessao-recusada motivo=chave"},
                  {"127.0.0.1 sessao sessao=" + Tab.Session},
                  {"127.0.0.1 impressao sessao=" + Tab.Session + " impressao=1 " + Contract + " fichas=1 "},
                  {"impressao-fim sessao=" + Tab.Session + " impressao=1 estado=concluida fichas=1"},
                  {"127.0.0.1 download sessao=" + Tab.Session + " impressao=1 arquivo=fichas.pdf"}};
  for (const auto& E : Expected) EXPECT_NE(Text.find(E.Line), std::string::npos) << E.Line << "\n" << Text;
  // The log may say which contract was printed, as the line above it requires, but not whose it
  // is.
  EXPECT_EQ(Text.find(Pessoa.at(2).get<std::string>()), std::string::npos) << "no name in the log";
  EXPECT_EQ(Text.find(Tab.Token), std::string::npos) << "no token in the log";
  EXPECT_EQ(Text.find(Logged.Key), std::string::npos) << "no key in the log";
}

// The employer's certificate the server is started with: a throwaway CA and two certificates
// issued by it, one to sign with and one already expired.
class TSigningServer : public THttpServer {
 protected:
  static void SetUpTestSuite() {
    THttpServer::SetUpTestSuite();
    // Without the tools Certificates stays empty, and SetUp takes that as the sign to skip each
    // test. The base set-up has to come first because it creates Dir.
    if (System("command -v openssl && command -v pdfsig && command -v unzip") != 0) return;
    Certificates = Dir / "certificados";
    fs::create_directories(Certificates);
    // The least configuration "openssl ca" works with: where its records are kept, a policy that
    // asks for a common name and nothing more, and the extensions of a certificate that may sign
    // documents but not issue others.
    std::ofstream(Certificates / "ca.cnf")
        << "[ca]\ndefault_ca=padrao\n[padrao]\ndir=" << Certificates.string()
        << "\ndatabase=$dir/index.txt\nnew_certs_dir=$dir\nserial=$dir/serial\ndefault_md=sha256\npolicy=qualquer\n"
           "[qualquer]\ncommonName=supplied\n[assina]\nbasicConstraints=CA:FALSE\n"
           "keyUsage=critical,digitalSignature,nonRepudiation\n";
    // The authority's list of issued certificates must exist even when it is empty, and the serial
    // file must hold the first number to give out.
    std::ofstream(Certificates / "index.txt");
    std::ofstream(Certificates / "serial") << "1000\n";
    const std::string D = "'" + Certificates.string() + "'";
    ASSERT_EQ(System("(cd " + D +
                     " && openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.crt -days 30 "
                     "-subj '/CN=AC de Teste' -addext basicConstraints=critical,CA:TRUE "
                     "-addext keyUsage=critical,keyCertSign,cRLSign)"),
              0);
    // The certificates differ in name and dates. "openssl ca" issues them because it takes
    // explicit start and end dates, which is how one can be made already expired. The steps are
    // joined by &&, so a failure in any of them shows in the status.
    for (const auto& [Name, Dates] : {std::pair<std::string, std::string>{"empresa", " -days 30"},
                                      {"vencido", " -startdate 20200101000000Z -enddate 20210101000000Z"}})
      ASSERT_EQ(System("(cd " + D + " && openssl req -newkey rsa:2048 -nodes -keyout " + Name + ".key -out " + Name +
                       ".csr -subj '/CN=Empresa " + Name + " Ltda' && openssl ca -batch -notext -config ca.cnf " +
                       "-cert ca.crt -keyfile ca.key -in " + Name + ".csr -out " + Name + ".crt -extensions assina" +
                       Dates + " && openssl pkcs12 -export -inkey " + Name + ".key -in " + Name +
                       ".crt -certfile ca.crt -out " + Name + ".p12 -passout pass:" + Password + ")"),
                0)
          << Name;
    // The line ends with a newline, as an editor would leave it, so the server must not take that
    // newline for part of the password.
    std::ofstream(Certificates / "senha.txt") << Password << "\n";
    std::ofstream(Certificates / "errada.txt") << "senha-errada-de-teste\n";
    // Leaves the password file readable and writable by its owner alone.
    fs::permissions(Certificates / "senha.txt", fs::perms::owner_read | fs::perms::owner_write);
  }
  void SetUp() override {
    // Skipping returns before the base SetUp, so no server is started; this is why TearDown tests
    // the pointer.
    if (Certificates.empty()) GTEST_SKIP() << "needs openssl, pdfsig (poppler-utils) and unzip";
    THttpServer::SetUp();
  }
  // Standard error is joined in, so that a message of pdfsig itself shows up in the text of a
  // failed check.
  static std::string Pdfsig(const fs::path& APdf) { return Output("pdfsig '" + APdf.string() + "' 2>&1"); }
  static inline fs::path Certificates;
  // The tests search pages, log and environment for this text, so it must be one that could not
  // turn up there for another reason.
  static inline const std::string Password = "senha-do-certificado-7f3a91";
};

TEST_F(TSigningServer, ACertificateThatCannotSignKeepsTheServerFromStarting) {
  // The last column is what the error must contain. The third case gives no password at all, and
  // the message has to name the variable that could hold it.
  const struct {
    const char *Certificate, *PasswordFile, *Environment, *Says;
  } Cases[] = {
      {"empresa.p12", "errada.txt", "", "senha incorreta"},
      {"empresa.p12", "", "FICHA_SENHA_CERTIFICADO=senha-errada-de-teste", "senha incorreta"},
      {"empresa.p12", "", "", "FICHA_SENHA_CERTIFICADO"},
      {"vencido.p12", "senha.txt", "", "venc"},
  };
  for (const auto& K : Cases) {
    const fs::path Out = Dir / "recusa.out", Err = Dir / "recusa.err";
    // The variable is first removed, in case the person running the tests has it set, and then
    // perhaps set again by the case. If the server did start, timeout would end it after 30
    // seconds with status 124, not the 1 expected below.
    std::string Cmd = "env -u FICHA_SENHA_CERTIFICADO " + std::string(K.Environment) + " timeout 30 " + FICHA_EXE_PATH +
                      " servidor --porta 0 --db '" + Database.string() + "' --assinar '" +
                      (Certificates / K.Certificate).string() + "'";
    if (*K.PasswordFile) Cmd += " --senha-arquivo '" + (Certificates / K.PasswordFile).string() + "'";
    // Calls std::system directly because System would throw away the two outputs examined here.
    // Input from /dev/null means that no password can be typed.
    const int Status = std::system((Cmd + " >'" + Out.string() + "' 2>'" + Err.string() + "' </dev/null").c_str());
    EXPECT_EQ(WIFEXITED(Status) ? WEXITSTATUS(Status) : -1, 1) << K.Certificate << " " << K.PasswordFile;
    const std::string Said = ReadFile(Err);
    // Exactly one line: the message, without a usage text or a trace around it.
    EXPECT_EQ(std::count(Said.begin(), Said.end(), '\n'), 1) << Said;
    EXPECT_NE(Said.find(K.Says), std::string::npos) << Said;
    EXPECT_EQ(Said.find("senha-errada-de-teste"), std::string::npos) << "the password is never said";
    // The address line is what a started server prints first, so its absence shows that the
    // refusal came before listening.
    EXPECT_EQ(ReadFile(Out).find("Formulário em"), std::string::npos) << "no server";
  }
}

// Every print the page starts is signed with the server's certificate, a whole PDF (made by one
// child, or joined from a part per company) or each file of the zip.
TEST_F(TSigningServer, PrintsAreSignedAndOneFilePerRecordComesAsAZip) {
  const fs::path Log = Dir / ("assinadas-" + std::to_string(::getpid()) + ".log");
  fs::remove(Log);
  TServerTest Signing(Database, {"--assinar", (Certificates / "empresa.p12").string(), "--senha-arquivo",
                                 (Certificates / "senha.txt").string(), "--registro", Log.string()});
  ASSERT_GT(Signing.Port, 0);
  TTab Tab(Signing);
  const json Saida = Tab.Start.at("formulario").at("saida");
  EXPECT_EQ(Saida.at("certificado"), "Empresa empresa Ltda");
  EXPECT_EQ(Saida.at("assinar"), true) << "signed unless the page says otherwise";
  EXPECT_EQ(Saida.at("zip"), false);
  // Two people in each case, but in one company or in two, which makes the difference between a
  // PDF made whole and one joined from parts.
  const json OneCompany = {{3, 1}, {3, 2}}, TwoCompanies = {{3, 1}, {1, 2}};
  const struct {
    json Chosen;
    bool Zip, Sign;
  } Cases[] = {{OneCompany, false, true},  {TwoCompanies, false, true}, {OneCompany, true, true},
               {TwoCompanies, true, true}, {OneCompany, false, false},  {TwoCompanies, true, false}};
  // Follows the server's own numbering of the session's prints, which appears in the log as
  // "impressao=N" and in the name of the folder "fichas-N".
  int Print = 0;
  for (const auto& K : Cases) {
    const std::string Case = K.Chosen.dump() + (K.Zip ? " zip" : " pdf") + (K.Sign ? " assinada" : "");
    ASSERT_EQ(Tab.Post("escolhidos", {{"escolhidos", K.Chosen}})->status, 200);
    auto R = Tab.Post("imprimir", {{"zip", K.Zip}, {"assinar", K.Sign}});
    ASSERT_TRUE(R);
    ASSERT_EQ(R->status, 202) << R->body;
    ++Print;
    const json P = Tab.Await();
    ASSERT_EQ(P.at("estado"), "concluida") << Case << " " << P.dump();
    // The print leaves one kind of file: a PDF or a zip, not both. The address of the other kind
    // answers 404, checked in each branch below.
    EXPECT_EQ(P.at("pdf"), !K.Zip) << Case;
    EXPECT_EQ(P.at("zip"), K.Zip) << Case;
    EXPECT_EQ(P.at("assinada"), K.Sign) << Case;
    std::vector<fs::path> Files;
    const fs::path Unpacked = Dir / ("zip-" + std::to_string(Print));
    if (K.Zip) {
      EXPECT_EQ(Tab.Get("fichas.pdf")->status, 404) << Case;
      auto Z = Tab.Get("fichas.zip");
      ASSERT_TRUE(Z && Z->status == 200) << Case;
      EXPECT_EQ(Z->get_header_value("Content-Type"), "application/zip");
      EXPECT_EQ(Z->get_header_value("Content-Disposition"), "attachment; filename=\"fichas.zip\"");
      const fs::path Zip = Dir / ("fichas-" + std::to_string(Print) + ".zip");
      std::ofstream(Zip, std::ios::binary) << Z->body;
      // Option -Z1 prints bare names, one to a line, in the order in which the zip holds them.
      std::istringstream Names(Output("unzip -Z1 '" + Zip.string() + "'"));
      std::vector<std::string> Listed;
      for (std::string N; std::getline(Names, N);) Listed.push_back(N);
      ASSERT_EQ(Listed.size(), K.Chosen.size()) << Case;
      // Named as --nome-arquivo's default, {empresa}-{contrato}-{nome}.pdf, in name order.
      for (const std::string& N : Listed) {
        EXPECT_EQ(N.find('/'), std::string::npos) << N;
        EXPECT_TRUE(N.ends_with(".pdf")) << N;
      }
      // The beginning of each name, company and contract. For the pairs (3, 1) and (1, 2) this
      // gives "3-1-" and "1-2-", sorted to "1-2-", "3-1-", while the zip's own list is left
      // unsorted, so its order is tested too.
      std::vector<std::string> Expected;
      for (const json& C : K.Chosen)
        Expected.push_back(std::to_string(C.at(0).get<int>()) + "-" + std::to_string(C.at(1).get<int>()) + "-");
      std::sort(Expected.begin(), Expected.end());
      for (std::size_t I = 0; I < Listed.size(); ++I) EXPECT_EQ(Listed[I].rfind(Expected[I], 0), 0u) << Listed[I];
      fs::create_directories(Unpacked);
      ASSERT_EQ(System("unzip -q '" + Zip.string() + "' -d '" + Unpacked.string() + "'"), 0);
      for (const std::string& N : Listed) Files.push_back(Unpacked / N);
      // The files went into the zip; the folder they were written to is gone.
      EXPECT_FALSE(fs::exists(fs::path(Signing.Dir) / Tab.Session / ("fichas-" + std::to_string(Print)))) << Case;
    } else {
      EXPECT_EQ(Tab.Get("fichas.zip")->status, 404) << Case;
      Files.push_back(Dir / ("assinada-" + std::to_string(Print) + ".pdf"));
      EXPECT_EQ(Tab.Pdf(Files.back()), "application/pdf");
      EXPECT_EQ(PagesOf(Files.back()) > 0, true);
    }
    for (const fs::path& F : Files) {
      EXPECT_EQ(System("qpdf --check '" + F.string() + "'"), 0) << F;
      const std::string Report = Pdfsig(F);
      // A signature must be valid, must cover the whole document, so that nothing was added after
      // signing, and must carry the certificate's name. An unsigned print must show no signature
      // at all.
      if (K.Sign) {
        EXPECT_NE(Report.find("Signature Validation: Signature is Valid."), std::string::npos) << Case << Report;
        EXPECT_NE(Report.find("Total document signed"), std::string::npos) << Case << Report;
        EXPECT_NE(Report.find("Empresa empresa Ltda"), std::string::npos) << Case << Report;
      } else {
        EXPECT_EQ(Report.find("Signature #1"), std::string::npos) << Case << Report;
      }
    }
    const std::string Text = Output("pdftotext '" + Files.front().string() + "' -");
    EXPECT_FALSE(Text.empty()) << Case;
  }
  // The reload finds the file chosen last.
  const json Whole = json::parse(Tab.Get("formulario")->body);
  // These are the choices of the last row of the table: a zip, not signed.
  EXPECT_EQ(Whole.at("saida").at("zip"), true);
  EXPECT_EQ(Whole.at("saida").at("assinar"), false);
  EXPECT_EQ(Whole.at("progresso").at("zip"), true);
  // The password reached neither the page nor the log; the log says signed and zip.
  std::string Page;
  for (const char* Path : {"/", "/ficha.js", "/ficha.css"}) Page += Tab.Client().Get(Path)->body;
  Page += Tab.Get("formulario")->body + Tab.Get("progresso")->body;
  EXPECT_EQ(Page.find(Password), std::string::npos);
  EXPECT_EQ(Signing.Shutdown(), 0);
  const std::string Text = ReadFile(Log);
  EXPECT_EQ(Text.find(Password), std::string::npos) << Text;
  // Prints 1, 3 and 5 are the signed PDF, the signed zip and the unsigned PDF. The spaces around
  // the number keep 1 from matching a longer number.
  const struct {
    const char *Print, *Says;
  } Logged[] = {{" impressao=1 ", "assinada=sim zip=nao"},
                {" impressao=3 ", "assinada=sim zip=sim"},
                {" impressao=5 ", "assinada=nao zip=nao"}};
  for (const auto& L : Logged) {
    const auto At = Text.find("impressao sessao=" + Tab.Session + L.Print);
    ASSERT_NE(At, std::string::npos) << L.Print << Text;
    // Cuts out the one line of that print, so the words cannot be found in a neighbouring line by
    // mistake.
    EXPECT_NE(Text.substr(At, Text.find('\n', At) - At).find(L.Says), std::string::npos) << L.Print << Text;
  }
  EXPECT_NE(Text.find("download sessao=" + Tab.Session + " impressao=3 arquivo=fichas.zip"), std::string::npos) << Text;
}

// A password given in the environment signs the prints, and is wiped from the environment the
// server shows of itself and passes to them.
TEST_F(TSigningServer, ThePasswordOfTheEnvironmentSignsAndIsWipedFromIt) {
  ::setenv("FICHA_SENHA_CERTIFICADO", Password.c_str(), 1);
  // The child copies the environment when it is forked, so the variable is set just before and
  // removed just after, and the later tests do not inherit it.
  TServerTest Signing(Database, {"--assinar", (Certificates / "empresa.p12").string()});
  ::unsetenv("FICHA_SENHA_CERTIFICADO");
  ASSERT_GT(Signing.Port, 0);
  // Linux shows here the block of memory the process was started with. Dropping the variable from
  // the list would leave its text readable, so the server has to overwrite it in place.
  EXPECT_EQ(ReadFile("/proc/" + std::to_string(Signing.Pid()) + "/environ").find(Password), std::string::npos);
  TTab Tab(Signing);
  ASSERT_EQ(Tab.Post("escolhidos", {{"escolhidos", {{2, 1}}}})->status, 200);
  // Nothing is said about signing: with a certificate loaded, signing is the default, and the
  // check below finds the signature.
  ASSERT_EQ(Tab.Post("imprimir", json::object())->status, 202);
  ASSERT_EQ(Tab.Await().at("estado"), "concluida");
  const fs::path Pdf = Dir / "ambiente.pdf";
  ASSERT_EQ(Tab.Pdf(Pdf), "application/pdf");
  EXPECT_NE(Pdfsig(Pdf).find("Signature Validation: Signature is Valid."), std::string::npos) << Pdfsig(Pdf);
  EXPECT_EQ(Signing.Shutdown(), 0);
}

// The print waits at the start of its third record: the stop comes after two records' files.
TEST_F(THttpServer, AStoppedZipHoldsTheRecordsWrittenBeforeTheStop) {
  TServerTest Paused(Database, {"--pausar-em", "3"});
  TTab Tab(Paused);
  ASSERT_EQ(Tab.Post("imprimir", {{"zip", true}})->status, 202);
  ASSERT_EQ(AwaitPause(fs::path(Paused.Dir) / Tab.Session / "pausa"), "pausa 3");
  Tab.Post("parar", json::object());
  const json P = Tab.Await();
  ASSERT_EQ(P.at("estado"), "interrompida") << P.dump();
  // A stopped print still offers its file, here with the records finished before the stop, and the
  // download name says that it is partial.
  ASSERT_EQ(P.at("zip"), true);
  auto Z = Tab.Get("fichas.zip");
  ASSERT_TRUE(Z && Z->status == 200);
  EXPECT_EQ(Z->get_header_value("Content-Disposition"), "attachment; filename=\"fichas-parcial.zip\"");
  const fs::path Zip = Dir / "parcial.zip";
  std::ofstream(Zip, std::ios::binary) << Z->body;
  const std::string Names = Output("unzip -Z1 '" + Zip.string() + "'");
  // One name to a line, so two newlines are two files: records 1 and 2, finished before the pause
  // at 3.
  EXPECT_EQ(std::count(Names.begin(), Names.end(), '\n'), 2) << Names;
  EXPECT_EQ(Names.find(".tmp"), std::string::npos) << "no half-written file";
  EXPECT_EQ(Paused.Shutdown(), 0);
}

TEST_F(THttpServer, WithoutACertificateNothingIsSignedAndAskingForItIsRefused) {
  TTab Tab(*Server);
  EXPECT_TRUE(Tab.Start.at("formulario").at("saida").at("certificado").is_null());
  EXPECT_EQ(Tab.Start.at("formulario").at("saida").at("assinar"), false);
  // Asking for a signature the server cannot give is an error of the request. Printing unsigned
  // instead would hand over something other than what was asked.
  auto R = Tab.Post("imprimir", {{"assinar", true}});
  ASSERT_TRUE(R);
  EXPECT_EQ(R->status, 400);
  EXPECT_NE(json::parse(R->body).at("erro").get<std::string>().find("sem certificado"), std::string::npos);
  EXPECT_EQ(Tab.Post("imprimir", {{"zip", "sim"}})->status, 400) << "a choice is true or false";
  EXPECT_EQ(Tab.Progress().at("estado"), "ociosa");
}

// Listening on every interface, in a network of its own that has only the loopback interface (so
// nothing of the test reaches a real network): the key is needed all the same, Host takes only
// the machine's names and the warning says the traffic is plain HTTP.
TEST_F(THttpServer, OnEveryInterfaceTheKeyIsNeededAndTheWarningSaysPlainHttp) {
  const fs::path Errors = Dir / ("todas-" + std::to_string(::getpid()) + ".err");
  // A network namespace belongs to the process that enters it, so a child does it and the test
  // program keeps its own. The child of a fork also has a single thread, which a new user
  // namespace requires.
  const pid_t Child = ::fork();
  if (Child == 0) {
    // Root may create a network namespace directly. Anyone else needs a user namespace along with
    // it, to have the rights inside.
    const int Flags = ::getuid() == 0 ? CLONE_NEWNET : (CLONE_NEWUSER | CLONE_NEWNET);
    // Status 77 is kept for "cannot be tried here", which the parent turns into a skip.
    if (::unshare(Flags) != 0) ::_exit(77);
    const int S = ::socket(AF_INET, SOCK_DGRAM, 0);
    // The loopback interface of a new namespace starts down. Its flags are read first and written
    // back with IFF_UP added, so the others are kept.
    ifreq Lo{};
    std::strcpy(Lo.ifr_name, "lo");
    if (S < 0 || ::ioctl(S, SIOCGIFFLAGS, &Lo) != 0) ::_exit(77);
    Lo.ifr_flags |= IFF_UP;
    if (::ioctl(S, SIOCSIFFLAGS, &Lo) != 0) ::_exit(77);
    // A gtest failure in the child would not reach the parent's result, so the faults are counted
    // and returned as the exit status. There are at most nine checks, well short of the 77 that
    // means a skip.
    int Faults = 0;
    auto Check = [&Faults](bool AOk, const std::string& ACase) {
      if (!AOk) {
        std::fprintf(stderr, "falhou: %s\n", ACase.c_str());
        ++Faults;
      }
    };
    {
      // The inner block ends the server before its standard error is read back from the file.
      TServerTest All(Database, {"--endereco", "0.0.0.0"}, Errors);
      Check(All.Port > 0 && All.Key.size() == 32, "the address printed with its key");
      httplib::Client C("127.0.0.1", All.Port);
      const std::string Own = "http://" + All.Host();
      auto NoKey = C.Post("/api/sessao", {{"Origin", Own}}, "{}", "application/json");
      Check(NoKey && NoKey->status == 403, "no key: 403");
      auto Wrong =
          C.Post("/api/sessao", {{"Origin", Own}}, json{{"chave", std::string(32, '1')}}.dump(), "application/json");
      Check(Wrong && Wrong->status == 403, "wrong key: 403");
      auto Right = C.Post("/api/sessao", {{"Origin", Own}}, json{{"chave", All.Key}}.dump(), "application/json");
      Check(Right && Right->status == 201, "right key: 201");
      const std::string Port = ":" + std::to_string(All.Port);
      for (const auto& [Host, Expected] : std::vector<std::pair<std::string, int>>{
               {"127.0.0.1" + Port, 200}, {"999.999.999.999" + Port, 403}, {"10.1.2.3" + Port, 403}}) {
        auto R = C.Get("/", {{"Host", Host}});
        Check(R && R->status == Expected, "Host " + Host);
      }
      Check(All.Shutdown() == 0, "Ctrl-C ends it");
    }
    Check(ReadFile(Errors).find("em HTTP sem criptografia") != std::string::npos, "the warning");
    ::_exit(Faults);
  }
  int Status = 0;
  ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
  // A child ended by a signal has no exit status to read, so this must hold before the skip and
  // the count of faults are looked at.
  ASSERT_TRUE(WIFEXITED(Status));
  if (WEXITSTATUS(Status) == 77) GTEST_SKIP() << "no network namespace of its own can be had here";
  // The text shown is the server's standard error. The names of the failed checks were already
  // written by the child to the test's own.
  EXPECT_EQ(WEXITSTATUS(Status), 0) << ReadFile(Errors);
}

}  // namespace

// The form server over HTTP, as the page uses it: a real ficha servidor on a port the system
// chooses, a demo database, the JSON API, the prints it runs and the refusals that protect it.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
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

int System(const std::string& ACmd) {
  const int Status = std::system((ACmd + " >/dev/null 2>&1").c_str());
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

std::string Output(const std::string& ACmd) {
  std::string R;
  if (FILE* P = ::popen(ACmd.c_str(), "r")) {
    char Buf[4096];
    std::size_t N;
    while ((N = std::fread(Buf, 1, sizeof Buf, P)) > 0) R.append(Buf, N);
    ::pclose(P);
  }
  return R;
}

// The server as a child process; its first two lines give the address and its temporary folder.
class TServerTest {
 public:
  explicit TServerTest(const fs::path& ADatabase, std::vector<std::string> AExtra = {}) {
    std::vector<std::string> Args{FICHA_EXE_PATH, "servidor", "--porta", "0", "--db", ADatabase.string()};
    Args.insert(Args.end(), AExtra.begin(), AExtra.end());
    std::vector<char*> Argv;
    for (std::string& A : Args) Argv.push_back(A.data());
    Argv.push_back(nullptr);
    int Pipe[2];
    EXPECT_EQ(::pipe(Pipe), 0);
    FPid = ::fork();
    if (FPid == 0) {
      ::dup2(Pipe[1], 1);
      ::close(Pipe[0]);
      ::execv(Argv[0], Argv.data());
      ::_exit(127);
    }
    ::close(Pipe[1]);
    FOutput = ::fdopen(Pipe[0], "r");
    char Linha[1024];
    if (std::fgets(Linha, sizeof Linha, FOutput)) {
      const std::string L(Linha);
      const auto Url = L.find("http://");
      const auto I = Url == std::string::npos ? Url : L.find(':', Url + 7);
      if (I != std::string::npos) Port = std::stoi(L.substr(I + 1));
    }
    if (std::fgets(Linha, sizeof Linha, FOutput)) {
      std::string L(Linha);
      const std::string Prefix = "Arquivos temporários em ";
      if (L.rfind(Prefix, 0) == 0) Dir = L.substr(Prefix.size(), L.size() - Prefix.size() - 1);
    }
  }
  ~TServerTest() { Shutdown(); }
  // SIGINT as Ctrl-C; the exit status, or -1 when the server had to be killed.
  int Shutdown() {
    if (FPid <= 0) return FStatus;
    ::kill(FPid, SIGINT);
    int Status = 0;
    for (int I = 0; I < 300; ++I) {
      if (::waitpid(FPid, &Status, WNOHANG) == FPid) {
        FPid = -1;
        std::fclose(FOutput);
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
  int Port = 0;
  std::string Dir;

 private:
  pid_t FPid = -1;
  FILE* FOutput = nullptr;
  int FStatus = -1;
};

// One tab of the page.
class TTab {
 public:
  explicit TTab(const TServerTest& AServer) : FHost(AServer.Host()), FClient("127.0.0.1", AServer.Port) {
    FClient.set_read_timeout(30, 0);
    auto R = FClient.Post("/api/sessao", {{"Origin", "http://" + FHost}}, "{}", "application/json");
    EXPECT_TRUE(R);
    if (!R) return;
    Status = R->status;
    Start = json::parse(R->body);
    Session = Start.value("sessao", "");
    Token = Start.value("token", "");
  }
  httplib::Result Post(const std::string& APath, const json& ABody) {
    return FClient.Post(("/api/sessao/" + Session + "/" + APath).c_str(),
                        {{"Origin", "http://" + FHost}, {"X-Ficha-Token", Token}}, ABody.dump(), "application/json");
  }
  httplib::Result Get(const std::string& APath) {
    return FClient.Get(("/api/sessao/" + Session + "/" + APath).c_str(), {{"X-Ficha-Token", Token}});
  }
  json Event(const std::string& AType, const std::string& AName, const std::string& AValue) {
    auto R = Post("evento", {{"tipo", AType}, {"nome", AName}, {"valor", AValue}});
    EXPECT_TRUE(R && R->status == 200) << (R ? R->body : "sem resposta");
    return R ? json::parse(R->body) : json();
  }
  json Progress() {
    auto R = Get("progresso");
    return R && R->status == 200 ? json::parse(R->body) : json();
  }
  // Waits for the print to end (bounded only against a hung print, far beyond a slow one); the last
  // progress answer.
  json Await() {
    json P;
    for (int I = 0; I < 12000; ++I) {
      P = Progress();
      if (P.value("estado", "") != "imprimindo") return P;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return P;
  }
  std::string Pdf(const fs::path& ATarget) {
    auto R = Get("fichas.pdf");
    if (!R || R->status != 200) return "";
    std::ofstream(ATarget, std::ios::binary) << R->body;
    return R->get_header_value("Content-Type");
  }
  httplib::Client& Client() { return FClient; }
  int Status = 0;
  json Start;
  std::string Session, Token;

 private:
  std::string FHost;
  httplib::Client FClient;
};

json FieldOf(const json& AForm, const std::string& AName) {
  for (const json& G : AForm.at("grupos"))
    for (const json& C : G.at("campos"))
      if (C.at("nome") == AName) return C;
  return json();
}

int PagesOf(const fs::path& APdf) {
  const std::string S = Output("qpdf --show-npages '" + APdf.string() + "' 2>/dev/null");
  return S.empty() ? -1 : std::stoi(S);
}

class THttpServer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Dir = FreshDirectory("ficha_servidor");
    Database = Dir / "demo.db";
    ASSERT_EQ(
        System(std::string(FICHA_EXE_PATH) + " demo --funcionarios 240 --semente 5 -o '" + Database.string() + "'"), 0);
  }
  static void TearDownTestSuite() { fs::remove_all(Dir); }
  void SetUp() override {
    Server = std::make_unique<TServerTest>(Database);
    ASSERT_GT(Server->Port, 0);
    ASSERT_FALSE(Server->Dir.empty());
  }
  void TearDown() override {
    if (Server) {
      EXPECT_EQ(Server->Shutdown(), 0);
    }
  }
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
  EXPECT_EQ(Historicos.at("texto"), "1;2;3;4;5;6;7;8;9;10;11;14");
  EXPECT_EQ(Historicos.at("opcoes").size(), 12u);
  EXPECT_EQ(FieldOf(F, "pCodigoEmpresa").at("seletor"), "empresas");
  EXPECT_EQ(FieldOf(F, "pImprimeObserv").at("habilitado"), true);
  EXPECT_TRUE(FieldOf(F, "pNomePai").is_null()) << "fields the record writes are not options";
  auto R = Tab.Get("empresas?busca=");
  ASSERT_TRUE(R);
  EXPECT_EQ(json::parse(R->body).at("itens").size(), 4u);
}

TEST_F(THttpServer, ANoteFollowsTheChoiceOfHistories) {
  TTab Tab(*Server);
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
  auto R = Tab.Post("evento", {{"tipo", "change"}, {"nome", "pNaoExiste"}, {"valor", "1"}});
  ASSERT_TRUE(R);
  EXPECT_EQ(R->status, 404);
}

TEST_F(THttpServer, InvalidValueShowsInTheFieldAndNothingIsPrinted) {
  TTab Tab(*Server);
  const struct {
    const char* Nome;
    const char* Valor;
  } Cases[] = {{"pCodigoEmpresa", "1;x"}, {"pCodigoFuncContr", "3-"},  {"pImprimirRodape", "7"},
               {"pTipoCons", "1;12"},     {"pListarHistorico", "sim"}, {"pTipoGRCSCHeck", "6"}};
  for (const auto& C : Cases) {
    const json F = Tab.Event("change", C.Nome, C.Valor);
    EXPECT_TRUE(F.at("erros").contains(C.Nome)) << C.Nome << "=" << C.Valor;
    auto R = Tab.Post("imprimir", json::object());
    ASSERT_TRUE(R);
    EXPECT_EQ(R->status, 422) << C.Nome;
    EXPECT_TRUE(json::parse(R->body).at("erros").contains(C.Nome));
    EXPECT_EQ(Tab.Progress().at("estado"), "ociosa");
    Tab.Event("change", C.Nome, FieldOf(Tab.Start.at("formulario"), C.Nome).at("valor"));
  }
  EXPECT_TRUE(Tab.Event("change", "pCodigoEmpresa", "1;3-4").at("erros").empty());
}

TEST_F(THttpServer, TwoTabsPrintSideBySideWithoutMixing) {
  TTab A(*Server), B(*Server);
  A.Event("change", "pCodigoEmpresa", "1");
  B.Event("change", "pCodigoEmpresa", "2");
  auto RA = A.Post("imprimir", json::object());
  auto RB = B.Post("imprimir", json::object());
  ASSERT_TRUE(RA && RB);
  EXPECT_EQ(RA->status, 202);
  EXPECT_EQ(RB->status, 202);
  EXPECT_EQ(json::parse(RA->body).at("estado"), "imprimindo");
  const json PA = A.Await(), PB = B.Await();
  ASSERT_EQ(PA.at("estado"), "concluida") << PA.dump();
  ASSERT_EQ(PB.at("estado"), "concluida") << PB.dump();
  EXPECT_GT(PA.at("total").get<int>(), 0);
  EXPECT_EQ(PA.at("feitos"), PA.at("total"));
  const fs::path FileA = Dir / "a.pdf", FileB = Dir / "b.pdf";
  EXPECT_EQ(A.Pdf(FileA), "application/pdf");
  EXPECT_EQ(B.Pdf(FileB), "application/pdf");
  EXPECT_EQ(System("qpdf --check '" + FileA.string() + "'"), 0);
  EXPECT_EQ(System("qpdf --check '" + FileB.string() + "'"), 0);
  const std::string TextA = Output("pdftotext '" + FileA.string() + "' -"),
                    TextB = Output("pdftotext '" + FileB.string() + "' -");
  auto R = A.Get("empresas?busca=");
  const json Empresas = json::parse(R->body).at("itens");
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
  TServerTest Paused(Database, {"--pausar-em", "3"});
  TTab Tab(Paused);
  Tab.Event("change", "pTipoCons", "1;2;3;4;5;6;7;8;9;10;11;14");
  auto R = Tab.Post("imprimir", json::object());
  ASSERT_TRUE(R);
  ASSERT_EQ(R->status, 202);
  ASSERT_EQ(AwaitPause(fs::path(Paused.Dir) / Tab.Session / "pausa"), "pausa 3");
  auto Again = Tab.Post("imprimir", json::object());
  ASSERT_TRUE(Again);
  EXPECT_EQ(Again->status, 409) << "a second print of the same tab while the first runs";
  json P;
  // The progress line comes before the pause; the server reads it on a thread of its own.
  for (int I = 0; I < 6000 && (!P.is_object() || P.value("feitos", 0) < 2); ++I) {
    P = Tab.Progress();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(P.at("estado"), "imprimindo");
  EXPECT_EQ(P.at("feitos"), 2);
  EXPECT_EQ(P.at("total"), 240);
  EXPECT_TRUE(P.at("restantes").is_number());
  auto Stop = Tab.Post("parar", json::object());
  ASSERT_TRUE(Stop);
  EXPECT_EQ(Stop->status, 200);
  P = Tab.Await();
  ASSERT_EQ(P.at("estado"), "interrompida") << P.dump();
  EXPECT_EQ(P.at("feitos"), 2);
  ASSERT_EQ(P.at("pdf"), true);
  const fs::path InFile = Dir / "parcial.pdf";
  EXPECT_EQ(Tab.Pdf(InFile), "application/pdf");
  EXPECT_EQ(System("qpdf --check '" + InFile.string() + "'"), 0);
  EXPECT_GT(PagesOf(InFile), 0);
  auto Lower = Tab.Get("fichas.pdf?baixar=1");
  ASSERT_TRUE(Lower);
  EXPECT_EQ(Lower->get_header_value("Content-Disposition"), "attachment; filename=\"fichas-parcial.pdf\"");
  EXPECT_EQ(Paused.Shutdown(), 0);
}

TEST_F(THttpServer, ClosingTheTabStopsThePrintAndDeletesItsFiles) {
  TServerTest Paused(Database, {"--pausar-em", "3"});
  TTab Tab(Paused);
  ASSERT_EQ(Tab.Post("imprimir", json::object())->status, 202);
  const fs::path TabDir = fs::path(Paused.Dir) / Tab.Session;
  ASSERT_EQ(AwaitPause(TabDir / "pausa"), "pausa 3");
  auto R = Tab.Post("fechar", json::object());
  ASSERT_TRUE(R);
  EXPECT_EQ(R->status, 200);
  EXPECT_FALSE(fs::exists(TabDir));
  EXPECT_EQ(Tab.Get("progresso")->status, 403);
  EXPECT_EQ(Paused.Shutdown(), 0);
}

TEST_F(THttpServer, CtrlCStopsThePrintsAndDeletesTheTemporaries) {
  TServerTest Paused(Database, {"--pausar-em", "3"});
  TTab Tab(Paused);
  ASSERT_EQ(Tab.Post("imprimir", json::object())->status, 202);
  ASSERT_EQ(AwaitPause(fs::path(Paused.Dir) / Tab.Session / "pausa"), "pausa 3");
  EXPECT_EQ(Paused.Shutdown(), 0);
  EXPECT_FALSE(fs::exists(Paused.Dir));
}

// A server on another loopback address answers the name it was given, and still no other.
TEST_F(THttpServer, AServerOnAnotherAddressAnswersItsOwnName) {
  TServerTest Other(Database, {"--endereco", "127.0.0.2"});
  ASSERT_GT(Other.Port, 0);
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
  fs::copy_file(Database, Copy, fs::copy_options::overwrite_existing);
  TServerTest Other(Copy);
  ASSERT_GT(Other.Port, 0);
  TTab Tab(Other);
  fs::remove(Copy);
  auto R = Tab.Post("imprimir", json::object());
  ASSERT_TRUE(R);
  ASSERT_EQ(R->status, 202);
  const json P = Tab.Await();
  EXPECT_EQ(P.at("estado"), "erro");
  EXPECT_NE(P.at("mensagem").get<std::string>().find("banco de dados não encontrado"), std::string::npos) << P.dump();
  EXPECT_EQ(P.at("pdf"), false);
  EXPECT_EQ(Tab.Get("fichas.pdf")->status, 404);
  EXPECT_EQ(Other.Shutdown(), 0);
}

TEST_F(THttpServer, RefusesOtherOriginOtherHostAndNoToken) {
  TTab Tab(*Server);
  httplib::Client C("127.0.0.1", Server->Port);
  const std::string Own = "http://" + Server->Host();
  const std::string Event = "/api/sessao/" + Tab.Session + "/imprimir";
  const std::string Progress = "/api/sessao/" + Tab.Session + "/progresso";
  const std::string Port = std::to_string(Server->Port);
  // The token wrong in one character only, at either end; cut short or one character longer.
  auto Other = [](char C) { return C == 'a' ? 'b' : 'a'; };
  std::string LastWrong = Tab.Token, FirstWrong = Tab.Token;
  LastWrong.back() = Other(LastWrong.back());
  FirstWrong.front() = Other(FirstWrong.front());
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
  EXPECT_EQ(Large->status, 413);
}

}  // namespace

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

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Runs a command through the shell with its output thrown away and gives its exit code. A command
// ended by a signal gives -1, so comparing with 0 accepts a normal, successful exit and nothing
// else.
int Sistema(const std::string& ACmd) {
  const int Status = std::system((ACmd + " >/dev/null 2>&1").c_str());
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

// Collects what a command writes to standard output. The exit status is dropped and a failed popen
// gives an empty string, so callers judge by the text alone; PaginasDe, for one, reads empty text
// as failure.
std::string Saida(const std::string& ACmd) {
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
class TServidorTeste {
 public:
  // Starts the program with its standard output tied to a pipe and reads two lines from it, so
  // construction blocks until the server has announced itself. Port 0 lets the system choose a
  // free port, which is why it must be read back. If the exec fails, the child leaves with 127,
  // the reads meet end of file and Porta stays 0, which SetUp turns into a failure.
  explicit TServidorTeste(const fs::path& ABanco) {
    int Tubo[2];
    EXPECT_EQ(::pipe(Tubo), 0);
    FPid = ::fork();
    if (FPid == 0) {
      ::dup2(Tubo[1], 1);
      ::close(Tubo[0]);
      ::execl(FICHA_EXE_PATH, FICHA_EXE_PATH, "servidor", "--porta", "0", "--db", ABanco.c_str(), nullptr);
      ::_exit(127);
    }
    ::close(Tubo[1]);
    // The parent's copy of the write end must be closed by now: while it stayed open, a child that
    // died early would never produce end of file and fgets would wait forever.
    FSaida = ::fdopen(Tubo[0], "r");
    char Linha[1024];
    if (std::fgets(Linha, sizeof Linha, FSaida)) {
      const std::string L(Linha);
      const auto I = L.find("127.0.0.1:");
      if (I != std::string::npos) Porta = std::stoi(L.substr(I + 10));
    }
    if (std::fgets(Linha, sizeof Linha, FSaida)) {
      std::string L(Linha);
      // Lengths here are in bytes, so the accented letter counts the same in the prefix and in the
      // line. The final - 1 drops the newline fgets keeps.
      const std::string Prefixo = "Arquivos temporários em ";
      if (L.rfind(Prefixo, 0) == 0) Pasta = L.substr(Prefixo.size(), L.size() - Prefixo.size() - 1);
    }
  }
  ~TServidorTeste() { Encerrar(); }
  // SIGINT as Ctrl-C; the exit status, or -1 when the server had to be killed.
  int Encerrar() {
    // Stopping twice is allowed: once the child is reaped FPid is -1 and the stored status is
    // returned. A test may therefore stop the server itself and still have TearDown check the same
    // result.
    if (FPid <= 0) return FStatus;
    ::kill(FPid, SIGINT);
    int Status = 0;
    // Polls without blocking, 300 times 100 ms, which gives the server about 30 seconds to finish
    // before it is killed.
    for (int I = 0; I < 300; ++I) {
      if (::waitpid(FPid, &Status, WNOHANG) == FPid) {
        // Forgotten as soon as it is reaped, because the system may give the number to another
        // process and a later kill would hit that one.
        FPid = -1;
        std::fclose(FSaida);
        return FStatus = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(FPid, SIGKILL);
    ::waitpid(FPid, &Status, 0);
    FPid = -1;
    std::fclose(FSaida);
    // A killed server keeps -1, so the comparison with 0 in TearDown fails the test.
    return FStatus = -1;
  }
  // The port is part of the value: the same address with another port, or with none, is refused,
  // as the refusal table at the end shows.
  std::string Host() const { return "127.0.0.1:" + std::to_string(Porta); }
  int Porta = 0;
  std::string Pasta;

 private:
  pid_t FPid = -1;
  FILE* FSaida = nullptr;
  int FStatus = -1;
};

// One tab of the page.
class TAba {
 public:
  // Opens a session at once and keeps its id and token for the later calls, so the server's port
  // must already be known. A constructor cannot use the ASSERT macros, hence EXPECT and an early
  // return; with no answer, Status stays 0 and the strings stay empty.
  explicit TAba(const TServidorTeste& AServidor) : FHost(AServidor.Host()), FCliente("127.0.0.1", AServidor.Porta) {
    FCliente.set_read_timeout(30, 0);
    auto R = FCliente.Post("/api/sessao", {{"Origin", "http://" + FHost}}, "{}", "application/json");
    EXPECT_TRUE(R);
    if (!R) return;
    Status = R->status;
    Inicio = json::parse(R->body);
    // A missing key gives an empty string, so a refused session with a JSON body still builds the
    // object and the test can look at Status.
    Sessao = Inicio.value("sessao", "");
    Token = Inicio.value("token", "");
  }
  // Builds the path under this tab's session and sends both the origin and the token. The result
  // is handed back unchecked, so tests that expect a refusal use this and not Evento.
  httplib::Result Post(const std::string& ACaminho, const json& ACorpo) {
    return FCliente.Post(("/api/sessao/" + Sessao + "/" + ACaminho).c_str(),
                         {{"Origin", "http://" + FHost}, {"X-Ficha-Token", Token}}, ACorpo.dump(), "application/json");
  }
  httplib::Result Get(const std::string& ACaminho) {
    return FCliente.Get(("/api/sessao/" + Sessao + "/" + ACaminho).c_str(), {{"X-Ficha-Token", Token}});
  }
  // Sends one editor event and returns the form as the server answers it. Any status but 200 is
  // recorded as a failure, with the body as its message.
  json Evento(const std::string& ATipo, const std::string& ANome, const std::string& AValor) {
    auto R = Post("evento", {{"tipo", ATipo}, {"nome", ANome}, {"valor", AValor}});
    EXPECT_TRUE(R && R->status == 200) << (R ? R->body : "sem resposta");
    return R ? json::parse(R->body) : json();
  }
  json Progresso() {
    auto R = Get("progresso");
    return R && R->status == 200 ? json::parse(R->body) : json();
  }
  // Waits for the print to end (bounded); the last progress answer.
  json Aguardar() {
    json P;
    // At most 1200 rounds of 50 ms, about a minute plus the requests. When they run out the state
    // returned is still "imprimindo", which the caller's own comparison reports.
    for (int I = 0; I < 1200; ++I) {
      P = Progresso();
      if (P.value("estado", "") != "imprimindo") return P;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return P;
  }
  // Saves the PDF and returns its content type, or an empty string with no file written when the
  // answer is not 200. One comparison with "application/pdf" thus covers both. The temporary
  // stream closes at the end of its statement, so the file is complete before qpdf reads it.
  std::string Pdf(const fs::path& ADestino) {
    auto R = Get("fichas.pdf");
    if (!R || R->status != 200) return "";
    std::ofstream(ADestino, std::ios::binary) << R->body;
    return R->get_header_value("Content-Type");
  }
  httplib::Client& Cliente() { return FCliente; }
  int Status = 0;
  json Inicio;
  std::string Sessao, Token;

 private:
  std::string FHost;
  httplib::Client FCliente;
};

// Searches the groups in order and returns a copy of the first field with that name, so the result
// outlives a temporary form. A null value means the field is absent.
json CampoDe(const json& AFormulario, const std::string& ANome) {
  for (const json& G : AFormulario.at("grupos"))
    for (const json& C : G.at("campos"))
      if (C.at("nome") == ANome) return C;
  return json();
}

int PaginasDe(const fs::path& APdf) {
  const std::string S = Saida("qpdf --show-npages '" + APdf.string() + "' 2>/dev/null");
  return S.empty() ? -1 : std::stoi(S);
}

// The demo database is built once for the suite, with a fixed seed, and shared; the server is
// started anew for each test, so sessions and prints do not carry over.
class TServidorHttp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id keeps test programs running at the same time out of each other's folders.
    Pasta = fs::temp_directory_path() / ("ficha_servidor_" + std::to_string(::getpid()));
    fs::create_directories(Pasta);
    Banco = Pasta / "demo.db";
    ASSERT_EQ(Sistema(std::string(FICHA_EXE_PATH) + " demo --funcionarios 240 --semente 5 -o '" + Banco.string() + "'"), 0);
  }
  static void TearDownTestSuite() { fs::remove_all(Pasta); }
  void SetUp() override {
    Servidor = std::make_unique<TServidorTeste>(Banco);
    ASSERT_GT(Servidor->Porta, 0);
    ASSERT_FALSE(Servidor->Pasta.empty());
  }
  void TearDown() override {
    if (Servidor) {
      // Every test of this fixture also checks that the server ends with 0 on SIGINT, including
      // those that have already stopped it.
      EXPECT_EQ(Servidor->Encerrar(), 0);
    }
  }
  static inline fs::path Pasta, Banco;
  std::unique_ptr<TServidorTeste> Servidor;
};

TEST_F(TServidorHttp, SessaoEntregaOFormularioDoRelatorio) {
  TAba Aba(*Servidor);
  ASSERT_EQ(Aba.Status, 201);
  EXPECT_EQ(Aba.Token.size(), 64u);
  const json& F = Aba.Inicio.at("formulario");
  const json Historicos = CampoDe(F, "pTipoCons");
  EXPECT_EQ(Historicos.at("editor"), "checklist");
  EXPECT_EQ(Historicos.at("texto"), "1;2;3;4;5;6;7;8;9;10;11;14");
  // The default text lists 1 to 11 and 14, which makes the same 12 entries.
  EXPECT_EQ(Historicos.at("opcoes").size(), 12u);
  EXPECT_EQ(CampoDe(F, "pCodigoEmpresa").at("seletor"), "empresas");
  EXPECT_EQ(CampoDe(F, "pImprimeObserv").at("habilitado"), true);
  EXPECT_TRUE(CampoDe(F, "pNomePai").is_null()) << "fields the record writes are not options";
  auto R = Aba.Get("empresas?busca=");
  ASSERT_TRUE(R);
  EXPECT_EQ(json::parse(R->body).at("itens").size(), 4u);
}

TEST_F(TServidorHttp, AObservacaoSegueAEscolhaDosHistoricos) {
  TAba Aba(*Servidor);
  // The option is enabled exactly when 9 is one of the entries. "1;19" holds the digit 9 but not
  // the entry, so matching by substring would fail here.
  const struct {
    const char* Historicos;
    bool Habilitada;
  } Casos[] = {{"1;2", false}, {"1;9", true}, {"1;19", false}, {"9", true}, {"", false}, {"10;11;14", false}};
  for (const auto& C : Casos) {
    const json F = Aba.Evento("change", "pTipoCons", C.Historicos);
    EXPECT_EQ(CampoDe(F, "pImprimeObserv").at("habilitado"), C.Habilitada) << C.Historicos;
    EXPECT_EQ(CampoDe(F, "pTipoCons").at("valor"), C.Historicos);
    EXPECT_EQ(CampoDe(F, "pImprimeObserv").at("valor"), "1") << "the handler only enables, never writes";
  }
  // Entering and leaving an editor, and a change of another option, leave the state alone.
  Aba.Evento("change", "pTipoCons", "1");
  EXPECT_EQ(CampoDe(Aba.Evento("enter", "pTipoCons", ""), "pImprimeObserv").at("habilitado"), false);
  EXPECT_EQ(CampoDe(Aba.Evento("change", "pImprimirRodape", "1"), "pImprimeObserv").at("habilitado"), false);
  EXPECT_EQ(CampoDe(Aba.Evento("exit", "pTipoCons", ""), "pImprimeObserv").at("habilitado"), false);
  auto R = Aba.Post("evento", {{"tipo", "change"}, {"nome", "pNaoExiste"}, {"valor", "1"}});
  ASSERT_TRUE(R);
  EXPECT_EQ(R->status, 404);
}

TEST_F(TServidorHttp, ValorInvalidoApareceNoCampoENadaEImpresso) {
  TAba Aba(*Servidor);
  const struct {
    const char* Nome;
    const char* Valor;
  } Casos[] = {{"pCodigoEmpresa", "1;x"}, {"pCodigoFuncContr", "3-"}, {"pImprimirRodape", "7"},
               {"pTipoCons", "1;12"}, {"pListarHistorico", "sim"}, {"pTipoGRCSCHeck", "6"}};
  for (const auto& C : Casos) {
    // An invalid value is still answered with 200 and listed under "erros"; it is the print
    // request that is refused, with 422.
    const json F = Aba.Evento("change", C.Nome, C.Valor);
    EXPECT_TRUE(F.at("erros").contains(C.Nome)) << C.Nome << "=" << C.Valor;
    auto R = Aba.Post("imprimir", json::object());
    ASSERT_TRUE(R);
    EXPECT_EQ(R->status, 422) << C.Nome;
    EXPECT_TRUE(json::parse(R->body).at("erros").contains(C.Nome));
    EXPECT_EQ(Aba.Progresso().at("estado"), "ociosa");
    // Puts the starting value back, so the next case has one bad field and the last check can
    // expect no errors at all.
    Aba.Evento("change", C.Nome, CampoDe(Aba.Inicio.at("formulario"), C.Nome).at("valor"));
  }
  EXPECT_TRUE(Aba.Evento("change", "pCodigoEmpresa", "1;3-4").at("erros").empty());
}

TEST_F(TServidorHttp, DuasAbasImprimemLadoALadoSemMisturar) {
  TAba A(*Servidor), B(*Servidor);
  A.Evento("change", "pCodigoEmpresa", "1");
  B.Evento("change", "pCodigoEmpresa", "2");
  // Both prints are requested before either is awaited, so that they can overlap.
  auto RA = A.Post("imprimir", json::object());
  auto RB = B.Post("imprimir", json::object());
  ASSERT_TRUE(RA && RB);
  EXPECT_EQ(RA->status, 202);
  EXPECT_EQ(RB->status, 202);
  EXPECT_EQ(json::parse(RA->body).at("estado"), "imprimindo");
  const json PA = A.Aguardar(), PB = B.Aguardar();
  ASSERT_EQ(PA.at("estado"), "concluida") << PA.dump();
  ASSERT_EQ(PB.at("estado"), "concluida") << PB.dump();
  EXPECT_GT(PA.at("total").get<int>(), 0);
  EXPECT_EQ(PA.at("feitos"), PA.at("total"));
  const fs::path ArqA = Pasta / "a.pdf", ArqB = Pasta / "b.pdf";
  EXPECT_EQ(A.Pdf(ArqA), "application/pdf");
  EXPECT_EQ(B.Pdf(ArqB), "application/pdf");
  EXPECT_EQ(Sistema("qpdf --check '" + ArqA.string() + "'"), 0);
  EXPECT_EQ(Sistema("qpdf --check '" + ArqB.string() + "'"), 0);
  const std::string TextoA = Saida("pdftotext '" + ArqA.string() + "' -"), TextoB = Saida("pdftotext '" + ArqB.string() + "' -");
  auto R = A.Get("empresas?busca=");
  const json Empresas = json::parse(R->body).at("itens");
  // The first two rows are taken as companies 1 and 2, the codes chosen above, with the name in
  // the second column. Each PDF must hold its own name and not the other's.
  const std::string Nome1 = Empresas.at(0).at(1), Nome2 = Empresas.at(1).at(1);
  EXPECT_NE(TextoA.find(Nome1), std::string::npos);
  EXPECT_EQ(TextoA.find(Nome2), std::string::npos);
  EXPECT_NE(TextoB.find(Nome2), std::string::npos);
  EXPECT_EQ(TextoB.find(Nome1), std::string::npos);
  // The same PDF, offered for download.
  auto Baixar = A.Get("fichas.pdf?baixar=1");
  ASSERT_TRUE(Baixar);
  EXPECT_EQ(Baixar->get_header_value("Content-Disposition"), "attachment; filename=\"fichas.pdf\"");
}

TEST_F(TServidorHttp, PararGuardaOPdfParcial) {
  TAba Aba(*Servidor);
  Aba.Evento("change", "pTipoCons", "1;2;3;4;5;6;7;8;9;10;11;14");
  auto R = Aba.Post("imprimir", json::object());
  ASSERT_TRUE(R);
  ASSERT_EQ(R->status, 202);
  json P;
  // Waits up to about 10 seconds for the first finished record, so the stop comes when there is
  // something to keep, and leaves early if the print ends.
  for (int I = 0; I < 2000; ++I) {
    P = Aba.Progresso();
    if (P.at("feitos").get<int>() > 0 || P.at("estado") != "imprimindo") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Stopping proves nothing once the print has ended, so the test goes no further in that case.
  ASSERT_EQ(P.at("estado"), "imprimindo");
  // No company was chosen, so the total is the 240 employees the demo database was created with.
  EXPECT_EQ(P.at("total"), 240);
  EXPECT_TRUE(P.at("restantes").is_number());
  auto Parar = Aba.Post("parar", json::object());
  ASSERT_TRUE(Parar);
  EXPECT_EQ(Parar->status, 200);
  P = Aba.Aguardar();
  ASSERT_EQ(P.at("estado"), "interrompida") << P.dump();
  EXPECT_LT(P.at("feitos").get<int>(), 240);
  ASSERT_EQ(P.at("pdf"), true);
  const fs::path Arq = Pasta / "parcial.pdf";
  EXPECT_EQ(Aba.Pdf(Arq), "application/pdf");
  EXPECT_EQ(Sistema("qpdf --check '" + Arq.string() + "'"), 0);
  EXPECT_GT(PaginasDe(Arq), 0);
  auto Baixar = Aba.Get("fichas.pdf?baixar=1");
  ASSERT_TRUE(Baixar);
  EXPECT_EQ(Baixar->get_header_value("Content-Disposition"), "attachment; filename=\"fichas-parcial.pdf\"");
}

TEST_F(TServidorHttp, FecharAAbaParaAImpressaoEApagaSeusArquivos) {
  TAba Aba(*Servidor);
  ASSERT_EQ(Aba.Post("imprimir", json::object())->status, 202);
  const fs::path PastaDaAba = fs::path(Servidor->Pasta) / Aba.Sessao;
  EXPECT_TRUE(fs::exists(PastaDaAba));
  auto R = Aba.Post("fechar", json::object());
  ASSERT_TRUE(R);
  EXPECT_EQ(R->status, 200);
  // Checked right after the answer, so the server must have removed the folder before replying to
  // "fechar".
  EXPECT_FALSE(fs::exists(PastaDaAba));
  // A closed session is answered like a wrong token, with 403 and not 404.
  EXPECT_EQ(Aba.Get("progresso")->status, 403);
}

TEST_F(TServidorHttp, CtrlCParaAsImpressoesEApagaOsTemporarios) {
  TAba Aba(*Servidor);
  ASSERT_EQ(Aba.Post("imprimir", json::object())->status, 202);
  ASSERT_TRUE(fs::exists(Servidor->Pasta));
  EXPECT_EQ(Servidor->Encerrar(), 0);
  EXPECT_FALSE(fs::exists(Servidor->Pasta));
}

TEST_F(TServidorHttp, FalhaDaImpressaoApareceComAMensagemDoPrograma) {
  // The prints open the database again; one that has gone makes the child fail with its line.
  const fs::path Copia = Pasta / ("sumira-" + std::to_string(::getpid()) + ".db");
  fs::copy_file(Banco, Copia, fs::copy_options::overwrite_existing);
  TServidorTeste Outro(Copia);
  ASSERT_GT(Outro.Porta, 0);
  TAba Aba(Outro);
  // Removed after the session is open: the form loads normally and the failure belongs to the
  // print. The request itself still gets 202, and the error shows up in the progress answer.
  fs::remove(Copia);
  auto R = Aba.Post("imprimir", json::object());
  ASSERT_TRUE(R);
  ASSERT_EQ(R->status, 202);
  const json P = Aba.Aguardar();
  EXPECT_EQ(P.at("estado"), "erro");
  EXPECT_NE(P.at("mensagem").get<std::string>().find("banco de dados não encontrado"), std::string::npos) << P.dump();
  EXPECT_EQ(P.at("pdf"), false);
  EXPECT_EQ(Aba.Get("fichas.pdf")->status, 404);
  // A failed print must not change the server's own exit status.
  EXPECT_EQ(Outro.Encerrar(), 0);
}

TEST_F(TServidorHttp, RecusaOutraOrigemOutroHostESemToken) {
  TAba Aba(*Servidor);
  // A bare client that adds no origin or token, so a row's headers are the ones under test.
  httplib::Client C("127.0.0.1", Servidor->Porta);
  const std::string Proprio = "http://" + Servidor->Host();
  // Points at the print call, so a request wrongly let through would start a print and show in the
  // progress check after the loop.
  const std::string Evento = "/api/sessao/" + Aba.Sessao + "/imprimir";
  // The rows vary origin, host, token and path one case at a time. The two that expect 200 show
  // that the page itself is still served to a client without a token.
  const struct {
    const char* Caso;
    std::string Metodo, Caminho;
    httplib::Headers Cabecalhos;
    int Esperado;
  } Casos[] = {
      {"outra origem cria sessão", "POST", "/api/sessao", {{"Origin", "http://exemplo.invalid"}}, 403},
      {"POST sem origem", "POST", "/api/sessao", {}, 403},
      {"origem com outra porta", "POST", "/api/sessao", {{"Origin", "http://127.0.0.1:1"}}, 403},
      {"nome religado a 127.0.0.1", "GET", "/", {{"Host", "atacante.invalid:" + std::to_string(Servidor->Porta)}}, 403},
      {"host sem a porta", "GET", "/", {{"Host", "127.0.0.1"}}, 403},
      {"sem token", "POST", Evento, {{"Origin", Proprio}}, 403},
      {"token de outra sessão", "POST", Evento, {{"Origin", Proprio}, {"X-Ficha-Token", std::string(64, 'a')}}, 403},
      {"outra origem com token", "POST", Evento, {{"Origin", "http://exemplo.invalid"}, {"X-Ficha-Token", Aba.Token}}, 403},
      {"arquivo fora da página", "GET", "/../../etc/passwd", {}, 404},
      {"fonte do servidor", "GET", "/Servidor.cpp", {}, 404},
      {"página", "GET", "/", {}, 200},
      {"script da página", "GET", "/ficha.js", {}, 200},
  };
  for (const auto& K : Casos) {
    auto R = K.Metodo == "GET" ? C.Get(K.Caminho.c_str(), K.Cabecalhos)
                               : C.Post(K.Caminho.c_str(), K.Cabecalhos, "{}", "application/json");
    ASSERT_TRUE(R) << K.Caso;
    EXPECT_EQ(R->status, K.Esperado) << K.Caso;
  }
  EXPECT_EQ(Aba.Progresso().at("estado"), "ociosa") << "no refused call started a print";
  // A body over the limit is refused before it reaches a handler.
  auto Grande = Aba.Post("evento", {{"tipo", "change"}, {"nome", "pCodigoEmpresa"}, {"valor", std::string(100000, '1')}});
  ASSERT_TRUE(Grande);
  EXPECT_EQ(Grande->status, 413);
}

}  // namespace

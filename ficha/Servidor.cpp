// The form server. Every answer comes from this program's own embedded files or the JSON API; no
// path of a request reaches the file system. A request must name this server in Host (a page of
// another site that rebinds its name to 127.0.0.1 is refused), a request that says where it
// comes from (Origin) must come from this server's page, and everything under a session needs
// that session's token, which only the page that opened the session holds.
#include "Servidor.h"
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
#include "Formulario.h"
#include "ImpressaoFilho.h"
#include "Pagina.h"
#include "Plugin.h"
#include "host/dados/Conexao.h"
#include "host/dados/SQL.h"
#include "host/rtl/SysUtils.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Handed to httplib in Rotas as the limit for a request body, 65536 bytes.
constexpr std::size_t LimiteCorpo = 64 * 1024;
// Since a session has no more than one print running, this is also the ceiling for simultaneous
// child processes.
constexpr std::size_t LimiteSessoes = 32;
// A tab that stopped asking (closed without its farewell, machine asleep) loses its session and
// its print; the page asks every few seconds, and more often while it prints.
constexpr auto ValidadeSessao = std::chrono::seconds(90);

// Twelve bytes give 24 digits for an Id and 32 bytes give 64 for a Token. The digits fit the route
// patterns and need no escaping in a path or URL. If the source cannot supply all bytes, it throws
// and no session is created.
std::string Aleatorio(std::size_t ABytes) {
  std::ifstream In("/dev/urandom", std::ios::binary);
  std::string Bytes(ABytes, '\0');
  if (!In.read(Bytes.data(), static_cast<std::streamsize>(ABytes))) throw Exception("não foi possível ler /dev/urandom");
  static const char* const Hex = "0123456789abcdef";
  std::string R;
  // Each byte yields two digits, upper four bits first: 0x3F gives '3' and 'f'. The unsigned type
  // matters, since shifting a negative char would give a negative index.
  for (unsigned char C : Bytes) {
    R += Hex[C >> 4];
    R += Hex[C & 15];
  }
  return R;
}

// XOR leaves a nonzero bit wherever two characters differ, and D collects them all. The loop runs
// to the end even after a difference, so response times do not help to guess a token character by
// character.
bool IguaisEmTempoConstante(const std::string& A, const std::string& B) {
  if (A.size() != B.size()) return false;
  unsigned char D = 0;
  for (std::size_t I = 0; I < A.size(); ++I) D |= static_cast<unsigned char>(A[I] ^ B[I]);
  return D == 0;
}

// Used only to decide on the warning in Executar. Any text beginning with "127." qualifies,
// because the whole 127 block is loopback.
bool EhLoopback(const std::string& AEndereco) {
  return AEndereco == "127.0.0.1" || AEndereco == "localhost" || AEndereco == "::1" ||
         AEndereco.rfind("127.", 0) == 0;
}

// A host name of the Host header made only of digits and dots, or in brackets: an address typed
// by the person, which no other site can make the browser send for its own pages.
bool EhEnderecoLiteral(const std::string& AHost) {
  if (AHost.empty()) return false;
  // For bracketed text only the ends are looked at: [fe80::1] passes and a missing closing bracket
  // fails.
  if (AHost.front() == '[') return AHost.back() == ']';
  for (char C : AHost)
    if (!(std::isdigit(static_cast<unsigned char>(C)) || C == '.')) return false;
  return true;
}

// What the server keeps for one tab. Trava protects the form, the print, the counter and Visto;
// the three texts are filled in before the session is published and not changed later, which is
// why SessaoDoPedido may compare the token without locking. Visto starts at creation, so a tab
// that never asks anything expires too.
struct TSessao {
  std::string Id, Token, Pasta;
  std::mutex Trava;
  std::unique_ptr<TFormularioWeb> Formulario;
  std::unique_ptr<TImpressaoFilho> Impressao;
  int Impressoes = 0;
  std::chrono::steady_clock::time_point Visto = std::chrono::steady_clock::now();
};

// Translates the state into the word sent as "estado"; clients of the API see these texts. The
// return after the switch answers for a value that matches no case.
const char* NomeEstado(TEstadoImpressao E) {
  switch (E) {
    case TEstadoImpressao::Imprimindo: return "imprimindo";
    case TEstadoImpressao::Concluida: return "concluida";
    case TEstadoImpressao::Interrompida: return "interrompida";
    case TEstadoImpressao::Erro: return "erro";
  }
  return "erro";
}

// Requests arrive on several httplib threads at once, so each shared thing has its lock:
// FTravaSessoes for the map, Trava for a session, FTravaConexao for the connection. A request
// copies the session's pointer under the map's lock, releases it and only then locks the session.
// Keep that order, so that a session busy with a slow query does not stop the other tabs.
class TServidor {
 public:
  explicit TServidor(const TOpcoesServidor& AOpcoes);
  ~TServidor();
  int Executar();

 private:
  void Rotas();
  bool HostPermitido(const std::string& AHost) const;
  void Responder(httplib::Response& R, int AStatus, const json& J);
  std::shared_ptr<TSessao> SessaoDoPedido(const httplib::Request& Q, httplib::Response& R);
  void Com(const httplib::Request& Q, httplib::Response& R, const std::function<void(TSessao&)>& AFazer);
  json Progresso(TSessao& S);
  void Imprimir(TSessao& S, httplib::Response& R);
  json Listar(const std::string& ASql, const std::vector<std::string>& AValores, int AColunas);
  void Limpeza();
  void Descartar(std::shared_ptr<TSessao> S);

  TOpcoesServidor FOp;
  std::string FDefinicaoArquivo;
  TDefinicaoRelatorio FDefinicao;
  TApresentacao FApresentacao;
  // Members are destroyed in reverse order, so the plug-in outlives the sessions, whose forms are
  // created from its class.
  std::unique_ptr<TPlugin> FPlugin;
  std::unique_ptr<TConexao> FConexao;
  std::mutex FTravaConexao;
  std::string FPasta;
  // Zero until Executar has bound the socket; from then on it is the real port, against which
  // HostPermitido checks each request.
  int FPorta = 0;
  httplib::Server FHttp;
  std::mutex FTravaSessoes;
  std::map<std::string, std::shared_ptr<TSessao>> FSessoes;
  // Read in the loop of Limpeza and written by two other threads without a lock, hence atomic.
  std::atomic<bool> FEncerrando{false};
  std::mutex FTravaLimpeza;
  std::condition_variable FAcordarLimpeza;
};

// Prepares what all sessions share. Any failure throws here, before a port is opened. FDefinicao
// must be loaded first, because the presentation is read against it.
TServidor::TServidor(const TOpcoesServidor& AOpcoes) : FOp(AOpcoes) {
  const fs::path Fontes(FOp.Impressao.PastaFontes);
  FDefinicaoArquivo = FOp.Impressao.Definicao.empty() ? (Fontes / "reports" / "FichaRegPaisagem.report.json").string()
                                                       : FOp.Impressao.Definicao;
  FDefinicao = CarregarDefinicao(FDefinicaoArquivo);
  std::string Apresentacao = FDefinicaoArquivo;
  const std::string Sufixo = ".report.json";
  // The form description sits beside the report: X.report.json leads to X.form.json. A definition
  // named X.json does not have the suffix and leads to X.json.form.json.
  if (Apresentacao.size() > Sufixo.size() && Apresentacao.compare(Apresentacao.size() - Sufixo.size(), Sufixo.size(), Sufixo) == 0)
    Apresentacao.resize(Apresentacao.size() - Sufixo.size());
  FApresentacao = CarregarApresentacao(Apresentacao + ".form.json", FDefinicao);
  FPlugin = std::make_unique<TPlugin>(FOp.Impressao.Plugin);
  if (FPlugin->ClassDll() == nullptr) throw Exception("o plug-in não informou sua classe de relatório");
  // Checked before opening so that a mistyped path is reported by name.
  if (!fs::exists(FOp.Impressao.Banco)) throw Exception("banco de dados não encontrado: " + FOp.Impressao.Banco);
  FConexao = TConexao::AbrirSQLite(FOp.Impressao.Banco, false);
  // A template for mkdtemp, which writes the final name over the X characters, creates the folder
  // and gives access to its owner only. Creating it last means a constructor that throws earlier
  // has nothing to remove.
  std::string Modelo = (fs::temp_directory_path() / "ficha-servidor-XXXXXX").string();
  if (::mkdtemp(Modelo.data()) == nullptr) throw Exception("não foi possível criar a pasta temporária");
  FPasta = Modelo;
}

// Empties the map under its lock, then works on the local copy. By now Executar has joined its
// threads.
TServidor::~TServidor() {
  std::map<std::string, std::shared_ptr<TSessao>> Todas;
  {
    std::lock_guard<std::mutex> L(FTravaSessoes);
    Todas.swap(FSessoes);
  }
  // Every print is asked to stop at once, then each is waited for.
  for (auto& [Id, S] : Todas) {
    std::lock_guard<std::mutex> L(S->Trava);
    if (S->Impressao) S->Impressao->Parar();
  }
  // Descartar waits for each print. As all have been asked to stop already, the waits overlap
  // instead of adding up.
  for (auto& [Id, S] : Todas) Descartar(S);
  std::error_code E;
  // The error code form does not throw, and an exception leaving a destructor would end the
  // program.
  fs::remove_all(FPasta, E);
}

// Splits off the port from the end, which also works for IPv6 names containing colons: [::1]:8080
// gives [::1]. Text that does not end in the bound port, or has nothing before it, is refused.
bool TServidor::HostPermitido(const std::string& AHostPorta) const {
  const std::string Porta = ":" + std::to_string(FPorta);
  if (AHostPorta.size() <= Porta.size() || AHostPorta.compare(AHostPorta.size() - Porta.size(), Porta.size(), Porta) != 0)
    return false;
  const std::string Host = LowerCase(AHostPorta.substr(0, AHostPorta.size() - Porta.size()));
  if (Host == "localhost" || Host == "127.0.0.1" || Host == "[::1]") return true;
  // The configured address is accepted bare or in brackets, because an IPv6 address is configured
  // as ::1 but arrives in Host as [::1].
  if (Host == LowerCase(FOp.Endereco) || Host == "[" + LowerCase(FOp.Endereco) + "]") return true;
  // Listening on every interface: the person reaches it by one of this machine's addresses.
  return (FOp.Endereco == "0.0.0.0" || FOp.Endereco == "::") && EhEnderecoLiteral(Host);
}

void TServidor::Responder(httplib::Response& R, int AStatus, const json& J) {
  R.status = AStatus;
  // Text that is not valid UTF-8 would make dump throw by default; with "replace" the answer still
  // goes out, with a substitute character in its place.
  R.set_content(J.dump(-1, ' ', false, json::error_handler_t::replace), "application/json; charset=utf-8");
}

// On failure it has already written the 403, so null tells the caller to leave the response alone.
// The null test comes first, since there is no token to compare for an unknown Id.
std::shared_ptr<TSessao> TServidor::SessaoDoPedido(const httplib::Request& Q, httplib::Response& R) {
  std::shared_ptr<TSessao> S;
  {
    std::lock_guard<std::mutex> L(FTravaSessoes);
    auto It = FSessoes.find(Q.matches[1].str());
    if (It != FSessoes.end()) S = It->second;
  }
  // The header wins when both are present. The parameter is for addresses the browser loads by
  // itself, where a script cannot add headers.
  const std::string Token = Q.has_header("X-Ficha-Token") ? Q.get_header_value("X-Ficha-Token") : Q.get_param_value("token");
  if (S == nullptr || !IguaisEmTempoConstante(Token, S->Token)) {
    Responder(R, 403, {{"erro", "Sessão inválida ou expirada. Recarregue a página."}});
    return nullptr;
  }
  return S;
}

// Common frame of the session routes: find, lock, mark as seen, run, turn exceptions into answers.
// The lock lasts for the whole action, so an event and a print of the same tab cannot overlap.
void TServidor::Com(const httplib::Request& Q, httplib::Response& R, const std::function<void(TSessao&)>& AFazer) {
  std::shared_ptr<TSessao> S = SessaoDoPedido(Q, R);
  if (S == nullptr) return;
  std::lock_guard<std::mutex> L(S->Trava);
  // Counts as a sign of life only after the token was accepted; Limpeza measures the 90 seconds
  // from here.
  S->Visto = std::chrono::steady_clock::now();
  // The order of the handlers matters: json::exception derives from std::exception, so the general
  // handler must stay last.
  try {
    AFazer(*S);
  } catch (const ENotFound& E) {
    Responder(R, 404, {{"erro", E.Message()}});
  } catch (const json::exception& E) {
    Responder(R, 400, {{"erro", std::string("pedido inválido: ") + E.what()}});
  } catch (const std::exception& E) {
    Responder(R, 400, {{"erro", E.what()}});
  }
}

// Needs the session locked by the caller. A session without a print answers just "ociosa", without
// the counters.
json TServidor::Progresso(TSessao& S) {
  if (!S.Impressao) return {{"estado", "ociosa"}};
  const TSituacaoImpressao Si = S.Impressao->Situacao();
  json J = {{"estado", NomeEstado(Si.Estado)},
            {"impressao", S.Impressoes},
            {"feitos", Si.Feitos},
            {"total", Si.Total},
            {"decorridos", Si.Decorridos},
            {"parando", Si.PararPedido && Si.Estado == TEstadoImpressao::Imprimindo},
            {"pdf", Si.TemPdf},
            {"mensagem", Si.Mensagem}};
  J["restantes"] = Si.Restantes >= 0 ? json(Si.Restantes) : json(nullptr);
  return J;
}

// Checks first, then clears away the previous print, then starts the child. A refused request
// therefore leaves the previous PDF available.
void TServidor::Imprimir(TSessao& S, httplib::Response& R) {
  if (S.Impressao && S.Impressao->Situacao().Estado == TEstadoImpressao::Imprimindo) {
    Responder(R, 409, {{"erro", "Já há uma impressão em andamento nesta página."}});
    return;
  }
  const std::map<std::string, std::string> Erros = S.Formulario->Validar();
  if (!Erros.empty()) {
    Responder(R, 422, {{"erros", Erros}});
    return;
  }
  // Done before the files are deleted, so that the previous print is finished with the folder.
  S.Impressao.reset();  // its files go with the next names
  std::error_code E;
  // If the folder cannot be listed, the error code makes the loop run zero times instead of
  // throwing.
  for (const auto& Antigo : fs::directory_iterator(S.Pasta, E)) fs::remove_all(Antigo.path(), E);
  // Counts up even though the folder was emptied: the second print writes fichas-2.pdf, and
  // "impressao" in the progress answer distinguishes it from the first.
  ++S.Impressoes;
  const std::string Pdf = (fs::path(S.Pasta) / ("fichas-" + std::to_string(S.Impressoes) + ".pdf")).string();
  // One process per print: the server may run a print for every open tab at once.
  std::vector<std::string> Args = {FOp.Programa, "--processos", "1", "--db", FOp.Impressao.Banco, "--plugin",
                                   FOp.Impressao.Plugin, "--relatorio", FDefinicaoArquivo, "-o", Pdf, "--progress-fd", "3"};
  // A field named X with value "1 2" becomes the two arguments --param and X=1 2; the space stays
  // inside the second.
  for (const auto& [Nome, Valor] : S.Formulario->Valores()) {
    Args.push_back("--param");
    Args.push_back(Nome + "=" + Valor);
  }
  // Args are moved in, so they must not be used afterwards. The child reports on descriptor 3, as
  // its arguments say, and has to receive it open.
  S.Impressao = std::make_unique<TImpressaoFilho>(std::move(Args), Pdf, (fs::path(S.Pasta) / "erros.txt").string());
  Responder(R, 202, Progresso(S));
}

// Reads all rows into memory before releasing the connection, which suits queries limited to 50
// rows. Cells are sent as text whatever their column type.
json TServidor::Listar(const std::string& ASql, const std::vector<std::string>& AValores, int AColunas) {
  std::lock_guard<std::mutex> L(FTravaConexao);
  std::shared_ptr<ISqlStatement> C = FConexao->Preparar(ASql, true);
  // Binds the I-th value to the I-th listed name. A query without parameters binds nothing; one
  // with more names than values throws from at(), which Com turns into a 400.
  for (std::size_t I = 0; I < C->ParamNames().size(); ++I) C->Bind(static_cast<int>(I), Variant(AValores.at(I)));
  C->Execute();
  json Linhas = json::array();
  while (C->Fetch()) {
    json Linha = json::array();
    for (int I = 0; I < AColunas; ++I) Linha.push_back(C->ColumnValue(I).AsString());
    Linhas.push_back(Linha);
  }
  return Linhas;
}

// Expects a session no longer in the map and not locked by the calling thread, which would
// otherwise wait for itself. Taking the pointer by value keeps the session alive until the folder
// is gone.
void TServidor::Descartar(std::shared_ptr<TSessao> S) {
  std::lock_guard<std::mutex> L(S->Trava);
  S->Impressao.reset();
  std::error_code E;
  fs::remove_all(S->Pasta, E);
}

// Loops until shutdown, looking for tabs that went silent. Expired sessions are gathered under the
// map's lock and ended after it is released, because ending a print may take time.
void TServidor::Limpeza() {
  std::unique_lock<std::mutex> Espera(FTravaLimpeza);
  while (!FEncerrando) {
    // Returns on a notification or after one second. A notification missed between the test above
    // and this wait thus delays shutdown by about a second at most.
    FAcordarLimpeza.wait_for(Espera, std::chrono::seconds(1));
    std::vector<std::shared_ptr<TSessao>> Vencidas;
    {
      std::lock_guard<std::mutex> L(FTravaSessoes);
      const auto Agora = std::chrono::steady_clock::now();
      for (auto It = FSessoes.begin(); It != FSessoes.end();) {
        // Only tries the lock: a session in use is not silent, and waiting would freeze the map
        // for all tabs.
        std::unique_lock<std::mutex> LS(It->second->Trava, std::try_to_lock);
        if (LS.owns_lock() && Agora - It->second->Visto > ValidadeSessao) {
          // This copy keeps the session, and the mutex that LS still holds, alive after the erase.
          Vencidas.push_back(It->second);
          It = FSessoes.erase(It);
        } else {
          ++It;
        }
      }
    }
    for (auto& S : Vencidas) Descartar(S);
  }
}

// Registers the handlers; Executar calls it before listening, so no request can arrive at a half
// configured server.
void TServidor::Rotas() {
  FHttp.set_payload_max_length(LimiteCorpo);
  FHttp.set_keep_alive_timeout(2);
  FHttp.set_read_timeout(10, 0);
  FHttp.set_write_timeout(30, 0);

  // Gatekeeper for all routes, the embedded files included: returning Handled ends the request
  // with the answer already set, Unhandled lets the route run. Headers are set before the checks
  // so that a refusal has them as well.
  FHttp.set_pre_routing_handler([this](const httplib::Request& Q, httplib::Response& R) {
    R.set_header("X-Content-Type-Options", "nosniff");
    R.set_header("Referrer-Policy", "no-referrer");
    R.set_header("X-Frame-Options", "DENY");
    R.set_header("Cache-Control", "no-store");
    R.set_header("Content-Security-Policy",
                 "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; img-src 'self'; "
                 "frame-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'none'");
    if (!HostPermitido(Q.get_header_value("Host"))) {
      Responder(R, 403, {{"erro", "Host não permitido"}});
      return httplib::Server::HandlerResponse::Handled;
    }
    // GET and HEAD may come without Origin, but a POST may not: the missing header reads as empty
    // text, which differs from any expected origin.
    const bool Muda = Q.method != "GET" && Q.method != "HEAD";
    if (Q.has_header("Origin") || Muda) {
      const std::string Origem = Q.get_header_value("Origin");
      if (Origem != "http://" + Q.get_header_value("Host")) {
        Responder(R, 403, {{"erro", "Origem não permitida"}});
        return httplib::Server::HandlerResponse::Handled;
      }
    }
    if (Q.body.size() > LimiteCorpo) {
      Responder(R, 413, {{"erro", "Pedido grande demais"}});
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  // Returns a handler bound to one name. The captured view does not own its text, which is fine
  // for the literals below but not for a temporary string.
  auto Arquivo = [](std::string_view ANome) {
    return [ANome](const httplib::Request&, httplib::Response& R) {
      const TArquivoEmbutido* A = ArquivoEmbutido(ANome);
      R.set_content(A->Conteudo.data(), A->Conteudo.size(), std::string(A->Tipo).c_str());
    };
  };
  FHttp.Get("/", Arquivo("index.html"));
  FHttp.Get("/ficha.css", Arquivo("ficha.css"));
  FHttp.Get("/ficha.js", Arquivo("ficha.js"));

  // Has no session yet, so Com does not apply; an exception here goes to the handler set at the
  // end of Rotas. Costly preparation comes before the map is locked.
  FHttp.Post("/api/sessao", [this](const httplib::Request&, httplib::Response& R) {
    auto S = std::make_shared<TSessao>();
    S->Id = Aleatorio(12);
    S->Token = Aleatorio(32);
    S->Pasta = (fs::path(FPasta) / S->Id).string();
    S->Formulario = std::make_unique<TFormularioWeb>(FDefinicao, FApresentacao, *FPlugin->ClassDll());
    {
      std::lock_guard<std::mutex> L(FTravaSessoes);
      // Tested under the lock that also covers the insertion, so the number of sessions cannot
      // pass 32 when two tabs open together.
      if (FSessoes.size() >= LimiteSessoes) {
        Responder(R, 503, {{"erro", "Páginas abertas demais; feche alguma e recarregue."}});
        return;
      }
      // Before the insertion, so a session that can be found has its folder, and a failure here
      // registers nothing.
      fs::create_directory(S->Pasta);
      FSessoes[S->Id] = S;
    }
    Responder(R, 201, {{"sessao", S->Id}, {"token", S->Token}, {"titulo", FDefinicao.Titulo},
                       {"formulario", S->Formulario->Estado()}});
  });

  FHttp.Get(R"(/api/sessao/([0-9a-f]+)/formulario)", [this](const httplib::Request& Q, httplib::Response& R) {
    Com(Q, R, [&](TSessao& S) { Responder(R, 200, S.Formulario->Estado()); });
  });

  FHttp.Post(R"(/api/sessao/([0-9a-f]+)/evento)", [this](const httplib::Request& Q, httplib::Response& R) {
    Com(Q, R, [&](TSessao& S) {
      const json J = json::parse(Q.body);
      const std::string Nome = J.at("nome").get<std::string>();
      // at() throws when "nome" or "tipo" is missing and Com answers 400; "valor" may be absent
      // and is then empty.
      S.Formulario->Evento(J.at("tipo").get<std::string>(), Nome, J.value("valor", std::string()));
      json Resposta = S.Formulario->Estado();
      const auto Erros = S.Formulario->Validar();
      // Reports just the field of this event, although all are validated; Imprimir is where the
      // errors of all fields are sent.
      auto It = Erros.find(Nome);
      Resposta["erros"] = It == Erros.end() ? json::object() : json{{It->first, It->second}};
      Responder(R, 200, Resposta);
    });
  });

  FHttp.Get(R"(/api/sessao/([0-9a-f]+)/empresas)", [this](const httplib::Request& Q, httplib::Response& R) {
    Com(Q, R, [&](TSessao&) {
      const std::string Busca = Q.get_param_value("busca");
      std::string Sql = "select CodigoEmpresa, NomeEmpresa from Empresa";
      std::vector<std::string> Valores;
      // A blank search adds neither condition nor value, so the query has no parameter left
      // unbound.
      if (!Trim(Busca).empty()) {
        Sql += " where NomeEmpresa like :Busca or cast(CodigoEmpresa as text) like :Busca";
        Valores.push_back("%" + Trim(Busca) + "%");
      }
      Responder(R, 200, {{"itens", Listar(Sql + " order by 1 limit 50", Valores, 2)}});
    });
  });

  FHttp.Get(R"(/api/sessao/([0-9a-f]+)/contratos)", [this](const httplib::Request& Q, httplib::Response& R) {
    Com(Q, R, [&](TSessao&) {
      const std::string Busca = Q.get_param_value("busca");
      // Starting with a condition that is always true, the filters below can all begin with "and",
      // whichever of them are present.
      std::string Sql = "select F.CodigoEmpresa, F.CodigoFuncContr, F.NomeFunc from FuncContrato F where 1 = 1";
      try {
        // If the interval is invalid the exception comes before the append, so Sql stays as it was
        // and the query remains valid.
        Sql += FilterInterval({"F.CodigoEmpresa"}, Q.get_param_value("empresas"), {1}, true, 0);
      } catch (const Exception&) {
        // The companies' field shows its own error; the list just is not narrowed by it.
      }
      std::vector<std::string> Valores;
      if (!Trim(Busca).empty()) {
        // Grouped so that the company filter applies to both alternatives; otherwise a code match
        // in another company would slip in.
        Sql += " and (F.NomeFunc like :Busca or cast(F.CodigoFuncContr as text) like :Busca)";
        Valores.push_back("%" + Trim(Busca) + "%");
      }
      Responder(R, 200, {{"itens", Listar(Sql + " order by 1, 2 limit 50", Valores, 3)}});
    });
  });

  FHttp.Post(R"(/api/sessao/([0-9a-f]+)/imprimir)", [this](const httplib::Request& Q, httplib::Response& R) {
    Com(Q, R, [&](TSessao& S) { Imprimir(S, R); });
  });

  FHttp.Get(R"(/api/sessao/([0-9a-f]+)/progresso)", [this](const httplib::Request& Q, httplib::Response& R) {
    Com(Q, R, [&](TSessao& S) { Responder(R, 200, Progresso(S)); });
  });

  FHttp.Post(R"(/api/sessao/([0-9a-f]+)/parar)", [this](const httplib::Request& Q, httplib::Response& R) {
    Com(Q, R, [&](TSessao& S) {
      // A request, not a wait: the page learns from later progress answers when the print has
      // really ended. Without a print it answers "ociosa".
      if (S.Impressao) S.Impressao->Parar();
      Responder(R, 200, Progresso(S));
    });
  });

  // The tab's farewell (sent as it closes): its print stops and its files go.
  FHttp.Post(R"(/api/sessao/([0-9a-f]+)/fechar)", [this](const httplib::Request& Q, httplib::Response& R) {
    // Looks up the session without keeping it locked, since Descartar locks it itself.
    std::shared_ptr<TSessao> S = SessaoDoPedido(Q, R);
    if (S == nullptr) return;
    {
      // Taking it off the map comes first: no new request can find the session while its print
      // winds down.
      std::lock_guard<std::mutex> L(FTravaSessoes);
      FSessoes.erase(S->Id);
    }
    {
      // The inner block releases the lock before Descartar takes it again.
      std::lock_guard<std::mutex> L(S->Trava);
      if (S->Impressao) S->Impressao->Parar();
    }
    Descartar(S);
    Responder(R, 200, {{"fechada", true}});
  });

  FHttp.Get(R"(/api/sessao/([0-9a-f]+)/fichas\.pdf)", [this](const httplib::Request& Q, httplib::Response& R) {
    Com(Q, R, [&](TSessao& S) {
      // Stream and size are both taken while the session is locked, so Imprimir cannot delete the
      // file between the two steps.
      if (!S.Impressao || !S.Impressao->Situacao().TemPdf) {
        Responder(R, 404, {{"erro", "Não há PDF desta página."}});
        return;
      }
      // Opened now, the file stays readable to this answer even if a new print replaces it.
      auto Arq = std::make_shared<std::ifstream>(S.Impressao->Pdf(), std::ios::binary);
      std::error_code E;
      const auto Tamanho = fs::file_size(S.Impressao->Pdf(), E);
      if (!*Arq || E) {
        Responder(R, 404, {{"erro", "Não há PDF desta página."}});
        return;
      }
      const bool Baixar = Q.get_param_value("baixar") == "1";
      // The name tells the person whether the PDF holds the whole print or only what was done
      // before it ended.
      const std::string Nome = S.Impressao->Situacao().Estado == TEstadoImpressao::Concluida ? "fichas.pdf" : "fichas-parcial.pdf";
      R.set_header("Content-Disposition", std::string(Baixar ? "attachment" : "inline") + "; filename=\"" + Nome + "\"");
      // The browser's PDF viewer runs inside the page's own frame rules.
      R.headers.erase("Content-Security-Policy");
      R.headers.erase("X-Frame-Options");
      R.set_content_provider(
          static_cast<std::size_t>(Tamanho), "application/pdf",
          [Arq](std::size_t AOffset, std::size_t ATamanho, httplib::DataSink& Sink) {
            // Sends at most 65536 bytes per call, so memory use does not grow with the PDF. The
            // lambda runs after the session is unlocked and therefore holds its own pointer to the
            // open stream.
            std::vector<char> Buf(std::min<std::size_t>(ATamanho, 64 * 1024));
            // Needed before seekg, which does nothing while the stream is marked as failed by an
            // earlier short read.
            Arq->clear();
            Arq->seekg(static_cast<std::streamoff>(AOffset));
            Arq->read(Buf.data(), static_cast<std::streamsize>(Buf.size()));
            const auto Lidos = Arq->gcount();
            // Happens when the stream gives fewer bytes than announced; false makes httplib give
            // up the answer instead of asking forever.
            if (Lidos <= 0) return false;
            return Sink.write(Buf.data(), static_cast<std::size_t>(Lidos));
          });
    });
  });

  // Last resort for exceptions that Com did not catch. What is not a std::exception keeps the
  // general text.
  FHttp.set_exception_handler([this](const httplib::Request&, httplib::Response& R, std::exception_ptr P) {
    std::string Msg = "erro interno";
    try {
      if (P) std::rethrow_exception(P);
    } catch (const std::exception& E) {
      Msg = E.what();
    } catch (...) {
    }
    Responder(R, 500, {{"erro", Msg}});
  });
}

int TServidor::Executar() {
  // Signals wait for one thread of their own; the server's threads and the prints' children never
  // see them (each child sets its own mask back before it starts).
  sigset_t Sinais;
  sigemptyset(&Sinais);
  sigaddset(&Sinais, SIGINT);
  sigaddset(&Sinais, SIGTERM);
  // Threads inherit the mask of their creator, so this has to happen before the first one starts,
  // httplib's workers included.
  pthread_sigmask(SIG_BLOCK, &Sinais, nullptr);

  Rotas();
  // Port 0 lets the system choose and returns its choice; a fixed port is kept if binding
  // succeeds. Failure gives -1 and ends in the exception below, before any thread needs joining.
  FPorta = FOp.Porta == 0 ? FHttp.bind_to_any_port(FOp.Endereco) : (FHttp.bind_to_port(FOp.Endereco, FOp.Porta) ? FOp.Porta : -1);
  if (FPorta <= 0) throw Exception("não foi possível escutar em " + FOp.Endereco + ":" + std::to_string(FOp.Porta));
  if (!EhLoopback(FOp.Endereco))
    std::cerr << "Atenção: o servidor aceita conexões de outras máquinas em " << FOp.Endereco
              << "; quem alcançar esta porta vê os dados da folha.\n";
  const std::string Visivel = (FOp.Endereco == "0.0.0.0" || FOp.Endereco == "::") ? "127.0.0.1" : FOp.Endereco;
  const std::string HostUrl = Visivel.find(':') != std::string::npos ? "[" + Visivel + "]" : Visivel;
  std::cout << "Formulário em http://" << HostUrl << ":" << FPorta << "/ (Ctrl-C encerra)" << std::endl;
  std::cout << "Arquivos temporários em " << FPasta << std::endl;

  // Ctrl-C ends here: this thread receives the signal, raises the flag, wakes Limpeza and makes
  // listen_after_bind return.
  std::thread Vigia([this, Sinais] {
    int Sinal = 0;
    sigwait(&Sinais, &Sinal);
    if (!FEncerrando) std::cerr << "Encerrando o servidor...\n";
    FEncerrando = true;
    FAcordarLimpeza.notify_all();
    FHttp.stop();
  });
  std::thread Limpador([this] { Limpeza(); });
  FHttp.listen_after_bind();
  // The flag goes up before the signal is sent, so Vigia wakes without announcing a shutdown
  // nobody asked for.
  if (!FEncerrando) {
    // The server ended by itself: wake the signal thread so it can be joined.
    FEncerrando = true;
    ::kill(::getpid(), SIGTERM);
  }
  FAcordarLimpeza.notify_all();
  // Joined before returning, because both threads work on this object, which the caller destroys
  // next.
  Vigia.join();
  Limpador.join();
  return 0;
}

}  // namespace

// Blocks until the server ends. Leaving the function destroys Servidor, which stops the prints and
// removes their files, also when Executar throws.
int ExecutarServidor(const TOpcoesServidor& AOpcoes) {
  TServidor Servidor(AOpcoes);
  return Servidor.Executar();
}

// What each address of the form server answers. Every request passes the guard first (Host,
// Origin, the headers every answer carries), a handler only once the request is in whole, and
// every address under a session only with that session's token.
#include <algorithm>
#include <string_view>
#include "ficha/server/FormServer.h"
#include "ficha/server/Page.h"
#include "host/dados/SQL.h"
#include "host/rtl/SysUtils.h"

namespace server {

namespace {

constexpr std::size_t BodyLimit = 64 * 1024;
constexpr int SearchLines = 50;

// A file of the page, as it was embedded in the program.
httplib::Server::Handler File(std::string_view AName) {
  return [AName](const httplib::Request&, httplib::Response& R) {
    const TEmbeddedFile* A = EmbeddedFile(AName);
    R.set_content(A->Content.data(), A->Content.size(), std::string(A->Type).c_str());
  };
}

// At most SearchLines of a search's lines, and whether it found more.
json SearchAnswer(const json& AFound) {
  json Lines = json::array();
  for (std::size_t I = 0; I < AFound.size() && I < SearchLines; ++I) Lines.push_back(AFound[I]);
  return {{"itens", Lines}, {"mais", AFound.size() > SearchLines}};
}

}  // namespace

void TServer::Routes() {
  FHttp.Configure(FOptions.RequestDeadline);
  FHttp.set_payload_max_length(BodyLimit);
  Guards();

  FHttp.Get("/", In(File("index.html")));
  FHttp.Get("/ficha.css", In(File("ficha.css")));
  FHttp.Get("/ficha.js", In(File("ficha.js")));

  FHttp.Post("/api/sessao", In([this](const httplib::Request& Q, httplib::Response& R) { NewSession(Q, R); }));
  // A reload takes its session back: the form as it was, the chosen people, the print.
  FHttp.Get(R"(/api/sessao/([0-9a-f]+)/formulario)", InSession(&TServer::OnForm));
  FHttp.Post(R"(/api/sessao/([0-9a-f]+)/evento)", InSession(&TServer::OnEvent));
  FHttp.Post(R"(/api/sessao/([0-9a-f]+)/escolhidos)", InSession(&TServer::OnChosen));
  FHttp.Get(R"(/api/sessao/([0-9a-f]+)/contagem)", InSession(&TServer::OnCount));
  FHttp.Get(R"(/api/sessao/([0-9a-f]+)/empresas)", InSession(&TServer::OnCompanies));
  FHttp.Get(R"(/api/sessao/([0-9a-f]+)/contratos)", InSession(&TServer::OnContracts));
  FHttp.Post(R"(/api/sessao/([0-9a-f]+)/imprimir)", InSession(&TServer::OnPrint));
  FHttp.Get(R"(/api/sessao/([0-9a-f]+)/progresso)", InSession(&TServer::OnProgress));
  FHttp.Post(R"(/api/sessao/([0-9a-f]+)/parar)", InSession(&TServer::OnStop));
  FHttp.Post(R"(/api/sessao/([0-9a-f]+)/fechar)",
             In([this](const httplib::Request& Q, httplib::Response& R) { OnFarewell(Q, R); }));
  FHttp.Get(R"(/api/sessao/([0-9a-f]+)/fichas\.pdf)", InSession(&TServer::OnPdf));
  FHttp.Get(R"(/api/sessao/([0-9a-f]+)/fichas\.zip)", InSession(&TServer::OnZip));
}

// What every request passes through whatever its route: the guard before, the log of refusals
// after, and an answer for what a handler did not expect.
void TServer::Guards() {
  FHttp.set_logger([this](const httplib::Request& Q, const httplib::Response& R) {
    FHttp.Answered();
    // The refusals, without the query (a download's carries the session's token).
    if (R.status == 403 || R.status == 413 || R.status == 503 || R.status == 400)
      FLog.Line(Q.remote_addr, "recusado " + std::to_string(R.status) + " " + Q.method + " " + Q.path);
  });

  FHttp.set_pre_routing_handler([this](const httplib::Request& Q, httplib::Response& R) {
    TGuard::Protect(R);
    if (const char* Refusal = FGuard.Refusal(Q)) {
      Respond(R, 403, {{"erro", Refusal}});
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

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

// A handler runs once the request is in whole: from here its connection has no deadline.
TServer::THandler TServer::In(THandler AHandler) {
  return [this, AHandler](const httplib::Request& Q, httplib::Response& R) {
    FHttp.Handling();
    if (Q.body.size() > BodyLimit) {
      Respond(R, 413, {{"erro", "Pedido grande demais"}});
      return;
    }
    AHandler(Q, R);
  };
}

// A handler of the session the address names, once its token is checked.
TServer::THandler TServer::InSession(TSessionHandler AHandler) {
  return In([this, AHandler](const httplib::Request& Q, httplib::Response& R) {
    WithSession(Q, R, [&](TSession& S) { (this->*AHandler)(S, Q, R); });
  });
}

void TServer::Respond(httplib::Response& R, int AStatus, const json& J) {
  R.status = AStatus;
  R.set_content(J.dump(-1, ' ', false, json::error_handler_t::replace), "application/json; charset=utf-8");
}

void TServer::OnForm(TSession& S, const httplib::Request&, httplib::Response& R) { Respond(R, 200, Whole(S)); }

void TServer::OnEvent(TSession& S, const httplib::Request& Q, httplib::Response& R) {
  const json J = json::parse(Q.body);
  const std::string Name = J.at("nome").get<std::string>();
  // The running print took the choice as it was; what changes now would show a choice that
  // is not the one being printed.
  if (S.Running() && J.at("tipo") == "change") {
    Respond(R, 409, {{"erro", "A impressão em andamento usa a escolha feita. Espere o fim ou clique em Parar."}});
    return;
  }
  S.Form->Event(J.at("tipo").get<std::string>(), Name, J.value("valor", std::string()));
  json Response = S.Form->State();
  const auto Errors = S.Form->Validate();
  auto It = Errors.find(Name);
  Response["erros"] = It == Errors.end() ? json::object() : json{{It->first, It->second}};
  Respond(R, 200, Response);
}

void TServer::OnChosen(TSession& S, const httplib::Request& Q, httplib::Response& R) {
  if (S.Running()) {
    Respond(R, 409, {{"erro", "A impressão em andamento usa a escolha feita. Espere o fim ou clique em Parar."}});
    return;
  }
  Choose(S, json::parse(Q.body).at("escolhidos"));
  json Chosen = json::array();
  for (const TChosenContract& C : S.Form->Chosen()) Chosen.push_back({C.Company, C.Contract, C.Name});
  Respond(R, 200, {{"escolhidos", Chosen}});
}

void TServer::OnCount(TSession& S, const httplib::Request&, httplib::Response& R) {
  const TCount C = Count(S);
  Respond(R, 200, {{"fichas", C.Records}, {"erros", C.Errors}, {"empresas", C.Companies}});
}

void TServer::OnCompanies(TSession&, const httplib::Request& Q, httplib::Response& R) {
  const json Found = ListAll("FormEmpresas", "", " order by 1 limit " + std::to_string(SearchLines + 1),
                             {"%" + Trim(Q.get_param_value("busca")) + "%"}, 2);
  Respond(R, 200, SearchAnswer(Found));
}

void TServer::OnContracts(TSession&, const httplib::Request& Q, httplib::Response& R) {
  std::string Filters;
  try {
    Filters = FilterInterval({"F.CodigoEmpresa"}, Q.get_param_value("empresas"), {1}, true, 0);
  } catch (const Exception&) {
    // The companies' field shows its own error; the list just is not narrowed by it.
  }
  const json Found = ListAll("FormContratos", Filters, " order by 1, 2 limit " + std::to_string(SearchLines + 1),
                             {"%" + Trim(Q.get_param_value("busca")) + "%"}, 4);
  Respond(R, 200, SearchAnswer(Found));
}

void TServer::OnPrint(TSession& S, const httplib::Request& Q, httplib::Response& R) {
  StartPrint(S, json::parse(Q.body.empty() ? "{}" : Q.body), R);
}

void TServer::OnProgress(TSession& S, const httplib::Request&, httplib::Response& R) { Respond(R, 200, Progress(S)); }

void TServer::OnStop(TSession& S, const httplib::Request&, httplib::Response& R) {
  if (S.Print) S.Print->Stop();
  Respond(R, 200, Progress(S));
}

// The tab's farewell (sent as it closes or reloads): unless the page comes back at once, its
// print stops and its files go.
void TServer::OnFarewell(const httplib::Request& Q, httplib::Response& R) {
  std::shared_ptr<TSession> S = RequestSession(Q, R);
  if (S == nullptr) return;
  {
    std::lock_guard<std::mutex> L(S->Lock);
    S->Farewell = std::chrono::steady_clock::now();
  }
  FWakeCleanup.notify_all();
  Respond(R, 200, {{"fechada", true}});
}

void TServer::OnPdf(TSession& S, const httplib::Request& Q, httplib::Response& R) { Deliver(S, Q, R, false); }

void TServer::OnZip(TSession& S, const httplib::Request& Q, httplib::Response& R) { Deliver(S, Q, R, true); }

}  // namespace server

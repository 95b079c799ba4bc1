// The sessions, one per browser tab: opened with the launch's key, found by their token, taken
// back by a reload, and ended when the tab says goodbye or stops asking. Bounded per client
// address and in all, so a few clients cannot lock the person out.
#include <filesystem>
#include "ficha/server/FormServer.h"
#include "host/rtl/SysUtils.h"

namespace fs = std::filesystem;

namespace server {

namespace {

constexpr std::size_t SessionLimit = 64;
constexpr std::size_t SessionsPerClient = 12;
// A tab that stopped asking (closed without its farewell, machine asleep) loses its session and
// its print; the page asks every few seconds, and more often while it prints.
constexpr auto SessionValidity = std::chrono::seconds(90);
// A tab's farewell is also sent by a reload, whose new page takes the session back at once.
constexpr auto FarewellGrace = std::chrono::seconds(3);

}  // namespace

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

void TServer::NewSession(const httplib::Request& Q, httplib::Response& R) {
  json Body = json::parse(Q.body, nullptr, false);
  if (!FGuard.HasKey(Q, Body)) {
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
  if (!Admit(S, R)) return;
  FLog.Line(S->Client, "sessao sessao=" + S->Id);
  R.set_header("Set-Cookie", FGuard.KeyCookie());
  json J = Whole(*S);
  Respond(R, 201, {{"sessao", S->Id}, {"token", S->Token}, {"titulo", FDefinition.Title}, {"formulario", J}});
}

// S among the sessions, in place of its client's oldest idle one when the client is at its share;
// false when there is no room (the answer says so).
bool TServer::Admit(const std::shared_ptr<TSession>& S, httplib::Response& R) {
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
      return false;
    }
    if (GivesWay) FSessions.erase(GivesWay->Id);
    fs::create_directory(S->Dir);
    FSessions[S->Id] = S;
  }
  if (GivesWay) {
    FLog.Line(GivesWay->Client, "sessao-fim sessao=" + GivesWay->Id + " motivo=substituida");
    Discard(GivesWay);
  }
  return true;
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

}  // namespace server

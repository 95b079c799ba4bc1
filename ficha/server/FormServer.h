// The form server as one object, seen by the files that hold its topics: the connections and the
// guard are parts of their own (Connections, Guard), the access log too (AccessLog); the rest is
// this class, whose members are defined by topic in Server.cpp (start, stop, listening),
// Routes.cpp (what each address answers), Sessions.cpp (the tabs' sessions), Queries.cpp (the
// database's answers to the form) and Prints.cpp (the prints, their progress and their files).
#pragma once
#include <httplib.h>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>
#include "ficha/print/FormDefinition.h"
#include "ficha/print/Plugin.h"
#include "ficha/print/Signature.h"
#include "ficha/server/AccessLog.h"
#include "ficha/server/ChildPrint.h"
#include "ficha/server/Connections.h"
#include "ficha/server/Form.h"
#include "ficha/server/Guard.h"
#include "ficha/server/Server.h"
#include "ficha/server/Session.h"
#include "host/dados/Connection.h"
#include "host/report/Definition.h"

namespace server {

using nlohmann::json;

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
  using THandler = std::function<void(const httplib::Request&, httplib::Response&)>;
  using TSessionHandler = void (TServer::*)(TSession&, const httplib::Request&, httplib::Response&);

  // Routes.cpp
  void Routes();
  void Guards();
  THandler In(THandler AHandler);
  THandler InSession(TSessionHandler AHandler);
  void Respond(httplib::Response& R, int AStatus, const json& J);
  void OnForm(TSession& S, const httplib::Request& Q, httplib::Response& R);
  void OnEvent(TSession& S, const httplib::Request& Q, httplib::Response& R);
  void OnChosen(TSession& S, const httplib::Request& Q, httplib::Response& R);
  void OnCount(TSession& S, const httplib::Request& Q, httplib::Response& R);
  void OnCompanies(TSession& S, const httplib::Request& Q, httplib::Response& R);
  void OnContracts(TSession& S, const httplib::Request& Q, httplib::Response& R);
  void OnPrint(TSession& S, const httplib::Request& Q, httplib::Response& R);
  void OnProgress(TSession& S, const httplib::Request& Q, httplib::Response& R);
  void OnStop(TSession& S, const httplib::Request& Q, httplib::Response& R);
  void OnPdf(TSession& S, const httplib::Request& Q, httplib::Response& R);
  void OnZip(TSession& S, const httplib::Request& Q, httplib::Response& R);
  void OnFarewell(const httplib::Request& Q, httplib::Response& R);

  // Sessions.cpp
  std::shared_ptr<TSession> RequestSession(const httplib::Request& Q, httplib::Response& R);
  void WithSession(const httplib::Request& Q, httplib::Response& R, const std::function<void(TSession&)>& AAction);
  void NewSession(const httplib::Request& Q, httplib::Response& R);
  bool Admit(const std::shared_ptr<TSession>& S, httplib::Response& R);
  json Whole(TSession& S);
  void Cleanup();
  void Discard(std::shared_ptr<TSession> S);

  // Queries.cpp
  void LoadChoices();
  json ListAll(const std::string& AScript, const std::string& AFilters, const std::string& ATail,
               const std::vector<std::string>& AValues, int AColumns);
  TCount Count(TSession& S);
  void Choose(TSession& S, const json& AChosen);

  // Prints.cpp
  json Progress(TSession& S);
  void StartPrint(TSession& S, const json& AChoice, httplib::Response& R);
  void Launch(TSession& S, bool AZip, bool ASign, long ARecords);
  TPrintPart Part(TSession& S, const std::vector<TSelectionPart>& AParts, std::size_t AIndex,
                  const std::vector<std::pair<std::string, std::string>>& AValues, const std::string& APdf,
                  const TPrintOutput& AOutput, bool AChildSigns);
  void Deliver(TSession& S, const httplib::Request& Q, httplib::Response& R, bool AZip);

  TServerOptions FOptions;
  std::string FDefinitionFile;
  TReportDefinition FDefinition;
  TPresentation FPresentation;
  std::unique_ptr<TPlugin> FPlugin;
  std::unique_ptr<TConnection> FConnection;
  std::mutex FConnectionLock;
  std::string FDir;
  TGuard FGuard;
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

}  // namespace server

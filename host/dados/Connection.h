// The payroll database connection: a backend, the library of named scripts, the trace and the
// statement counters. A call of the plug-in that passes no connection reaches CurrentConnection(): the
// connection the host made current for the print with a TActiveConnection guard (tests do the same
// with their own :memory: database, so no global outlives a test).
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include "../rtl/SysUtils.h"
#include "Backend.h"

class TTrace;

// Named SQL scripts: the name maps to the text of db/scripts/<Name>.sql. Names compare without case.
class NHOST_API TScriptLibrary {
 public:
  void LoadDir(const std::string& ADir);  // every *.sql of the folder
  void Add(const std::string& AName, std::string AText);
  const std::string* Fetch(std::string_view AName) const;  // nullptr when absent

 private:
  std::map<std::string, std::string> FScripts;  // upper-case name -> text
};

struct NHOST_API TSQLStatistics {
  long Prepared = 0;  // statements compiled
  long Executed = 0;  // statement executions (ExecutarSQL, RefreshSQL, CarregarSQL, ListarFerias)
};

class NHOST_API TConnection : public TObject {
 public:
  explicit TConnection(std::unique_ptr<ISqlBackend> ABackend);
  ~TConnection() override;
  static std::unique_ptr<TConnection> OpenSQLite(const std::string& APath, bool ACreate = false,
                                                 bool AReadOnly = false);
  // ADatabase is a PostgreSQL connection text (IsPostgresConnection) or the path of a SQLite file; a
  // server is never written to by a print through this flag alone, its snapshot is read-only.
  static std::unique_ptr<TConnection> OpenFile(const std::string& ADatabase, bool ACreate = false,
                                               bool AReadOnly = false);

  ISqlBackend& Backend() { return *FBackend; }
  TScriptLibrary& Scripts() { return FScripts; }
  void SetTrace(TTrace* ATrace) { FTrace = ATrace; }
  TTrace* Trace() const { return FTrace; }
  TSQLStatistics& Statistics() { return FStatistics; }
  // Queries without parameters served in step with their use (TSQLDataSet), for a print run that
  // only reads: the statement stays open while the dataset lives, as the run's main query does.
  void SetServeInStep(bool AValue) { FServeInStep = AValue; }
  bool ServeInStep() const { return FServeInStep; }

  // A prepared statement, counted; with AUseCache the connection keeps it by text and hands the
  // same one out again while nobody else holds it.
  std::shared_ptr<ISqlStatement> Prepare(const std::string& ASql, bool AUseCache);

 private:
  std::unique_ptr<ISqlBackend> FBackend;
  TScriptLibrary FScripts;
  TTrace* FTrace = nullptr;
  TSQLStatistics FStatistics;
  bool FServeInStep = false;
  std::map<std::string, std::shared_ptr<ISqlStatement>> FCache;
};

// The current connection; EDatabaseError when the host has made none current.
NHOST_API TConnection& CurrentConnection();
NHOST_API TConnection* CurrentConnectionOrNull();

// Makes a connection current for its lifetime and restores the previous one afterwards.
class NHOST_API TActiveConnection {
 public:
  explicit TActiveConnection(TConnection& AConnection);
  ~TActiveConnection();
  TActiveConnection(const TActiveConnection&) = delete;
  TActiveConnection& operator=(const TActiveConnection&) = delete;

 private:
  TConnection* FPrevious;
};

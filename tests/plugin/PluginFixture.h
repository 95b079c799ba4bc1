// Shared fixture of the plug-in behaviour tests: a :memory: payroll database with the real schema
// and scripts, a report built from the real report definition, a run through Imprimir with the
// record's class, and helpers that read the trace the run leaves.
#pragma once
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>
#include "host/rtl/SysUtils.h"  // before Connection.h, which uses TObject without including it
#include "host/dados/Connection.h"
#include "host/db/Variant.h"
#include "host/report/Definition.h"
#include "host/report/Report.h"
#include "host/trace/Trace.h"
#include "support/SimplePageEngine.h"

class TnrwBaseDllClass;

class TRecordTest : public ::testing::Test {
 public:
  using TValues = std::map<std::string, Variant>;  // column name -> value (Variant() is NULL)

  // The record's fields as the run leaves them (whether it returned or raised), captured by a class
  // derived from the record's that Rodar constructs after PeekFields().
  struct TFinalFields {
    bool Captured = false;
    bool ListLastTwoHistory = false;
    int ListUnionHistory = -1;
    int Modelo = -1;
    bool AnyDataSetAlive = true;  // FCurEscala, the cur* column datasets, FCurFuncContratoProf
    bool HorarioResumidoAlive = true;
    bool UtilSQLAlive = true;
  };
  // Where the spy class leaves what it saw (one run at a time).
  static TFinalFields& FinalFields();

 protected:
  void SetUp() override;
  void TearDown() override;

  // ---- Database --------------------------------------------------------------------------
  // Runs SQL text of one or more statements on the test database (no trace, no counters).
  void Exec(const std::string& ASql);
  // Inserts one row; the values are bound, never spliced.
  void Insert(const std::string& ATable, const TValues& AColumns);
  // A company with establishment 1 and position "1" (created once). Every test database also has
  // street types 1 "Rua" and 2 "Avenida", schedule 1 (weekly: Monday to Friday 08-12 and 13-17,
  // Saturday compensated, Sunday rest) and schedule 2 (12x36, a two-day cycle).
  void InsertCompany(int ACompany);
  // A minimal employee contract of FuncContrato; AColumns overrides or adds columns. Defaults:
  // establishment 1, position "1", born 1990-05-10, admitted 2020-01-02, salary 1500, schedule 1
  // (weekly), address "Rua" (CodigoTipoLograd 1) das Flores 100, Centro, Curitiba, PR, 80.000-000.
  void InsertEmployee(int ACompany, int AContract, const TValues& AColumns = {});
  // A dependent; ABirthDate an ISO date or empty for none.
  void InsertDependent(int ACompany, int AContract, int ACode, const std::string& AName, const std::string& AKinship,
                       int ASex, const std::string& ABirthDate = "2010-03-04");
  TConnection& Connection() { return *FConnection; }

  // ---- Report ----------------------------------------------------------------------------
  // Named apart from SetParam/GetParam: those names belong to GoogleTest's parameterised tests,
  // and a fixture that also declared them could not be used with TEST_P.
  void DefineParam(const std::string& AName, const std::string& AValue);
  std::string ReadParam(const std::string& AName) const;
  // Rebuilds the report without these parameters (the values DefineParam set are kept for the rest).
  void RemoveParam(const std::string& AName);
  TnrwReport& Report() { return *FReport; }
  TSimplePageEngine& Pages() { return FPages; }

  // Opens the employee dataset as the host does (script, filters of the report's lists, order),
  // sets it as the report's dataset and calls Imprimir. Exceptions reach the caller. The trace
  // holds the events of the last run only.
  void RunProgram();
  // The class reference the run constructs through (default: the record's class).
  void SetClass(TnrwBaseDllClass* AClass) { FClass = AClass; }

  // The next runs construct the spy class, which fills FinalFields().
  void PeekFields();

  // ---- Host answers ----------------------------------------------------------------------
  // The progress call number ACall (1-based) answers True (the user's stop); 0: never.
  void StopOnProgress(int ACall) { FStopAt = ACall; }
  // The page-fit question answers False when its first section is AHeading (every time, or only at
  // its ACall-th occurrence when ACall > 0).
  void DoesNotFit(int AHeading, int ACall = 0);
  // Called at every progress call before it answers (fault injection between two employees).
  void OnProgress(std::function<void(int ACall)> AAction) { FOnProgress = std::move(AAction); }

  // ---- Trace -----------------------------------------------------------------------------
  const std::vector<nlohmann::json>& Events() const { return FTrace->Events(); }
  std::vector<nlohmann::json> Events(const std::string& AKind) const;
  // Section numbers of the "section" events, in order.
  std::vector<int> Sections() const;
  // Section numbers and page ends as one sequence: "8", "10", "pageend", ...
  std::vector<std::string> Sequence() const;
  // Params of the k-th (0-based) event of section ASection; fails the test when there is none.
  nlohmann::json SectionParams(int ASection, int AOrder = 0) const;
  // One parameter of the k-th event of section ASection.
  std::string SectionParam(int ASection, const std::string& AName, int AOrder = 0) const;
  // The "text" of every sql event, in order.
  std::vector<std::string> Sqls() const;
  // The events of kind "progress" as (done, total, answer).
  struct TProgress {
    int Done, Total;
    bool Answer;
  };
  std::vector<TProgress> Progresses() const;

  // The record's report definition (parameters in form order, main query), loaded once.
  static const TReportDefinition& Definition();

 private:
  void CreateReport();
  std::unique_ptr<TConnection> FConnection;
  std::unique_ptr<TActiveConnection> FActive;
  std::unique_ptr<TTrace> FTrace;
  std::unique_ptr<TnrwReport> FReport;
  TSimplePageEngine FPages;
  std::set<std::string> FRemoved;              // upper-case names
  std::map<std::string, std::string> FValues;  // set by DefineParam, in case the report is rebuilt
  std::set<int> FCompanies;
  TnrwBaseDllClass* FClass = nullptr;
  TnrwBaseDllClass* FPreviousClass = nullptr;
  int FStopAt = 0;
  int FProgressCalls = 0;
  std::function<void(int)> FOnProgress;
  std::map<int, int> FDoesNotFit;      // heading -> occurrence (0 = always)
  std::map<int, int> FOccurrencesFit;  // heading -> occurrences so far
};

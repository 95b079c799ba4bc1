// A live report: its parameters, its main dataset, the sections the plug-in prints, the page-fit
// question, page ends and progress. Every call is a trace event; placing bands on pages is the
// page engine's (TPageEngine); without one nothing is placed and every band fits.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>
#include "PowerParam.h"

class TDataSet;
class TTrace;
class TnrwReport;

// What the report needs of a page engine. The engine reads parameter values, the current row of
// the main dataset and the objects' captions and properties from the report at the moment a band
// is placed.
class NHOST_API TPageEngine {
 public:
  virtual ~TPageEngine();
  virtual void PrintSection(int ASection, const TnrwReport& AReport) = 0;
  virtual bool CanPrintSection(const std::vector<int>& ASections) = 0;
  virtual void SetPageEnd() = 0;
};

class NHOST_API TnrwReport : public TnpqPowerQuery {
 public:
  TnrwReport();
  ~TnrwReport() override;

  // The main dataset (one row per selected employee contract); not owned. A plug-in walks it
  // (First, Next, Eof, FieldByName) from Imprimir; TnrwBaseDll holds it as FDataSet.
  void SetDataSet(TDataSet* ADataSet) { FDataSet = ADataSet; }
  TDataSet* DataSet() const { return FDataSet; }
  void SetEngine(TPageEngine* AEngine) { FEngine = AEngine; }  // not owned; may be null
  void SetTrace(TTrace* ATrace) { FTrace = ATrace; }           // not owned; may be null
  TTrace* Trace() const { return FTrace; }

  // Calls of the plug-in.
  // Places the layout's band ASection on the page with the current row, parameters and captions;
  // a number the layout lacks places nothing. Traced with "via":"report".
  void RepPrintSection(int ASection);
  // Whether the bands ASections, in that order, still fit on the current sheet; false means the
  // plug-in should end the page (SetCSLIsPageEnd) before printing them.
  bool CanPrintSection(const std::vector<int>& ASections);
  // True ends the current sheet: the next band starts a new one. False only leaves a trace event.
  void SetCSLIsPageEnd(bool AValue);
  // Reports ADone of ATotal records printed and answers whether to STOP: true means the user asked
  // to stop (Ctrl-C, "Parar" in the form, a split run ending), and the plug-in must leave its loop
  // after the record it finished, then return from Imprimir normally; false means go on. Call it
  // once per record, after the record's last band.
  bool CSLShowProgress(int ADone, int ATotal);

  // Called by TnrwBaseDll's own operations.
  void PrintSectionVia(int ASection, const char* AVia);
  void SetObjCaption(const std::string& AObject, const std::string& ACaption);
  void SetObjProperty(const std::string& AObject, const std::string& AProperty, const std::string& AValue);
  // RepParam: a defined parameter takes the text; an undefined name is ignored (the layout lacks
  // that field, and the record writes some fields only some layouts show).
  void SetFieldText(const std::string& AName, const std::string& AText);

  // Read by the engine.
  std::optional<std::string> ObjCaption(const std::string& AObject) const;
  std::optional<std::string> ObjProperty(const std::string& AObject, const std::string& AProperty) const;

  // Host hooks. OnProgress answers the stop question (ficha: Ctrl-C; tests: stop at a chosen call).
  // OnCanPrint, when set and answering a value, overrides the page-fit answer (tests).
  std::function<bool(int ADone, int ATotal)> OnProgress;
  std::function<std::optional<bool>(const std::vector<int>& ASections)> OnCanPrint;

  // True when APointer is a report object alive now (the type check of the plug-in's entry point
  // compares addresses only and never reads the memory behind them).
  static bool IsLive(const void* APointer);

 private:
  void EmitSection(int ASection, const char* AVia);
  TDataSet* FDataSet = nullptr;
  TPageEngine* FEngine = nullptr;
  TTrace* FTrace = nullptr;
  std::map<std::string, std::map<std::string, std::string>> FObjProps;  // upper-case object name
};

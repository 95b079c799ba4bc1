// What every print sets up before its first record, said once for the command line, the split
// run's parent and the form server: where the report definition and the data are, the definition
// and its form definition (the presentation, reports/*.form.json), the outputs' check, the
// connection, and the report's parameters with the values given, each checked as the form checks it.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include "ficha/print/FormDefinition.h"
#include "ficha/print/Run.h"
#include "host/report/Definition.h"

class TConnection;
class TnpqPowerParam;

// A value given for a parameter that the report cannot take: a usage error of whoever gave it.
// Index is the value's place in TPrintOptions::Parameters, so that the command line can name the
// option it came from; what() names the parameter as --param would.
class EParameterRefused : public Exception {
 public:
  EParameterRefused(std::size_t AIndex, std::string AName, std::string AValue, TValueFault AFault);
  std::size_t Index;
  std::string Name, Value;
  TValueFault Fault;  // Accepted empty: the report has no parameter of that name
};

class TPrintSession {
 public:
  // Loads the definition and, when there is one, its form definition. Raises Exception naming the
  // file and the fault.
  explicit TPrintSession(const TPrintOptions& AOptions);

  const std::string& DefinitionFile() const { return FDefinitionFile; }
  const TReportDefinition& Definition() const { return FDefinition; }
  // None for a report without a form definition (a plug-in author's own): its values are then
  // checked only by name.
  const std::optional<TPresentation>& Presentation() const { return FPresentation; }
  std::string ScriptsDir() const;

  // A SQLite file that is not there is never created by a print.
  static void CheckDatabase(const TPrintOptions& AOptions);
  // Before anything is written: an output that is an input, or two outputs that are one file,
  // would destroy the database or lose one of them.
  void CheckOutputs() const;
  // The read-only connection of a print, on its snapshot (the parent's, for a slice) on a server.
  std::unique_ptr<TConnection> OpenConnection() const;
  // Creates the report's parameters in AParams and applies the values given, in order, each
  // checked first; EParameterRefused for the first one refused.
  void ApplyParameters(TnpqPowerParam& AParams) const;
  // Why AValue cannot be given to the parameter; Text empty when it can.
  TValueFault Fault(const std::string& AName, const std::string& AValue) const;

 private:
  const TPrintOptions& FOptions;
  std::string FDefinitionFile;
  TReportDefinition FDefinition;
  std::optional<TPresentation> FPresentation;
};

// The form definition beside a report definition: NAME.form.json for NAME.report.json.
std::string PresentationPath(const std::string& ADefinitionFile);

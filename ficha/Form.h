// The parameter form of one browser tab: the report's parameters and editors (the form model), the
// report class answering the form's events, the presentation of the fields (reports/*.form.json),
// and the checks a value passes before a print is started.
#pragma once
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>
#include "host/report/BaseDll.h"
#include "host/report/Definition.h"

// How the form shows the report's parameters: groups of fields, the choices of combos and
// checklists, the pickers filled from the database. Raises Exception naming the file and the fault.
struct TPresentedField {
  std::string Nome, Label, Hint, Selector;  // Seletor: "empresas", "contratos" or empty
  std::vector<std::pair<std::string, std::string>> Options;
};
struct TPresentedGroup {
  std::string Label;
  std::vector<TPresentedField> Fields;
};
struct TPresentation {
  std::vector<TPresentedGroup> Groups;
};
TPresentation LoadPresentation(const std::string& APath, const TReportDefinition& ADefinition);

class TWebForm {
 public:
  // The report class is created once for the form, through the plug-in's class reference.
  TWebForm(const TReportDefinition& ADefinition, const TPresentation& APresentation, TnrwBaseDllClass& AClass);
  ~TWebForm();

  // Fields with value, editor text and enabled state, for the page.
  nlohmann::json Estado();
  // An editor event: "enter", "change" (the editor now shows AValue) or "exit". ENotFound for a
  // parameter the form does not show; EConvertError for an unknown event.
  void Event(const std::string& AType, const std::string& AName, const std::string& AValue);
  // The command line's checks, field by field; empty when every value may be printed.
  std::map<std::string, std::string> Validate();
  // The values the print takes, one per field of the form.
  std::vector<std::pair<std::string, std::string>> Values();

 private:
  const TPresentation& FPresentation;
  const TPresentedField* Campo(const std::string& AName) const;
  std::map<std::string, std::string> FFilters;  // upper-case parameter -> column of the main query
  TnrwReport FReport;
  std::unique_ptr<TnrwBaseDll> FInstance;
};

// How a report's parameters are presented and checked (reports/*.form.json): the groups of fields,
// their choices and pickers, and the check every value passes, in the form and in every print.
#pragma once
#include <string>
#include <utility>
#include <vector>
#include "host/report/Definition.h"

// How the form shows the report's parameters: groups of fields, the choices of combos and
// checklists, the pickers filled from the database. Raises Exception naming the file and the fault.
struct TPresentedField {
  std::string Name, Label, Hint, Selector;  // Selector: "empresas", "contratos" or empty
  std::string ChoicesScript;                // named script whose rows (code, name) are the choices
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

// What is wrong with a list of codes and ranges, in words that say what to type; empty when it
// is a valid list.
std::string CodeListFault(const std::string& AList);

// Why a value cannot be printed: the form's words for the field, and the item refused and what the
// field takes, for a one-line refusal on the command line. Text empty: the value may be printed.
struct TValueFault {
  std::string Text;
  std::string Item;
  std::string Accepted;  // "aceitos: 0, 1"
};
// The one check of a parameter's value, the form's and every print's: a code list of the main
// query's filters (AFilter) as its parser reads it, a boolean 0 or 1, one of the field's choices
// (each item, for a list), a whole number. AField: none for a parameter the form does not show.
TValueFault FieldFault(const TPresentedField* AField, const std::string& AType, bool AFilter,
                       const std::string& AValue);

// The parameter form of one browser tab: the report's parameters and editors (the form model) and
// the report class answering the form's events, over the report's form definition.
#pragma once
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>
#include "ficha/print/FormDefinition.h"
#include "host/report/BaseDll.h"
#include "host/report/Definition.h"

// A contract chosen by name: the company is part of it, so choosing it never brings in the
// contract of the same number in another company.
struct TChosenContract {
  int Company = 0, Contract = 0;
  std::string Name;  // shown on the page's chip, never logged
};

// One run of the report over a product of companies and contracts (code lists as typed); a
// choice that mixes contracts of several companies prints as several parts.
struct TSelectionPart {
  std::string Companies, Contracts;
};

class TWebForm {
 public:
  // The report class is created once for the form, through the plug-in's class reference.
  TWebForm(const TReportDefinition& ADefinition, const TPresentation& APresentation, TnrwBaseDllClass& AClass);
  ~TWebForm();

  // Fields with value, editor text and enabled state, for the page.
  nlohmann::json State();
  // An editor event: "enter", "change" (the editor now shows AValue) or "exit". ENotFound for a
  // parameter the form does not show; EConvertError for an unknown event.
  void Event(const std::string& AType, const std::string& AName, const std::string& AValue);
  // The command line's checks, field by field; empty when every value may be printed.
  std::map<std::string, std::string> Validate();
  // The values the print takes, one per field of the form.
  std::vector<std::pair<std::string, std::string>> Values();

  // The parameters that hold the company and contract lists (the fields with those pickers).
  const std::string& CompaniesParam() const { return FCompanies; }
  const std::string& ContractsParam() const { return FContracts; }
  void SetChosen(std::vector<TChosenContract> AChosen) { FChosen = std::move(AChosen); }
  const std::vector<TChosenContract>& Chosen() const { return FChosen; }
  // The runs that print exactly the choice: the typed lists as one product (unless both are empty
  // and contracts were chosen by name), then the chosen contracts the product does not already
  // hold, one part per company. Assumes Validate found no fault in the lists.
  std::vector<TSelectionPart> Parts();

 private:
  const TPresentation& FPresentation;
  const TPresentedField* Field(const std::string& AName) const;
  std::map<std::string, std::string> FFilters;  // upper-case parameter -> column of the main query
  TnrwReport FReport;
  std::unique_ptr<TnrwBaseDll> FInstance;
  std::string FCompanies, FContracts;
  std::vector<TChosenContract> FChosen;
};

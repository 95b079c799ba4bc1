// The report's main query, assembled from its definition and run on a connection: the one place
// that needs both the report layer (definition, parameters) and the data services (scripts, cursor).
#pragma once
#include <memory>
#include <string>
#include <vector>
#include "../db/DB.h"
#include "../report/Definition.h"

class TConnection;

// The main query's text: the script, one FilterInterval condition per filter whose parameter is
// not blank, then the order. Only validated digits of the lists reach the text (EConvertError
// naming the bad item otherwise).
NHOST_API std::string BuildMainSQL(const TReportDefinition& ADefinition, const TnpqPowerParam& AParams,
                                   TConnection& AConnection);
// A stretch of the main query's order, both ends included: the values of the order's columns at
// its first and at its last row (a run split over several processes prints one stretch each).
struct NHOST_API TOrderRange {
  std::vector<Variant> From, To;
};
// Runs the main query, restricted to ARange when given (its values bound as parameters, one per
// column of OrderColumns); the dataset stands on its first row.
NHOST_API std::unique_ptr<TDataSet> OpenMainQuery(const TReportDefinition& ADefinition, const TnpqPowerParam& AParams,
                                                  TConnection& AConnection, const TOrderRange* ARange = nullptr);

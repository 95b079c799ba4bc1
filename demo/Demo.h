// The demo payroll database: creates the schema on an empty connection and fills it with Brazilian
// companies, employees and histories that a payroll department would recognise. The same seed,
// size and month give the same rows on every platform (our own distributions over std::mt19937,
// amounts in whole centavos), so tests and samples can rely on them.
#pragma once
#include <string>

#include "host/dados/Connection.h"

// Runs ASchemaSql (the text of db/schema.sql) and inserts AEmployees employee contracts with
// their histories, all in one transaction: on any failure nothing is left and the EDatabaseError
// passes to the caller. The connection must hold no payroll tables yet. The data runs up to the
// last day of AUpTo ("today" for the histories), never the clock, so the same seed and month give
// the same rows; tests keep the month the demo long stopped at.
struct TDemoMonth {
  int Year = 2024, Month = 12;
};
// The months a demo can be made up to: its careers start in 1999 and its tables of law and
// inflation are projected no further.
constexpr TDemoMonth KDemoFirstMonth{2015, 1}, KDemoLastMonth{2040, 12};
void GenerateDemoDatabase(TConnection& AConnection, const std::string& ASchemaSql, int AEmployees, unsigned ASeed,
                          TDemoMonth AUpTo = {});

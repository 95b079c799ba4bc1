// The demo payroll database: creates the schema on an empty connection and fills it with Brazilian
// companies, employees and histories that a payroll department would recognise. The same seed and
// size give the same rows on every platform (our own distributions over std::mt19937), so tests
// and samples can rely on them.
#pragma once
#include <string>

#include "host/dados/Connection.h"

// Runs ASchemaSql (the text of db/schema.sql) and inserts AEmployees employee contracts with
// their histories, all in one transaction: on any failure nothing is left and the EDatabaseError
// passes to the caller. The connection must hold no payroll tables yet. Reference date of the data
// ("today") is 31/12/2024, never the clock.
void GenerateDemoDatabase(TConnection& AConnection, const std::string& ASchemaSql, int AEmployees, unsigned ASeed);

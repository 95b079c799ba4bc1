// Copying a payroll database table by table into another backend (the demo generated in SQLite,
// written into a server database), and the table list of a schema text.
#pragma once
#include <string>
#include <vector>
#include "Backend.h"

// The tables a schema text creates, in the order it creates them (referenced tables first).
NHOST_API std::vector<std::string> SchemaTables(const std::string& ASchema);
// Replaces the rows of ATables in ATarget (the tables must exist there) with every row of the same
// tables of AOrigin, copied in the order given; runs inside the destination's open transaction.
NHOST_API void CopyTables(ISqlBackend& AOrigin, ISqlBackend& ATarget, const std::vector<std::string>& ATables);
// Makes ATarget's payroll tables those of AOrigin in one transaction of ATarget: the tables of
// ASchema that exist there are dropped, ASchema is run, every table is copied and the planner's
// statistics gathered; on any failure the transaction is rolled back and the error passes on.
NHOST_API void RecreateAndCopy(ISqlBackend& AOrigin, ISqlBackend& ATarget, const std::string& ASchema);

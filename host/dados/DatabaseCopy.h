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

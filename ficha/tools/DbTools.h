// Tools for a payroll database of the user's own: what it lacks of the schema the record reads, and
// a copy between a SQLite file and a PostgreSQL server, either way.
#pragma once
#include <ostream>
#include <string>

// Writes one line per missing table or column, then a summary; the exit code (0 complete, 1 not).
int CheckDatabase(const std::string& ADatabase, const std::string& ADataDir, std::ostream& AOut);
// Copies every payroll table of AFrom into ATo in one transaction (a new SQLite file takes its name
// only when complete). A target that holds payroll data is refused unless AReplace.
void CopyDatabase(const std::string& AFrom, const std::string& ATo, bool AReplace, const std::string& ADataDir,
                  std::ostream& AOut);
// For a print that failed on its database: one line saying what the database lacks and what to do,
// or empty when it has the whole schema (or cannot even be opened: the first error says why).
std::string SchemaDiagnosis(const std::string& ADatabase, const std::string& ADataDir);

// The demo database written out: to a new SQLite file, or into a PostgreSQL database.
#pragma once
#include <string>

#include "Demo.h"

// Creates a demo database file (it must not exist yet) from the schema file.
void CreateDemoDatabase(const std::string& APath, const std::string& ASchema, int AEmployees, unsigned ASeed,
                        TDemoMonth AUpTo);
// Writes the demo into a PostgreSQL database in one transaction; refuses a database that already
// has the schema's tables unless AReplace, which drops and recreates them.
void CreatePostgresDemoDatabase(const std::string& AConnection, const std::string& ASchema, int AEmployees,
                                unsigned ASeed, TDemoMonth AUpTo, bool AReplace);

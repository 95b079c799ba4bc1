// What a database lacks of the payroll schema: the tables and columns that the schema text
// creates, looked up on the database as it is. The record's statements (the named scripts, the
// plug-in's own and the payroll routines') read the schema and nothing else, so it is the contract.
#pragma once
#include <string>
#include <utility>
#include <vector>
#include "Backend.h"

struct TSchemaGap {
  std::string Table;
  std::string Column;        // empty: the whole table is missing
  std::string DeclaredType;  // as the schema declares the column
};

// The tables and columns of ASchema (a text of CREATE TABLE statements) that ADatabase does not
// have, in the schema's order. Only prepares statements, outside any transaction: call it before
// a print opens its snapshot, or on a connection of its own.
NHOST_API std::vector<TSchemaGap> MissingSchema(ISqlBackend& ADatabase, const std::string& ASchema);
// How many tables and columns ASchema creates: what the check looks for.
NHOST_API std::pair<int, int> SchemaSize(const std::string& ASchema);

// Report definitions (reports/<name>.report.json): title and author, the parameters of the form,
// the layout file, and the main query that gives the employee dataset. The format is described
// in reports/README.md.
#pragma once
#include <memory>
#include <string>
#include <vector>
#include "../db/DB.h"
#include "Layout.h"
#include "PowerParam.h"

struct NHOST_API TQueryFilter {
  std::string Param;   // report parameter holding a list of codes
  std::string Column;  // the column the list restricts ("F.CodigoEmpresa")
};

struct NHOST_API TMainQuery {
  std::string Script;  // a script of the connection's library, ending in a WHERE clause
  std::vector<TQueryFilter> Filters;
  std::string OrderBy;
};

struct NHOST_API TReportDefinition {
  std::string Nome, Title, Author;
  std::string File;        // the definition file
  std::string LayoutFile;  // the layout file, resolved against the definition's folder
  TMainQuery Query;
  std::vector<TParamDef> Parameters;
  // The plug-in the definition was written for (its file name without folder and extension), and
  // whether that plug-in prints each record of its selection on its own, so that a print of a part
  // of the selection is exactly that part of the whole print: only then may a run be split.
  std::string Plugin;
  bool RecordByRecord = false;
  // Fields of the main dataset: a record's bookmark (their texts, joined by a dash) and the company
  // a record belongs to (the document's author). Empty: no bookmarks, no company named.
  std::vector<std::string> Bookmark;
  std::string Company;
  // The names a record's own file may be called by ("{contrato}" in a file name pattern) and the
  // fields of the main dataset that give them; empty: the report prints no file per record.
  std::vector<std::pair<std::string, std::string>> FileNames;
};

// EConvertError naming the file and the fault when the definition is not valid; Exception when
// the file cannot be read.
NHOST_API TReportDefinition LoadDefinition(const std::string& APath);
NHOST_API TLayout LoadDefinitionLayout(const TReportDefinition& ADefinition);
// Adds every parameter of the definition, holding its default.
NHOST_API void CreateParameters(const TReportDefinition& ADefinition, TnpqPowerParam& AParams);
// The order's columns when the order can be cut into stretches (plain columns, all ascending);
// empty otherwise.
NHOST_API std::vector<std::string> OrderColumns(const TReportDefinition& ADefinition);
// Whether the plug-in at APluginPath is the one ADefinition says prints record by record.
NHOST_API bool PrintsRecordByRecord(const TReportDefinition& ADefinition, const std::string& APluginPath);

// One file per record, cut from the finished document: each record's sheets in a file of their own
// (a PDF, or a page model), named by a pattern of the record's own values and written through the
// same checked output as every file, signed when asked.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "ficha/print/Run.h"

class TSigner;

// The names the pattern may use, as "{name}", are ANames'; Exception (a usage error's text) for a
// pattern that names another, names a folder, or is empty.
void CheckFileNamePattern(const std::string& APattern, const std::vector<std::string>& ANames);
// The file name of a record: the pattern with its names replaced by the record's values reduced to
// plain ASCII letters, digits and "_" (accents dropped), never a path.
std::string RecordFileName(const std::string& APattern, const TRecordEntry& ARecord);

struct TRecordFilesResult {
  int Written = 0;
  std::vector<std::string> Files;  // in the records' order
};
// Cuts ADocument (AFormat "pdf" or "json") into one file per record of ARecords, in AFolder; names
// that would repeat take "-2", "-3"... before their extension. Each PDF says the document's title
// and, as its author, AAuthor when given, else its record's company; ASigner, when given, signs it.
TRecordFilesResult WriteRecordFiles(const std::string& ADocument, const std::string& AFormat,
                                    const std::vector<TRecordEntry>& ARecords, const std::string& AFolder,
                                    const std::string& APattern, const std::string& AAuthor, const TSigner* ASigner);

// One print of the ficha program: database, report definition, plug-in, engine and output, with
// progress and the stop request. Raises Exception with a one-line message on any failure, leaving
// no output file behind.
#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Builds without a PDF writer (Windows, for now) print the page model as JSON.
#if defined(NHOST_HAS_PDF)
inline constexpr const char* DefaultFormat = "pdf";
#else
inline constexpr const char* DefaultFormat = "json";
#endif
inline constexpr const char* NoPdf =
    "a saída em PDF precisa da versão Linux do programa; esta versão grava o modelo de página em JSON (--format json)";

struct TPrintOptions {
  std::string Database;  // SQLite file (must exist) or PostgreSQL connection text
  std::string Output;    // PDF or JSON file
  std::string Trace;     // empty: no trace
  std::string Format = DefaultFormat;
  std::string Plugin;
  std::string Definition;  // empty: reports/FichaRegPaisagem.report.json under DataDir
  std::string DataDir;     // where reports/ and db/scripts/ are
  std::vector<std::pair<std::string, std::string>> Parameters;  // applied in order
  int StopAt = 0;                  // stop request at that many records (tests); 0: only Ctrl-C
  int ProgressDescriptor = -1;     // >= 0: one line "progress DONE TOTAL" per progress call there
  int PauseAt = 0;                 // tests: waits at the start of that record of the whole run (Progress.h)
  std::string PauseFile;           // where the pause is announced; a form server gives each print its own
  int First = 0;                   // records of the whole run before this slice
  std::string Slice;               // one process's slice of a split run (Slice.h); empty: every record
  bool NoContinuousSheet = false;  // a part of a split run: the continuous sheet count is the join's
  std::string Author;              // the PDF's author; empty: the companies printed
  std::string Snapshot;            // a server snapshot exported by the parent of a split run, read instead of a new one
  int SilenceSeconds = 60;         // a split run ends a process that has said nothing for that long
  bool ChildMessages = false;      // a process of a split run: progress and warnings as its parent reads them
  bool ListRecords = false;        // fills TPrintResult::Records (a file per record is cut from the document)
};

// A record as it opened: the sheet it starts on, and the names its own file may be called by (the
// definition's "fileNames", with the record's values).
struct TRecordEntry {
  int FirstPage = 0;
  std::vector<std::pair<std::string, std::string>> Names;
  std::string Company;  // the definition's "company" field: who the record's own file names as its author
};

struct TPrintResult {
  int Printed = 0;
  int Total = 0;
  int Pages = 0;
  bool WasInterrupted = false;
  long Prepared = 0;                  // SQL statements compiled during the print
  long Executed = 0;                  // SQL statement runs during the print
  std::string DetailText;             // a split run: processes, join time, peak memories (for --estatisticas)
  std::string Message;                // a split run that stopped: what was printed and which records are missing
  std::vector<TRecordEntry> Records;  // with TPrintOptions::ListRecords, every record that opened
};

class TConnection;

// AConnection: the connection of a process that prints several slices (OpenPrintConnection), kept
// with its transaction from one to the next; none: the print opens and ends its own.
TPrintResult PrintRecords(const TPrintOptions& AOptions, std::FILE* AProgress, TConnection* AConnection = nullptr);
// The read-only connection of a print, on its snapshot (the parent's, for a slice) on a server.
std::unique_ptr<TConnection> OpenPrintConnection(const TPrintOptions& AOptions);
// The report definition a print reads: the one given, else the record's in the data folder.
std::string DefinitionPath(const TPrintOptions& AOptions);

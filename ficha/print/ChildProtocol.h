// What a process of a split run tells its parent on the progress descriptor, one JSON line per
// message: progress, the end of a slice, a warning about the data, its error, its statistics.
// Written and read only here, so no message meant for a person is ever parsed.
#pragma once
#include <string>
#include <vector>

#include "ficha/print/Run.h"

struct TChildMessage {
  enum class TKind { Progress, SliceEnd, Warning, Error, Statistics, Records, Unknown };
  TKind Kind = TKind::Unknown;
  int Done = 0, Total = 0;  // Progress: records done of the slice's total; SliceEnd: records printed
  std::string Text;         // Warning, Error: the one line, without the program's prefix
  // Statistics: the slice's counts, and the process's own peak memory since it started.
  int Records = 0, Pages = 0;
  long Prepared = 0, Executed = 0, PeakKb = 0;
  std::vector<TRecordEntry> Entries;  // Records: the slice's records as they opened, sheets counted in the slice
};

// Each is one line, newline included.
std::string ProgressMessage(int ADone, int ATotal);
std::string SliceEndMessage(int APrinted);
std::string WarningMessage(const std::string& AText);
std::string ErrorMessage(const std::string& AText);
std::string StatisticsMessage(int ARecords, int APages, long APrepared, long AExecuted, long APeakKb);
std::string RecordsMessage(const std::vector<TRecordEntry>& AEntries);

// One line without its newline; Unknown for anything else (a line of another version, a fragment).
TChildMessage ReadChildMessage(const std::string& ALine);

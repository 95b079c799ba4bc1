// How a split run cuts its selection into slices, and which runs are not cut at all. Kept apart
// from the processes and the database so that the sizes and the decisions can be checked alone.
#pragma once
#include <cstddef>
#include <string>
#include <vector>
#include "host/db/Variant.h"

// A record of the selection, by the values of the order's columns.
using TKey = std::vector<Variant>;

// "(v1, v2)", as the stopped run's message names a record.
std::string KeyText(const TKey& AKey);
bool SameKey(const TKey& A, const TKey& B);

// The records below which a default run prints in one process (README, "Benchmarks").
constexpr int KBreakEven = 64;
// The fewest records of a slice of a default run (see SliceBounds).
constexpr int KLeastSlice = 200;

// The slices' bounds for AProcesses processes, from 0 to the number of records, each next slice a
// 2K-th of the records left (K processes) but never shorter than a sixteenth of an equal share nor
// than ALeast.
std::vector<int> Cuts(const std::vector<TKey>& AKeys, int AProcesses, int ALeast);

// The bounds of a run's slices, or none when it prints in one process. ARequested is --processos
// (0: the default run, which splits only where it pays), AWanted the processes it may use.
std::vector<int> SliceBounds(const std::vector<TKey>& AKeys, bool ADivisible, int ARequested, int AWanted);

// The processes that print ASlices slices: never more than the slices, so never more than the records.
int ProcessCount(int AWanted, std::size_t ASlices);

// What became of a slice: its first Done records of [Start, End) are printed.
struct TSliceDone {
  int Start = 0, End = 0, Done = 0;
};

// The records a stopped run did not print, as its message names them: "N (key)" for one,
// "N1 a N2 (key1) a (key2)" for a run of them, "; " between.
std::string MissingRecords(const std::vector<TKey>& AKeys, const std::vector<TSliceDone>& ASlices);

// A run split over several processes: the parent cuts the main query's order into contiguous
// slices, each child (this same program) prints slice after slice, each an ordinary run, and the
// parent feeds one progress bar from them, forwards the stop request and joins their outputs in
// order.
#pragma once
#include <functional>
#include <cstdio>
#include <string>
#include "ficha/print/Run.h"
#include "host/assembly/MainQuery.h"
#include "host/report/Definition.h"
#include "host/report/Layout.h"

// The machine's cores: the number of processes when the user gives none.
int DefaultProcesses();

// Prints with at most AProcesses children (never more than the records; 0: the cores, and one
// process below the size where the split pays). Falls back to one ordinary run in this process
// when the selection cannot be cut (one record, an order that is not a list of ascending columns),
// when the report's plug-in does not print record by record, or when the processes could not read
// one state of the database (a SQLite file in WAL mode); the last two are said when AProcesses
// asked for more. A child's failure stops the others and is raised as its one-line Exception,
// leaving no output.
TPrintResult PrintInParallel(const TPrintOptions& AOptions, int AProcesses, std::FILE* AProgress);

// A process of a split run: prints the slices its parent sends on standard input, one line each
// ({"fatia": slice, "saida": file, "rastro": file or "", "saida_padrao": file}), in turn, each one an
// ordinary run. Its progress, warnings, statistics and end go to the progress descriptor as the
// parent reads them (ChildProtocol.h). Returns false at the end of the input, true after a slice
// that was stopped (the process then ends).
bool PrintSlicesInTurn(TPrintOptions AOptions);

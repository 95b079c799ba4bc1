// Shared pieces of the engine tests: the record's layout, a report whose parameters are the ones
// the layout shows, and a small employee dataset in memory.
#pragma once
#include <memory>
#include <string>
#include "host/db/ClientDataSet.h"
#include "host/report/Layout.h"
#include "host/report/Report.h"

namespace enginefx {

std::string LayoutPath();
// How many temporary output files (".<name>.<random>.tmp") are left beside APath.
int TemporariesBeside(const std::string& APath);
const TLayout& RecordLayout();
// Defines every parameter the layout's fields show (empty values).
void DefineLayoutParams(const TLayout& ALayout, TnpqPowerParam& AParams);
// Employees with accented names; row I is "Empregado I" unless ANames gives one.
std::unique_ptr<TnClientDataSet> Employees(int ACount);
// The header parameters the record writes before section 8, for the current row (AIndex).
void FillRecordParams(TnpqPowerParam& AParams, int AIndex);
// Drives a report through a realistic run into AEngine's sink: for each employee the main
// section, the closing section (10 when AMte, else 9) with some compact columns, a salary history
// of ADetails lines, a leave history and the weekly table; a page end after each employee.
void SampleRun(TnrwReport& AReport, TDataSet& AEmployees, bool AMte, int ADetails);
// Runs a shell command and returns its standard output.
std::string RunCommand(const std::string& ACommand, int* AExitCode = nullptr);

}  // namespace enginefx

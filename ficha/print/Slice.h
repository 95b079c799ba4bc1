// What the print of one slice of a split run needs of the split: the slice as its parent sends it,
// and the page numbers a part cannot know. The print reads them; the split run (Parallel.h) writes
// the slice and joins the parts.
#pragma once
#include <string>
#include "host/assembly/MainQuery.h"
#include "host/report/Layout.h"

// The slice a child prints, as it travels to the child (a JSON object {"de":[...],"ate":[...]}).
TOrderRange ReadSlice(const std::string& AText);  // EConvertError when it is not a slice

// A slice does not know how many sheets come before it, so the run's continuous sheet count is
// left off its pages (the per-record numbering stays).
void WithdrawContinuousSheet(TLayout& ALayout);

// One sink for the warnings a print gives about what it read and printed (a repaired text, a value
// read as empty, a value cut to fit): each layer says it here, the program decides where it goes.
#pragma once
#include <functional>
#include <string>
#include "nhost_export.h"

// Receives each warning once; none set: silent. Setting a sink starts a new run: what the last one
// said may be said again.
NHOST_API void SetWarningSink(std::function<void(const std::string&)> ASink);
// A warning said before in this run is not said again (the same employee's history read twice is
// still one fault).
NHOST_API void Warn(const std::string& AWarning);

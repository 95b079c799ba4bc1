// The command line's print uses the split run: allowed.
#pragma once
#include "ficha/split/Parallel.h"

// The command line's print uses the print and the split run, but reaches into the form server: refused.
#include "ficha/print/Run.h"
#include "ficha/server/Server.h"
#include "ficha/split/Parallel.h"

// The print reaches up into the split run for what belongs to the print of a slice: refused.
#include "ficha/print/Run.h"
#include "ficha/split/Parallel.h"
#include "host/rtl/SysUtils.h"

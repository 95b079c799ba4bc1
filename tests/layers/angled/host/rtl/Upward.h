// An angled include of a layer above: refused as a quoted one is.
#pragma once
#include <vector>
#include <host/report/Report.h>

// Its own room's header by the name alone: the arrow holds, the form is refused.
#include "Run.h"
#include "host/rtl/SysUtils.h"

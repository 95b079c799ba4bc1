// The program's main may include every room.
#include "ficha/server/Server.h"
#include "ficha/split/Parallel.h"

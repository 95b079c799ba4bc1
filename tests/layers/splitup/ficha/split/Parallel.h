// The split run reaches up into the command line's print: refused.
#pragma once
#include "ficha/command/PrintCommand.h"
#include "ficha/print/Run.h"

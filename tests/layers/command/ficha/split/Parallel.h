// The split run uses the print: allowed.
#pragma once
#include "ficha/print/Run.h"

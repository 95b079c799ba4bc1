// An rtl header that reaches up into the report layer: the check must refuse it.
#pragma once
#include "../report/Report.h"

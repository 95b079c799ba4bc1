// The host never includes the plug-in.
#pragma once
#include "nfpaORFichaRegPaisagem/Ficha.h"

// The plug-in's outward face: the two exports and the class reference they hand out.
#pragma once
// The two exports are declared where every plug-in finds them, so this one is held to them too.
#include "host/report/Plugin.h"

#define NRW_EXPORT NHOST_PLUGIN_EXPORT

// The report class this library implements; set once by the library's start-up. ClassDll hands
// it out.
extern TnrwBaseDllClass* FClassDll;

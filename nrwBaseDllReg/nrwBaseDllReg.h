// The plug-in's outward face: the two exports and the class reference they hand out.
#pragma once
#include "host/report/BaseDll.h"

#if defined(_WIN32)
#define NRW_EXPORT __declspec(dllexport)
#else
#define NRW_EXPORT __attribute__((visibility("default")))
#endif

// The report class this library implements; set once by the library's start-up.
extern TnrwBaseDllClass* FClassDll;

extern "C" {
// Prints the report for the host's report object (a pointer-sized value).
NRW_EXPORT void Imprimir(TnrwReport* AReport);
// The class reference held in FClassDll.
NRW_EXPORT TnrwBaseDllClass* ClassDll();
}

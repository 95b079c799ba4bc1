// What a report plug-in is to the host: a shared library (a DLL on Windows) exporting with C
// linkage, by these plain names, the two functions declared here. Include this header in the file
// that defines them, build with hidden visibility, and only they leave the library.
#pragma once
#include "BaseDll.h"

#if defined(_WIN32)
#define NHOST_PLUGIN_EXPORT __declspec(dllexport)
#else
#define NHOST_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
// Prints the report on AReport, the host's live report (its parameters set, its DataSet() holding
// the selected employees, its page engine attached); called once per print. The plug-in creates
// its report class through its class reference, runs ImprimirInterno and frees it. An exception
// (Exception, with a one-line message) ends the print: the host shows the message, keeps no file
// and exits 1. Check AReport with TnrwReport::IsLive before using it.
NHOST_PLUGIN_EXPORT void Imprimir(TnrwReport* AReport);
// The class reference of the plug-in's report class, valid while the library is loaded; the host
// creates instances with it outside a print too (Versao for "ficha --version").
NHOST_PLUGIN_EXPORT TnrwBaseDllClass* ClassDll();
}

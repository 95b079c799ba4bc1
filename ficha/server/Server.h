// ficha servidor: the report's parameter form as a web page on this machine, a small JSON API over
// the form model, and prints run in the background (one child process each) with progress and stop.
#pragma once
#include <string>
#include <vector>
#include "ficha/print/Run.h"

struct TServerOptions {
  std::string Address = "127.0.0.1";
  int Port = 8080;                 // 0: one the system chooses (printed at start)
  TPrintOptions Print;             // database, plug-in, definition and sources of the prints
  std::string Program;             // the ficha program the prints run
  std::vector<std::string> Names;  // more names the page is reached by (Host), beside the address's own
  std::string LogFile;             // the access log's copy; empty: standard error only
  int PrintsAtOnce = 0;            // 0: one per core
  int RequestDeadline = 0;         // seconds for a request's headers and body; 0: the server's own
  // The employer's certificate (PKCS#12) the prints may be signed with, and the file of its
  // password (empty: the environment's FICHA_SENHA_CERTIFICADO). Checked at start.
  std::string Certificate, PasswordFile;
};

// Serves until SIGINT or SIGTERM; stops the running prints and removes their files. Exception when
// the server cannot start (a certificate that cannot sign among the reasons).
int RunServer(const TServerOptions& AOptions);

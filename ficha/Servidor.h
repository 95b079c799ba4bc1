// ficha servidor: the report's parameter form as a web page on this machine, a small JSON API over
// the form model, and prints run in the background (one child process each) with progress and stop.
#pragma once
#include <string>
#include "Execucao.h"

struct TOpcoesServidor {
  std::string Endereco = "127.0.0.1";
  int Porta = 8080;                // 0: one the system chooses (printed at start)
  TOpcoesImpressao Impressao;      // database, plug-in, definition and sources of the prints
  std::string Programa;            // the ficha program the prints run
};

// Serves until SIGINT or SIGTERM; stops the running prints and removes their files. Exception when
// the server cannot start.
int ExecutarServidor(const TOpcoesServidor& AOpcoes);

// Progress on standard error (a bar on a terminal, one line at the end otherwise) and the stop
// request of Ctrl-C, answered at the next progress call of the run.
#pragma once
#include <chrono>
#include <cstdio>

class TProgresso {
 public:
  explicit TProgresso(std::FILE* ASaida);
  ~TProgresso();
  // Installs the Ctrl-C handler; the previous one comes back in the destructor.
  void InstalarInterrupcao();
  // The answer to the run's progress call: true when the user asked to stop. AParar forces a stop
  // at that count (tests drive a stop without a terminal).
  bool Atualizar(int AFeitos, int ATotal);
  void Finalizar();
  bool Interrompido() const { return FInterrompido; }
  int Feitos() const { return FFeitos; }
  int Total() const { return FTotal; }
  int PararEm = 0;  // 0: never

 private:
  std::FILE* FSaida;
  bool FTerminal;
  bool FInterrompido = false;
  bool FInstalado = false;
  int FFeitos = 0;
  int FTotal = 0;
  std::chrono::steady_clock::time_point FInicio;
  std::chrono::steady_clock::time_point FUltimoDesenho{};
};

// For a parent process that shows the progress itself (the form server): writes the line
// "progress DONE TOTAL" to the descriptor; a parent that went away is not the print's failure.
void EnviarProgresso(int ADescritor, int AFeitos, int ATotal);

// One print of the form server: the ficha program run as a child process with the form's values,
// its PDF written to a file of the server's, its progress read from a pipe. Separate processes
// keep two prints from sharing anything, and a stop is the command line's own Ctrl-C.
#pragma once
#include <sys/types.h>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

enum class TEstadoImpressao { Imprimindo, Concluida, Interrompida, Erro };

struct TSituacaoImpressao {
  TEstadoImpressao Estado = TEstadoImpressao::Imprimindo;
  int Feitos = 0, Total = 0;
  double Decorridos = 0;  // seconds
  double Restantes = -1;  // seconds; -1 while unknown
  bool PararPedido = false;
  bool TemPdf = false;    // a complete or partial PDF can be served
  std::string Mensagem;   // the child's error line
};

class TImpressaoFilho {
 public:
  // Starts AArgs[0] with AArgs (argv) writing APdf; its standard error goes to AErros.
  TImpressaoFilho(std::vector<std::string> AArgs, std::string APdf, std::string AErros);
  // Stops the child if it still runs and waits for it.
  ~TImpressaoFilho();
  TImpressaoFilho(const TImpressaoFilho&) = delete;
  TImpressaoFilho& operator=(const TImpressaoFilho&) = delete;

  // Ctrl-C for the child: it ends at the next employee and keeps what it printed.
  void Parar();
  TSituacaoImpressao Situacao();
  const std::string& Pdf() const { return FPdf; }
  // The child still runs after AEspera: it is killed (its partial file is then not kept).
  void Encerrar(std::chrono::milliseconds AEspera);

 private:
  void Acompanhar();  // reads the pipe, then reaps the child
  std::string FPdf, FErros;
  pid_t FPid = -1;
  int FLeitura = -1;
  std::mutex FTrava;
  TSituacaoImpressao FSituacao;
  bool FTerminou = false;
  std::chrono::steady_clock::time_point FInicio;
  std::thread FAcompanhante;
};

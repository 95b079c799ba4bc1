// An output file that is either complete or absent: written to a unique temporary file created
// beside its target, every write checked, synced and renamed into place on Concluir. A FIFO, a
// character device or "-" (standard output) is written to directly instead.
#pragma once
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <vector>
#include "SysUtils.h"

// A file error: the message names the file and the system's reason.
class NHOST_API EInOutError : public Exception { using Exception::Exception; };

// The system's reason for an errno value, in the program's language for the ones a user meets
// ("disco cheio" for ENOSPC).
NHOST_API std::string MotivoDoSistema(int AErrno);

class NHOST_API TArquivoSaida {
 public:
  enum class TModo {
    Fluxo,    // the program writes the bytes through Gravar/Fluxo
    SoNome,   // another library (SQLite) writes the temporary file itself; only its name is used
  };
  // Creates the temporary file (or opens the FIFO/device); EInOutError naming ADestino and why.
  explicit TArquivoSaida(const std::string& ADestino, TModo AModo = TModo::Fluxo);
  // Without Concluir the temporary file (and the companions) is removed.
  ~TArquivoSaida();
  TArquivoSaida(const TArquivoSaida&) = delete;
  TArquivoSaida& operator=(const TArquivoSaida&) = delete;

  // Buffered; EInOutError on the first failure, and every later call repeats it.
  void Gravar(const void* ADados, std::size_t ABytes);
  void Gravar(const std::string& ATexto) { Gravar(ATexto.data(), ATexto.size()); }
  // For C callbacks that cannot throw: false when the write failed (the error is kept for Concluir).
  bool GravarSemExcecao(const void* ADados, std::size_t ABytes) noexcept;
  // A std::ostream over Gravar; a failed write sets its badbit and the error is kept for Concluir.
  std::ostream& Fluxo();
  // Flushes, syncs and closes: everything that can still fail for the data; EInOutError (the
  // temporary file removed) on a failure. Lets several outputs be checked before any is renamed.
  void Fechar();
  // Fechar if not done, then renames the temporary file over the destination; EInOutError
  // (the temporary file removed) on any failure, including one an earlier write kept.
  void Concluir();
  // Removes the temporary file (idempotent).
  void Descartar() noexcept;
  // A file the writer creates beside the temporary one (a journal): removed with it.
  void AdicionarCompanheiro(const std::string& ACaminho);

  const std::string& Destino() const { return FDestino; }
  // The path the bytes go to: the temporary file, or the destination when written directly.
  const std::string& Caminho() const { return FDireto ? FDestino : FTemporario; }
  bool Direto() const { return FDireto; }
  bool Falhou() const { return FErrno != 0; }
  // EInOutError naming the file and the system's reason when a write has failed; a writer's own
  // message (a stream's badbit) says neither.
  void LancarSeFalhou() const;

 private:
  void Esvaziar();
  [[noreturn]] void Falhar(const std::string& AAcao, int AErrno);

  struct TBuffer;
  std::string FDestino, FTemporario;
  std::vector<std::string> FCompanheiros;
  int FFd = -1;
  bool FDireto = false;
  bool FFecharFd = true;
  bool FFechado = false;
  bool FConcluido = false;
  int FErrno = 0;
  std::string FErro;
  std::string FBuffer;
  std::unique_ptr<TBuffer> FStreamBuf;
  std::unique_ptr<std::ostream> FStream;
};

// Removes every temporary output file still pending and then lets the signal end the process
// as it would have. AInterrupcao also covers SIGINT (for runs that keep nothing on Ctrl-C).
NHOST_API void InstalarLimpezaEmSinais(bool AInterrupcao);
// Removes every pending temporary file now; safe to call from a signal handler.
NHOST_API void RemoverTemporariosPendentes() noexcept;

// fork and exec with everything prepared before the fork: between the two the child only calls
// what is safe in a threaded parent (dup2, setpgid, prctl, sigprocmask, close_range, execv).
#include "ImpressaoFilho.h"
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "host/rtl/SysUtils.h"

namespace fs = std::filesystem;

namespace {
// Starts a command as a child process and follows it to its end. The constructor prepares pipe and
// files, forks, and starts a thread that reads progress lines until the pipe closes, then reaps
// the child and records the outcome. The other methods meet that thread through FSituacao and
// FTerminou, both guarded by FTrava. The child finds the pipe's write end at this fixed
// descriptor.
constexpr int DescritorNoFilho = 3;

// Keeps the last line that is not blank and strips the program's own prefix: "ficha: erro: sem
// dados" gives "sem dados". A file that cannot be read gives an empty text, which Acompanhar
// replaces with a general message.
std::string UltimaLinha(const std::string& ACaminho) {
  std::ifstream In(ACaminho, std::ios::binary);
  std::string Linha, Ultima;
  while (std::getline(In, Linha))
    if (!Trim(Linha).empty()) Ultima = Linha;
  const std::string Prefixo = "ficha: erro: ";
  if (Ultima.rfind(Prefixo, 0) == 0) Ultima = Ultima.substr(Prefixo.size());
  return Ultima;
}
}  // namespace

// The destructor does not run when a constructor throws, so each failure path closes the
// descriptors itself.
TImpressaoFilho::TImpressaoFilho(std::vector<std::string> AArgs, std::string APdf, std::string AErros)
    : FPdf(std::move(APdf)), FErros(std::move(AErros)), FInicio(std::chrono::steady_clock::now()) {
  std::vector<char*> Argv;
  for (std::string& A : AArgs) Argv.push_back(A.data());
  Argv.push_back(nullptr);
  int Tubo[2];
  // Close-on-exec keeps the pipe out of other programs the server starts; a stray copy of the
  // write end would keep Acompanhar waiting after this child ended.
  if (::pipe2(Tubo, O_CLOEXEC) != 0) throw Exception(std::string("não foi possível criar o canal de progresso: ") + std::strerror(errno));
  const int Erros = ::open(FErros.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  const int Nulo = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (Erros < 0 || Nulo < 0) {
    ::close(Tubo[0]);
    ::close(Tubo[1]);
    if (Erros >= 0) ::close(Erros);
    if (Nulo >= 0) ::close(Nulo);
    throw Exception("não foi possível preparar a impressão em " + FErros);
  }
  const pid_t Pai = ::getpid();
  FPid = ::fork();
  if (FPid == 0) {
    ::setpgid(0, 0);  // a Ctrl-C on the server's terminal reaches the server, which stops its prints itself
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, no death signal would come; a changed parent id
    // reveals that.
    if (::getppid() != Pai) ::_exit(1);
    // dup2 onto the same number does nothing and would leave close-on-exec set, so the flag is
    // cleared directly.
    if (Tubo[1] == DescritorNoFilho) ::fcntl(DescritorNoFilho, F_SETFD, 0);
    else ::dup2(Tubo[1], DescritorNoFilho);
    ::dup2(Nulo, 0);
    ::dup2(Erros, 1);
    ::dup2(Erros, 2);
    ::close_range(DescritorNoFilho + 1, ~0U, 0);
    // The signal mask survives exec: a SIGINT blocked in the forking thread would stay blocked in
    // the child, and Parar would have no effect.
    sigset_t Nenhum;
    sigemptyset(&Nenhum);
    ::sigprocmask(SIG_SETMASK, &Nenhum, nullptr);
    ::execv(Argv[0], Argv.data());
    ::_exit(127);
  }
  // Saved first because the closes may overwrite errno. The parent's write end has to be closed
  // too, or the read in Acompanhar would never see the end of the pipe.
  const int ErroFork = errno;
  ::close(Tubo[1]);
  ::close(Erros);
  ::close(Nulo);
  if (FPid < 0) {
    ::close(Tubo[0]);
    throw Exception(std::string("não foi possível iniciar a impressão: ") + std::strerror(ErroFork));
  }
  FLeitura = Tubo[0];
  FAcompanhante = std::thread([this] { Acompanhar(); });
}

TImpressaoFilho::~TImpressaoFilho() { Encerrar(std::chrono::seconds(10)); }

void TImpressaoFilho::Acompanhar() {
  std::string Pendente;
  char Buf[512];
  for (;;) {
    const ssize_t N = ::read(FLeitura, Buf, sizeof Buf);
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) break;
    // A read can end in mid-line: "progress 3 1" and then "0\n" are joined here and read as 3 of
    // 10.
    Pendente.append(Buf, static_cast<std::size_t>(N));
    std::size_t Fim;
    while ((Fim = Pendente.find('\n')) != std::string::npos) {
      std::istringstream Linha(Pendente.substr(0, Fim));
      Pendente.erase(0, Fim + 1);
      std::string Palavra;
      int Feitos = 0, Total = 0;
      if (Linha >> Palavra >> Feitos >> Total && Palavra == "progress") {
        std::lock_guard<std::mutex> L(FTrava);
        FSituacao.Feitos = Feitos;
        FSituacao.Total = Total;
      }
    }
  }
  ::close(FLeitura);
  FLeitura = -1;
  int Status = 0;
  while (::waitpid(FPid, &Status, 0) < 0 && errno == EINTR) {
  }
  std::error_code E;
  // The error_code forms do not throw on a file error; an exception leaving this thread would end
  // the whole server.
  const bool Arquivo = fs::is_regular_file(FPdf, E) && fs::file_size(FPdf, E) > 0;
  std::lock_guard<std::mutex> L(FTrava);
  FTerminou = true;
  FSituacao.Decorridos = std::chrono::duration<double>(std::chrono::steady_clock::now() - FInicio).count();
  FSituacao.Restantes = 0;
  // A child ended by a signal has no exit code and gets -1. That counts as interrupted only if a
  // stop was requested, otherwise as an error.
  const int Codigo = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  if (Codigo == 0) {
    FSituacao.Estado = TEstadoImpressao::Concluida;
    FSituacao.TemPdf = Arquivo;
  } else if (Codigo == 130 || (FSituacao.PararPedido && WIFSIGNALED(Status))) {
    FSituacao.Estado = TEstadoImpressao::Interrompida;
    FSituacao.TemPdf = Codigo == 130 && Arquivo;
    if (!FSituacao.TemPdf) FSituacao.Mensagem = "Impressão parada antes da primeira ficha.";
  } else {
    FSituacao.Estado = TEstadoImpressao::Erro;
    FSituacao.Mensagem = UltimaLinha(FErros);
    if (FSituacao.Mensagem.empty()) FSituacao.Mensagem = "a impressão terminou sem dizer por quê";
  }
}

// Sends at most one SIGINT and returns without waiting; the state changes only when Acompanhar
// sees the child end.
void TImpressaoFilho::Parar() {
  std::lock_guard<std::mutex> L(FTrava);
  if (FTerminou || FSituacao.PararPedido) return;
  FSituacao.PararPedido = true;
  ::kill(FPid, SIGINT);
}

TSituacaoImpressao TImpressaoFilho::Situacao() {
  std::lock_guard<std::mutex> L(FTrava);
  TSituacaoImpressao S = FSituacao;
  if (!FTerminou) {
    S.Decorridos = std::chrono::duration<double>(std::chrono::steady_clock::now() - FInicio).count();
    // Assumes a steady pace: 20 of 50 done in 10 s gives 10 / 20 * 30 = 15 s left. The conditions
    // avoid a division by zero and a negative result.
    if (S.Feitos > 0 && S.Total >= S.Feitos) S.Restantes = S.Decorridos / S.Feitos * (S.Total - S.Feitos);
  }
  return S;
}

// Once the thread has been joined, a further call returns at once, so the destructor may follow an
// explicit call.
void TImpressaoFilho::Encerrar(std::chrono::milliseconds AEspera) {
  if (!FAcompanhante.joinable()) return;
  Parar();
  const auto Limite = std::chrono::steady_clock::now() + AEspera;
  for (;;) {
    {
      std::lock_guard<std::mutex> L(FTrava);
      if (FTerminou) break;
      if (std::chrono::steady_clock::now() >= Limite) {
        ::kill(FPid, SIGKILL);
        break;
      }
    }
    // The sleep is outside the lock, so that Acompanhar can take it and set FTerminou.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Joined without holding FTrava, which the thread needs for its last step. After a SIGKILL this
  // still waits until the child is reaped.
  FAcompanhante.join();
}

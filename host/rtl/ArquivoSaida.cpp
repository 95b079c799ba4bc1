// Output files written through a temporary file. The temporary names live in a fixed table that
// a signal handler can walk without allocating, so SIGTERM or SIGHUP leave nothing behind.
#include "ArquivoSaida.h"
#include "Platform.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>
#include <streambuf>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr std::size_t KTamanhoBuffer = 64 * 1024;

// Pending temporary files. A slot is Livre, being filled (Ocupado) or Pendente; the handler
// unlinks only Pendente slots, whose text is complete.
constexpr int KVagas = 64;
constexpr std::size_t KMaxCaminho = 4096;
enum : int { Livre = 0, Ocupado = 1, Pendente = 2 };
std::atomic<int> GEstado[KVagas];
char GCaminhos[KVagas][KMaxCaminho];

int Registrar(const std::string& ACaminho) {
  if (ACaminho.size() >= KMaxCaminho) return -1;
  for (int I = 0; I < KVagas; ++I) {
    int Esperado = Livre;
    if (GEstado[I].compare_exchange_strong(Esperado, Ocupado)) {
      std::memcpy(GCaminhos[I], ACaminho.c_str(), ACaminho.size() + 1);
      GEstado[I].store(Pendente);
      return I;
    }
  }
  return -1;  // the file is still removed on errors; only a signal would miss it
}

void Desregistrar(const std::string& ACaminho) {
  for (int I = 0; I < KVagas; ++I)
    if (GEstado[I].load() == Pendente && ACaminho == GCaminhos[I]) {
      GEstado[I].store(Livre);
      return;
    }
}

#ifdef _WIN32
// Names are UTF-8; the narrow calls would read them in the ANSI code page.
std::wstring Largo(const std::string& P) { return PathFromUtf8(P).wstring(); }
int AbrirExclusivo(const std::string& P) { return _wopen(Largo(P).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, 0666); }
int AbrirDireto(const std::string& P) { return _wopen(Largo(P).c_str(), _O_WRONLY | _O_BINARY); }
int Remover(const std::string& P) { return _wunlink(Largo(P).c_str()); }
int Escrever(int AFd, const char* P, std::size_t N) { return _write(AFd, P, static_cast<unsigned>(N)); }
// Only a file on disk can be synced; a device (NUL) or a pipe is written through already.
int Sincronizar(int AFd) {
  if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(AFd))) != FILE_TYPE_DISK) return 0;
  return _commit(AFd);
}
int FecharFd(int AFd) { return _close(AFd); }
int Renomear(const std::string& De, const std::string& Para) {
  if (MoveFileExW(Largo(De).c_str(), Largo(Para).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  switch (GetLastError()) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: errno = ENOSPC; break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
    default: errno = EACCES;
  }
  return -1;
}
void SincronizarPasta(const std::string&) {}
#else
// O_EXCL with O_CREAT never follows a symlink at the name: a planted link makes the open fail.
int AbrirExclusivo(const std::string& P) {
  return ::open(P.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}
int AbrirDireto(const std::string& P) { return ::open(P.c_str(), O_WRONLY | O_CLOEXEC); }
ssize_t Escrever(int AFd, const char* P, std::size_t N) { return ::write(AFd, P, N); }
int Sincronizar(int AFd) { return ::fsync(AFd); }
int FecharFd(int AFd) { return ::close(AFd); }
int Renomear(const std::string& De, const std::string& Para) { return std::rename(De.c_str(), Para.c_str()); }
int Remover(const std::string& P) { return std::remove(P.c_str()); }
// The rename is only durable once the directory entry is.
void SincronizarPasta(const std::string& APasta) {
  const int Fd = ::open(APasta.empty() ? "." : APasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Fd < 0) return;
  ::fsync(Fd);
  ::close(Fd);
}
#endif

std::string PastaDe(const std::string& ACaminho) {
  const auto Barra = ACaminho.find_last_of("/\\");
  return Barra == std::string::npos ? std::string() : ACaminho.substr(0, Barra + 1);
}

std::string NomeDe(const std::string& ACaminho) {
  const auto Barra = ACaminho.find_last_of("/\\");
  return Barra == std::string::npos ? ACaminho : ACaminho.substr(Barra + 1);
}

// Names that stand for a stream the program did not open itself.
bool FluxoJaAberto(const std::string& P) {
  return P == "/dev/stdout" || P == "/dev/stderr" || P.rfind("/dev/fd/", 0) == 0 || P.rfind("/proc/self/fd/", 0) == 0;
}

bool EscreverDireto(const std::string& P) {
  if (FluxoJaAberto(P)) return true;
#ifdef _WIN32
  // NUL, CON or a named pipe: stat does not know them, the handle's type does.
  HANDLE H = CreateFileW(Largo(P).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (H == INVALID_HANDLE_VALUE) return false;
  const DWORD Tipo = GetFileType(H);
  CloseHandle(H);
  return Tipo == FILE_TYPE_CHAR || Tipo == FILE_TYPE_PIPE;
#else
  struct stat St {};
  if (::stat(P.c_str(), &St) != 0) return false;
  return S_ISFIFO(St.st_mode) || S_ISCHR(St.st_mode);
#endif
}

void SinalDeTermino(int ASinal) {
  RemoverTemporariosPendentes();
  std::signal(ASinal, SIG_DFL);
  std::raise(ASinal);
}

}  // namespace

std::string MotivoDoSistema(int AErrno) {
  switch (AErrno) {
    case ENOSPC: return "disco cheio";
#ifdef EDQUOT
    case EDQUOT: return "cota de disco esgotada";
#endif
    case EACCES: return "permissão negada";
    case EROFS: return "sistema de arquivos somente leitura";
    case ENOENT: return "pasta não encontrada";
    case EEXIST: return "o arquivo já existe";
    case EIO: return "erro de entrada/saída";
    default: return std::strerror(AErrno);
  }
}

struct TArquivoSaida::TBuffer : std::streambuf {
  explicit TBuffer(TArquivoSaida& A) : Arquivo(A) {}
  int_type overflow(int_type C) override {
    if (traits_type::eq_int_type(C, traits_type::eof())) return traits_type::not_eof(C);
    const char Ch = traits_type::to_char_type(C);
    return Arquivo.GravarSemExcecao(&Ch, 1) ? C : traits_type::eof();
  }
  std::streamsize xsputn(const char* S, std::streamsize N) override {
    return Arquivo.GravarSemExcecao(S, static_cast<std::size_t>(N)) ? N : 0;
  }
  TArquivoSaida& Arquivo;
};

TArquivoSaida::TArquivoSaida(const std::string& ADestino, TModo AModo) : FDestino(ADestino) {
  if (ADestino.empty()) throw EInOutError("Nome de arquivo de saída vazio");
  if (AModo == TModo::Fluxo && ADestino == "-") {
    FDireto = true;
    FFecharFd = false;
    FFd = 1;
  } else if (AModo == TModo::Fluxo && EscreverDireto(ADestino)) {
    FDireto = true;
    FFd = AbrirDireto(ADestino);
    if (FFd < 0) Falhar("Não foi possível abrir", errno);
  } else {
    std::random_device Aleatorio;
    const std::string Base = PastaDe(ADestino) + "." + NomeDe(ADestino) + ".";
    for (int Tentativa = 0; FFd < 0; ++Tentativa) {
      char Sufixo[16];
      std::snprintf(Sufixo, sizeof Sufixo, "%08x", static_cast<unsigned>(Aleatorio()));
      FTemporario = Base + Sufixo + ".tmp";
      // Registered only once created: a name that exists already belongs to someone else.
      FFd = AbrirExclusivo(FTemporario);
      if (FFd >= 0) {
        Registrar(FTemporario);
        break;
      }
      const int Erro = errno;
      if (Erro != EEXIST || Tentativa >= 100) {
        FTemporario.clear();
        Falhar("Não foi possível criar", Erro);
      }
    }
    if (AModo == TModo::SoNome) {
      FecharFd(FFd);
      FFd = -1;
    }
  }
}

TArquivoSaida::~TArquivoSaida() { Descartar(); }

void TArquivoSaida::Falhar(const std::string& AAcao, int AErrno) {
  FErrno = AErrno;
  FErro = AAcao + " \"" + FDestino + "\": " + MotivoDoSistema(AErrno);
  throw EInOutError(FErro);
}

void TArquivoSaida::LancarSeFalhou() const {
  if (FErrno != 0) throw EInOutError(FErro);
}

void TArquivoSaida::AdicionarCompanheiro(const std::string& ACaminho) {
  FCompanheiros.push_back(ACaminho);
  Registrar(ACaminho);
}

void TArquivoSaida::Esvaziar() {
  std::size_t Feito = 0;
  while (Feito < FBuffer.size()) {
    const auto N = Escrever(FFd, FBuffer.data() + Feito, FBuffer.size() - Feito);
    if (N < 0) {
      if (errno == EINTR) continue;
      FBuffer.clear();
      Falhar("Falha ao gravar", errno);
    }
    if (N == 0) {
      FBuffer.clear();
      Falhar("Falha ao gravar", ENOSPC);
    }
    Feito += static_cast<std::size_t>(N);
  }
  FBuffer.clear();
}

void TArquivoSaida::Gravar(const void* ADados, std::size_t ABytes) {
  LancarSeFalhou();
  if (FConcluido || FFd < 0) throw EInOutError("O arquivo \"" + FDestino + "\" não está aberto para gravação");
  const char* P = static_cast<const char*>(ADados);
  if (FBuffer.size() + ABytes > KTamanhoBuffer) Esvaziar();
  if (ABytes >= KTamanhoBuffer) {
    FBuffer.assign(P, ABytes);
    Esvaziar();
  } else {
    FBuffer.append(P, ABytes);
  }
}

bool TArquivoSaida::GravarSemExcecao(const void* ADados, std::size_t ABytes) noexcept {
  try {
    Gravar(ADados, ABytes);
    return true;
  } catch (...) {
    return false;
  }
}

std::ostream& TArquivoSaida::Fluxo() {
  if (!FStream) {
    FStreamBuf = std::make_unique<TBuffer>(*this);
    FStream = std::make_unique<std::ostream>(FStreamBuf.get());
  }
  return *FStream;
}

void TArquivoSaida::Fechar() {
  if (FFechado) return;
  try {
    LancarSeFalhou();
    if (FStream) FStream->flush();
    LancarSeFalhou();
    if (FFd < 0 && !FDireto) {
      // SoNome: the other writer has closed the file; sync it through a descriptor of our own.
#ifdef _WIN32
      FFd = _wopen(Largo(FTemporario).c_str(), _O_RDWR | _O_BINARY);
#else
      FFd = ::open(FTemporario.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
#endif
      if (FFd < 0) Falhar("Não foi possível gravar", errno);
    }
    Esvaziar();
    // A FIFO or a terminal cannot be synced; that is not a failure of the data.
    if (Sincronizar(FFd) != 0 && !(FDireto && (errno == EINVAL || errno == ENOTSUP || errno == EROFS)))
      Falhar("Falha ao gravar", errno);
    const int Fd = FFd;
    FFd = -1;
    if (FFecharFd && FecharFd(Fd) != 0) Falhar("Falha ao gravar", errno);
    FFechado = true;
  } catch (...) {
    Descartar();
    throw;
  }
}

void TArquivoSaida::Concluir() {
  if (FConcluido) return;
  Fechar();
  try {
    if (!FDireto) {
      if (Renomear(FTemporario, FDestino) != 0) Falhar("Não foi possível gravar", errno);
      Desregistrar(FTemporario);
      SincronizarPasta(PastaDe(FDestino));
    }
    FConcluido = true;
    Descartar();
  } catch (...) {
    Descartar();
    throw;
  }
}

void TArquivoSaida::Descartar() noexcept {
  if (FFd >= 0 && FFecharFd) FecharFd(FFd);
  FFd = -1;
  FBuffer.clear();
  if (!FConcluido && !FTemporario.empty()) {
    Remover(FTemporario);
    Desregistrar(FTemporario);
  }
  for (const std::string& C : FCompanheiros) {
    Remover(C);
    Desregistrar(C);
  }
  FCompanheiros.clear();
  FTemporario.clear();
  if (!FConcluido && FErrno == 0) {
    FErrno = ECANCELED;
    FErro = "A gravação de \"" + FDestino + "\" foi descartada";
  }
}

void RemoverTemporariosPendentes() noexcept {
  for (int I = 0; I < KVagas; ++I)
    if (GEstado[I].load() == Pendente) {
#ifdef _WIN32
      // No allocation here: the name is widened into a buffer on the stack.
      wchar_t Nome[KMaxCaminho];
      if (MultiByteToWideChar(CP_UTF8, 0, GCaminhos[I], -1, Nome, KMaxCaminho) > 0) _wunlink(Nome);
#else
      ::unlink(GCaminhos[I]);
#endif
    }
}

void InstalarLimpezaEmSinais(bool AInterrupcao) {
#ifdef _WIN32
  std::signal(SIGTERM, SinalDeTermino);
  if (AInterrupcao) std::signal(SIGINT, SinalDeTermino);
#else
  struct sigaction Acao {};
  Acao.sa_handler = SinalDeTermino;
  sigemptyset(&Acao.sa_mask);
  Acao.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigaction(SIGTERM, &Acao, nullptr);
  sigaction(SIGHUP, &Acao, nullptr);
  if (AInterrupcao) sigaction(SIGINT, &Acao, nullptr);
#endif
}

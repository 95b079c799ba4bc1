// Ctrl-C only sets a flag: the run stops itself at the next employee, so what was printed is kept.
#include "Progresso.h"
#include <csignal>
#include <cerrno>
#include <string>
#if defined(_WIN32)
#  include <io.h>
#else
#  include <unistd.h>
#endif

namespace {
// The one link between the signal handler and Atualizar. A handler may do very little safely, and
// storing to a volatile sig_atomic_t is allowed.
volatile std::sig_atomic_t PedidoDeParada = 0;
void AoInterromper(int) { PedidoDeParada = 1; }
#if defined(_WIN32)
// The C runtime answers Ctrl-C on a thread of its own and keeps the handler installed.
void (*Anterior)(int) = SIG_DFL;
bool EhTerminal(std::FILE* AArquivo) { return _isatty(_fileno(AArquivo)) != 0; }
#else
struct sigaction Anterior;
bool EhTerminal(std::FILE* AArquivo) { return isatty(fileno(AArquivo)) != 0; }
#endif
}  // namespace

TProgresso::TProgresso(std::FILE* ASaida)
    : FSaida(ASaida), FTerminal(EhTerminal(ASaida)), FInicio(std::chrono::steady_clock::now()) {}

// Without InstalarInterrupcao there is no saved handler, and restoring would overwrite whatever
// the process has in place.
TProgresso::~TProgresso() {
#if defined(_WIN32)
  if (FInstalado) std::signal(SIGINT, Anterior);
#else
  if (FInstalado) sigaction(SIGINT, &Anterior, nullptr);
#endif
}

void TProgresso::InstalarInterrupcao() {
  PedidoDeParada = 0;
#if defined(_WIN32)
  Anterior = std::signal(SIGINT, AoInterromper);
#else
  struct sigaction Acao {};
  Acao.sa_handler = AoInterromper;
  sigemptyset(&Acao.sa_mask);
  // Anterior is a single slot for the process: a second install before the first object is
  // destroyed would save AoInterromper itself as the previous handler.
  sigaction(SIGINT, &Acao, &Anterior);
#endif
  FInstalado = true;
}

bool TProgresso::Atualizar(int AFeitos, int ATotal) {
  FFeitos = AFeitos;
  FTotal = ATotal;
  const auto Agora = std::chrono::steady_clock::now();
  // Drawing is limited to about ten times a second, except that the final count is drawn at once,
  // so the bar ends full.
  if (FTerminal && (Agora - FUltimoDesenho > std::chrono::milliseconds(100) || AFeitos == ATotal)) {
    FUltimoDesenho = Agora;
    const double Segundos = std::chrono::duration<double>(Agora - FInicio).count();
    const int Largura = 30;
    // Integer division rounds down: 99 of 100 gives 2970 / 100 = 29 marks, so the last one appears
    // only when all are done.
    const int Cheios = ATotal > 0 ? static_cast<int>(static_cast<long long>(AFeitos) * Largura / ATotal) : Largura;
    std::fputs("\r[", FSaida);
    for (int I = 0; I < Largura; ++I) std::fputc(I < Cheios ? '#' : '.', FSaida);
    std::fprintf(FSaida, "] %d de %d fichas  %.1f s", AFeitos, ATotal, Segundos);
    // The time left at the pace so far; blanks wipe what a longer estimate left on the line.
    if (AFeitos > 0 && AFeitos < ATotal) {
      std::fprintf(FSaida, "  faltam %.0f s   ", Segundos * (ATotal - AFeitos) / AFeitos);
    } else {
      std::fputs("                    ", FSaida);
    }
    std::fflush(FSaida);
  }
  // With PararEm at 5, the call for 4 goes on and the call for 5 stops; the comparison also
  // catches a count that jumps past 5.
  if (PedidoDeParada != 0 || (PararEm > 0 && AFeitos >= PararEm)) FInterrompido = true;
  return FInterrompido;
}

// Shows the counts of the last Atualizar call, which are kept even when no bar is drawn.
void TProgresso::Finalizar() {
  const double Segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - FInicio).count();
  if (FTerminal) std::fputc('\n', FSaida);
  std::fprintf(FSaida, "%d de %d fichas impressas em %.1f s\n", FFeitos, FTotal, Segundos);
}

void EnviarProgresso(int ADescritor, int AFeitos, int ATotal) {
  const std::string Linha = "progress " + std::to_string(AFeitos) + " " + std::to_string(ATotal) + "\n";
  std::size_t Escrito = 0;
  while (Escrito < Linha.size()) {
    const ssize_t N = ::write(ADescritor, Linha.data() + Escrito, Linha.size() - Escrito);
    // A signal that arrived before any byte was taken is no failure; the same bytes are sent
    // again.
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) return;
    Escrito += static_cast<std::size_t>(N);
  }
}

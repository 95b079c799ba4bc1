// End-to-end benchmark of the ficha program: demo databases of several sizes, every history, the
// labour-ministry history layout, to PDF. Prints employees and pages per second, the program's peak
// memory and the SQL statements prepared and executed, then checks how they grow with the size.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
struct TMedida {
  int Funcionarios = 0;
  double Segundos = 0;
  long PicoKb = 0;
  long Paginas = 0, Preparados = 0, Executados = 0;
};

// Runs the program and returns its exit code, its standard error and its own peak memory.
int Executar(const std::vector<std::string>& AArgs, std::string& AErro, long& APicoKb) {
  const fs::path Err = fs::temp_directory_path() / ("ficha_bench_err_" + std::to_string(getpid()));
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t Pid = fork();
  if (Pid == 0) {
    std::freopen(Err.c_str(), "w", stderr);
    std::freopen("/dev/null", "w", stdout);
    std::vector<char*> Argv;
    for (const auto& A : AArgs) Argv.push_back(const_cast<char*>(A.c_str()));
    Argv.push_back(nullptr);
    execv(Argv[0], Argv.data());
    _exit(127);
  }
  int Status = 0;
  rusage Uso{};
  wait4(Pid, &Status, 0, &Uso);
  APicoKb = Uso.ru_maxrss;
  std::ifstream A(Err);
  std::ostringstream S;
  S << A.rdbuf();
  AErro = S.str();
  fs::remove(Err);
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

long Valor(const std::string& ATexto, const std::string& AChave) {
  std::smatch M;
  if (std::regex_search(ATexto, M, std::regex(AChave + "=([0-9]+)"))) return std::stol(M[1]);
  return -1;
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<int> Tamanhos;
  for (int I = 1; I < argc; ++I) Tamanhos.push_back(std::atoi(argv[I]));
  if (Tamanhos.empty()) Tamanhos = {1000, 10000};
  const fs::path Pasta = fs::path(FICHA_BIN_DIR) / "bench-data";
  fs::create_directories(Pasta);

  std::vector<TMedida> Medidas;
  for (int N : Tamanhos) {
    const fs::path Banco = Pasta / ("demo_" + std::to_string(N) + ".db");
    std::string Erro;
    long Pico = 0;
    if (!fs::exists(Banco)) {
      if (Executar({FICHA_EXE_PATH, "demo", "--funcionarios", std::to_string(N), "--semente", "42", "-o", Banco.string()},
                   Erro, Pico) != 0) {
        std::fprintf(stderr, "falha ao criar o banco: %s", Erro.c_str());
        return 1;
      }
    }
    const fs::path Pdf = Pasta / ("fichas_" + std::to_string(N) + ".pdf");
    const auto Inicio = std::chrono::steady_clock::now();
    const int Codigo = Executar({FICHA_EXE_PATH, "--processos", "1", "--db", Banco.string(), "-o", Pdf.string(), "--modelo", "mte-hist",
                                 "--historicos", "1;2;3;4;5;6;7;8;9;10;11;14", "--estatisticas"},
                                Erro, Pico);
    const double Segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - Inicio).count();
    if (Codigo != 0) {
      std::fprintf(stderr, "ficha falhou (%d): %s", Codigo, Erro.c_str());
      return 1;
    }
    TMedida M{N, Segundos, Pico, Valor(Erro, "paginas"), Valor(Erro, "preparados"), Valor(Erro, "executados")};
    Medidas.push_back(M);
    std::printf("%6d funcionários: %7.2f s  %8.1f func/s  %8.1f pág/s  %6ld páginas  pico %7.1f MB  "
                "SQL preparados %ld, executados %ld\n",
                N, Segundos, N / Segundos, M.Paginas / Segundos, M.Paginas, Pico / 1024.0, M.Preparados, M.Executados);
    fs::remove(Pdf);
  }
  if (Medidas.size() >= 2) {
    const TMedida& A = Medidas.front();
    const TMedida& B = Medidas.back();
    const double Escala = static_cast<double>(B.Funcionarios) / A.Funcionarios;
    std::printf("memória: %.2fx (meta: até 1,25x)  tempo: %.2fx para %.0fx mais funcionários  preparados: %ld -> %ld\n",
                static_cast<double>(B.PicoKb) / A.PicoKb, B.Segundos / A.Segundos, Escala, A.Preparados, B.Preparados);
  }
  return 0;
}

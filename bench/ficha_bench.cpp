// End-to-end benchmark of the ficha program: demo databases of several sizes, every history, the
// labour-ministry history layout, to PDF and/or to the page model. Prints wall time, employees and
// pages per second, the program's peak memory and the SQL statements prepared and executed, then
// how they grow with the size. Arguments: the sizes, and "--formatos pdf,json" (default pdf).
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
  std::string Formato;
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
  std::vector<std::string> Formatos;
  for (int I = 1; I < argc; ++I) {
    const std::string A = argv[I];
    if (A == "--formatos" && I + 1 < argc) {
      std::stringstream Lista(argv[++I]);
      for (std::string F; std::getline(Lista, F, ',');) {
        if (F != "pdf" && F != "json") {
          std::fprintf(stderr, "formato desconhecido: %s (pdf ou json)\n", F.c_str());
          return 2;
        }
        Formatos.push_back(F);
      }
    } else {
      Tamanhos.push_back(std::atoi(A.c_str()));
    }
  }
  if (Tamanhos.empty()) Tamanhos = {1000, 10000};
  if (Formatos.empty()) Formatos = {"pdf"};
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
    for (const std::string& Formato : Formatos) {
      const fs::path Saida = Pasta / ("fichas_" + std::to_string(N) + (Formato == "json" ? ".jsonl" : ".pdf"));
      const auto Inicio = std::chrono::steady_clock::now();
      const int Codigo = Executar({FICHA_EXE_PATH, "--processos", "1", "--db", Banco.string(), "-o", Saida.string(), "--format", Formato,
                                   "--modelo", "mte-hist", "--historicos", "1;2;3;4;5;6;7;8;9;10;11;14",
                                   "--estatisticas"},
                                  Erro, Pico);
      const double Segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - Inicio).count();
      if (Codigo != 0) {
        std::fprintf(stderr, "ficha falhou (%d): %s", Codigo, Erro.c_str());
        return 1;
      }
      std::error_code Sem;
      const double Mb = static_cast<double>(fs::file_size(Saida, Sem)) / 1e6;
      TMedida M{Formato, N, Segundos, Pico, Valor(Erro, "paginas"), Valor(Erro, "preparados"), Valor(Erro, "executados")};
      Medidas.push_back(M);
      std::printf("%-4s %6d funcionários: %7.2f s  %8.1f func/s  %8.1f pág/s  %6ld páginas  pico %7.1f MiB  "
                  "arquivo %8.1f MB  SQL preparados %ld, executados %ld\n",
                  Formato.c_str(), N, Segundos, N / Segundos, M.Paginas / Segundos, M.Paginas, Pico / 1024.0, Mb,
                  M.Preparados, M.Executados);
      std::fflush(stdout);
      fs::remove(Saida);
    }
  }
  // How each format grows from the smallest size to the largest.
  for (const std::string& Formato : Formatos) {
    const TMedida *A = nullptr, *B = nullptr;
    for (const TMedida& M : Medidas) {
      if (M.Formato != Formato) continue;
      if (A == nullptr) A = &M;
      B = &M;
    }
    if (A == nullptr || A == B) continue;
    const double Escala = static_cast<double>(B->Funcionarios) / A->Funcionarios;
    std::printf("%-4s memória: %.2fx  tempo: %.2fx para %.0fx mais funcionários  preparados: %ld -> %ld\n",
                Formato.c_str(), static_cast<double>(B->PicoKb) / A->PicoKb, B->Segundos / A->Segundos, Escala,
                A->Preparados, B->Preparados);
  }
  return 0;
}

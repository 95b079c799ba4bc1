// The split run against one process on the same demo database (10,000 employees by default): wall
// time of --processos 1 and of K = 2, 4, 8 processes (never more than the cores), the speed-up, the
// join's share of the time, the peak memory of the parent and of each child, and each child's time
// (the sum of its slices': how evenly the processes ended). The machine's load is printed beside: on a shared machine the
// speed-up is bounded by the cores left free. Each split run's file is weighed against one process's, and its text
// (pdftotext -layout) compared with one process's line for line: the lines that differ are counted.
// Usage: paralelo_bench [EMPLOYEES] [PROGRAM] (default 10,000 and this build's ficha; another program, an earlier
// revision's, gives its own figures on the same database).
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
#include "Execute.h"

namespace fs = std::filesystem;

namespace {
std::string Campo(const std::string& AText, const std::string& AKey) {
  std::smatch M;
  if (std::regex_search(AText, M, std::regex(AKey + "=([^ \n]+)"))) return M[1];
  return "";
}

double Carga() {
  double L = 0;
  std::ifstream("/proc/loadavg") >> L;
  return L;
}

// The document's text as pdftotext -layout gives it, in a file beside it; empty when pdftotext failed.
fs::path Texto(const fs::path& APdf) {
  const fs::path Txt = fs::path(APdf).replace_extension(".txt");
  std::string Erro;
  long Peak = 0;
  if (Execute({"/usr/bin/pdftotext", "-layout", APdf.string(), Txt.string()}, Erro, Peak) != 0) return {};
  return Txt;
}

// "igual", or how many lines differ (position for position, the longer one's extra lines too).
std::string Diferenca(const fs::path& AUm, const fs::path& AOutro) {
  if (AUm.empty() || AOutro.empty()) return "sem pdftotext";
  std::ifstream A(AUm), B(AOutro);
  std::size_t Linhas = 0, Diferem = 0;
  for (std::string LA, LB;;) {
    const bool TemA = static_cast<bool>(std::getline(A, LA)), TemB = static_cast<bool>(std::getline(B, LB));
    if (!TemA && !TemB) break;
    Linhas += TemA;
    Diferem += TemA != TemB || LA != LB;
  }
  return Diferem == 0 ? "igual" : std::to_string(Diferem) + " de " + std::to_string(Linhas) + " linhas diferem";
}
}  // namespace

int main(int argc, char** argv) {
  const int N = argc > 1 ? std::atoi(argv[1]) : 10000;
  const std::string Programa = argc > 2 ? argv[2] : FICHA_EXE_PATH;
  const long Cores = sysconf(_SC_NPROCESSORS_ONLN);
  const fs::path Dir = fs::path(FICHA_BIN_DIR) / "bench-data";
  fs::create_directories(Dir);
  const fs::path Database = Dir / ("demo_" + std::to_string(N) + ".db");
  std::string Erro;
  long Peak = 0;
  if (!fs::exists(Database) &&
      Execute({Programa, "demo", "--funcionarios", std::to_string(N), "--semente", "42", "-o", Database.string()}, Erro,
              Peak) != 0) {
    std::fprintf(stderr, "falha ao criar o banco: %s", Erro.c_str());
    return 1;
  }
  std::printf("%d funcionários, %ld núcleos, carga da máquina no início %.1f\n", N, Cores, Carga());
  std::printf("%9s %9s %9s %8s %8s %9s %10s %7s %9s %8s  %s\n", "processos", "segundos", "speed-up", "alvo", "juntar",
              "pai MB", "páginas", "fatias", "PDF MB", "tamanho", "filhos MB (pico de cada processo)");
  double Base = 0;
  std::uintmax_t Tamanho1 = 0;
  fs::path Texto1;
  for (int K : {1, 2, 4, 8}) {
    if (K > 1 && K > Cores) break;
    const fs::path Pdf = Dir / ("paralelo_" + std::to_string(K) + ".pdf");
    const double LoadBefore = Carga();
    const auto Start = std::chrono::steady_clock::now();
    const int Code = Execute(
        {Programa, "--db", Database.string(), "-o", Pdf.string(), "--processos", std::to_string(K), "--estatisticas"},
        Erro, Peak);
    const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    if (Code != 0) {
      std::fprintf(stderr, "ficha --processos %d falhou (%d): %s", K, Code, Erro.c_str());
      return 1;
    }
    if (K == 1) Base = Seconds;
    const std::string JoinNames = Campo(Erro, "juntar");
    const double MergeShare = JoinNames.empty() ? 0 : std::atof(JoinNames.c_str());
    const std::string Pai = K == 1 ? std::to_string(Peak / 1024) : Campo(Erro, "memoria_pai");
    const std::uintmax_t Tamanho = fs::file_size(Pdf);
    if (K == 1) Tamanho1 = Tamanho;
    // Read after the clock stopped: the text is no part of the run's time.
    const fs::path Txt = Texto(Pdf);
    if (K == 1) Texto1 = Txt;
    std::printf(
        "%9d %9.2f %9.2f %8.2f %7.1f%% %9s %10s %7s %9.1f %7.3fx  %s  tempos %s  texto %s  (carga antes %.1f)\n", K,
        Seconds, Base / Seconds, 0.7 * K, 100.0 * MergeShare / Seconds, Pai.c_str(), Campo(Erro, "paginas").c_str(),
        K == 1 ? "-" : Campo(Erro, "fatias").c_str(), Tamanho / 1e6,
        static_cast<double>(Tamanho) / static_cast<double>(Tamanho1),
        K == 1 ? "-" : Campo(Erro, "memoria_filhos").c_str(), K == 1 ? "-" : Campo(Erro, "tempos_filhos").c_str(),
        K == 1 ? "-" : Diferenca(Texto1, Txt).c_str(), LoadBefore);
    if (K > 1 && !Txt.empty()) fs::remove(Txt);
    fs::remove(Pdf);
  }
  if (!Texto1.empty()) fs::remove(Texto1);
  std::printf("carga da máquina no fim %.1f\n", Carga());
  return 0;
}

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
#include "Execute.h"

namespace fs = std::filesystem;

namespace {
// One run of one size in one format. PeakKb comes from the operating system through Execute, while
// Pages, Prepared and Executed are read from the statistics the program writes to standard error
// and are -1 when their key is absent.
struct TMeasure {
  std::string Format;
  int Employees = 0;
  double Seconds = 0;
  long PeakKb = 0;
  long Pages = 0, Prepared = 0, Executed = 0;
};

// Returns the number after the first "key=" in the text: with "paginas=250" and the key "paginas"
// it gives 250. The key goes into the pattern unescaped, so it must hold no regex metacharacters.
long Valor(const std::string& AText, const std::string& AKey) {
  std::smatch M;
  if (std::regex_search(AText, M, std::regex(AKey + "=([0-9]+)"))) return std::stol(M[1]);
  return -1;
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<int> Sizes;
  std::vector<std::string> Formats;
  for (int I = 1; I < argc; ++I) {
    const std::string A = argv[I];
    if (A == "--formatos" && I + 1 < argc) {
      std::stringstream List(argv[++I]);
      for (std::string F; std::getline(List, F, ',');) {
        // An empty piece, as in "pdf,,json", is refused here too, before anything has been created
        // or run.
        if (F != "pdf" && F != "json") {
          std::fprintf(stderr, "formato desconhecido: %s (pdf ou json)\n", F.c_str());
          return 2;
        }
        Formats.push_back(F);
      }
    } else {
      Sizes.push_back(std::atoi(A.c_str()));
    }
  }
  if (Sizes.empty()) Sizes = {1000, 10000};
  if (Formats.empty()) Formats = {"pdf"};
  const fs::path Dir = fs::path(FICHA_BIN_DIR) / "bench-data";
  fs::create_directories(Dir);

  std::vector<TMeasure> Measures;
  for (int N : Sizes) {
    const fs::path Database = Dir / ("demo_" + std::to_string(N) + ".db");
    std::string Erro;
    long Peak = 0;
    // The database of each size is kept between runs, which saves its creation but means that a
    // change to the generator or the schema shows only after the file is deleted.
    if (!fs::exists(Database)) {
      if (Execute(
              {FICHA_EXE_PATH, "demo", "--funcionarios", std::to_string(N), "--semente", "42", "-o", Database.string()},
              Erro, Peak) != 0) {
        std::fprintf(stderr, "falha ao criar o banco: %s", Erro.c_str());
        return 1;
      }
    }
    for (const std::string& Format : Formats) {
      const fs::path Output = Dir / ("fichas_" + std::to_string(N) + (Format == "json" ? ".jsonl" : ".pdf"));
      const auto Start = std::chrono::steady_clock::now();
      // --estatisticas supplies the counters that Valor looks for in Erro. The arguments reach the
      // program without a shell, so paths with spaces need no quoting. The time around the call
      // includes starting and ending the process.
      const int Code =
          Execute({FICHA_EXE_PATH, "--processos", "1", "--db", Database.string(), "-o", Output.string(), "--format",
                   Format, "--modelo", "mte-hist", "--historicos", "1;2;3;4;5;6;7;8;9;10;11;14", "--estatisticas"},
                  Erro, Peak);
      const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
      if (Code != 0) {
        std::fprintf(stderr, "ficha falhou (%d): %s", Code, Erro.c_str());
        return 1;
      }
      // The overload with an error code does not throw, so a size that cannot be read does not end
      // the benchmark.
      std::error_code IgnoredSize;
      const double Mb = static_cast<double>(fs::file_size(Output, IgnoredSize)) / 1e6;
      // The values follow the order in which TMeasure declares its fields; reordering the fields
      // would silently swap the numbers of equal type.
      TMeasure M{
          Format, N, Seconds, Peak, Valor(Erro, "paginas"), Valor(Erro, "preparados"), Valor(Erro, "executados")};
      Measures.push_back(M);
      std::printf(
          "%-4s %6d funcionários: %7.2f s  %8.1f func/s  %8.1f pág/s  %6ld páginas  pico %7.1f MiB  "
          "arquivo %8.1f MB  SQL preparados %ld, executados %ld\n",
          Format.c_str(), N, Seconds, N / Seconds, M.Pages / Seconds, M.Pages, Peak / 1024.0, Mb, M.Prepared,
          M.Executed);
      std::fflush(stdout);
      fs::remove(Output);
    }
  }
  // How each format grows from the smallest size to the largest.
  for (const std::string& Format : Formats) {
    // A and B become the first and last measures of the format in argument order, so the sizes
    // must be given in ascending order for the ratios to mean growth. The pointers stay valid
    // because Measures no longer changes.
    const TMeasure *A = nullptr, *B = nullptr;
    for (const TMeasure& M : Measures) {
      if (M.Format != Format) continue;
      if (A == nullptr) A = &M;
      B = &M;
    }
    if (A == nullptr || A == B) continue;
    // From 1000 to 10000 employees this is 10; a time ratio near 10.00x is then linear growth, and
    // a memory ratio near 1.00x means the peak hardly depends on the size.
    const double Escala = static_cast<double>(B->Employees) / A->Employees;
    std::printf("%-4s memória: %.2fx  tempo: %.2fx para %.0fx mais funcionários  preparados: %ld -> %ld\n",
                Format.c_str(), static_cast<double>(B->PeakKb) / A->PeakKb, B->Seconds / A->Seconds, Escala,
                A->Prepared, B->Prepared);
  }
  return 0;
}

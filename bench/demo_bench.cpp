// Benchmark of the demo generator: creates demo databases of the sizes given (default 10,000
// employees) in a temporary SQLite file, as `ficha demo` does, and prints the time, employees per
// second, the history rows written and the file's size.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "demo/Demo.h"
#include "host/dados/Backend.h"
#include "host/dados/Connection.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  std::vector<int> LSizes;
  for (int I = 1; I < argc; ++I) LSizes.push_back(std::atoi(argv[I]));
  if (LSizes.empty()) LSizes.push_back(10000);
  std::ifstream LInFile(std::string(FICHA_SOURCE_DIR) + "/db/schema.sql", std::ios::binary);
  std::ostringstream LSchema;
  LSchema << LInFile.rdbuf();
  std::printf("%10s %10s %12s %12s %10s\n", "employees", "seconds", "employees/s", "rows", "MB");
  for (int N : LSizes) {
    const fs::path LPath = fs::temp_directory_path() / ("demo_bench_" + std::to_string(N) + ".db");
    // The name depends only on N, so an interrupted run leaves its file at this same path;
    // removing it keeps old contents out of the timing and the size.
    fs::remove(LPath);
    long long LLines = 0;
    // The inner block ends before the elapsed time is taken, so the measure covers opening the
    // file, the schema, the rows, the commit and the closing of the connection.
    const auto LStart = std::chrono::steady_clock::now();
    {
      auto LConnection = TConnection::OpenSQLite(LPath.string(), true);
      // The seed stays at 1, so a given N draws the same rows on each run and times can be
      // compared.
      GenerateDemoDatabase(*LConnection, LSchema.str(), N, 1);
    }
    const double LSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - LStart).count();
    {
      // Counting uses a second connection after the clock has stopped, so the queries add nothing
      // to the reported seconds.
      auto LConnection = TConnection::OpenSQLite(LPath.string(), false);
      // The total covers contracts, dependents and the history tables; code tables, companies and
      // schedules are left out.
      for (const char* T : {"FuncSalario", "FuncCargo", "FuncEscala", "FuncLocal", "FuncEstabil", "Afastamento",
                            "PeriodoFerias", "ReciboFerias", "GRCS", "FUNCADICIONAL", "FuncAnotacao", "Rescisao",
                            "FuncContratoProf", "Dependente", "FuncContrato"}) {
        auto S = LConnection->Backend().Prepare(std::string("select count(*) from ") + T);
        S->Execute();
        if (S->Fetch()) LLines += S->ColumnValue(0).AsInteger();
      }
    }
    const double LMb = static_cast<double>(fs::file_size(LPath)) / (1024.0 * 1024.0);
    std::printf("%10d %10.2f %12.0f %12lld %10.1f\n", N, LSeconds, N / LSeconds, LLines, LMb);
    fs::remove(LPath);
  }
  return 0;
}

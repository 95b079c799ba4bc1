// A long text in one field of one employee: the whole program on a small demo database, once as
// it is and once with the text put into each of a few fields (a one-line cell, a growing cell, a
// history line, an annotation), timing the run and reading its peak memory against the plain run.
// Arguments: the text sizes in bytes (default 10000 100000 1000000).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include "Execute.h"
#include "host/dados/Connection.h"

namespace fs = std::filesystem;

namespace {

struct TCase {
  const char* Name;
  const char* Update;  // ":texto" is the long text
};

const TCase Cases[] = {
    {"nome (célula que cresce)",
     "UPDATE FuncContrato SET NomeFunc = :texto WHERE CodigoEmpresa = 1 AND CodigoFuncContr = "
     "(SELECT min(CodigoFuncContr) FROM FuncContrato WHERE CodigoEmpresa = 1)"},
    {"CPF (uma linha)",
     "UPDATE FuncContrato SET CPF = :texto WHERE CodigoEmpresa = 1 AND CodigoFuncContr = "
     "(SELECT min(CodigoFuncContr) FROM FuncContrato WHERE CodigoEmpresa = 1)"},
    {"observação de afastamento",
     "UPDATE Afastamento SET Observ = :texto WHERE rowid = (SELECT min(rowid) FROM Afastamento)"},
    {"anotação", "UPDATE FuncAnotacao SET Observ = :texto WHERE rowid = (SELECT min(rowid) FROM FuncAnotacao)"},
};

// Words of a name (breaks between words), one word without end (breaks between any two characters)
// and short lines (a paragraph each).
const char* const Kinds[] = {"palavras", "sem espaços", "linhas"};

std::string LongText(int AKind, std::size_t ABytes) {
  static const char* const Words[] = {"Maria ", "José ", "da ", "Conceição ", "Silva ", "Araújo ", "Pereira "};
  static const char* const Glued[] = {"Maria", "José", "da", "Conceição", "Silva", "Araújo", "Pereira"};
  std::string Text;
  for (std::size_t I = 0; Text.size() < ABytes; ++I) {
    if (AKind == 0) Text += Words[I % 7];
    if (AKind == 1) Text += Glued[I % 7];
    if (AKind == 2) Text += std::string(Words[I % 7]) + (I % 3 == 2 ? "\n" : "");
  }
  Text.resize(ABytes);
  while (!Text.empty() && (static_cast<unsigned char>(Text.back()) & 0xC0) == 0x80) Text.pop_back();
  if (!Text.empty() && static_cast<unsigned char>(Text.back()) >= 0xC0) Text.pop_back();
  return Text;
}

bool Run(const fs::path& ADatabase, const fs::path& AOutput, double& ASeconds, long& APeakKb) {
  std::string Error;
  const auto Start = std::chrono::steady_clock::now();
  const int Code = Execute({FICHA_EXE_PATH, "--processos", "1", "--db", ADatabase.string(), "-o", AOutput.string(),
                            "--modelo", "mte-hist", "--historicos", "1;2;3;4;5;6;7;8;9;10;11;14"},
                           Error, APeakKb);
  ASeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  if (Code != 0) std::fprintf(stderr, "ficha falhou (%d): %s", Code, Error.c_str());
  return Code == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::size_t> Sizes;
  for (int I = 1; I < argc; ++I) Sizes.push_back(static_cast<std::size_t>(std::atol(argv[I])));
  if (Sizes.empty()) Sizes = {10000, 100000, 1000000};
  const fs::path Dir = fs::path(FICHA_BIN_DIR) / "bench-data";
  fs::create_directories(Dir);
  const fs::path Demo = Dir / "texto_demo.db";
  std::string Error;
  long Peak = 0;
  if (!fs::exists(Demo) &&
      Execute({FICHA_EXE_PATH, "demo", "--funcionarios", "20", "--semente", "42", "-o", Demo.string()}, Error, Peak) !=
          0) {
    std::fprintf(stderr, "falha ao criar o banco: %s", Error.c_str());
    return 1;
  }
  const fs::path Output = Dir / "texto.pdf";
  double Seconds = 0;
  long PlainPeak = 0;
  if (!Run(Demo, Output, Seconds, PlainPeak)) return 1;
  std::printf("%-28s %-12s %9s: %6.2f s  pico %7.1f MiB\n", "sem texto longo", "", "-", Seconds, PlainPeak / 1024.0);
  int Failures = 0;
  for (const TCase& C : Cases) {
    for (int Kind = 0; Kind < 3; ++Kind) {
      for (const std::size_t Size : Sizes) {
        const fs::path Copy = Dir / "texto_longo.db";
        fs::copy_file(Demo, Copy, fs::copy_options::overwrite_existing);
        {
          auto Connection = TConnection::OpenSQLite(Copy.string(), false);
          auto Statement = Connection->Backend().Prepare(C.Update);
          Statement->Bind(0, Variant(LongText(Kind, Size)));
          Statement->Execute();
        }
        long RunPeak = 0;
        if (!Run(Copy, Output, Seconds, RunPeak)) return 1;
        const double Above = (RunPeak - PlainPeak) / 1024.0;
        // The bound a 1 MB text must keep: 2 s and 50 MiB above the plain run.
        const bool Within = Size < 1000000 || (Seconds < 2.0 && Above < 50.0);
        Failures += Within ? 0 : 1;
        std::printf("%-28s %-12s %9zu: %6.2f s  pico %7.1f MiB (%+.1f)%s\n", C.Name, Kinds[Kind], Size, Seconds,
                    RunPeak / 1024.0, Above, Within ? "" : "  ACIMA DO LIMITE");
        std::fflush(stdout);
        fs::remove(Copy);
      }
    }
  }
  fs::remove(Output);
  return Failures == 0 ? 0 : 1;
}

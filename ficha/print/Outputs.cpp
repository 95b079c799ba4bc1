// Identity of files for the output checks: std::filesystem::equivalent compares device and inode.
#include "ficha/print/Outputs.h"
#include <filesystem>
#include <system_error>
#include "host/rtl/Platform.h"
#include "host/rtl/SysUtils.h"

namespace fs = std::filesystem;

namespace {

bool Device(const std::string& APath) {
  std::error_code E;
  const auto Kind = fs::status(PathFromUtf8(APath), E).type();
  return Kind == fs::file_type::character || Kind == fs::file_type::fifo;
}

bool SameFile(const std::string& AUtf8, const std::string& BUtf8) {
  const fs::path A = PathFromUtf8(AUtf8), B = PathFromUtf8(BUtf8);
  std::error_code E;
  const bool ExistsA = fs::exists(A, E), ExistsB = fs::exists(B, E);
  if (ExistsA && ExistsB) return fs::equivalent(A, B, E) && !E;
  if (ExistsA != ExistsB) return false;
  // Neither exists yet (two outputs): the same resolved name is the same file to be.
  const fs::path CA = fs::weakly_canonical(fs::absolute(A, E), E);
  const fs::path CB = fs::weakly_canonical(fs::absolute(B, E), E);
  return CA == CB;
}

std::string Describe(const std::pair<std::string, std::string>& A) { return A.first + " " + QuoteIdent(A.second); }

}  // namespace

void CheckOutputs(const std::vector<std::pair<std::string, std::string>>& AOutputs,
                  const std::vector<std::pair<std::string, std::string>>& AInputs) {
  for (std::size_t I = 0; I < AOutputs.size(); ++I) {
    const auto& S = AOutputs[I];
    if (S.second.empty()) continue;
    if (S.second == "-") {
      for (std::size_t J = I + 1; J < AOutputs.size(); ++J)
        if (AOutputs[J].second == "-")
          throw Exception("as saídas " + Describe(S) + " e " + Describe(AOutputs[J]) + " são ambas a saída padrão");
      continue;
    }
    // Found now, before the print: at the end its file could not take the name, and a trace that
    // cannot would come after the document already took its own.
    if (std::error_code E; fs::is_directory(PathFromUtf8(S.second), E))
      throw Exception("a saída " + Describe(S) + " é uma pasta; escolha o nome de um arquivo");
    for (const auto& Entrada : AInputs)
      if (!Entrada.second.empty() && SameFile(S.second, Entrada.second))
        throw Exception("a saída " + Describe(S) + " é o mesmo arquivo que a entrada " + Describe(Entrada) +
                        "; escolha outro nome");
    if (Device(S.second)) continue;
    for (std::size_t J = I + 1; J < AOutputs.size(); ++J)
      if (!AOutputs[J].second.empty() && AOutputs[J].second != "-" && SameFile(S.second, AOutputs[J].second))
        throw Exception("as saídas " + Describe(S) + " e " + Describe(AOutputs[J]) + " são o mesmo arquivo");
  }
}

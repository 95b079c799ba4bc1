// Identity of files for the output checks: std::filesystem::equivalent compares device and inode.
#include "Saidas.h"
#include <filesystem>
#include <system_error>
#include "host/rtl/Platform.h"
#include "host/rtl/SysUtils.h"

namespace fs = std::filesystem;

namespace {

// Follows links; a path that does not exist yields not_found and so counts as no device.
bool Dispositivo(const std::string& ACaminho) {
  std::error_code E;
  const auto Tipo = fs::status(PathFromUtf8(ACaminho), E).type();
  return Tipo == fs::file_type::character || Tipo == fs::file_type::fifo;
}

// Existing files are compared by identity, so a hard or symbolic link to the same file counts as
// equal under another name.
bool MesmoArquivo(const std::string& AUtf8, const std::string& BUtf8) {
  const fs::path A = PathFromUtf8(AUtf8), B = PathFromUtf8(BUtf8);
  std::error_code E;
  const bool ExisteA = fs::exists(A, E), ExisteB = fs::exists(B, E);
  if (ExisteA && ExisteB) return fs::equivalent(A, B, E) && !E;
  // A name that exists and one that does not cannot be the same file.
  if (ExisteA != ExisteB) return false;
  // Neither exists yet (two outputs): the same resolved name is the same file to be.
  const fs::path CA = fs::weakly_canonical(fs::absolute(A, E), E);
  const fs::path CB = fs::weakly_canonical(fs::absolute(B, E), E);
  return CA == CB;
}

std::string Descrever(const std::pair<std::string, std::string>& A) { return A.first + " " + Citar(A.second); }

}  // namespace

// Throws at the first clash. Each pair holds a label for the message and a path; an empty path is
// skipped.
void VerificarSaidas(const std::vector<std::pair<std::string, std::string>>& ASaidas,
                     const std::vector<std::pair<std::string, std::string>>& AEntradas) {
  for (std::size_t I = 0; I < ASaidas.size(); ++I) {
    const auto& S = ASaidas[I];
    if (S.second.empty()) continue;
    if (S.second == "-") {
      for (std::size_t J = I + 1; J < ASaidas.size(); ++J)
        if (ASaidas[J].second == "-")
          throw Exception("as saídas " + Descrever(S) + " e " + Descrever(ASaidas[J]) + " são ambas a saída padrão");
      continue;
    }
    // Inputs are compared before devices are let through, so this clash is refused for a pipe too.
    for (const auto& Entrada : AEntradas)
      if (!Entrada.second.empty() && MesmoArquivo(S.second, Entrada.second))
        throw Exception("a saída " + Descrever(S) + " é o mesmo arquivo que a entrada " + Descrever(Entrada) +
                        "; escolha outro nome");
    // Several outputs may share a device such as /dev/null, where no regular file gets
    // overwritten.
    if (Dispositivo(S.second)) continue;
    // Starting at I + 1 compares each pair once: 0-1, 0-2, then 1-2.
    for (std::size_t J = I + 1; J < ASaidas.size(); ++J)
      if (!ASaidas[J].second.empty() && ASaidas[J].second != "-" && MesmoArquivo(S.second, ASaidas[J].second))
        throw Exception("as saídas " + Descrever(S) + " e " + Descrever(ASaidas[J]) + " são o mesmo arquivo");
  }
}

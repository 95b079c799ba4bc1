// A folder of the test's own, new for every test (or fixture) and removed with it: a test that
// failed or was killed leaves nothing that a later run, or another run beside it, could trip on.
#pragma once
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

// Creates APrefix followed by a random tail under the system's temporary folder.
inline std::filesystem::path FreshDirectory(const std::string& APrefix) {
  static std::mt19937_64 Random{std::random_device{}()};
  const std::filesystem::path Base = std::filesystem::temp_directory_path();
  for (;;) {
    const std::filesystem::path P = Base / (APrefix + "_" + std::to_string(Random() % 1000000000000ULL));
    if (std::filesystem::create_directory(P)) return P;
  }
}

class TTempDir {
 public:
  explicit TTempDir(const std::string& APrefix) : FPath(FreshDirectory(APrefix)) {}
  ~TTempDir() {
    std::error_code E;
    std::filesystem::remove_all(FPath, E);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  const std::filesystem::path& Path() const { return FPath; }
  std::filesystem::path operator/(const std::string& AName) const { return FPath / AName; }

 private:
  std::filesystem::path FPath;
};

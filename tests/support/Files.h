// What the program-level tests do with files and command lines: read a file whole, quote a word
// for the shell that runs the program.
#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

inline std::string ReadFile(const std::filesystem::path& APath) {
  std::ifstream File(APath, std::ios::binary);
  std::ostringstream Text;
  Text << File.rdbuf();
  return Text.str();
}

inline std::string ShellQuote(const std::string& AWord) {
  std::string Quoted = "'";
  for (char C : AWord) Quoted += C == '\'' ? std::string("'\\''") : std::string(1, C);
  return Quoted + "'";
}

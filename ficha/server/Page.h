// The page's files (ficha/server/web), embedded in the program when it is built.
#pragma once
#include <string_view>

struct TEmbeddedFile {
  std::string_view Name;  // "index.html"
  std::string_view Type;  // content type
  std::string_view Content;
};

// nullptr when the page has no file by that name.
const TEmbeddedFile* EmbeddedFile(std::string_view AName);

// The page's files (ficha/web), embedded in the program when it is built.
#pragma once
#include <string_view>

struct TArquivoEmbutido {
  std::string_view Nome;  // "index.html"
  std::string_view Tipo;  // content type
  std::string_view Conteudo;
};

// nullptr when the page has no file by that name.
const TArquivoEmbutido* ArquivoEmbutido(std::string_view ANome);

// The server backend's face: what tells a libpq connection text from a file name, whichever way
// the program was built. The backend itself (postgres/) is built only with libpq; without it a
// connection text is refused in one line.
#include "Backend.h"
#include "../rtl/SysUtils.h"

bool IsPostgresConnection(const std::string& ADatabase) {
  const std::string L = LowerCase(Trim(ADatabase));
  if (L.rfind("postgresql://", 0) == 0 || L.rfind("postgres://", 0) == 0) return true;
  // "keyword=value ...": a word and "=" first, so a file name holding "=" stays a path.
  std::size_t I = 0;
  while (I < L.size() && ((L[I] >= 'a' && L[I] <= 'z') || L[I] == '_')) ++I;
  if (I == 0) return false;
  while (I < L.size() && L[I] == ' ') ++I;
  return I < L.size() && L[I] == '=';
}

#ifndef NHOST_COM_POSTGRES
std::unique_ptr<ISqlBackend> OpenPostgresBackend(const std::string&) {
  throw EDatabaseError("este programa foi compilado sem suporte a PostgreSQL (libpq)");
}
#endif

// Library start-up: the class reference names the registration record's report class.
#include "nfpaORFichaRegPaisagem/nfpaORFichaRegPaisagem.h"
#include "nrwBaseDllReg.h"

namespace {
const TnrwBaseDllClassOf<TnfpaORFichaRegPaisagem> ClasseFichaRegPaisagem("TnfpaORFichaRegPaisagem");
struct TInicializacao {
  TInicializacao() { FClassDll = const_cast<TnrwBaseDllClassOf<TnfpaORFichaRegPaisagem>*>(&ClasseFichaRegPaisagem); }
} Inicializacao;
}  // namespace

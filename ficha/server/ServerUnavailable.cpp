// Builds without the form server (Windows): the subcommand says so instead of serving.
#include "ficha/server/Server.h"
#include "host/rtl/SysUtils.h"

int RunServer(const TServerOptions&) {
  throw Exception("o servidor do formulário não está disponível nesta plataforma; use as opções da linha de comando");
}

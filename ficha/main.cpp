// ficha: prints registration records from a payroll database to PDF (or the page model as JSON)
// through the record plug-in, with progress, a clean stop on Ctrl-C and one-line errors.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#if defined(_WIN32)
#  include <io.h>
#else
#  include <fcntl.h>
#  include <unistd.h>
#endif
#include "Execucao.h"
#include "Paralelo.h"
#include "Plugin.h"
#include "Servidor.h"
#include "host/dados/Backend.h"
#include "host/rtl/ArquivoSaida.h"
#include "host/rtl/Platform.h"
#include "host/rtl/SysUtils.h"

namespace fs = std::filesystem;

namespace {

fs::path PastaDoPrograma() {
  const fs::path Exe = ExecutableFile();
  return Exe.empty() ? fs::current_path() : Exe.parent_path();
}

// The build tree keeps the plug-in beside the program; an installation keeps it in its own folder.
fs::path PluginPadrao() {
  const std::string Arquivo = std::string("nfpaORFichaRegPaisagem") + TDynamicLibrary::Extension();
  const fs::path Ao_lado = PastaDoPrograma() / Arquivo;
  if (fs::exists(Ao_lado)) return Ao_lado;
  return (PastaDoPrograma() / FICHA_REL_PLUGINDIR / Arquivo).lexically_normal();
}

// The demo database is written where the user may write: beside the program in a build tree,
// else in the user's data folder (an installed program's folder belongs to root).
fs::path BancoDemoPadrao() {
  const fs::path Ao_lado = PastaDoPrograma() / "demo.db";
#if defined(_WIN32)
  if (fs::exists(Ao_lado) || _waccess(PastaDoPrograma().c_str(), 2) == 0) return Ao_lado;
  const wchar_t* Local = _wgetenv(L"LOCALAPPDATA");
  fs::path Base = Local != nullptr && *Local != L'\0' ? fs::path(Local) : fs::temp_directory_path();
#else
  if (fs::exists(Ao_lado) || access(PastaDoPrograma().c_str(), W_OK) == 0) return Ao_lado;
  const char* Xdg = std::getenv("XDG_DATA_HOME");
  const char* Home = std::getenv("HOME");
  fs::path Base = Xdg != nullptr && *Xdg != '\0' ? fs::path(Xdg)
                  : Home != nullptr && *Home != '\0' ? fs::path(Home) / ".local" / "share"
                                                      : fs::temp_directory_path();
#endif
  fs::create_directories(Base / "ficha");
  return Base / "ficha" / "demo.db";
}

std::string Mapear(const std::string& AOpcao, const std::string& AValor, const std::map<std::string, std::string>& ATabela) {
  auto It = ATabela.find(LowerCase(Trim(AValor)));
  if (It == ATabela.end()) {
    std::string Aceitos;
    for (const auto& [K, V] : ATabela) Aceitos += (Aceitos.empty() ? "" : ", ") + K;
    throw CLI::ValidationError(AOpcao, "valor inválido " + Citar(AValor) + " (aceitos: " + Aceitos + ")");
  }
  return It->second;
}

// The history codes the record knows; an unknown one would simply print nothing, unsaid.
void VerificarHistoricos(const std::string& ALista) {
  static const int Conhecidos[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14};
  std::size_t Inicio = 0;
  while (Inicio <= ALista.size()) {
    std::size_t Fim = ALista.find(';', Inicio);
    if (Fim == std::string::npos) Fim = ALista.size();
    const std::string Item = Trim(ALista.substr(Inicio, Fim - Inicio));
    Inicio = Fim + 1;
    if (Item.empty()) continue;
    const auto Traco = Item.find('-');
    std::int64_t De = 0, Ate = 0;
    const bool Numeros = Traco == std::string::npos
                             ? TryStrToInt(Item, De) && (Ate = De, true)
                             : TryStrToInt(Item.substr(0, Traco), De) && TryStrToInt(Item.substr(Traco + 1), Ate);
    bool Conhecido = false;
    for (int C : Conhecidos) Conhecido = Conhecido || (Numeros && De <= C && C <= Ate);
    if (!Conhecido)
      throw CLI::ValidationError("--historicos", "código de histórico desconhecido " + Citar(Item) +
                                                     " (aceitos: 1 a 11, 14 ou \"nenhum\")");
  }
}

}  // namespace

int main(int argc, char** argv) {
  UseUtf8Console();
  CLI::App App{"ficha - imprime a Ficha de Registro de Empregado (paisagem) em PDF a partir do banco da folha."};
  App.footer(
      "Exemplos:\n"
      "  ficha                                   todas as fichas do banco de demonstração em fichas.pdf\n"
      "  ficha --db folha.db --empresas 1 --contratos \"10;12-20\" -o empresa1.pdf\n"
      "  ficha --historicos \"1;5;14\" --modelo mte-hist --ultimos-dois\n"
      "  ficha demo --funcionarios 1000 --semente 7 -o grande.db\n"
      "  ficha servidor                          o formulário no navegador, em http://127.0.0.1:8080/\n");
  App.option_defaults()->group("Opções");
  App.set_help_flag("-h,--help", "Mostra esta ajuda e sai");
  App.failure_message([](const CLI::App*, const CLI::Error& E) {
    return std::string("ficha: ") + E.what() + "\nUse --help para ver as opções.\n";
  });
  App.get_formatter()->label("Usage", "Uso");
  App.get_formatter()->label("TEXT", "TEXTO");
  App.get_formatter()->label("INT", "INTEIRO");
  App.get_formatter()->label("UINT", "INTEIRO");
  App.get_formatter()->label("SUBCOMMAND", "SUBCOMANDO");
  App.get_formatter()->label("OPTIONS", "OPÇÕES");
  App.get_formatter()->label("SUBCOMMANDS", "SUBCOMANDOS");
  App.get_formatter()->label("REQUIRED", "OBRIGATÓRIO");

  TOpcoesImpressao Op;
  Op.PastaFontes = Utf8FromPath((PastaDoPrograma() / FICHA_REL_DATADIR).lexically_normal());
  Op.Plugin = Utf8FromPath(PluginPadrao());
  bool Versao = false;
  std::string Empresas, Contratos, Historicos, Modelo, Parentes, Sindical, TiposContrib, Observacoes;
  bool UltimosDois = false;
  std::vector<std::string> Params;

  App.add_option("--db", Op.Banco,
                 "Banco de dados da folha: um arquivo SQLite, ou uma conexão PostgreSQL (postgresql://usuario@servidor/banco "
                 "ou \"host=... dbname=...\"; a senha vem de PGPASSWORD, ~/.pgpass ou de um arquivo de serviço) "
                 "(padrão: o banco de demonstração, criado no primeiro uso)");
  App.add_option("--param", Params, "Parâmetro do relatório NOME=VALOR (pode repetir)");
  App.add_option("-o,--output", Op.Saida, "Arquivo de saída (padrão: fichas.pdf, ou fichas.jsonl com --format json; - para a saída padrão)");
  App.add_option("--trace", Op.Trace, "Grava o rastro das chamadas do plug-in (uma linha JSON por evento; - para a saída padrão)");
  App.add_option("--format", Op.Formato, "Formato da saída: pdf, ou json (JSON Lines: uma linha por página)")->type_name("pdf|json")->check(CLI::IsMember({"pdf", "json"}).description(""));
  App.add_option("--plugin", Op.Plugin, "Biblioteca do plug-in (padrão: a que está ao lado do programa)");
  App.add_option("--relatorio", Op.Definicao, "Definição do relatório (padrão: reports/FichaRegPaisagem.report.json)");
  App.add_option("--empresas", Empresas, "Empresas: códigos e faixas separados por ';' (ex.: \"1;3-5\")");
  App.add_option("--contratos", Contratos, "Contratos: códigos e faixas separados por ';'");
  App.add_option("--historicos", Historicos,
                 "Históricos a listar, códigos separados por ';': 1 salário, 2 afastamentos, 3 férias, "
                 "4 contribuições sindicais, 5 cargos, 6 escalas, 7 locais, 8 estabilidades, 9 anotações, "
                 "10 carga horária, 11 adicionais, 14 rescisão; \"nenhum\" para nenhum");
  App.add_option("--modelo", Modelo, "Modelo da ficha: nenhum, normal, mte, normal-hist, mte-hist (ou 0 a 4)");
  App.add_option("--parentes", Parentes, "Códigos de parentesco listados como dependentes (ex.: \"01;02;03\")");
  App.add_flag("--ultimos-dois", UltimosDois, "Lista só os dois últimos registros de cada histórico");
  App.add_option("--sindical", Sindical, "Contribuições sindicais: todas, ultima, ultimas-duas");
  App.add_option("--tipos-contrib", TiposContrib, "Tipos de contribuição sindical (1 a 5) separados por ';'");
  App.add_option("--observacoes", Observacoes, "Imprime a observação das anotações: sim ou nao");
  App.add_flag("--version", Versao, "Mostra a versão do programa e a do plug-in e sai");
  int Processos = 0;
  App.add_option("--processos", Processos,
                 "Processos que imprimem ao mesmo tempo, cada um uma faixa contígua das fichas, juntadas na "
                 "ordem no fim (padrão: o número de núcleos; 1: um só). Com mais de um, cada faixa começa em "
                 "página nova mesmo quando as fichas dividem páginas (históricos \"nenhum\"), e as folhas "
                 "não trazem a numeração contínua do documento")
      ->type_name("N")->check(CLI::Range(1, 256).description("1 a 256"));
  // For the child processes of a split run.
  App.add_option("--fatia", Op.Fatia)->group("");
  App.add_flag("--sem-folha-continua", Op.SemFolhaContinua)->group("");
  // Hooks for the tests and benchmarks, kept out of the help: stop after that many records as
  // Ctrl-C would; print the SQL statement counts at the end.
  App.add_option("--parar-apos", Op.PararEm)->group("");
  // For a parent that shows the progress itself (ficha servidor runs each print as a child).
  App.add_option("--progress-fd", Op.DescritorProgresso)->group("")->check(CLI::NonNegativeNumber);
  bool Estatisticas = false;
  App.add_flag("--estatisticas", Estatisticas)->group("");

  CLI::App* Demo = App.add_subcommand("demo", "Cria um banco de demonstração");
  Demo->group("Subcomandos");
  // A subcommand makes its help flag before the group default reaches it.
  Demo->get_help_ptr()->group("Opções");
  std::string DemoSaida = "demo.db";
  int DemoFuncionarios = 200;
  unsigned DemoSemente = 1;
  Demo->add_option("-o,--output", DemoSaida, "Arquivo do banco a criar (não pode existir)");
  Demo->add_option("--funcionarios,--employees", DemoFuncionarios, "Número de contratos")->type_name("N")->check(CLI::Range(1, 1000000).description("1 a 1000000"));
  Demo->add_option("--semente,--seed", DemoSemente, "Semente dos dados");
  std::string DemoBanco;
  bool DemoSubstituir = false;
  Demo->add_option("--db", DemoBanco, "Grava num banco PostgreSQL (conexão como em --db) em vez de um arquivo");
  Demo->add_flag("--substituir", DemoSubstituir, "Recria as tabelas da folha quando o banco PostgreSQL já as tem");

  CLI::App* Servidor = App.add_subcommand("servidor", "Abre o formulário do relatório no navegador (servidor local)");
  Servidor->group("Subcomandos");
  Servidor->get_help_ptr()->group("Opções");
  Servidor->fallthrough();
  TOpcoesServidor OpServidor;
  Servidor->add_option("--endereco", OpServidor.Endereco, "Endereço de escuta (padrão: 127.0.0.1, só esta máquina)");
  Servidor->add_option("--porta", OpServidor.Porta, "Porta (padrão: 8080; 0 escolhe uma livre)")->type_name("PORTA")->check(CLI::Range(0, 65535).description(""));

  try {
    // CLI11 takes the arguments last to first.
    std::vector<std::string> Argumentos = Utf8Arguments(argc, argv);
    if (!Argumentos.empty()) Argumentos.erase(Argumentos.begin());
    std::reverse(Argumentos.begin(), Argumentos.end());
    App.parse(Argumentos);
    if (!Empresas.empty()) Op.Parametros.emplace_back("pCodigoEmpresa", Empresas);
    if (!Contratos.empty()) Op.Parametros.emplace_back("pCodigoFuncContr", Contratos);
    if (!Historicos.empty() && !SameText(Trim(Historicos), "nenhum")) VerificarHistoricos(Historicos);
    if (!Historicos.empty())
      Op.Parametros.emplace_back("pTipoCons", SameText(Trim(Historicos), "nenhum") ? std::string(" ") : Historicos);
    if (!Modelo.empty())
      Op.Parametros.emplace_back("pImprimirRodape", Mapear("--modelo", Modelo,
          {{"nenhum", "0"}, {"normal", "1"}, {"mte", "2"}, {"normal-hist", "3"}, {"mte-hist", "4"},
           {"0", "0"}, {"1", "1"}, {"2", "2"}, {"3", "3"}, {"4", "4"}}));
    if (!Parentes.empty()) Op.Parametros.emplace_back("pParente", Parentes);
    if (UltimosDois) Op.Parametros.emplace_back("pListarHistorico", "1");
    if (!Sindical.empty())
      Op.Parametros.emplace_back("pListarHistoricoSindical",
                                 Mapear("--sindical", Sindical, {{"todas", "2"}, {"ultima", "0"}, {"ultimas-duas", "1"}}));
    if (!TiposContrib.empty()) Op.Parametros.emplace_back("pTipoGRCSCHeck", TiposContrib);
    if (!Observacoes.empty())
      Op.Parametros.emplace_back("pImprimeObserv", Mapear("--observacoes", Observacoes, {{"sim", "1"}, {"nao", "0"}, {"não", "0"}}));
    // A descriptor that is not open would be taken by the next file the print opens (the database).
#if defined(_WIN32)
    if (Op.DescritorProgresso >= 0 && _get_osfhandle(Op.DescritorProgresso) == -1)
#else
    if (Op.DescritorProgresso >= 0 && ::fcntl(Op.DescritorProgresso, F_GETFD) == -1)
#endif
      throw CLI::ValidationError("--progress-fd", "o descritor " + std::to_string(Op.DescritorProgresso) + " não está aberto");
    // --param comes last so it wins over the friendly options.
    for (const std::string& P : Params) {
      const auto Igual = P.find('=');
      if (Igual == std::string::npos || Igual == 0)
        throw CLI::ValidationError("--param", "esperado NOME=VALOR, recebido " + Citar(P));
      Op.Parametros.emplace_back(P.substr(0, Igual), P.substr(Igual + 1));
    }
  } catch (const CLI::ParseError& E) {
    const int Codigo = App.exit(E);
    return Codigo == 0 ? 0 : 2;
  }

  try {
    // SIGINT too until the print installs its own stop: a demo database is never kept half made.
    InstalarLimpezaEmSinais(true);
    if (Versao) {
      std::cout << "ficha " << FICHA_VERSION << '\n';
      TPlugin Plugin(Op.Plugin);
      std::cout << "plug-in " << fs::path(Op.Plugin).filename().string() << ' ' << Plugin.Versao() << '\n';
      return 0;
    }
    if (*Demo && EhConexaoPostgres(DemoBanco)) {
      CriarBancoDemoPostgres(DemoBanco, Utf8FromPath(PathFromUtf8(Op.PastaFontes) / "db" / "schema.sql"), DemoFuncionarios, DemoSemente,
                             DemoSubstituir);
      std::cerr << "Banco de demonstração gravado no PostgreSQL (" << DemoFuncionarios << " contratos)\n";
      return 0;
    }
    if (*Demo) {
      if (!DemoBanco.empty()) DemoSaida = DemoBanco;
      CriarBancoDemo(DemoSaida, Utf8FromPath(PathFromUtf8(Op.PastaFontes) / "db" / "schema.sql"), DemoFuncionarios, DemoSemente);
      std::cerr << "Banco de demonstração criado em " << DemoSaida << " (" << DemoFuncionarios << " contratos)\n";
      return 0;
    }
    if (Op.Banco.empty()) {
      Op.Banco = Utf8FromPath(BancoDemoPadrao());
      if (!fs::exists(PathFromUtf8(Op.Banco))) {
        std::cerr << "Criando o banco de demonstração em " << Op.Banco << "...\n";
        CriarBancoDemo(Op.Banco, Utf8FromPath(PathFromUtf8(Op.PastaFontes) / "db" / "schema.sql"), 200, 1);
      }
    }
    if (*Servidor) {
      OpServidor.Impressao = Op;
      OpServidor.Programa = (PastaDoPrograma() / "ficha").string();
      return ExecutarServidor(OpServidor);
    }
    if (Op.Saida.empty()) Op.Saida = Op.Formato == "json" ? "fichas.jsonl" : "fichas.pdf";
#if !defined(NHOST_HAS_PDF)
    if (Op.Formato == "json" && App.count("--format") == 0) std::cerr << "Aviso: " << SemPdf << ".\n";
#endif
#if defined(SIGPIPE)
    if (Op.DescritorProgresso >= 0) std::signal(SIGPIPE, SIG_IGN);
#endif
    // On a server the default is one process: child processes would each read a snapshot of their own,
    // and the print must read one.
    if (Processos == 0 && EhConexaoPostgres(Op.Banco)) Processos = 1;
    TResultadoImpressao R = Processos == 1 || !Op.Fatia.empty()
                                ? ImprimirFichas(Op, stderr)
                                : ImprimirEmParalelo(Op, Processos == 0 ? ProcessosPadrao() : Processos, stderr);
    if (Estatisticas)
      std::cerr << "estatisticas: fichas=" << R.Impressos << " paginas=" << R.Paginas << " preparados=" << R.Preparados
                << " executados=" << R.Executados << (R.Detalhes.empty() ? "" : " ") << R.Detalhes << '\n';
    if (R.Interrompido && !R.Mensagem.empty()) {
      std::cerr << R.Mensagem << '\n';
      return 130;
    }
    if (R.Interrompido) {
      std::cerr << "Impressão interrompida: " << R.Impressos << " de " << R.Total
                << " fichas impressas; o arquivo " << (Op.Saida == "-" ? std::string("na saída padrão") : Op.Saida)
                << " está incompleto (parcial).\n";
      return 130;
    }
    std::cerr << "Fichas gravadas " << (Op.Saida == "-" ? std::string("na saída padrão") : "em " + Utf8FromPath(fs::absolute(PathFromUtf8(Op.Saida)))) << " (" << R.Impressos << " fichas, "
              << R.Paginas << " páginas)\n";
    return 0;
  } catch (const std::exception& E) {
    // Whatever the message carries (a path, a value from the database), it stays one line.
    std::cerr << "ficha: erro: " << UmaLinha(E.what()) << '\n';
    return 1;
  }
}

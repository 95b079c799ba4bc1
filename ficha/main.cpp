// ficha: prints registration records from a payroll database to PDF (or the page model as JSON)
// through the record plug-in, with progress, a clean stop on Ctrl-C and one-line errors.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#if defined(_WIN32)
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif
#include "demo/DemoDatabase.h"
#include "ficha/command/PrintCommand.h"
#include "ficha/print/ChildProtocol.h"
#include "ficha/print/Plugin.h"
#include "ficha/print/PrintSession.h"
#include "ficha/print/Progress.h"
#include "ficha/print/Run.h"
#include "ficha/server/Server.h"
#include "ficha/tools/DbTools.h"
#include "host/dados/Backend.h"
#include "host/rtl/OutputFile.h"
#include "host/rtl/Platform.h"
#include "host/rtl/SysUtils.h"

namespace fs = std::filesystem;

namespace {

// The plug-in, the data files, the build-tree demo database and the program the server runs are
// all located from this folder. When the executable's path comes back empty the current folder
// stands in, so those defaults then depend on where the command was typed.
fs::path ProgramDir() {
  const fs::path Exe = ExecutableFile();
  return Exe.empty() ? fs::current_path() : Exe.parent_path();
}

// The build tree keeps the plug-in beside the program; an installation keeps it in its own folder.
fs::path DefaultPlugin() {
  const std::string File = std::string("nfpaORFichaRegPaisagem") + TDynamicLibrary::Extension();
  const fs::path Beside = ProgramDir() / File;
  if (fs::exists(Beside)) return Beside;
  // This path is not checked for existence: a missing plug-in shows up only when something loads
  // it, not while the options are being set up. The relative folder is resolved as text, so any
  // ".." in it disappears from the path users see.
  return (ProgramDir() / FICHA_REL_PLUGINDIR / File).lexically_normal();
}

// The demo database is written where the user may write: beside the program in a build tree,
// else in the user's data folder (an installed program's folder belongs to root).
fs::path DefaultDemoDatabase() {
  // A demo.db already beside the program wins even if the folder is read-only; otherwise the
  // folder is chosen only when it can be written to. The test has to look at the file first, or a
  // database made earlier would be passed over for a new one elsewhere.
  const fs::path Beside = ProgramDir() / "demo.db";
#if defined(_WIN32)
  if (fs::exists(Beside) || _waccess(ProgramDir().c_str(), 2) == 0) return Beside;
  const wchar_t* Local = _wgetenv(L"LOCALAPPDATA");
  fs::path Base = Local != nullptr && *Local != L'\0' ? fs::path(Local) : fs::temp_directory_path();
#else
  if (fs::exists(Beside) || access(ProgramDir().c_str(), W_OK) == 0) return Beside;
  // An empty variable counts as unset. With XDG_DATA_HOME unset and HOME=/home/u the result is
  // /home/u/.local/share/ficha/demo.db; with neither, the database goes to the temporary folder.
  const char* Xdg = std::getenv("XDG_DATA_HOME");
  const char* Home = std::getenv("HOME");
  fs::path Base = Xdg != nullptr && *Xdg != '\0'     ? fs::path(Xdg)
                  : Home != nullptr && *Home != '\0' ? fs::path(Home) / ".local" / "share"
                                                     : fs::temp_directory_path();
#endif
  // A folder that already exists is no error here, but one that cannot be created throws. The
  // caller in main sits inside the second try, which turns that into a one-line error and exit
  // code 1.
  fs::create_directories(Base / "ficha");
  return Base / "ficha" / "demo.db";
}

// How a value an option does not take is refused, the value quoted, with what the option takes.
std::string Refusal(const std::string& AValue, const std::string& AAccepted) {
  return "valor inválido " + QuoteIdent(AValue) + " (" + AAccepted + ")";
}

// Joins the accepted values for the message: {"pdf", "json"} becomes "aceitos: pdf, json". The
// order is the one the caller passes.
std::string Refusal(const std::string& AValue, const std::vector<std::string>& AAccepted) {
  std::string List;
  for (const std::string& V : AAccepted) List += (List.empty() ? "" : ", ") + V;
  return Refusal(AValue, "aceitos: " + List);
}

// A whole number within bounds, checked before CLI11 converts it, so that a word and a number out
// of range are refused alike and in the user's language.
CLI::Validator Interval(std::int64_t AMin, std::int64_t AMax, const std::string& ADescription) {
  // To CLI11 an empty string means the value is accepted, and any other text is the error. Both
  // bounds are inclusive, and they are captured by copy because the validator runs during parsing,
  // long after this function has returned.
  return CLI::Validator(
      [AMin, AMax](std::string& AValue) -> std::string {
        std::int64_t N = 0;
        if (TryStrToInt(Trim(AValue), N) && AMin <= N && N <= AMax) return {};
        return Refusal(AValue, "aceito: de " + std::to_string(AMin) + " a " + std::to_string(AMax));
      },
      ADescription);
}

// A name given empty is a script's unset variable far more often than a wish for the default: a print
// of the demo, or of "fichas.pdf", would then stand for the file the script meant.
CLI::Validator NonEmptyName() {
  return CLI::Validator(
      [](std::string& AValue) -> std::string { return AValue.empty() ? "nome vazio" : std::string(); }, "");
}

// "AAAA-MM" within the months the demo can be made up to; empty text for anything else.
std::optional<TDemoMonth> DemoMonth(const std::string& AText) {
  const std::string T = Trim(AText);
  std::int64_t LYear = 0, LMonth = 0;
  if (T.size() != 7 || T[4] != '-' || !TryStrToInt(T.substr(0, 4), LYear) || !TryStrToInt(T.substr(5, 2), LMonth))
    return std::nullopt;
  const TDemoMonth L{static_cast<int>(LYear), static_cast<int>(LMonth)};
  const auto LOrder = [](const TDemoMonth& M) { return M.Year * 12 + M.Month; };
  if (LMonth < 1 || LMonth > 12 || LOrder(L) < LOrder(KDemoFirstMonth) || LOrder(L) > LOrder(KDemoLastMonth))
    return std::nullopt;
  return L;
}

TDemoMonth CurrentMonth() {
  int LYear = 0, LMonth = 0, LDay = 0;
  DecodeDate(Date(), LYear, LMonth, LDay);
  return {LYear, LMonth};
}

// Unlike Map, this compares exactly: "pdf" passes, "PDF" and " pdf" are refused. The value is
// stored as typed, and main later compares it with the lower-case "json".
CLI::Validator OneOf(const std::vector<std::string>& AValues) {
  return CLI::Validator(
      [AValues](std::string& AValue) -> std::string {
        if (std::find(AValues.begin(), AValues.end(), AValue) != AValues.end()) return {};
        return Refusal(AValue, AValues);
      },
      "");
}

// The parser's own errors, said in the user's language, with "--opção: " in front as in ours.
std::string ParseErrorText(const CLI::App* AApp, const CLI::Error& AError) {
  // The branches below recognise errors by type and then by fragments of CLI11's English wording,
  // so a change in that wording makes them fall to a more general message. The option name is
  // whatever comes before the first colon or space, since the library's messages use either after
  // it.
  const std::string Text = AError.what();
  const auto Has = [&Text](const char* APart) { return Text.find(APart) != std::string::npos; };
  const std::string Name = Text.substr(0, std::min(Text.find(':'), Text.find(' ')));
  if (dynamic_cast<const CLI::ExtrasError*>(&AError) != nullptr) {
    // Passing true also collects what the subcommands left over; otherwise a stray word after
    // "demo" would be missing from the list.
    const std::vector<std::string> Extras = AApp->remaining(true);
    std::string List;
    for (const std::string& E : Extras) List += (List.empty() ? "" : " ") + QuoteIdent(E);
    return (Extras.size() > 1 ? "argumentos não esperados: " : "argumento não esperado: ") + List;
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&AError) != nullptr) {
    if (Has("At Most")) return Name + ": dada mais de uma vez";
    if (Has("flag override")) return Name + ": não leva valor";
    return Name + ": falta o valor";
  }
  if (dynamic_cast<const CLI::ConversionError*>(&AError) != nullptr) {
    if (Has("too many inputs for a flag")) return Name + ": não leva valor";
    if (const auto Equal = Text.find(" = "); Text.rfind("Could not convert: ", 0) == 0 && Equal != std::string::npos) {
      // Takes "Could not convert: --semente = abc" apart: the prefix is 19 characters and " = " is
      // found at 28, so the name is the 9 characters from 19 and the value starts at 31. Searching
      // for the first " = " keeps a value that itself contains one whole.
      const std::size_t From = std::string("Could not convert: ").size();
      return Text.substr(From, Equal - From) + ": valor inválido " + QuoteIdent(Text.substr(Equal + 3));
    }
    return "valor inválido (" + Text + ")";
  }
  // Validation errors end up here, already in the user's language: CLI11 puts the option name and
  // a colon before the text that Refusal or the checks in main supplied.
  return Text;
}

// A friendly option of the command line: its words, each standing for a code of the report
// parameter it sets. Whether a code may be printed is the form definition's to say, not this table's.
struct TWord {
  const char* Word;
  const char* Code;
};
struct TFriendlyOption {
  const char* Option;
  const char* Parameter;
  std::vector<TWord> Words;
  bool CodesToo;  // the parameter's own codes are taken as typed besides the words (--modelo 2)
};

const TFriendlyOption CompaniesOption{"--empresas", "pCodigoEmpresa", {}, true};
const TFriendlyOption ContractsOption{"--contratos", "pCodigoFuncContr", {}, true};
const TFriendlyOption HistoriesOption{"--historicos", "pTipoCons", {{"nenhum", " "}}, true};
const TFriendlyOption ModelOption{
    "--modelo",
    "pImprimirRodape",
    {{"nenhum", "0"}, {"normal", "1"}, {"mte", "2"}, {"normal-hist", "3"}, {"mte-hist", "4"}},
    true};
const TFriendlyOption RelativesOption{"--parentes", "pParente", {}, true};
const TFriendlyOption LastTwoOption{"--ultimos-dois", "pListarHistorico", {}, true};
const TFriendlyOption UnionOption{
    "--sindical", "pListarHistoricoSindical", {{"todas", "2"}, {"ultima", "0"}, {"ultimas-duas", "1"}}, false};
const TFriendlyOption ContribTypesOption{"--tipos-contrib", "pTipoGRCSCHeck", {}, true};
const TFriendlyOption NotesOption{"--observacoes", "pImprimeObserv", {{"sim", "1"}, {"nao", "0"}, {"não", "0"}}, false};

// The option's words whose codes the report takes (every word when its definition cannot be read:
// the print then says why).
std::string AcceptedWords(const TFriendlyOption& AOption, const TPrintOptions& APrint) {
  std::unique_ptr<TPrintSession> Session;
  try {
    Session = std::make_unique<TPrintSession>(APrint);
  } catch (const Exception&) {}
  std::string List;
  for (const TWord& W : AOption.Words)
    if (!Session || Session->Fault(AOption.Parameter, W.Code).Text.empty())
      List += (List.empty() ? "" : ", ") + std::string(W.Word);
  return List;
}

// Everything the command line says, and the commands it runs. The options are bound to the members,
// so the object stays where it was made.
class TCommandLine {
 public:
  TCommandLine();
  TCommandLine(const TCommandLine&) = delete;
  TCommandLine& operator=(const TCommandLine&) = delete;
  int Run(int argc, char** argv);

 private:
  void DeclareProgram();
  void DeclarePrintOptions();
  void DeclareSignatureOptions();
  void DeclareRunOptions();
  void DeclareDemo();
  void DeclareServer();
  void DeclareCopy();
  void DeclareCheck();
  void Parse(int argc, char** argv);
  void AddFriendlyParameters();
  void AddFriendly(const TFriendlyOption& AOption, const std::string& AValue);
  void CheckHooks();
  void AddNamedParameters();
  int Execute();
  int ShowVersion();
  int MakeDemo();
  void UseDemoDatabase();
  int ServeForm();
  int Print();
  std::string RefusalText(const EParameterRefused& ARefused) const;

  // The arguments reach the parser as UTF-8 text without the program path, so the name is given here.
  CLI::App App{"ficha - imprime a Ficha de Registro de Empregado (paisagem) em PDF a partir do banco da folha.",
               "ficha"};
  TPrintOptions Options;
  std::vector<const TFriendlyOption*> Origins;  // by Options.Parameters' place: the friendly option, none for --param
  bool AskedVersion = false;
  std::string Companies, Contracts, Histories, Model, Relatives, UnionChoice, ContribTypes, Notes;
  bool LastTwo = false;
  std::vector<std::string> Params;
  std::string SignWith, PasswordFile, PerRecordFolder, FileNamePattern;
  bool VisibleSignature = false;
  int Processes = 0;
  bool SlicesInTurn = false;
  bool Statistics = false;
  CLI::App* Demo = nullptr;
  std::string DemoOutput = "demo.db";
  int DemoEmployees = 200;
  unsigned DemoSeed = 1;
  std::string DemoUpTo, DemoDatabase;
  bool DemoReplace = false;
  CLI::App* Server = nullptr;
  TServerOptions ServerOptions;
  CLI::App* Copy = nullptr;
  std::string CopyFrom, CopyTo;
  bool CopyReplace = false;
  CLI::App* Check = nullptr;
  std::string CheckDb;
};

TCommandLine::TCommandLine() {
  Options.DataDir = Utf8FromPath((ProgramDir() / FICHA_REL_DATADIR).lexically_normal());
  Options.Plugin = Utf8FromPath(DefaultPlugin());
  DeclareProgram();
  DeclarePrintOptions();
  DeclareSignatureOptions();
  DeclareRunOptions();
  DeclareDemo();
  DeclareServer();
  DeclareCopy();
  DeclareCheck();
}

void TCommandLine::DeclareProgram() {
  App.footer(
      "Exemplos:\n"
      "  ficha                                   todas as fichas do banco de demonstração em fichas.pdf\n"
      "  ficha --db folha.db --empresas 1 --contratos \"10;12-20\" -o empresa1.pdf\n"
      "  ficha --historicos \"1;5;14\" --modelo mte-hist --ultimos-dois\n"
      "  ficha demo --funcionarios 1000 --semente 7 -o grande.db\n"
      "  ficha servidor                          o formulário no navegador, em http://127.0.0.1:8080/\n");
  App.option_defaults()->group("Opções");
  App.set_help_flag("-h,--help", "Mostra esta ajuda e sai");
  App.failure_message([](const CLI::App* A, const CLI::Error& E) {
    return "ficha: " + ParseErrorText(A, E) + "\nUse --help para ver as opções.\n";
  });
  App.get_formatter()->label("Usage", "Uso");
  App.get_formatter()->label("TEXT", "TEXTO");
  App.get_formatter()->label("INT", "INTEIRO");
  App.get_formatter()->label("UINT", "INTEIRO");
  App.get_formatter()->label("SUBCOMMAND", "SUBCOMANDO");
  App.get_formatter()->label("OPTIONS", "OPÇÕES");
  App.get_formatter()->label("SUBCOMMANDS", "SUBCOMANDOS");
  App.get_formatter()->label("REQUIRED", "OBRIGATÓRIO");
}

void TCommandLine::DeclarePrintOptions() {
  App.add_option(
         "--db", Options.Database,
         "Banco de dados da folha: um arquivo SQLite, ou uma conexão PostgreSQL (postgresql://usuario@servidor/banco "
         "ou \"host=... dbname=...\"; a senha vem de PGPASSWORD, ~/.pgpass ou de um arquivo de serviço) "
         "(padrão: o banco de demonstração, criado no primeiro uso)")
      ->check(NonEmptyName());
  App.add_option("--param", Params, "Parâmetro do relatório NOME=VALOR (pode repetir)");
  App.add_option("-o,--output", Options.Output,
                 "Arquivo de saída (padrão: fichas.pdf, ou fichas.jsonl com --format json; - para a saída padrão)")
      ->check(NonEmptyName());
  App.add_option("--trace", Options.Trace,
                 "Grava o rastro das chamadas do plug-in (uma linha JSON por evento; - para a saída padrão)")
      ->check(NonEmptyName());
  App.add_option("--format", Options.Format, "Formato da saída: pdf, ou json (JSON Lines: uma linha por página)")
      ->type_name("pdf|json")
      ->check(OneOf({"pdf", "json"}));
  App.add_option("--plugin", Options.Plugin,
                 "Biblioteca do plug-in: um caminho, ou um nome procurado também na pasta de plug-ins do programa "
                 "(padrão: o plug-in da ficha)")
      ->check(NonEmptyName());
  App.add_option("--relatorio", Options.Definition,
                 "Definição do relatório (padrão: reports/FichaRegPaisagem.report.json)")
      ->check(NonEmptyName());
  App.add_option("--empresas", Companies, "Empresas: códigos e faixas separados por ';' (ex.: \"1;3-5\")");
  App.add_option("--contratos", Contracts, "Contratos: códigos e faixas separados por ';'");
  App.add_option("--historicos", Histories,
                 "Históricos a listar, códigos separados por ';': 1 salário, 2 afastamentos, 3 férias, "
                 "4 contribuições sindicais, 5 cargos, 6 escalas, 7 locais, 8 estabilidades, 9 anotações, "
                 "10 carga horária, 11 adicionais, 14 rescisão; \"nenhum\" para nenhum");
  App.add_option("--modelo", Model, "Modelo da ficha: nenhum, normal, mte, normal-hist, mte-hist (ou 0 a 4)");
  App.add_option("--parentes", Relatives, "Códigos de parentesco listados como dependentes (ex.: \"01;02;03\")");
  App.add_flag("--ultimos-dois", LastTwo, "Lista só os dois últimos registros de cada histórico");
  App.add_option("--sindical", UnionChoice, "Contribuições sindicais: todas, ultima, ultimas-duas");
  App.add_option("--tipos-contrib", ContribTypes, "Tipos de contribuição sindical (1 a 5) separados por ';'");
  App.add_option("--observacoes", Notes, "Imprime a observação das anotações: sim ou nao");
  App.add_option("--autor", Options.Author,
                 "Autor gravado no PDF (padrão: o nome da empresa impressa, ou das empresas, separados por \";\")")
      ->type_name("TEXTO");
}

void TCommandLine::DeclareSignatureOptions() {
#if defined(FICHA_SIGNATURE)
  App.add_option("--assinar", SignWith,
                 "Assina o PDF com o certificado digital da empresa (arquivo PKCS#12, .p12 ou .pfx); a senha vem "
                 "da variável de ambiente FICHA_SENHA_CERTIFICADO ou de --senha-arquivo, nunca da linha de comando")
      ->check(NonEmptyName());
  App.add_option("--senha-arquivo", PasswordFile, "Arquivo cuja primeira linha é a senha do certificado de --assinar")
      ->check(NonEmptyName());
  App.add_option("--uma-por-ficha", PerRecordFolder,
                 "Grava cada ficha num arquivo seu nesta pasta (criada se não existir), em vez de um só arquivo")
      ->type_name("PASTA")
      ->check(NonEmptyName());
  App.add_option("--nome-arquivo", FileNamePattern,
                 "Com --uma-por-ficha, o nome de cada arquivo: {empresa}, {contrato} e {nome} dão os da ficha "
                 "(padrão: {empresa}-{contrato}-{nome}.pdf, ou .jsonl com --format json); nomes repetidos "
                 "ganham -2, -3...")
      ->type_name("MODELO");
  App.add_flag("--assinatura-visivel", VisibleSignature,
               "Com --assinar, mostra na margem de baixo da última folha de cada ficha quem assinou e quando");
#endif
}

void TCommandLine::DeclareRunOptions() {
  App.add_flag("--version", AskedVersion, "Mostra a versão do programa e a do plug-in e sai");
  App.add_option("--processos", Processes,
                 "Processos que imprimem ao mesmo tempo (padrão: o número de núcleos; 1: um só). As fichas são "
                 "cortadas em faixas contíguas, mais faixas que processos e cada vez menores; cada processo livre "
                 "imprime a próxima faixa, e as faixas são juntadas na ordem, com a numeração contínua das "
                 "páginas. Com mais de um, cada faixa começa em página nova mesmo quando as fichas dividem "
                 "páginas (históricos \"nenhum\"). Por padrão, poucas fichas usam um só; um plug-in que não "
                 "imprime ficha a ficha e um banco SQLite em modo WAL, sempre um só")
      ->type_name("N")
      ->check(Interval(1, 256, "1 a 256"));
  // For the child processes of a split run.
  App.add_option("--fatia", Options.Slice)->group("");
  App.add_flag("--fatias", SlicesInTurn)->group("");
  App.add_flag("--sem-folha-continua", Options.NoContinuousSheet)->group("");
  // A split run's processes tell the parent each record's sheets and names (files per record).
  App.add_flag("--listar-fichas", Options.ListRecords)->group("");
  App.add_option("--instantaneo", Options.Snapshot)->group("");
  // The bound after which a split run ends a silent child; the tests shorten it.
  App.add_option("--silencio-maximo", Options.SilenceSeconds)->group("")->check(CLI::PositiveNumber);
  // Hooks for the tests and benchmarks, kept out of the help: stop after that many records as
  // Ctrl-C would; print the SQL statement counts at the end.
  App.add_option("--parar-apos", Options.StopAt)->group("");
  // Waits at the start of that record of the whole run until the test removes the file --pausa
  // (Progress.h); for the form server, in each print it starts.
  App.add_option("--pausar-em", Options.PauseAt)->group("")->check(CLI::PositiveNumber);
  App.add_option("--pausa", Options.PauseFile)->group("");
  // For a parent that shows the progress itself (ficha servidor runs each print as a child).
  App.add_option("--progress-fd", Options.ProgressDescriptor)->group("")->check(CLI::NonNegativeNumber);
  App.add_flag("--estatisticas", Statistics)->group("");
}

void TCommandLine::DeclareDemo() {
  Demo = App.add_subcommand("demo", "Cria um banco de demonstração");
  Demo->group("Subcomandos");
  // A subcommand makes its help flag before the group default reaches it.
  Demo->get_help_ptr()->group("Opções");
  Demo->add_option("-o,--output", DemoOutput, "Arquivo do banco a criar (não pode existir)")->check(NonEmptyName());
  Demo->add_option("--funcionarios,--employees", DemoEmployees, "Número de contratos")
      ->type_name("N")
      ->check(Interval(1, 1000000, "1 a 1000000"));
  Demo->add_option("--semente,--seed", DemoSeed, "Semente dos dados");
  Demo->add_option("--ate", DemoUpTo, "Mês até o qual vão os dados, AAAA-MM (padrão: o mês corrente)")
      ->type_name("AAAA-MM")
      ->check(CLI::Validator(
          [](std::string& AValue) -> std::string {
            if (DemoMonth(AValue)) return {};
            return Refusal(AValue, "aceito: um mês AAAA-MM de " + std::to_string(KDemoFirstMonth.Year) + "-01 a " +
                                       std::to_string(KDemoLastMonth.Year) + "-12");
          },
          ""));
  Demo->add_option("--db", DemoDatabase, "Grava num banco PostgreSQL (conexão como em --db) em vez de um arquivo")
      ->check(NonEmptyName());
  Demo->add_flag("--substituir", DemoReplace, "Recria as tabelas da folha quando o banco PostgreSQL já as tem");
}

void TCommandLine::DeclareServer() {
  Server = App.add_subcommand("servidor", "Abre o formulário do relatório no navegador (servidor local)");
  Server->group("Subcomandos");
  Server->get_help_ptr()->group("Opções");
  Server->fallthrough();
  Server->add_option("--endereco", ServerOptions.Address, "Endereço de escuta (padrão: 127.0.0.1, só esta máquina)")
      ->check(NonEmptyName());
  Server->add_option("--porta", ServerOptions.Port, "Porta (padrão: 8080; 0 escolhe uma livre)")
      ->type_name("PORTA")
      ->check(Interval(0, 65535, ""));
  Server->add_option("--nome", ServerOptions.Names,
                     "Outro nome pelo qual as outras máquinas chegam a este servidor (pode repetir)");
  Server->add_option("--registro", ServerOptions.LogFile,
                     "Arquivo onde o registro de acessos também é gravado (sessões, impressões, downloads)");
  Server
      ->add_option("--impressoes", ServerOptions.PrintsAtOnce,
                   "Impressões ao mesmo tempo (padrão: uma por núcleo; as outras esperam na fila)")
      ->check(CLI::NonNegativeNumber);
  // For tests that tell a server that makes room from one that only waits for the deadline.
  Server->add_option("--prazo-pedido", ServerOptions.RequestDeadline)->group("")->check(CLI::NonNegativeNumber);
}

void TCommandLine::DeclareCopy() {
  Copy = App.add_subcommand(
      "copiar", "Copia as tabelas da folha de um banco para outro (SQLite ou PostgreSQL, nos dois sentidos)");
  Copy->group("Subcomandos");
  Copy->get_help_ptr()->group("Opções");
  Copy->add_option("--de", CopyFrom, "Banco de origem (arquivo SQLite ou conexão PostgreSQL, como em --db)")
      ->required()
      ->check(NonEmptyName());
  Copy->add_option("--para", CopyTo, "Banco de destino; um arquivo SQLite que não existe é criado")
      ->required()
      ->check(NonEmptyName());
  Copy->add_flag("--substituir", CopyReplace,
                 "Troca os dados da folha que o destino já tem pelos da origem (sem isto, um destino com dados é "
                 "recusado)");
}

void TCommandLine::DeclareCheck() {
  Check = App.add_subcommand("verificar", "Diz que tabelas e colunas da folha faltam num banco");
  Check->group("Subcomandos");
  Check->get_help_ptr()->group("Opções");
  Check->add_option("--db", CheckDb, "Banco a verificar (arquivo SQLite ou conexão PostgreSQL)")
      ->required()
      ->check(NonEmptyName());
}

void TCommandLine::Parse(int argc, char** argv) {
  // CLI11 takes the arguments last to first.
  std::vector<std::string> Arguments = Utf8Arguments(argc, argv);
  if (!Arguments.empty()) Arguments.erase(Arguments.begin());
  std::reverse(Arguments.begin(), Arguments.end());
  App.parse(Arguments);
  AddFriendlyParameters();
  CheckHooks();
  AddNamedParameters();
}

// A word of the option's stands for its code; a value that is none of them is the parameter's own
// code when the option takes codes, and refused here when it takes only words.
void TCommandLine::AddFriendly(const TFriendlyOption& AOption, const std::string& AValue) {
  std::string Code = AValue;
  bool Word = false;
  for (const TWord& W : AOption.Words)
    if (LowerCase(Trim(AValue)) == W.Word) {
      Code = W.Code;
      Word = true;
    }
  if (!Word && !AOption.Words.empty()) {
    if (!AOption.CodesToo)
      throw CLI::ValidationError(AOption.Option, Refusal(AValue, "aceitos: " + AcceptedWords(AOption, Options)));
    Code = Trim(AValue);
  }
  Options.Parameters.emplace_back(AOption.Parameter, Code);
  Origins.push_back(&AOption);
}

void TCommandLine::AddFriendlyParameters() {
  if (!Companies.empty()) AddFriendly(CompaniesOption, Companies);
  if (!Contracts.empty()) AddFriendly(ContractsOption, Contracts);
  if (!Histories.empty()) AddFriendly(HistoriesOption, Histories);
  if (!Model.empty()) AddFriendly(ModelOption, Model);
  if (!Relatives.empty()) AddFriendly(RelativesOption, Relatives);
  if (LastTwo) AddFriendly(LastTwoOption, "1");
  if (!UnionChoice.empty()) AddFriendly(UnionOption, UnionChoice);
  if (!ContribTypes.empty()) AddFriendly(ContribTypesOption, ContribTypes);
  if (!Notes.empty()) AddFriendly(NotesOption, Notes);
}

void TCommandLine::CheckHooks() {
  // A descriptor that is not open would be taken by the next file the print opens (the database).
#if defined(_WIN32)
  if (Options.ProgressDescriptor >= 0 && _get_osfhandle(Options.ProgressDescriptor) == -1)
#else
  if (Options.ProgressDescriptor >= 0 && ::fcntl(Options.ProgressDescriptor, F_GETFD) == -1)
#endif
    throw CLI::ValidationError("--progress-fd",
                               "o descritor " + std::to_string(Options.ProgressDescriptor) + " não está aberto");
  if (Options.PauseAt > 0 && Options.PauseFile.empty() && !*Server)
    throw CLI::ValidationError("--pausar-em", "precisa de --pausa ARQUIVO");
}

// --param comes last so it wins over the friendly options.
void TCommandLine::AddNamedParameters() {
  for (const std::string& P : Params) {
    const auto Equal = P.find('=');
    if (Equal == std::string::npos || Equal == 0)
      throw CLI::ValidationError("--param", "esperado NOME=VALOR, recebido " + QuoteIdent(P));
    Options.Parameters.emplace_back(P.substr(0, Equal), P.substr(Equal + 1));
    Origins.push_back(nullptr);
  }
}

int TCommandLine::ShowVersion() {
  std::cout << "ficha " << FICHA_VERSION << '\n';
  TPlugin Plugin(Options.Plugin);
  std::cout << "plug-in " << fs::path(Options.Plugin).filename().string() << ' ' << Plugin.Version() << '\n';
  return 0;
}

int TCommandLine::MakeDemo() {
  if (IsPostgresConnection(DemoDatabase)) {
    CreatePostgresDemoDatabase(DemoDatabase, Utf8FromPath(PathFromUtf8(Options.DataDir) / "db" / "schema.sql"),
                               DemoEmployees, DemoSeed, DemoUpTo.empty() ? CurrentMonth() : *DemoMonth(DemoUpTo),
                               DemoReplace);
    std::cerr << "Banco de demonstração gravado no PostgreSQL (" << DemoEmployees << " contratos)\n";
    return 0;
  }
  if (!DemoDatabase.empty()) DemoOutput = DemoDatabase;
  CreateDemoDatabase(DemoOutput, Utf8FromPath(PathFromUtf8(Options.DataDir) / "db" / "schema.sql"), DemoEmployees,
                     DemoSeed, DemoUpTo.empty() ? CurrentMonth() : *DemoMonth(DemoUpTo));
  std::cerr << "Banco de demonstração criado em " << DemoOutput << " (" << DemoEmployees << " contratos)\n";
  return 0;
}

void TCommandLine::UseDemoDatabase() {
  Options.Database = Utf8FromPath(DefaultDemoDatabase());
  if (!fs::exists(PathFromUtf8(Options.Database))) {
    std::cerr << "Criando o banco de demonstração em " << Options.Database << "...\n";
    CreateDemoDatabase(Options.Database, Utf8FromPath(PathFromUtf8(Options.DataDir) / "db" / "schema.sql"), 200, 1,
                       CurrentMonth());
  }
}

int TCommandLine::ServeForm() {
  ServerOptions.Print = Options;
  ServerOptions.Program = (ProgramDir() / "ficha").string();
  ServerOptions.Certificate = SignWith;
  ServerOptions.PasswordFile = PasswordFile;
  return RunServer(ServerOptions);
}

// A value refused, named as the user gave it: the friendly option with its words, or --param.
std::string TCommandLine::RefusalText(const EParameterRefused& ARefused) const {
  const TFriendlyOption* Origin = ARefused.Index < Origins.size() ? Origins[ARefused.Index] : nullptr;
  if (Origin == nullptr) return ARefused.Message();
  if (ARefused.Fault.Accepted.empty()) return std::string(Origin->Option) + ": " + ARefused.Fault.Text;
  const std::string Words = AcceptedWords(*Origin, Options);
  std::string Accepted = Origin->CodesToo ? ARefused.Fault.Accepted : std::string();
  if (!Words.empty()) Accepted += (Accepted.empty() ? "aceitos: " : "; ou ") + Words;
  return std::string(Origin->Option) + ": " + Refusal(ARefused.Fault.Item, Accepted);
}

int TCommandLine::Print() {
  TPrintRequest Request;
  Request.Print = Options;
  Request.PerRecordFolder = PerRecordFolder;
  Request.FileNamePattern = FileNamePattern;
  Request.Certificate = SignWith;
  Request.PasswordFile = PasswordFile;
  Request.VisibleSignature = VisibleSignature;
  Request.Processes = Processes;
  Request.SlicesInTurn = SlicesInTurn;
  Request.Statistics = Statistics;
  Request.OutputGiven = App.count("--output") > 0;
  Request.FormatGiven = App.count("--format") > 0;
  Request.RefusalText = [this](const EParameterRefused& ARefused) { return RefusalText(ARefused); };
  return ::PrintCommand(std::move(Request));
}

int TCommandLine::Execute() {
  // SIGINT too until the print installs its own stop: a demo database is never kept half made.
  InstallSignalCleanup(true);
  if (AskedVersion) return ShowVersion();
  if (*Demo) return MakeDemo();
  if (*Check) return CheckDatabase(CheckDb, Options.DataDir, std::cout);
  if (*Copy) {
    CopyDatabase(CopyFrom, CopyTo, CopyReplace, Options.DataDir, std::cerr);
    return 0;
  }
  if (Options.Database.empty()) UseDemoDatabase();
  if (*Server) return ServeForm();
  return Print();
}

int TCommandLine::Run(int argc, char** argv) {
  try {
    Parse(argc, argv);
  } catch (const CLI::ParseError& E) {
    const int Code = App.exit(E);
    return Code == 0 ? 0 : 2;
  }
  try {
    return Execute();
  } catch (const std::exception& E) {
    // A database without the payroll tables fails on whichever statement comes first; what it
    // lacks is the cause worth saying.
    std::string Diagnosis;
    if (dynamic_cast<const EDatabaseError*>(&E) != nullptr && !*Copy && !*Check && !*Demo)
      Diagnosis = SchemaDiagnosis(Options.Database, Options.DataDir);
    // Whatever the message carries (a path, a value from the database), it stays one line.
    const std::string Text = SingleLine(Diagnosis.empty() ? E.what() : Diagnosis);
    std::cerr << "ficha: erro: " << Text << '\n';
    // A split run's parent reads its child's error as a message, never off the text above.
    if (SlicesInTurn && Options.ProgressDescriptor >= 0) SendLine(Options.ProgressDescriptor, ErrorMessage(Text));
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  UseUtf8Console();
  TCommandLine CommandLine;
  return CommandLine.Run(argc, argv);
}

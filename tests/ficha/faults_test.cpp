// Faults around the program's files, through the built program: outputs that are inputs, planted
// links, FIFOs and pipes, concurrent runs, signals in the middle, a full disk, legacy text.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include "host/dados/Conexao.h"

namespace fs = std::filesystem;

namespace {

struct TSaida {
  int Codigo = -1;  // exit code; 128 + n when ended by signal n
  std::string Err;
};

std::string Ler(const fs::path& P) {
  std::ifstream A(P, std::ios::binary);
  std::ostringstream S;
  S << A.rdbuf();
  return S.str();
}

void Escrever(const fs::path& P, const std::string& ATexto) { std::ofstream(P, std::ios::binary) << ATexto; }

std::string Q(const fs::path& P) {
  std::string R = "'";
  for (char C : P.string()) R += C == '\'' ? std::string("'\\''") : std::string(1, C);
  return R + "'";
}

int Codigo(int AStatus) {
  if (WIFEXITED(AStatus)) return WEXITSTATUS(AStatus);
  return WIFSIGNALED(AStatus) ? 128 + WTERMSIG(AStatus) : -1;
}

// The shim is not built with the sanitizers; the program's runtime must accept it preloaded.
std::string ComShim(const std::string& AVariaveis) {
  return "ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\" LD_PRELOAD=" + std::string(FICHA_FALHA_ESCRITA) + " " +
         AVariaveis + " ";
}

class TFalhas : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Pasta = fs::temp_directory_path() / ("ficha_falhas_" + std::to_string(::getpid()));
    fs::create_directories(Pasta);
    Banco = Pasta / "folha.db";
    ASSERT_EQ(Rodar("demo --funcionarios 6 --semente 5 -o " + Q(Banco)).Codigo, 0);
  }
  static void TearDownTestSuite() { fs::remove_all(Pasta); }

  static TSaida Rodar(const std::string& AArgs, const std::string& AAmbiente = "") {
    const fs::path Err = Pasta / "stderr.txt";
    const std::string Cmd =
        AAmbiente + std::string(FICHA_EXE_PATH) + " " + AArgs + " >/dev/null 2>" + Q(Err) + " </dev/null";
    TSaida S;
    S.Codigo = Codigo(std::system(Cmd.c_str()));
    S.Err = Ler(Err);
    return S;
  }
  static int Sistema(const std::string& ACmd) { return Codigo(std::system((ACmd + " >/dev/null 2>&1").c_str())); }
  static bool PdfValido(const fs::path& P) { return Sistema("qpdf --check " + Q(P)) == 0; }
  static int Paginas(const fs::path& P) {
    const fs::path Info = Pasta / "info.txt";
    std::system(("pdfinfo " + Q(P) + " >" + Q(Info) + " 2>/dev/null").c_str());
    const std::string T = Ler(Info);
    const auto At = T.find("Pages:");
    return At == std::string::npos ? -1 : std::atoi(T.c_str() + At + 6);
  }
  // Temporary output files the program may have left in the folder (".<name>.<random>.tmp").
  static int Temporarios() {
    int N = 0;
    for (const auto& E : fs::directory_iterator(Pasta)) {
      const std::string Nome = E.path().filename().string();
      N += Nome[0] == '.' && Nome.find(".tmp") != std::string::npos;
    }
    return N;
  }
  static inline fs::path Pasta, Banco;
};

// Every way of naming one file twice is refused before anything is written, and nothing changes.
TEST_F(TFalhas, AnOutputThatIsAnInputOrAnotherOutputIsRefused) {
  const std::string Original = Ler(Banco);
  // Copies of the definition, its layout and the plug-in, named as inputs: a refusal that failed
  // would only spoil the copies.
  const fs::path Relatorios = Pasta / "reports", Plugin = Pasta / "plugin.so";
  fs::create_directories(Relatorios);
  for (const char* Nome : {"FichaRegPaisagem.report.json", "FichaRegPaisagem.layout.json"})
    fs::copy_file(fs::path(FICHA_SOURCE_DIR) / "reports" / Nome, Relatorios / Nome, fs::copy_options::overwrite_existing);
  fs::copy_file(FICHA_PLUGIN_PATH, Plugin, fs::copy_options::overwrite_existing);
  const fs::path Layout = Relatorios / "FichaRegPaisagem.layout.json";
  const std::string LayoutOriginal = Ler(Layout), PluginOriginal = Ler(Plugin);
  const std::string Entradas = " --relatorio " + Q(Relatorios / "FichaRegPaisagem.report.json") + " --plugin " + Q(Plugin);
  fs::create_hard_link(Banco, Pasta / "ligado.db");
  fs::create_symlink(Banco, Pasta / "atalho.pdf");
  const fs::path Rel = fs::relative(Banco, fs::current_path());
  struct TCaso {
    std::string Args, Mensagem;
  } Casos[] = {
      {"-o " + Q(Banco), "--db"},
      {"--format json -o " + Q(Banco), "--db"},
      {"-o " + Q(fs::path(".") / Rel), "--db"},
      {"-o " + Q(Pasta / "ligado.db"), "--db"},
      {"-o " + Q(Pasta / "atalho.pdf"), "--db"},
      {"-o " + Q(Pasta / "x.pdf") + " --trace " + Q(Banco), "--trace"},
      {"-o " + Q(Pasta / "x.pdf") + " --trace " + Q(Pasta / "." / "x.pdf"), "mesmo arquivo"},
      {"-o " + Q(Layout), "layout"},
      {"-o " + Q(Plugin), "--plugin"},
      {"-o - --trace -", "saída padrão"},
  };
  for (const TCaso& C : Casos) {
    const TSaida S = Rodar("--db " + Q(Banco) + Entradas + " " + C.Args);
    EXPECT_EQ(S.Codigo, 1) << C.Args << "\n" << S.Err;
    EXPECT_NE(S.Err.find(C.Mensagem), std::string::npos) << C.Args << "\n" << S.Err;
  }
  EXPECT_EQ(Ler(Banco), Original);
  EXPECT_EQ(Ler(Layout), LayoutOriginal);
  EXPECT_EQ(Ler(Plugin), PluginOriginal);
  EXPECT_FALSE(fs::exists(Pasta / "x.pdf"));
  EXPECT_EQ(Temporarios(), 0);
  fs::remove(Pasta / "ligado.db");
  fs::remove(Pasta / "atalho.pdf");
}

TEST_F(TFalhas, APlantedLinkIsNeverWrittenThrough) {
  const fs::path Vitima = Pasta / "vitima.txt", Pdf = Pasta / "alvo.pdf";
  Escrever(Vitima, "intacto");
  // The old fixed name, and a link at the output's own name: the link is replaced, not followed.
  fs::create_symlink(Vitima, Pasta / "alvo.pdf.part");
  fs::create_symlink(Vitima, Pdf);
  const TSaida S = Rodar("--db " + Q(Banco) + " -o " + Q(Pdf));
  ASSERT_EQ(S.Codigo, 0) << S.Err;
  EXPECT_EQ(Ler(Vitima), "intacto");
  EXPECT_FALSE(fs::is_symlink(Pdf));
  EXPECT_TRUE(PdfValido(Pdf));
  fs::remove(Pasta / "alvo.pdf.part");
}

TEST_F(TFalhas, FifoPipeAndDevicesAreWrittenDirectly) {
  const fs::path Fifo = Pasta / "fila", Lido = Pasta / "lido.pdf", Canal = Pasta / "canal.pdf";
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
  std::thread Leitor([&] { std::system(("cat " + Q(Fifo) + " > " + Q(Lido)).c_str()); });
  const TSaida S = Rodar("--db " + Q(Banco) + " -o " + Q(Fifo));
  Leitor.join();
  EXPECT_EQ(S.Codigo, 0) << S.Err;
  EXPECT_TRUE(fs::is_fifo(Fifo));
  EXPECT_TRUE(PdfValido(Lido));
  // Standard output through a pipe (qpdf needs a seekable file, so the pipe ends in one).
  EXPECT_EQ(Sistema("( " + std::string(FICHA_EXE_PATH) + " --db " + Q(Banco) + " -o - | cat > " + Q(Canal) + " )"), 0);
  EXPECT_TRUE(PdfValido(Canal));
  EXPECT_EQ(Paginas(Canal), Paginas(Lido));
  // /dev/stdout names the stream it stands for, a file here: the link in /dev is not replaced.
  const fs::path Redirecionado = Pasta / "redirecionado.pdf";
  EXPECT_EQ(Sistema("( " + std::string(FICHA_EXE_PATH) + " --db " + Q(Banco) + " -o /dev/stdout > " + Q(Redirecionado) + " )"), 0);
  EXPECT_TRUE(PdfValido(Redirecionado));
  EXPECT_TRUE(fs::is_symlink("/dev/stdout"));
  // A device stays a device; /dev/full tells its disk is full.
  const TSaida Cheio = Rodar("--db " + Q(Banco) + " -o /dev/full");
  EXPECT_EQ(Cheio.Codigo, 1);
  EXPECT_NE(Cheio.Err.find("disco cheio"), std::string::npos) << Cheio.Err;
  struct stat St {};
  ASSERT_EQ(::stat("/dev/full", &St), 0);
  EXPECT_TRUE(S_ISCHR(St.st_mode));
  EXPECT_EQ(Rodar("--db " + Q(Banco) + " -o /dev/null --trace /dev/null").Codigo, 0);
  EXPECT_EQ(Temporarios(), 0);
}

TEST_F(TFalhas, TwoRunsToOneOutputLeaveOneOfTheirValidDocuments) {
  const fs::path Pdf = Pasta / "disputa.pdf", Um = Pasta / "um.pdf", Todos = Pasta / "todos.pdf";
  ASSERT_EQ(Rodar("--db " + Q(Banco) + " --contratos 1 -o " + Q(Um)).Codigo, 0);
  ASSERT_EQ(Rodar("--db " + Q(Banco) + " -o " + Q(Todos)).Codigo, 0);
  const std::string Exe = std::string(FICHA_EXE_PATH) + " --db " + Q(Banco);
  const int R = Sistema("( " + Exe + " --contratos 1 -o " + Q(Pdf) + " & " + Exe + " -o " + Q(Pdf) + " & wait )");
  EXPECT_EQ(R, 0);
  EXPECT_TRUE(PdfValido(Pdf));
  const int N = Paginas(Pdf);
  EXPECT_TRUE(N == Paginas(Um) || N == Paginas(Todos)) << N;
  EXPECT_EQ(Temporarios(), 0);
}

// A termination signal while the output is being written: no file left, the previous one intact.
// SIGINT in the demo generator drops the half-made database and its journal.
TEST_F(TFalhas, SignalsInTheMiddleLeaveNothingBehind) {
  struct TCaso {
    int Sinal;
    std::string Args, Padrao;
    fs::path Saida;
  } Casos[] = {
      {SIGTERM, "--db " + Q(Banco) + " -o " + Q(Pasta / "sinal.pdf"), ".sinal.pdf.", Pasta / "sinal.pdf"},
      {SIGHUP, "--db " + Q(Banco) + " --format json -o " + Q(Pasta / "sinal.json"), ".sinal.json.", Pasta / "sinal.json"},
      {SIGTERM, "--db " + Q(Banco) + " -o " + Q(Pasta / "s.pdf") + " --trace " + Q(Pasta / "sinal.jsonl"), ".sinal.jsonl.",
       Pasta / "sinal.jsonl"},
      {SIGINT, "demo --funcionarios 50 -o " + Q(Pasta / "sinal.db"), ".sinal.db.", Pasta / "sinal.db"},
  };
  for (const TCaso& C : Casos) {
    const bool Anterior = C.Sinal != SIGINT;  // the demo refuses an existing file
    if (Anterior) Escrever(C.Saida, "anterior");
    const fs::path Marca = Pasta / "pausou";
    fs::remove(Marca);
    const pid_t Filho = ::fork();
    ASSERT_GE(Filho, 0);
    if (Filho == 0) {
      const std::string Cmd = "exec env " + ComShim("FALHA_ESCRITA_PADRAO=" + C.Padrao + " FALHA_ESCRITA_PAUSA=" + Q(Marca)) +
                              FICHA_EXE_PATH + " " + C.Args + " >/dev/null 2>/dev/null";
      ::execl("/bin/sh", "sh", "-c", Cmd.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    for (int I = 0; I < 600 && !fs::exists(Marca); ++I) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(Marca)) << C.Args;
    EXPECT_GE(Temporarios(), 1) << "the output is being written";
    ::kill(Filho, C.Sinal);
    int Status = 0;
    ::waitpid(Filho, &Status, 0);
    EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == C.Sinal) << C.Args << " status " << Status;
    EXPECT_EQ(Temporarios(), 0) << C.Args;
    if (Anterior) {
      EXPECT_EQ(Ler(C.Saida), "anterior") << C.Args;
    } else {
      EXPECT_FALSE(fs::exists(C.Saida));
    }
    fs::remove(C.Saida);
  }
  fs::remove(Pasta / "s.pdf");
}

// Ctrl-C in the middle keeps what was printed: the partial document and its trace are finished,
// take their names and are said to be partial. One process: the pause is in its own trace file
// (a split run writes its trace only at the join, and its stop is tested beside it).
TEST_F(TFalhas, InterruptInTheMiddleKeepsAValidPartialDocument) {
  const fs::path Pdf = Pasta / "parcial.pdf", Trace = Pasta / "parcial.jsonl", Marca = Pasta / "pausou";
  fs::remove(Marca);
  const fs::path Err = Pasta / "parcial.err";
  const pid_t Filho = ::fork();
  ASSERT_GE(Filho, 0);
  if (Filho == 0) {
    const std::string Cmd = "exec env " + ComShim("FALHA_ESCRITA_PADRAO=.parcial.jsonl. FALHA_ESCRITA_PAUSA=" + Q(Marca)) +
                            FICHA_EXE_PATH + " --processos 1 --db " + Q(Banco) + " -o " + Q(Pdf) + " --trace " +
                            Q(Trace) + " >/dev/null 2>" + Q(Err);
    ::execl("/bin/sh", "sh", "-c", Cmd.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  for (int I = 0; I < 600 && !fs::exists(Marca); ++I) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(fs::exists(Marca));
  ::kill(Filho, SIGINT);
  int Status = 0;
  ::waitpid(Filho, &Status, 0);
  const std::string Mensagens = Ler(Err);
  EXPECT_EQ(Codigo(Status), 130) << Mensagens;
  EXPECT_NE(Mensagens.find("parcial"), std::string::npos) << Mensagens;
  EXPECT_EQ(Mensagens.find("6 de 6 fichas impressas"), std::string::npos) << Mensagens;
  EXPECT_TRUE(PdfValido(Pdf));
  EXPECT_GT(fs::file_size(Trace), 0u);
  EXPECT_EQ(Temporarios(), 0);
  fs::remove(Pdf);
  fs::remove(Trace);
}

// A full disk early or late in any output: exit 1 naming the file and "disco cheio", nothing left.
TEST_F(TFalhas, AFullDiskIsReportedAndLeavesNothing) {
  const fs::path Pdf = Pasta / "cheio.pdf", Json = Pasta / "cheio.json", Trace = Pasta / "cheio.jsonl",
                 Demo = Pasta / "cheio.db";
  const std::string Db = "--db " + Q(Banco) + " ";
  ASSERT_EQ(Rodar(Db + "-o " + Q(Pdf)).Codigo, 0);
  const auto Tamanho = static_cast<long long>(fs::file_size(Pdf));
  Escrever(Pdf, "anterior");
  struct TCaso {
    std::string Args, Padrao;
    long long Apos;
    fs::path Saida;
  } Casos[] = {
      {Db + "-o " + Q(Pdf), ".cheio.pdf.", 0, Pdf},
      {Db + "-o " + Q(Pdf), ".cheio.pdf.", Tamanho - 300, Pdf},
      {Db + "--format json -o " + Q(Json), ".cheio.json.", 5000, Json},
      {Db + "-o " + Q(Pasta / "c.pdf") + " --trace " + Q(Trace), ".cheio.jsonl.", 20000, Trace},
      {Db + "-o " + Q(Pasta / "c2.pdf") + " --trace " + Q(Pasta / "c2.jsonl"), ".c2.pdf.", Tamanho - 300,
       Pasta / "c2.pdf"},
      {"demo --funcionarios 30 -o " + Q(Demo), ".cheio.db.", 0, Demo},
      {"demo --funcionarios 30 -o " + Q(Demo), ".cheio.db.", 150000, Demo},
  };
  for (const TCaso& C : Casos) {
    const TSaida S = Rodar(C.Args, ComShim("FALHA_ESCRITA_PADRAO=" + C.Padrao + " FALHA_ESCRITA_APOS=" +
                                           std::to_string(C.Apos)));
    EXPECT_EQ(S.Codigo, 1) << C.Args << " after " << C.Apos << "\n" << S.Err;
    EXPECT_NE(S.Err.find("disco cheio"), std::string::npos) << C.Args << " after " << C.Apos << "\n" << S.Err;
    EXPECT_NE(S.Err.find(C.Saida.filename().string()), std::string::npos) << S.Err;
    EXPECT_EQ(std::count(S.Err.begin(), S.Err.end(), '\n'), 1) << S.Err;
    EXPECT_EQ(Temporarios(), 0) << C.Args;
    if (C.Saida == Pdf) EXPECT_EQ(Ler(Pdf), "anterior");
    else EXPECT_FALSE(fs::exists(C.Saida)) << C.Args;
  }
  EXPECT_FALSE(fs::exists(Pasta / "c.pdf")) << "a failed run keeps none of its outputs";
  EXPECT_FALSE(fs::exists(Pasta / "c2.jsonl")) << "a failed run keeps none of its outputs";
}

// A legacy 8-bit name is read as Latin-1 with one warning naming where it is; the print goes on.
TEST_F(TFalhas, ALatin1NameIsRepairedWithOneWarning) {
  const fs::path Legado = Pasta / "legado.db", Pdf = Pasta / "legado.pdf", Json = Pasta / "legado.json";
  fs::copy_file(Banco, Legado, fs::copy_options::overwrite_existing);
  {
    auto C = TConexao::AbrirSQLite(Legado.string(), false);
    C->Backend().ExecuteScript(
        "UPDATE FuncContrato SET NomeFunc = CAST(X'4A6FE36F20436F6E636569E7E36F' AS TEXT) "
        "WHERE rowid = (SELECT MIN(rowid) FROM FuncContrato)");
  }
  const TSaida S = Rodar("--db " + Q(Legado) + " -o " + Q(Pdf));
  ASSERT_EQ(S.Codigo, 0) << S.Err;
  EXPECT_NE(S.Err.find("tabela FuncContrato, campo NomeFunc, registro "), std::string::npos) << S.Err;
  EXPECT_EQ(S.Err.find("aviso"), S.Err.rfind("aviso")) << "one warning: " << S.Err;
  EXPECT_EQ(S.Err.find("Pango"), std::string::npos) << S.Err;
  ASSERT_EQ(Sistema("pdftotext " + Q(Pdf) + " " + Q(Pasta / "legado.txt")), 0);
  EXPECT_NE(Ler(Pasta / "legado.txt").find("João Conceição"), std::string::npos);
  const TSaida J = Rodar("--db " + Q(Legado) + " --format json -o " + Q(Json));
  ASSERT_EQ(J.Codigo, 0) << J.Err;
  EXPECT_NE(Ler(Json).find("João Conceição"), std::string::npos);
}

// The print only reads: a read-only database file is enough, and it is left as it was.
TEST_F(TFalhas, TheDatabaseIsOnlyRead) {
  const fs::path Wal = Pasta / "wal.db";
  fs::copy_file(Banco, Wal, fs::copy_options::overwrite_existing);
  { TConexao::AbrirSQLite(Wal.string(), false)->Backend().ExecuteScript("PRAGMA journal_mode=WAL;"); }
  const std::string Antes = Ler(Wal);
  const TSaida S = Rodar("--db " + Q(Wal) + " -o " + Q(Pasta / "wal.pdf"));
  EXPECT_EQ(S.Codigo, 0) << S.Err;
  EXPECT_EQ(Ler(Wal), Antes);
  // A WAL database in a folder the user may not write to (its -shm cannot be made): root can
  // write anywhere, so the run takes an unprivileged user.
  if (::getuid() != 0 || Sistema("command -v setpriv") != 0) GTEST_SKIP() << "needs root and setpriv";
  const fs::path SoLeitura = Pasta / "so-leitura", Saidas = Pasta / "saidas";
  fs::create_directories(SoLeitura);
  fs::create_directories(Saidas);
  fs::copy_file(Wal, SoLeitura / "wal.db", fs::copy_options::overwrite_existing);
  fs::permissions(Pasta, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(SoLeitura / "wal.db", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(SoLeitura, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(Saidas, fs::perms::all);
  const TSaida N = Rodar("--db " + Q(SoLeitura / "wal.db") + " -o " + Q(Saidas / "wal.pdf"),
                         "setpriv --reuid=65534 --regid=65534 --clear-groups ");
  EXPECT_EQ(N.Codigo, 0) << N.Err;
  EXPECT_TRUE(PdfValido(Saidas / "wal.pdf"));
  fs::permissions(SoLeitura, fs::perms::owner_all);
}

// A folder the user may not write to: the system's reason, not the PDF library's. Root writes
// anywhere, so as root the run takes an unprivileged user.
TEST_F(TFalhas, AFolderWeMayNotWriteToGivesTheSystemsReason) {
  std::string Como;
  if (::getuid() == 0) {
    if (Sistema("command -v setpriv") != 0) GTEST_SKIP() << "needs setpriv as root";
    Como = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  }
  const fs::path Fechada = Pasta / "fechada";
  fs::create_directories(Fechada);
  fs::permissions(Pasta, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(Fechada, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  for (const std::string Formato : {"pdf", "json"}) {
    const TSaida S = Rodar("--db " + Q(Banco) + " --format " + Formato + " -o " + Q(Fechada / "x"), Como);
    EXPECT_EQ(S.Codigo, 1) << Formato << "\n" << S.Err;
    EXPECT_NE(S.Err.find("permissão negada"), std::string::npos) << S.Err;
    EXPECT_NE(S.Err.find("fechada/x"), std::string::npos) << S.Err;
    EXPECT_EQ(std::count(S.Err.begin(), S.Err.end(), '\n'), 1) << S.Err;
  }
  fs::permissions(Fechada, fs::perms::owner_all);
  EXPECT_TRUE(fs::is_empty(Fechada));
  fs::remove(Fechada);
}

TEST_F(TFalhas, ErrorsAreOneShortLineWithTheirCause) {
  const std::string Longo = "1;" + std::string(100000, 'x') + "\n\x01;2";
  Escrever(Pasta / "lista.txt", Longo);
  struct TCaso {
    std::string Args, Mensagem;
    int Codigo;
  } Casos[] = {
      {"--db " + Q(Banco) + " --empresas \"$(cat " + Q(Pasta / "lista.txt") + ")\"", "…", 1},
      {"--db " + Q(Banco) + " -o " + Q(Pasta / "nao" / "existe.pdf"), "pasta não encontrada", 1},
      {"--db " + Q(Banco) + " --empresas 999 -o " + Q(Pasta / "nada.pdf"), "nenhum funcionário selecionado", 1},
      {"--db " + Q(Banco) + " --historicos \"1;5;99\"", "\"99\"", 2},
  };
  for (const TCaso& C : Casos) {
    const TSaida S = Rodar(C.Args);
    EXPECT_EQ(S.Codigo, C.Codigo) << S.Err.substr(0, 300);
    EXPECT_NE(S.Err.find(C.Mensagem), std::string::npos) << S.Err.substr(0, 300);
    if (C.Codigo == 1) {
      EXPECT_EQ(std::count(S.Err.begin(), S.Err.end(), '\n'), 1) << S.Err.substr(0, 300);
      EXPECT_LT(S.Err.size(), 400u);
    }
  }
  EXPECT_FALSE(fs::exists(Pasta / "nada.pdf")) << "no employee selected: nothing written";
}

}  // namespace

// End to end through the built ficha program: outputs, trace, errors, the stop and the plug-in load.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include "host/dados/Connection.h"
#include "host/report/PageModelJson.h"
#include "host/dados/SQL.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Both streams are held as text, so a test can search the messages after the files they came from
// have been overwritten by the next run.
struct TOutput {
  // Stays -1 when the program did not exit by itself, for example when a signal ended it. No test
  // expects -1, so a crash fails the check on the code.
  int Code = -1;
  std::string Out, Err;
};

// The folder and the demo database are built once for the suite and shared by its tests, so a test
// that spoils a database works on a copy of it. TRecordStress and TRecordFaces derive from this
// class and use the same static members, which are set anew when their own suite starts.
class TRecordProgram : public ::testing::Test {
 protected:
  // Dir must be set before the first RunProgram, which puts its capture files there. The fixed
  // seed and the 6 employees are what the tests count on: 6 main sections, 6 progress events, "2
  // de 6".
  static void SetUpTestSuite() {
    Dir = FreshDirectory("ficha_e2e");
    Database = Dir / "demo.db";
    const TOutput S = RunProgram("demo --funcionarios 6 --semente 3 -o " + ShellQuote(Database.string()));
    ASSERT_EQ(S.Code, 0) << S.Err;
    // With NHOST_TESTE_PG (a libpq connection text) the same cases read the same demo from that
    // PostgreSQL server; the cases about files stay on SQLite.
    DatabaseArg = Database.string();
    // A variable that is set but empty counts as not set, and DatabaseArg then stays the SQLite
    // file.
    if (const char* Pg = std::getenv("NHOST_TESTE_PG"); Pg && *Pg) {
      // A server may still hold the tables of an earlier run, hence --substituir; the SQLite file
      // needs no such option because its folder is fresh. The number of employees and the seed
      // must equal those of the file above, or the two sources could not be compared.
      const TOutput P = RunProgram("demo --funcionarios 6 --semente 3 --substituir --db " + ShellQuote(Pg));
      ASSERT_EQ(P.Code, 0) << P.Err;
      DatabaseArg = Pg;
    }
  }
  static void TearDownTestSuite() { fs::remove_all(Dir); }

  // AArgs goes to the shell as it is, so callers must quote paths and values themselves. The
  // capture files have fixed names and each call overwrites them, which is why both are read into
  // the result before returning.
  static TOutput RunProgram(const std::string& AArgs) {
    const fs::path Out = Dir / "stdout.txt", Err = Dir / "stderr.txt";
    // Standard input comes from /dev/null, so a program that tried to read it would get end of
    // file instead of hanging the test.
    const std::string Cmd = std::string(FICHA_EXE_PATH) + " " + AArgs + " >" + ShellQuote(Out.string()) + " 2>" +
                            ShellQuote(Err.string()) + " </dev/null";
    const int Status = std::system(Cmd.c_str());
    TOutput S;
    S.Code = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    S.Out = ReadFile(Out);
    S.Err = ReadFile(Err);
    return S;
  }
  // For the outside tools, whose output is dropped. A tool that is not installed gives the shell's
  // 127, so the test fails instead of passing unchecked. In a compound command the redirection
  // covers only the last part, unless the caller puts it all in parentheses.
  static int System(const std::string& ACmd) {
    const int Status = std::system((ACmd + " >/dev/null 2>&1").c_str());
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  }
  // Reads a trace with one JSON object on each line. A line that is not JSON, an empty one
  // included, makes parse throw and fails the test. A file that cannot be opened gives no events,
  // so the counts made from it are 0.
  static std::vector<nlohmann::json> Events(const fs::path& P) {
    std::vector<nlohmann::json> E;
    std::ifstream A(P);
    for (std::string L; std::getline(A, L);) E.push_back(nlohmann::json::parse(L));
    return E;
  }
  static int Sections(const std::vector<nlohmann::json>& E, int N) {
    int C = 0;
    // The order of the two conditions matters: J is const, so a key must exist before it is looked
    // up, and "n" is read only once the event is known to be a section.
    for (const auto& J : E) C += J["ev"] == "section" && J["n"] == N;
    return C;
  }
  // Static because the suite's set-up and RunProgram are static and run without a test object.
  static inline fs::path Dir, Database;
  static inline std::string DatabaseArg;  // what --db gets: the SQLite file, or the server's connection text
};

TEST_F(TRecordProgram, PrintsOneValidPdfRecordPerEmployeeWithTrace) {
  const fs::path Pdf = Dir / "fichas.pdf", Trace = Dir / "rastro.jsonl";
  const TOutput S = RunProgram("--db " + ShellQuote(DatabaseArg) + " -o " + ShellQuote(Pdf.string()) + " --trace " +
                               ShellQuote(Trace.string()));
  ASSERT_EQ(S.Code, 0) << S.Err;
  EXPECT_NE(S.Err.find("6 fichas"), std::string::npos) << S.Err;
  EXPECT_EQ(System("qpdf --check " + ShellQuote(Pdf.string())), 0);
  const auto E = Events(Trace);
  // Section 8 is printed once for each record, so its events count the records: 6 employees, 6
  // events.
  EXPECT_EQ(Sections(E, 8), 6);
  int Progress = 0, Sql = 0;
  for (const auto& J : E) {
    Progress += J["ev"] == "progress";
    Sql += J["ev"] == "sql";
  }
  EXPECT_EQ(Progress, 6);
  // Without this a trace that lost its query events would still pass, since the other counts do
  // not look at them.
  EXPECT_GT(Sql, 0);
  // The text of the PDF carries the record's title with its accents.
  ASSERT_EQ(System("pdftotext -layout " + ShellQuote(Pdf.string()) + " " + ShellQuote((Dir / "fichas.txt").string())),
            0);
  EXPECT_NE(ReadFile(Dir / "fichas.txt").find("Ficha de Registro de Empregado"), std::string::npos);
}

// Each friendly option sets the report parameter it stands for, as the first record sees it.
TEST_F(TRecordProgram, FriendlyOptionsSetTheirParameters) {
  const struct {
    std::string Args, Parameter, Value;
  } Cases[] = {
      {"--observacoes sim", "pImprimeObserv", "1"},
      {"--observacoes nao", "pImprimeObserv", "0"},
      {"--observacoes não", "pImprimeObserv", "0"},
      {"--sindical todas", "pListarHistoricoSindical", "2"},
      {"--sindical ultima", "pListarHistoricoSindical", "0"},
      {"--sindical ultimas-duas", "pListarHistoricoSindical", "1"},
      {"--modelo nenhum", "pImprimirRodape", "0"},
      {"--modelo normal", "pImprimirRodape", "1"},
      {"--modelo mte", "pImprimirRodape", "2"},
      {"--modelo normal-hist", "pImprimirRodape", "3"},
      {"--modelo mte-hist", "pImprimirRodape", "4"},
      {"--modelo 2", "pImprimirRodape", "2"},
      {"--ultimos-dois", "pListarHistorico", "1"},
      {"--param pImprimeObserv=0 --observacoes sim", "pImprimeObserv", "0"},  // --param wins
  };
  // Every case writes to the same two files. The exit code is asserted before the trace is read,
  // so what an earlier case left there is not taken for the result of a failed run.
  const fs::path Trace = Dir / "opcoes.jsonl", Pdf = Dir / "opcoes.pdf";
  for (const auto& C : Cases) {
    const TOutput S = RunProgram("--db " + ShellQuote(DatabaseArg) + " --contratos 1 --processos 1 " + C.Args + " -o " +
                                 ShellQuote(Pdf.string()) + " --trace " + ShellQuote(Trace.string()));
    ASSERT_EQ(S.Code, 0) << C.Args << "\n" << S.Err;
    // The two texts in parentheses tell the failures apart: this one remains when the trace has no
    // event for section 8, "(absent)" means that the event was there without the parameter.
    // Neither equals an expected value, so both fail the comparison.
    std::string Seen = "(no section 8)";
    for (const auto& E : Events(Trace))
      if (E["ev"] == "section" && E["n"] == 8) {
        // Only the first such event is looked at; value() gives its default instead of throwing
        // when the parameter is missing.
        Seen = E["params"].value(C.Parameter, "(absent)");
        break;
      }
    EXPECT_EQ(Seen, C.Value) << C.Args;
  }
}

// On the server the same demo prints the same calls as from the SQLite file, split over processes
// too: every slice reads the parent's snapshot.
TEST_F(TRecordProgram, TheServerPrintsWhatTheFilePrints) {
  // The two are equal exactly when set-up found no server, and comparing the file with itself
  // would prove nothing.
  if (DatabaseArg == Database.string()) GTEST_SKIP() << "NHOST_TESTE_PG não definido: impressão só do arquivo SQLite";
  const fs::path TFile = Dir / "arquivo.jsonl", TServer = Dir / "servidor.jsonl";
  // Both runs print to the same PDF, the second over the first; only the traces get names of their
  // own, because they are what is compared.
  const std::string Common =
      " --processos 3 --estatisticas --modelo mte-hist --historicos \"1;2;3;4;5;6;7;8;9;10;11;14\" -o " +
      ShellQuote((Dir / "igual.pdf").string()) + " --trace ";
  ASSERT_EQ(RunProgram("--db " + ShellQuote(Database.string()) + Common + ShellQuote(TFile.string())).Code, 0);
  const TOutput S = RunProgram("--db " + ShellQuote(DatabaseArg) + Common + ShellQuote(TServer.string()));
  ASSERT_EQ(S.Code, 0) << S.Err;
  // Shows that the run really was split in three. Had it used one process, equal traces would say
  // nothing about the slices.
  EXPECT_NE(S.Err.find("processos=3"), std::string::npos) << S.Err;
  // Two traces without any record would also be equal, so at least one main section is required.
  EXPECT_GT(Sections(Events(TServer), 8), 0);
  // Comparing inside EXPECT_TRUE keeps a failure short: EXPECT_EQ would print both traces in full.
  EXPECT_TRUE(ReadFile(TFile) == ReadFile(TServer));
}

TEST_F(TRecordProgram, JsonPageModelHoldsTheMainSectionOfEveryRecord) {
  const fs::path Json = Dir / "fichas.jsonl";
  // The range must take in every company of the demo, since all 6 records are expected below.
  const TOutput S = RunProgram("--db " + ShellQuote(DatabaseArg) + " --format json -o " + ShellQuote(Json.string()) +
                               " --empresas 1-99");
  ASSERT_EQ(S.Code, 0) << S.Err;
  std::ifstream File(Json);
  TPageModelReader PageReader(File);
  int Main = 0, Pages = 0;
  for (nlohmann::json Page; PageReader.Next(Page);) {
    // Pages are numbered from 1 without gaps through the whole document; the number does not start
    // again with each record.
    EXPECT_EQ(Page["number"], ++Pages);
    // The kind is tested first because a band of another kind may have no "section" key, and a
    // const lookup needs the key to exist.
    for (const auto& Band : Page["bands"]) Main += Band["kind"] == "section" && Band["section"] == 8;
  }
  EXPECT_EQ(Main, 6);
  EXPECT_FALSE(fs::exists(Json.string() + ".part"));
}

// Stopping after 2 of 6 records is not treated as a failure that discards the output: the PDF is
// closed properly and passes qpdf, and the trace ends with the second record. The exit code is
// 130, that is 128 + 2, the shell's number for a run ended by SIGINT, so scripts can tell it from
// 0 and 1.
TEST_F(TRecordProgram, StopKeepsTheRecordsBeforeItAndSaysPartial) {
  const fs::path Pdf = Dir / "parcial.pdf", Trace = Dir / "parcial.jsonl";
  const TOutput S = RunProgram("--db " + ShellQuote(DatabaseArg) + " -o " + ShellQuote(Pdf.string()) + " --trace " +
                               ShellQuote(Trace.string()) + " --parar-apos 2 --processos 1");
  EXPECT_EQ(S.Code, 130) << S.Err;
  EXPECT_NE(S.Err.find("2 de 6"), std::string::npos) << S.Err;
  EXPECT_NE(S.Err.find("parcial"), std::string::npos) << S.Err;
  EXPECT_EQ(System("qpdf --check " + ShellQuote(Pdf.string())), 0);
  EXPECT_EQ(Sections(Events(Trace), 8), 2);
}

// A report of one's own without a form definition still prints: its values are checked by name
// only, and what the plug-in makes of them is its own affair.
TEST_F(TRecordProgram, AReportWithoutFormDefinitionChecksOnlyTheNames) {
  const fs::path Reports = Dir / "proprio";
  fs::create_directories(Reports);
  const fs::path Origin = fs::path(FICHA_SOURCE_DIR) / "reports";
  for (const char* F : {"FichaRegPaisagem.layout.json", "FichaRegPaisagem.report.json"})
    fs::copy_file(Origin / F, Reports / F, fs::copy_options::overwrite_existing);
  // The whole test rests on this: with a form definition beside the report, the values would be
  // checked against it and the first case would be refused.
  ASSERT_FALSE(fs::exists(Reports / "FichaRegPaisagem.form.json"));
  const fs::path Pdf = Dir / "proprio.pdf";
  const std::string Base = "--db " + ShellQuote(DatabaseArg) + " --contratos 1 --processos 1 --relatorio " +
                           ShellQuote((Reports / "FichaRegPaisagem.report.json").string()) + " -o " +
                           ShellQuote(Pdf.string());
  // The value 9 for pImprimirRodape is refused with code 2 in FailuresLeaveNoOutputAndSayWhy,
  // where the program's own report is used; here it goes through. An unknown name is still a usage
  // error.
  const struct {
    std::string Args;
    int Code;
    std::string Message;
  } Cases[] = {
      {" --param pImprimirRodape=9", 0, "Fichas gravadas"},
      {" --historicos 1-5", 0, "Fichas gravadas"},
      {" --param pNaoExiste=1", 2, "--param: o relatório não tem o parâmetro \"pNaoExiste\""},
  };
  for (const auto& C : Cases) {
    const TOutput S = RunProgram(Base + C.Args);
    EXPECT_EQ(S.Code, C.Code) << C.Args << "\n" << S.Err;
    EXPECT_NE(S.Err.find(C.Message), std::string::npos) << C.Args << "\n" << S.Err;
    EXPECT_EQ(fs::exists(Pdf), C.Code == 0) << C.Args;
    // Each case must start without the file. Otherwise the PDF of the second case would still be
    // there when the third, which is refused, checks that none was written.
    fs::remove(Pdf);
  }
}

TEST_F(TRecordProgram, FailuresLeaveNoOutputAndSayWhy) {
  // A query that fails in the middle of the run: a table the records need is gone.
  const fs::path Broken = Dir / "quebrado.db";
  // The table is dropped from a copy, because the other tests of the suite still print from
  // Database.
  fs::copy_file(Database, Broken, fs::copy_options::overwrite_existing);
  {
    // The block ends the life of C before the program opens the same file.
    auto C = TConnection::OpenSQLite(Broken.string(), false);
    C->Backend().ExecuteScript("DROP TABLE FUNCADICIONAL;");
  }
  // Code 1 is a run that failed and 2 a command line that was refused. The loop also uses it to
  // decide whether the message must be a single line.
  struct TCase {
    std::string Args;
    int Code;
    std::string Message;
  };
  const fs::path Pdf = Dir / "nao_deve_existir.pdf";
  const std::string Output = " -o " + ShellQuote(Pdf.string());
  // The arguments leave out -o, which the loop appends. The numeric limits come in pairs: 256
  // processes are accepted and the run gets as far as the missing database, code 1, while 257 are
  // refused while the options are read, code 2.
  const TCase Cases[] = {
      {"--db " + ShellQuote(Broken.string()), 1, "FUNCADICIONAL"},
      {"--db " + ShellQuote(Broken.string()) + " --format json", 1, "FUNCADICIONAL"},
      {"--db " + ShellQuote((Dir / "inexistente.db").string()), 1, "inexistente.db"},
      // A value the report cannot take is a usage error, named as it was given, with what is accepted.
      {"--db " + ShellQuote(DatabaseArg) + " --param " + ShellQuote("pCodigoEmpresa=1) or 1=1 --"), 2,
       "--param pCodigoEmpresa: valor inválido \"1) or 1=1 --\" (aceitos: códigos e faixas"},
      {"--db " + ShellQuote(DatabaseArg) + " --param pNaoExiste=1", 2,
       "--param: o relatório não tem o parâmetro \"pNaoExiste\""},
      {"--db " + ShellQuote(DatabaseArg) + " --param pImprimirRodape=9", 2,
       "--param pImprimirRodape: valor inválido \"9\" (aceitos: 0, 1, 2, 3, 4)"},
      {"--db " + ShellQuote(DatabaseArg) + " --param pListarHistorico=sim", 2,
       "--param pListarHistorico: valor inválido \"sim\" (aceitos: 0, 1)"},
      {"--db " + ShellQuote(DatabaseArg) + " --param " + ShellQuote("pTipoCons=1;12"), 2,
       "--param pTipoCons: valor inválido \"12\" (aceitos: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, separados por ';')"},
      {"--db " + ShellQuote(DatabaseArg) + " --param " + ShellQuote("pParente=01;3"), 2,
       "--param pParente: valor inválido \"3\""},
      {"--db " + ShellQuote(DatabaseArg) + " --param pRelatorioProfessor=2", 2,
       "--param pRelatorioProfessor: valor inválido \"2\" (aceitos: 0, 1)"},
      {"--db " + ShellQuote(DatabaseArg) + " --processos 4 --param pImprimirRodape=9", 2,
       "--param pImprimirRodape: valor inválido \"9\""},
      // A friendly option's refusal names the option and its words; the codes come from the form definition.
      {"--db " + ShellQuote(DatabaseArg) + " --modelo xyz", 2,
       "--modelo: valor inválido \"xyz\" (aceitos: 0, 1, 2, 3, 4; ou nenhum, normal, mte, normal-hist, mte-hist)"},
      {"--db " + ShellQuote(DatabaseArg) + " --modelo 7", 2, "--modelo: valor inválido \"7\""},
      {"--db " + ShellQuote(DatabaseArg) + " --historicos " + ShellQuote("1;5;99"), 2,
       "--historicos: valor inválido \"99\" (aceitos: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, separados por ';'; ou "
       "nenhum)"},
      {"--db " + ShellQuote(DatabaseArg) + " --sindical 2", 2,
       "--sindical: valor inválido \"2\" (aceitos: todas, ultima, ultimas-duas)"},
      {"--db " + ShellQuote(DatabaseArg) + " --empresas " + ShellQuote("1;x"), 2, "--empresas: valor inválido \"1;x\""},
      {"--db " + ShellQuote(DatabaseArg) + " --format txt", 2, "--format: valor inválido \"txt\" (aceitos: pdf, json)"},
      // The parser's own refusals, in the user's language too.
      {"--processos 0", 2, "--processos: valor inválido \"0\" (aceito: de 1 a 256)"},
      {"--processos 257", 2, "--processos: valor inválido \"257\" (aceito: de 1 a 256)"},
      // The top of a range is in it: these get as far as the missing database.
      {"--processos 256 --db " + ShellQuote((Dir / "inexistente.db").string()), 1, "inexistente.db"},
      {"servidor --porta 65535 --db " + ShellQuote((Dir / "inexistente.db").string()), 1, "inexistente.db"},
      {"servidor --porta 65536", 2, "--porta: valor inválido \"65536\" (aceito: de 0 a 65535)"},
      {"demo --funcionarios 1000000 --db " + ShellQuote(Database.string()), 1, "já existe"},
      {"demo --funcionarios 1000001", 2, "--funcionarios: valor inválido \"1000001\" (aceito: de 1 a 1000000)"},
      {"--db " + ShellQuote(DatabaseArg) + " --param =1", 2, "--param: esperado NOME=VALOR, recebido \"=1\""},
      {"--db " + ShellQuote(DatabaseArg) + " --param pTipoCons", 2, "--param: esperado NOME=VALOR"},
      {"--processos dois", 2, "--processos: valor inválido \"dois\""},
      {"--processos 2 --processos 3", 2, "--processos: dada mais de uma vez"},
      {"--ultimos-dois=talvez", 2, "--ultimos-dois: valor inválido \"talvez\""},
      {"--bogus", 2, "argumento não esperado: \"--bogus\""},
      // An unset variable in a script must not print the demo, or print to a name of our choosing.
      {"--db ''", 2, "--db: nome vazio"},
      {"--db " + ShellQuote(DatabaseArg) + " --trace ''", 2, "--trace: nome vazio"},
      {"--db " + ShellQuote(DatabaseArg) + " --plugin ''", 2, "--plugin: nome vazio"},
      {"--db " + ShellQuote(DatabaseArg) + " --relatorio ''", 2, "--relatorio: nome vazio"},
      {"--db " + ShellQuote(DatabaseArg) + " --plugin /etc/hostname", 1, "plug-in"},
      {"--db " + ShellQuote(DatabaseArg) + " --plugin " +
           ShellQuote((fs::path(FICHA_BIN_DIR) / "lib" / "libnhost.so").string()),
       1, "Imprimir"},
  };
  // All cases share one output name and none may create it, so the file needs no removing between
  // them; one left behind would fail the cases after it too.
  for (const TCase& C : Cases) {
    const TOutput S = RunProgram(C.Args + Output);
    EXPECT_EQ(S.Code, C.Code) << C.Args << "\n" << S.Err;
    EXPECT_NE(S.Err.find(C.Message), std::string::npos) << C.Args << "\n" << S.Err;
    EXPECT_FALSE(fs::exists(Pdf)) << C.Args;
    EXPECT_FALSE(fs::exists(Pdf.string() + ".part")) << C.Args;
    // Usage errors are left out because they add a second line that points to the help.
    if (C.Code == 1) {
      EXPECT_EQ(std::count(S.Err.begin(), S.Err.end(), '\n'), 1) << S.Err;
    }
  }
  // SQLite by default creates a database that it is asked to open and does not find. Three cases
  // name this file and depend on its staying absent.
  EXPECT_FALSE(fs::exists(Dir / "inexistente.db"));
  // The output's own name empty: nothing written under a default name instead.
  for (const std::string& Args :
       {"--db " + ShellQuote(DatabaseArg) + " -o ''", std::string("demo -o ''"), std::string("demo --db ''")}) {
    // Output is not appended here, because the output's name is itself what is being tested.
    const TOutput S = RunProgram(Args);
    EXPECT_EQ(S.Code, 2) << Args << "\n" << S.Err;
    EXPECT_NE(S.Err.find("nome vazio"), std::string::npos) << Args << "\n" << S.Err;
  }
  // These names are relative: the program inherits the test's working directory, so that is where
  // a default output would land. A file of that name already there fails the test as well.
  EXPECT_FALSE(fs::exists("fichas.pdf"));
  EXPECT_FALSE(fs::exists("demo.db"));
}

TEST_F(TRecordProgram, VersionAndHelp) {
  const TOutput V = RunProgram("--version");
  EXPECT_EQ(V.Code, 0);
  // FICHA_VERSION must be a string literal, since the compiler joins it to its neighbours. The
  // line break after it makes the match exact: 1.2 would not be found in "ficha 1.20".
  EXPECT_NE(V.Out.find("ficha " FICHA_VERSION "\n"), std::string::npos) << V.Out;
  // Unlike the program's version, the plug-in's name and version are spelled out here, so this
  // line must change together with them.
  EXPECT_NE(V.Out.find("plug-in nfpaORFichaRegPaisagem.so [versao: 1.0.27.1]"), std::string::npos) << V.Out;
  const TOutput H = RunProgram("--help");
  EXPECT_EQ(H.Code, 0);
  EXPECT_NE(H.Out.find("Uso: ficha [OPÇÕES]"), std::string::npos) << H.Out;
  EXPECT_NE(H.Out.find("Exemplos"), std::string::npos);
  EXPECT_NE(H.Out.find("--historicos"), std::string::npos);
  // The hooks of the tests and benchmarks work but are not offered to users.
  EXPECT_EQ(H.Out.find("--parar-apos"), std::string::npos);
  EXPECT_EQ(H.Out.find("--estatisticas"), std::string::npos);
}

}  // namespace

namespace {

// The stress record (tests/ficha/estresse.sql) printed in every layout: nothing legal is cut,
// every sheet carries its record and count, and what an inspector looks for first is there.
class TRecordStress : public TRecordProgram {
 protected:
  // Hides the base class's function of the same name, so it has to call it: that call creates Dir.
  // The schema is run before the stress script, whose rows need its tables.
  static void SetUpTestSuite() {
    TRecordProgram::SetUpTestSuite();
    StressDatabase = Dir / "estresse.db";
    auto C = TConnection::OpenSQLite(StressDatabase.string(), true);
    C->Backend().ExecuteScript(ReadFile(fs::path(FICHA_SOURCE_DIR) / "db" / "schema.sql"));
    C->Backend().ExecuteScript(ReadFile(fs::path(FICHA_SOURCE_DIR) / "tests" / "ficha" / "estresse.sql"));
  }
  // A SQLite file whatever NHOST_TESTE_PG says, as the stress test passes this path to --db and
  // not DatabaseArg.
  static inline fs::path StressDatabase;
};

// The texts of a page, added to those of their section.
void JoinTexts(const nlohmann::json& APage, std::map<int, std::vector<std::string>>& ATexts) {
  // A band without a section, such as a page header, is filed under 0. The texts are appended, so
  // calling this for each page gathers the whole document by section.
  for (const auto& B : APage["bands"])
    for (const auto& T : B["texts"]) ATexts[B.value("section", 0)].push_back(T["text"].get<std::string>());
}

// The part must lie inside a single text: words that the layout split over two texts are not
// found.
bool Has(const std::vector<std::string>& ATexts, const std::string& APart) {
  for (const auto& T : ATexts)
    if (T.find(APart) != std::string::npos) return true;
  return false;
}

// A payroll database of the user's own: the check says what it lacks, a print on it says the same
// instead of the first statement's error, and the copy gives a database that prints the same.
TEST_F(TRecordProgram, ChecksWhatADatabaseLacksAndCopiesIt) {
  // Works on the SQLite file even when a server is set. The copy is made first and compared with
  // its source, and the table of cases then uses it again as a destination that is already filled.
  const fs::path Copy = Dir / "copia.db", Empty = Dir / "vazio.db", Partial = Dir / "parcial.db";
  const std::string From = " --de " + ShellQuote(Database.string());
  EXPECT_EQ(RunProgram("verificar --db " + ShellQuote(Database.string())).Code, 0);

  // Copying without --substituir is refused when the destination holds payroll data, so the first
  // copy needs a name that is free.
  fs::remove(Copy);
  const TOutput C = RunProgram("copiar" + From + " --para " + ShellQuote(Copy.string()));
  ASSERT_EQ(C.Code, 0) << C.Err;
  // The figure follows the set of tables that is copied; adding one to that set changes it.
  EXPECT_NE(C.Err.find("40 tabelas"), std::string::npos) << C.Err;
  // Prints one database and returns the exit code. The trace goes to ATrace and the pages to the
  // same name plus ".pag", as in original.jsonl and original.jsonl.pag.
  const auto TraceOf = [](const fs::path& ADb, const fs::path& ATrace) {
    return RunProgram("--processos 1 --db " + ShellQuote(ADb.string()) + " --format json -o " +
                      ShellQuote((ATrace.string() + ".pag")) + " --trace " + ShellQuote(ATrace.string()))
        .Code;
  };
  ASSERT_EQ(TraceOf(Database, Dir / "original.jsonl"), 0);
  ASSERT_EQ(TraceOf(Copy, Dir / "copia.jsonl"), 0);
  // Byte for byte, so neither the trace nor the pages may carry anything that differs between the
  // two runs, such as the database's name.
  EXPECT_EQ(ReadFile(Dir / "original.jsonl"), ReadFile(Dir / "copia.jsonl"));
  EXPECT_EQ(ReadFile(Dir / "original.jsonl.pag"), ReadFile(Dir / "copia.jsonl.pag"));

  // The order counts: the first case finds Copy already filled and is refused, the second replaces
  // it. The table only names Empty and Partial; both files are made below, before the loop runs.
  struct TCase {
    std::string Args;
    int Code;
    std::string Message;
  } Cases[] = {
      {"copiar" + From + " --para " + ShellQuote(Copy.string()), 1, "já tem dados da folha"},
      {"copiar" + From + " --para " + ShellQuote(Copy.string()) + " --substituir", 0, "Banco copiado"},
      {"copiar" + From + " --para " + ShellQuote(Database.string()) + " --substituir", 1, "mesmo arquivo"},
      {"copiar --de " + ShellQuote(Empty.string()) + " --para " + ShellQuote((Dir / "x.db").string()), 1,
       "não tem tudo o que a ficha lê"},
      {"copiar" + From, 2, "--para"},
      {"--db " + ShellQuote(Empty.string()) + " -o " + ShellQuote((Dir / "x.pdf").string()), 1,
       "não tem as tabelas da folha: crie as tabelas com"},
      {"verificar --db " + ShellQuote(Empty.string()), 1, "falta a tabela FuncContrato\n"},
      {"--db " + ShellQuote(Partial.string()) + " -o " + ShellQuote((Dir / "x.pdf").string()), 1,
       "falta a coluna FuncContrato.Complemento"},
      {"verificar --db " + ShellQuote(Partial.string()), 1,
       "falta a coluna FuncContrato.Complemento (VARCHAR(40))\n1 falta"},
  };
  { TConnection::OpenSQLite(Empty.string(), true)->Backend().ExecuteScript("CREATE TABLE OUTRA(A);"); }
  // A complete database less one column, so the check must report exactly that column and end with
  // "1 falta".
  fs::copy_file(Database, Partial, fs::copy_options::overwrite_existing);
  {
    TConnection::OpenSQLite(Partial.string())
        ->Backend()
        .ExecuteScript("ALTER TABLE FuncContrato DROP COLUMN Complemento;");
  }
  for (const TCase& K : Cases) {
    const TOutput S = RunProgram(K.Args);
    EXPECT_EQ(S.Code, K.Code) << K.Args << "\n" << S.Err;
    // Both streams are searched together, because the check's report and an error message need not
    // come out on the same one.
    EXPECT_NE((S.Out + S.Err).find(K.Message), std::string::npos) << K.Args << "\n" << S.Out << S.Err;
  }
  EXPECT_FALSE(fs::exists(Dir / "x.db"));
  EXPECT_FALSE(fs::exists(Dir / "x.pdf"));
}

}  // namespace

// Prints the stress database once per layout and examines the page model instead of the PDF, since
// it gives each text's size, place and whether it was cut. Checks on a single page are made inside
// the reading loop; those on the contents wait until the texts of all pages are gathered.
TEST_F(TRecordStress, NothingLegalIsCutAndEverySheetSaysWhoseItIs) {
  for (const char* Modelo : {"nenhum", "normal", "mte", "normal-hist", "mte-hist"}) {
    SCOPED_TRACE(Modelo);
    const fs::path Json = Dir / (std::string("estresse-") + Modelo + ".jsonl");
    const TOutput S = RunProgram("--db " + ShellQuote(StressDatabase.string()) + " --modelo " + Modelo +
                                 " --format json -o " + ShellQuote(Json.string()));
    ASSERT_EQ(S.Code, 0) << S.Err;
    std::ifstream File(Json);
    TPageModelReader PageReader(File);
    std::map<int, std::vector<std::string>> Textos;
    int Sheets1 = 0;
    for (nlohmann::json P; PageReader.Next(P);) {
      JoinTexts(P, Textos);
      // Fatal, because the lines below read the record and its sheet numbers from the page.
      ASSERT_TRUE(P.contains("record"));
      EXPECT_GE(P["sheet"].get<int>(), 1);
      EXPECT_LE(P["sheet"].get<int>(), P["sheets"].get<int>());
      // Takes the total from the pages of record 1 and keeps it while the pages of other records
      // go by.
      Sheets1 = P["record"] == 1 ? P["sheets"].get<int>() : Sheets1;
      // For the second sheet of five this is "Folha 2 de 5"; the header must hold a text equal to
      // it, not merely containing it.
      const std::string Expected =
          "Folha " + std::to_string(P["sheet"].get<int>()) + " de " + std::to_string(P["sheets"].get<int>());
      // Start false on every page, so a heading found on one sheet cannot cover for its absence on
      // the next.
      bool Sheet = false, Nome = false, Initials = false;
      for (const auto& B : P["bands"]) {
        if (B["kind"] == "pageFooter")
          for (const auto& T : B["texts"]) Initials = Initials || T["text"] == "Rubrica do Empregador";
        // The bottom of each band must stay at least 8 units above the end of the page. With a
        // height of 200, a band at 150 may be 42 high; the 0.01 allows for rounding.
        EXPECT_LE(B["y"].get<double>() + B["height"].get<double>(), P["height"].get<double>() - 8 + 0.01);
        for (const auto& T : B["texts"]) {
          // Only the fixed grids of the closing sections may still cut a text.
          if (B.value("section", 0) != 9 && B.value("section", 0) != 10) {
            EXPECT_FALSE(T["cut"].get<bool>()) << B.value("section", 0) << ": " << T["text"];
          }
          // Keeps a long text from being made to fit by shrinking it below a size of 6.
          EXPECT_GE(T["size"].get<double>(), 6.0);
          if (B["kind"] == "pageHeader") {
            Sheet = Sheet || T["text"] == Expected;
            // Either name is accepted on any page; the check does not tie the name to the record's
            // number.
            Nome = Nome || T["text"] == "MARIA DA CONCEIÇÃO GONÇALVES DE ARAÚJO ASSUNÇÃO BRAGANÇA PIÇARRA MONÇO" ||
                   T["text"] == "José Estêvão";
          }
        }
      }
      EXPECT_TRUE(Sheet) << Expected;
      EXPECT_TRUE(Nome);
      // The sheets after the first are initialled by both parties; the first is signed.
      EXPECT_EQ(Initials, P["sheet"].get<int>() > 1) << Expected;
    }
    // With fewer sheets the rules for continuation sheets, the initials among them, would hardly
    // be exercised.
    EXPECT_GE(Sheets1, 3);
    // A section that was not printed gives an empty list here, so Has fails instead of throwing.
    // The reference stays good when the later lookups add keys, because a std::map does not move
    // its elements.
    const auto& MainText = Textos[8];
    EXPECT_TRUE(Has(MainText, "28/06/2024"));  // the termination date
    EXPECT_TRUE(Has(MainText, "83.005-420"));  // the postcodes
    // The history blocks: vacation kinds by name, contribution columns by type.
    const auto& Vacation = Textos[16];
    EXPECT_TRUE(Has(Vacation, "Individual"));
    EXPECT_TRUE(Has(Vacation, "Coletiva"));
    const auto& Contribs = Textos[17];
    auto C = TConnection::OpenSQLite(StressDatabase.string(), false);
    // ExecutarSQL is given no connection, so Active is made before the call and stays in scope
    // until the data set is released.
    TActiveConnection Active(*C);
    // The cast gives the null pointer a type, which a bare nullptr lacks when the call has to
    // choose between overloads; the query has no parameters.
    TDataSet* Types =
        ExecutarSQL("select DESCRTIPOGRCS from TIPOGRCS order by TIPOGRCS", static_cast<const TParams*>(nullptr));
    int N = 0;
    // The expected names are read from the database, so each contribution type stored there must
    // appear in section 17, whatever it is called.
    for (Types->First(); !Types->Eof(); Types->Next(), ++N) EXPECT_TRUE(Has(Contribs, Types->Fields(0).AsString()));
    // Reached even when a name was missing, because EXPECT_TRUE does not leave the function as an
    // ASSERT would.
    DestruirSQL(Types);
    // An empty table would pass the loop without checking anything; the count rules that out.
    EXPECT_EQ(N, 5);
  }
}

namespace {

// The face signed on its first sheet: over the default demo and a 1,000-employee one, in every
// layout with a closing section, the main and closing sections of nearly every record share sheet
// 1. The histories printed after them cannot move them, so one short history keeps the run small.
class TRecordFaces : public TRecordProgram {
 protected:
  struct TFaces {
    // Only records that have a closing section are counted. First200 and OnSheet1First200 repeat
    // the two counts for records numbered 1 to 200.
    int Records = 0, OnSheet1 = 0, First200 = 0, OnSheet1First200 = 0;
  };
  // Uses EXPECT_EQ because gtest's ASSERT macros need a function that returns void. After a failed
  // run it goes on, and the counts come out too low for the caller's checks.
  static TFaces Count(const fs::path& ADatabase, const char* AModelo) {
    const fs::path Json = Dir / (std::string("faces-") + AModelo + ".jsonl");
    const TOutput S = RunProgram("--db " + ShellQuote(ADatabase.string()) + " --modelo " + AModelo +
                                 " --historicos 14 --format json -o " + ShellQuote(Json.string()));
    EXPECT_EQ(S.Code, 0) << S.Err;
    std::ifstream File(Json);
    TPageModelReader PageReader(File);
    // Maps each record to the sheet its closing section is on; if several bands qualify, the last
    // one read wins. A record without such a section gets no entry, so it is missing from Records
    // and the caller's exact totals expose it.
    std::map<int, int> ClosingSheet;
    for (nlohmann::json P; PageReader.Next(P);) {
      for (const auto& B : P["bands"]) {
        const int Section = B.value("section", 0);
        if (B["kind"] == "section" && (Section == 9 || Section == 10))
          ClosingSheet[P["record"].get<int>()] = P["sheet"].get<int>();
      }
    }
    TFaces F;
    for (const auto& [Record, Sheet] : ClosingSheet) {
      ++F.Records;
      // The conditions add 0 or 1. Record 150 closing on sheet 1 raises all four counts; record
      // 201 closing on sheet 2 raises only Records.
      F.OnSheet1 += Sheet == 1;
      F.First200 += Record <= 200;
      F.OnSheet1First200 += Record <= 200 && Sheet == 1;
    }
    return F;
  }
};

}  // namespace

TEST_F(TRecordFaces, MainAndClosingSectionsShareTheFirstSheet) {
  // Without --funcionarios the demo makes 200 employees, the total checked below.
  const fs::path Default = Dir / "faces-200.db", Large = Dir / "faces-1000.db";
  ASSERT_EQ(RunProgram("demo -o " + ShellQuote(Default.string())).Code, 0);
  ASSERT_EQ(RunProgram("demo --funcionarios 1000 -o " + ShellQuote(Large.string())).Code, 0);
  // The layout "nenhum" is absent because it has no closing section to count.
  for (const char* Modelo : {"normal", "mte", "normal-hist", "mte-hist"}) {
    SCOPED_TRACE(Modelo);
    const TFaces Small = Count(Default, Modelo);
    EXPECT_EQ(Small.Records, 200);
    EXPECT_GE(Small.OnSheet1, 199);
    const TFaces Big = Count(Large, Modelo);
    EXPECT_EQ(Big.Records, 1000);
    EXPECT_GE(Big.OnSheet1, 990);
    // Stops the misses from gathering at the start: ten of them all within the first 200 records
    // would satisfy the 990 above, but leave only 190 here.
    EXPECT_GE(Big.OnSheet1First200, 199);
    // Printed on success too, so that a layout change which brings the counts close to their
    // limits can be seen before a check fails.
    std::printf("%s: %d de 200 e %d de 1000 com o fecho na folha 1\n", Modelo, Small.OnSheet1, Big.OnSheet1);
  }
}

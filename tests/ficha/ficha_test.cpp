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
#include "host/dados/Conexao.h"
#include "host/report/PageModelJson.h"
#include "host/dados/SQL.h"

namespace fs = std::filesystem;

namespace {

struct TSaida {
  int Codigo = -1;
  std::string Out, Err;
};

std::string Ler(const fs::path& P) {
  std::ifstream A(P, std::ios::binary);
  std::ostringstream S;
  S << A.rdbuf();
  return S.str();
}

std::string Aspas(const std::string& S) {
  std::string R = "'";
  for (char C : S) R += C == '\'' ? std::string("'\\''") : std::string(1, C);
  return R + "'";
}

class TFichaPrograma : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Pasta = fs::temp_directory_path() / ("ficha_e2e_" + std::to_string(::getpid()));
    fs::create_directories(Pasta);
    Banco = Pasta / "demo.db";
    const TSaida S = Rodar("demo --funcionarios 6 --semente 3 -o " + Aspas(Banco.string()));
    ASSERT_EQ(S.Codigo, 0) << S.Err;
  }
  static void TearDownTestSuite() { fs::remove_all(Pasta); }

  static TSaida Rodar(const std::string& AArgs) {
    const fs::path Out = Pasta / "stdout.txt", Err = Pasta / "stderr.txt";
    const std::string Cmd = std::string(FICHA_EXE_PATH) + " " + AArgs + " >" + Aspas(Out.string()) + " 2>" +
                            Aspas(Err.string()) + " </dev/null";
    const int Status = std::system(Cmd.c_str());
    TSaida S;
    S.Codigo = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    S.Out = Ler(Out);
    S.Err = Ler(Err);
    return S;
  }
  static int Sistema(const std::string& ACmd) {
    const int Status = std::system((ACmd + " >/dev/null 2>&1").c_str());
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  }
  static std::vector<nlohmann::json> Eventos(const fs::path& P) {
    std::vector<nlohmann::json> E;
    std::ifstream A(P);
    for (std::string L; std::getline(A, L);) E.push_back(nlohmann::json::parse(L));
    return E;
  }
  static int Secoes(const std::vector<nlohmann::json>& E, int N) {
    int C = 0;
    for (const auto& J : E) C += J["ev"] == "section" && J["n"] == N;
    return C;
  }
  static inline fs::path Pasta, Banco;
};

TEST_F(TFichaPrograma, PrintsOneValidPdfRecordPerEmployeeWithTrace) {
  const fs::path Pdf = Pasta / "fichas.pdf", Trace = Pasta / "rastro.jsonl";
  const TSaida S = Rodar("--db " + Aspas(Banco.string()) + " -o " + Aspas(Pdf.string()) + " --trace " + Aspas(Trace.string()));
  ASSERT_EQ(S.Codigo, 0) << S.Err;
  EXPECT_NE(S.Err.find("6 fichas"), std::string::npos) << S.Err;
  EXPECT_EQ(Sistema("qpdf --check " + Aspas(Pdf.string())), 0);
  const auto E = Eventos(Trace);
  EXPECT_EQ(Secoes(E, 8), 6);
  int Progresso = 0, Sql = 0;
  for (const auto& J : E) {
    Progresso += J["ev"] == "progress";
    Sql += J["ev"] == "sql";
  }
  EXPECT_EQ(Progresso, 6);
  EXPECT_GT(Sql, 0);
  // The text of the PDF carries the record's title with its accents.
  ASSERT_EQ(Sistema("pdftotext -layout " + Aspas(Pdf.string()) + " " + Aspas((Pasta / "fichas.txt").string())), 0);
  EXPECT_NE(Ler(Pasta / "fichas.txt").find("Ficha de Registro de Empregado"), std::string::npos);
}

TEST_F(TFichaPrograma, JsonPageModelHoldsTheMainSectionOfEveryRecord) {
  const fs::path Json = Pasta / "fichas.jsonl";
  const TSaida S = Rodar("--db " + Aspas(Banco.string()) + " --format json -o " + Aspas(Json.string()) + " --empresas 1-99");
  ASSERT_EQ(S.Codigo, 0) << S.Err;
  std::ifstream Arquivo(Json);
  TPageModelReader Leitor(Arquivo);
  int Principais = 0, Paginas = 0;
  for (nlohmann::json Pagina; Leitor.Next(Pagina);) {
    EXPECT_EQ(Pagina["number"], ++Paginas);
    for (const auto& Banda : Pagina["bands"]) Principais += Banda["kind"] == "section" && Banda["section"] == 8;
  }
  EXPECT_EQ(Principais, 6);
  EXPECT_FALSE(fs::exists(Json.string() + ".part"));
}

TEST_F(TFichaPrograma, StopKeepsTheRecordsBeforeItAndSaysPartial) {
  const fs::path Pdf = Pasta / "parcial.pdf", Trace = Pasta / "parcial.jsonl";
  const TSaida S = Rodar("--db " + Aspas(Banco.string()) + " -o " + Aspas(Pdf.string()) + " --trace " +
                         Aspas(Trace.string()) + " --parar-apos 2 --processos 1");
  EXPECT_EQ(S.Codigo, 130) << S.Err;
  EXPECT_NE(S.Err.find("2 de 6"), std::string::npos) << S.Err;
  EXPECT_NE(S.Err.find("parcial"), std::string::npos) << S.Err;
  EXPECT_EQ(Sistema("qpdf --check " + Aspas(Pdf.string())), 0);
  EXPECT_EQ(Secoes(Eventos(Trace), 8), 2);
}

TEST_F(TFichaPrograma, FailuresLeaveNoOutputAndSayWhy) {
  // A query that fails in the middle of the run: a table the records need is gone.
  const fs::path Quebrado = Pasta / "quebrado.db";
  fs::copy_file(Banco, Quebrado, fs::copy_options::overwrite_existing);
  {
    auto C = TConexao::AbrirSQLite(Quebrado.string(), false);
    C->Backend().ExecuteScript("DROP TABLE FUNCADICIONAL;");
  }
  struct TCaso {
    std::string Args;
    int Codigo;
    std::string Mensagem;
  };
  const fs::path Pdf = Pasta / "nao_deve_existir.pdf";
  const std::string Saida = " -o " + Aspas(Pdf.string());
  const TCaso Casos[] = {
      {"--db " + Aspas(Quebrado.string()), 1, "FUNCADICIONAL"},
      {"--db " + Aspas(Quebrado.string()) + " --format json", 1, "FUNCADICIONAL"},
      {"--db " + Aspas((Pasta / "inexistente.db").string()), 1, "inexistente.db"},
      {"--db " + Aspas(Banco.string()) + " --param " + Aspas("pCodigoEmpresa=1) or 1=1 --"), 1, "1) or 1=1 --"},
      {"--db " + Aspas(Banco.string()) + " --param pNaoExiste=1", 1, "pNaoExiste"},
      {"--db " + Aspas(Banco.string()) + " --modelo xyz", 2, "xyz"},
      {"--db " + Aspas(Banco.string()) + " --format txt", 2, "txt"},
      {"--db " + Aspas(Banco.string()) + " --plugin /etc/hostname", 1, "plug-in"},
      {"--db " + Aspas(Banco.string()) + " --plugin " + Aspas((fs::path(FICHA_BIN_DIR) / "lib" / "libnhost.so").string()), 1,
       "Imprimir"},
  };
  for (const TCaso& C : Casos) {
    const TSaida S = Rodar(C.Args + Saida);
    EXPECT_EQ(S.Codigo, C.Codigo) << C.Args << "\n" << S.Err;
    EXPECT_NE(S.Err.find(C.Mensagem), std::string::npos) << C.Args << "\n" << S.Err;
    EXPECT_FALSE(fs::exists(Pdf)) << C.Args;
    EXPECT_FALSE(fs::exists(Pdf.string() + ".part")) << C.Args;
    if (C.Codigo == 1) {
      EXPECT_EQ(std::count(S.Err.begin(), S.Err.end(), '\n'), 1) << S.Err;
    }
  }
  EXPECT_FALSE(fs::exists(Pasta / "inexistente.db"));
}

TEST_F(TFichaPrograma, VersionAndHelp) {
  const TSaida V = Rodar("--version");
  EXPECT_EQ(V.Codigo, 0);
  EXPECT_NE(V.Out.find("ficha " FICHA_VERSION "\n"), std::string::npos) << V.Out;
  EXPECT_NE(V.Out.find("plug-in nfpaORFichaRegPaisagem.so [versao: 1.0.27.1]"), std::string::npos) << V.Out;
  const TSaida H = Rodar("--help");
  EXPECT_EQ(H.Codigo, 0);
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
class TFichaEstresse : public TFichaPrograma {
 protected:
  static void SetUpTestSuite() {
    TFichaPrograma::SetUpTestSuite();
    BancoEstresse = Pasta / "estresse.db";
    auto C = TConexao::AbrirSQLite(BancoEstresse.string(), true);
    C->Backend().ExecuteScript(Ler(fs::path(FICHA_SOURCE_DIR) / "db" / "schema.sql"));
    C->Backend().ExecuteScript(Ler(fs::path(FICHA_SOURCE_DIR) / "tests" / "ficha" / "estresse.sql"));
  }
  static inline fs::path BancoEstresse;
};

// The texts of a page, added to those of their section.
void JuntarTextos(const nlohmann::json& APagina, std::map<int, std::vector<std::string>>& ATextos) {
  for (const auto& B : APagina["bands"])
    for (const auto& T : B["texts"]) ATextos[B.value("section", 0)].push_back(T["text"].get<std::string>());
}

bool Tem(const std::vector<std::string>& ATextos, const std::string& AParte) {
  for (const auto& T : ATextos)
    if (T.find(AParte) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST_F(TFichaEstresse, NothingLegalIsCutAndEverySheetSaysWhoseItIs) {
  for (const char* Modelo : {"nenhum", "normal", "mte", "normal-hist", "mte-hist"}) {
    SCOPED_TRACE(Modelo);
    const fs::path Json = Pasta / (std::string("estresse-") + Modelo + ".jsonl");
    const TSaida S = Rodar("--db " + Aspas(BancoEstresse.string()) + " --modelo " + Modelo + " --format json -o " +
                           Aspas(Json.string()));
    ASSERT_EQ(S.Codigo, 0) << S.Err;
    std::ifstream Arquivo(Json);
    TPageModelReader Leitor(Arquivo);
    std::map<int, std::vector<std::string>> Textos;
    int Folhas1 = 0;
    for (nlohmann::json P; Leitor.Next(P);) {
      JuntarTextos(P, Textos);
      ASSERT_TRUE(P.contains("record"));
      EXPECT_GE(P["sheet"].get<int>(), 1);
      EXPECT_LE(P["sheet"].get<int>(), P["sheets"].get<int>());
      Folhas1 = P["record"] == 1 ? P["sheets"].get<int>() : Folhas1;
      const std::string Esperado = "Folha " + std::to_string(P["sheet"].get<int>()) + " de " + std::to_string(P["sheets"].get<int>());
      bool Folha = false, Nome = false;
      for (const auto& B : P["bands"]) {
        EXPECT_LE(B["y"].get<double>() + B["height"].get<double>(), P["height"].get<double>() - 8 + 0.01);
        for (const auto& T : B["texts"]) {
          // Only the fixed grids of the closing sections may still cut a text.
          if (B.value("section", 0) != 9 && B.value("section", 0) != 10) {
            EXPECT_FALSE(T["cut"].get<bool>()) << B.value("section", 0) << ": " << T["text"];
          }
          EXPECT_GE(T["size"].get<double>(), 6.0);
          if (B["kind"] == "pageHeader") {
            Folha = Folha || T["text"] == Esperado;
            Nome = Nome || T["text"] == "MARIA DA CONCEIÇÃO GONÇALVES DE ARAÚJO ASSUNÇÃO BRAGANÇA PIÇARRA MONÇO" ||
                   T["text"] == "José Estêvão";
          }
        }
      }
      EXPECT_TRUE(Folha) << Esperado;
      EXPECT_TRUE(Nome);
    }
    EXPECT_GE(Folhas1, 3);
    const auto& Principal = Textos[8];
    EXPECT_TRUE(Tem(Principal, "28/06/2024"));  // the termination date
    EXPECT_TRUE(Tem(Principal, "83.005-420"));  // the postcodes
    // The history blocks: vacation kinds by name, contribution columns by type.
    const auto& Ferias = Textos[16];
    EXPECT_TRUE(Tem(Ferias, "Individual"));
    EXPECT_TRUE(Tem(Ferias, "Coletiva"));
    const auto& Contrib = Textos[17];
    auto C = TConexao::AbrirSQLite(BancoEstresse.string(), false);
    TConexaoAtiva Ativa(*C);
    TDataSet* Tipos = ExecutarSQL("select DESCRTIPOGRCS from TIPOGRCS order by TIPOGRCS", static_cast<const TParams*>(nullptr));
    int N = 0;
    for (Tipos->First(); !Tipos->Eof(); Tipos->Next(), ++N) EXPECT_TRUE(Tem(Contrib, Tipos->Fields(0).AsString()));
    DestruirSQL(Tipos);
    EXPECT_EQ(N, 5);
  }
}

// A run split over processes, through the built program: the same document as one process, a
// stop that keeps the complete records and names the missing ones, and a failing slice.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "host/dados/Conexao.h"
#include "host/report/PageModelJson.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct TSaida {
  int Codigo = -1;
  std::string Err;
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

std::vector<json> Eventos(const fs::path& P) {
  std::vector<json> E;
  std::ifstream A(P);
  for (std::string L; std::getline(A, L);) E.push_back(json::parse(L));
  return E;
}

// The trace cut at each progress call: one list of events per record.
std::vector<std::vector<json>> PorFicha(const std::vector<json>& AEventos, bool ASemSql) {
  std::vector<std::vector<json>> R(1);
  for (const json& E : AEventos) {
    if (ASemSql && E["ev"] == "sql") continue;
    R.back().push_back(E);
    if (E["ev"] == "progress") R.emplace_back();
  }
  return R;
}

class TFichaParalela : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Pasta = fs::temp_directory_path() / ("ficha_paralelo_" + std::to_string(::getpid()));
    fs::create_directories(Pasta / "tmp");
    Banco = Pasta / "demo.db";
    ASSERT_EQ(Rodar("demo --funcionarios 9 --semente 5 -o " + Aspas(Banco.string())).Codigo, 0);
  }
  static void TearDownTestSuite() { fs::remove_all(Pasta); }

  // The slices' temporary files go to a folder of the test's own, so leftovers can be seen.
  static TSaida Rodar(const std::string& AArgs) {
    const fs::path Err = Pasta / "stderr.txt";
    const std::string Cmd = "TMPDIR=" + Aspas((Pasta / "tmp").string()) + " " + FICHA_EXE_PATH + " " + AArgs +
                            " >/dev/null 2>" + Aspas(Err.string()) + " </dev/null";
    const int Status = std::system(Cmd.c_str());
    return {WIFEXITED(Status) ? WEXITSTATUS(Status) : -1, Ler(Err)};
  }
  static std::string Comando(const std::string& ACmd) {
    std::string R;
    FILE* P = popen(ACmd.c_str(), "r");
    if (P == nullptr) return R;
    char B[4096];
    for (size_t N; (N = fread(B, 1, sizeof B, P)) > 0;) R.append(B, N);
    pclose(P);
    return R;
  }
  static int Paginas(const fs::path& APdf) { return std::atoi(Comando("qpdf --show-npages " + Aspas(APdf.string())).c_str()); }
  static std::string Texto(const fs::path& APdf) { return Comando("pdftotext -layout " + Aspas(APdf.string()) + " -"); }
  static int Fontes(const fs::path& APdf) { return Objetos(APdf, "/Type /FontDescriptor"); }
  static int Formularios(const fs::path& APdf) { return Objetos(APdf, "/Subtype /Form"); }
  static int Objetos(const fs::path& APdf, const std::string& AChave) {
    const std::string Q = Comando("qpdf --qdf --object-streams=disable " + Aspas(APdf.string()) + " -");
    int N = 0;
    for (std::size_t P = 0; (P = Q.find(AChave, P)) != std::string::npos; ++P) ++N;
    return N;
  }
  static bool SemTemporarios() { return fs::is_empty(Pasta / "tmp"); }
  static inline fs::path Pasta, Banco;
};

// The page texts read in layout order with the blanks between columns collapsed (a field less on
// a page shifts pdftotext's column grid by a blank), and without the continuous sheet count, the
// one thing a split run leaves off its pages ("Folha x de y", counted within each record, stays).
std::vector<std::string> Linhas(const std::string& ATexto, bool ASemFolha) {
  std::vector<std::string> R;
  std::istringstream S(ATexto);
  const std::regex Folha(" *Página [0-9]+ do documento$"), Brancos("\\s+");
  for (std::string L; std::getline(S, L);) {
    if (ASemFolha) L = std::regex_replace(L, Folha, "");
    L = std::regex_replace(L, Brancos, " ");
    if (!L.empty() && L.back() == ' ') L.pop_back();
    if (!L.empty()) R.push_back(L);
  }
  return R;
}

// The page model's pages, a line each.
json Modelo(const fs::path& P) {
  std::ifstream A(P);
  TPageModelReader Leitor(A);
  json Paginas = json::array();
  for (json Pagina; Leitor.Next(Pagina);) Paginas.push_back(std::move(Pagina));
  return Paginas;
}

json SemFolhaContinua(json AModelo) {
  for (json& Pagina : AModelo)
    for (json& Banda : Pagina["bands"]) {
      json Textos = json::array();
      for (const json& T : Banda["texts"])
        if (!std::regex_match(T["text"].get<std::string>(), std::regex("Página [0-9]+ do documento"))) Textos.push_back(T);
      Banda["texts"] = Textos;
    }
  return AModelo;
}

TEST_F(TFichaParalela, ThreeProcessesGiveTheOneProcessDocument) {
  struct TCaso {
    std::string Opcoes;
  };
  // The default layout, and records that share pages (no history block: one blank).
  const TCaso Casos[] = {{""}, {"--historicos nenhum --modelo normal"}};
  for (const TCaso& C : Casos) {
    SCOPED_TRACE(C.Opcoes);
    const std::string Base = "--db " + Aspas(Banco.string()) + " " + C.Opcoes;
    const fs::path Um = Pasta / "um.pdf", Tres = Pasta / "tres.pdf";
    const fs::path TraceUm = Pasta / "um.jsonl", TraceTres = Pasta / "tres.jsonl";
    ASSERT_EQ(Rodar(Base + " --processos 1 -o " + Aspas(Um.string()) + " --trace " + Aspas(TraceUm.string())).Codigo, 0);
    const TSaida S = Rodar(Base + " --processos 3 --estatisticas -o " + Aspas(Tres.string()) + " --trace " +
                           Aspas(TraceTres.string()));
    ASSERT_EQ(S.Codigo, 0) << S.Err;
    EXPECT_NE(S.Err.find("processos=3"), std::string::npos) << S.Err;
    EXPECT_NE(S.Err.find("9 fichas"), std::string::npos) << S.Err;
    EXPECT_EQ(std::system(("qpdf --check " + Aspas(Tres.string()) + " >/dev/null").c_str()), 0);
    const std::string TextoUm = Texto(Um), TextoTres = Texto(Tres);
    ASSERT_NE(TextoUm.find("Página 1 do documento\n"), std::string::npos);  // the filter below has something to take
    EXPECT_EQ(TextoTres.find("do documento\n"), std::string::npos);
    EXPECT_NE(TextoTres.find("Folha 1 de "), std::string::npos);  // each record's own sheet count stays
    const auto L1 = Linhas(TextoUm, true), L3 = Linhas(TextoTres, false);
    EXPECT_EQ(L1.size(), L3.size());
    for (std::size_t I = 0; I < std::min(L1.size(), L3.size()); ++I) ASSERT_EQ(L1[I], L3[I]) << "linha " << I;
    // Pages that share a page in one process start a new one at each slice.
    if (C.Opcoes.empty()) {
      EXPECT_EQ(Paginas(Um), Paginas(Tres));
    } else {
      EXPECT_GE(Paginas(Tres), Paginas(Um));
      EXPECT_LE(Paginas(Tres), Paginas(Um) + 2);
    }
    // Each slice's fonts once, not once per page; the fixed content each slice drew once as a form
    // stays a form its pages share (qpdf --check above: every page's reference to it resolves).
    EXPECT_LE(Fontes(Tres), 3 * Fontes(Um));
    EXPECT_GT(Formularios(Um), 0);
    EXPECT_GT(Formularios(Tres), 0);
    EXPECT_LE(Formularios(Tres), 3 * Formularios(Um));

    // Trace: record for record the same calls; the statements are opened again by each slice, and
    // a slice's first record does not see the fields the record before it left behind.
    const auto E1 = Eventos(TraceUm), E3 = Eventos(TraceTres);
    const auto F1 = PorFicha(E1, true), F3 = PorFicha(E3, true);
    ASSERT_EQ(F1.size(), F3.size());
    int ComOutrosCampos = 0;
    for (std::size_t I = 0; I < F1.size(); ++I) {
      ASSERT_EQ(F1[I].size(), F3[I].size()) << "ficha " << I;
      bool Diferente = false;
      for (std::size_t J = 0; J < F1[I].size(); ++J) {
        json A = F1[I][J], B = F3[I][J];
        Diferente = Diferente || A != B;
        A.erase("params");
        B.erase("params");
        EXPECT_EQ(A, B) << "ficha " << I << " evento " << J;
      }
      ComOutrosCampos += Diferente;
    }
    EXPECT_LE(ComOutrosCampos, 2);
    EXPECT_GT(std::count_if(E3.begin(), E3.end(), [](const json& E) { return E["ev"] == "sql"; }),
              std::count_if(E1.begin(), E1.end(), [](const json& E) { return E["ev"] == "sql"; }));
  }

  const fs::path JsonUm = Pasta / "modelo_um.jsonl", JsonTres = Pasta / "modelo_tres.jsonl";
  const std::string Base = "--db " + Aspas(Banco.string()) + " --format json";
  ASSERT_EQ(Rodar(Base + " --processos 1 -o " + Aspas(JsonUm.string())).Codigo, 0);
  ASSERT_EQ(Rodar(Base + " --processos 3 -o " + Aspas(JsonTres.string())).Codigo, 0);
  const json M1 = Modelo(JsonUm), M3 = Modelo(JsonTres);
  ASSERT_FALSE(M1.empty());
  EXPECT_TRUE(M1.back().contains("record"));
  EXPECT_NE(SemFolhaContinua(M1), M1);
  EXPECT_EQ(SemFolhaContinua(M1), M3);
  EXPECT_TRUE(SemTemporarios());
}

TEST_F(TFichaParalela, CtrlCKeepsEveryCompleteRecordAndNamesTheMissingOnes) {
  const fs::path Maior = Pasta / "maior.db";
  ASSERT_EQ(Rodar("demo --funcionarios 60 --semente 9 -o " + Aspas(Maior.string())).Codigo, 0);
  const fs::path Pdf = Pasta / "parcial.pdf", Trace = Pasta / "parcial.jsonl", Err = Pasta / "parcial.txt";
  int Canal[2];
  ASSERT_EQ(pipe(Canal), 0);
  const pid_t Pid = fork();
  if (Pid == 0) {
    dup2(Canal[1], 3);
    const int E = open(Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(E, 2);
    setenv("TMPDIR", (Pasta / "tmp").c_str(), 1);
    execl(FICHA_EXE_PATH, FICHA_EXE_PATH, "--db", Maior.c_str(), "--processos", "3", "-o", Pdf.c_str(), "--trace",
          Trace.c_str(), "--progress-fd", "3", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(Canal[1]);
  // The stop once a few records are done: the whole run's progress comes on the descriptor.
  std::string Lido;
  char B[256];
  bool Enviado = false;
  for (ssize_t N; (N = read(Canal[0], B, sizeof B)) > 0;) {
    Lido.append(B, static_cast<std::size_t>(N));
    int Feitos = 0, Total = 0;
    const auto Linha = Lido.rfind("progress ", Lido.size() - 1);
    if (!Enviado && Linha != std::string::npos && std::sscanf(Lido.c_str() + Linha, "progress %d %d", &Feitos, &Total) == 2 &&
        Feitos >= 3) {
      kill(Pid, SIGINT);
      Enviado = true;
    }
  }
  close(Canal[0]);
  int Status = 0;
  waitpid(Pid, &Status, 0);
  const std::string Mensagem = Ler(Err);
  ASSERT_TRUE(Enviado);
  ASSERT_TRUE(WIFEXITED(Status));
  ASSERT_EQ(WEXITSTATUS(Status), 130) << Mensagem;
  EXPECT_NE(Mensagem.find("parcial"), std::string::npos) << Mensagem;
  EXPECT_EQ(std::system(("qpdf --check " + Aspas(Pdf.string()) + " >/dev/null").c_str()), 0);

  // "faltam as fichas 5 a 20 (..) a (..); 23 (..); 26 a 40 ..." : the records named missing and
  // the records the trace shows printed make up the whole selection, in order, without overlap.
  std::smatch M;
  ASSERT_TRUE(std::regex_search(Mensagem, M, std::regex("([0-9]+) de 60 fichas impressas"))) << Mensagem;
  const int Impressos = std::stoi(M[1]);
  std::set<int> Faltam;
  const std::string Lista = Mensagem.substr(Mensagem.find("faltam as fichas"));
  const std::regex Faixa("(?:^|; |fichas )([0-9]+)(?: a ([0-9]+))? \\(");
  for (std::sregex_iterator It(Lista.begin(), Lista.end(), Faixa), Fim; It != Fim; ++It) {
    const int De = std::stoi((*It)[1]), Ate = (*It)[2].matched ? std::stoi((*It)[2]) : De;
    for (int I = De; I <= Ate; ++I) Faltam.insert(I);
  }
  EXPECT_FALSE(Faltam.empty()) << Mensagem;
  std::vector<int> Feitos;
  int Secoes8 = 0;
  for (const json& E : Eventos(Trace)) {
    if (E["ev"] == "progress") {
      EXPECT_EQ(E["total"], 60);
      Feitos.push_back(E["done"]);
    }
    Secoes8 += E["ev"] == "section" && E["n"] == 8;
  }
  EXPECT_EQ(Secoes8, Impressos);
  EXPECT_EQ(static_cast<int>(Feitos.size()), Impressos);
  EXPECT_TRUE(std::is_sorted(Feitos.begin(), Feitos.end()));
  for (int F : Feitos) EXPECT_EQ(Faltam.count(F), 0u) << F;
  EXPECT_EQ(static_cast<int>(Faltam.size()) + Impressos, 60);
  EXPECT_TRUE(SemTemporarios());
}

TEST_F(TFichaParalela, AChildsWarningAboutTheDataIsShownOnceNamingItsSlice) {
  // The eighth employee's name is Latin-1: the third slice (records 7 to 9) reads it repaired.
  const fs::path Legado = Pasta / "legado.db";
  fs::copy_file(Banco, Legado, fs::copy_options::overwrite_existing);
  {
    auto C = TConexao::AbrirSQLite(Legado.string(), false);
    C->Backend().ExecuteScript(
        "UPDATE FuncContrato SET NomeFunc = CAST(X'4A6FE36F20436F6E636569E7E36F' AS TEXT) WHERE rowid = (SELECT rowid "
        "FROM FuncContrato ORDER BY CodigoEmpresa, CodigoFuncContr LIMIT 1 OFFSET 7);");
  }
  const fs::path Pdf = Pasta / "legado.pdf";
  const TSaida S = Rodar("--db " + Aspas(Legado.string()) + " --processos 3 -o " + Aspas(Pdf.string()));
  EXPECT_EQ(S.Codigo, 0) << S.Err;
  const auto Aviso = S.Err.find("ficha: aviso: ");
  ASSERT_NE(Aviso, std::string::npos) << S.Err;
  EXPECT_EQ(Aviso, S.Err.rfind("ficha: aviso: ")) << S.Err;
  EXPECT_NE(S.Err.find("campo NomeFunc", Aviso), std::string::npos) << S.Err;
  EXPECT_NE(S.Err.find("(na parte das fichas 7 a 9)\n", Aviso), std::string::npos) << S.Err;
  EXPECT_TRUE(SemTemporarios());
}

TEST_F(TFichaParalela, AFailingSliceStopsTheRunWithOneLineAndNoOutput) {
  // The eighth employee (the last slice) has a salary that is no number.
  const fs::path Quebrado = Pasta / "quebrado.db";
  fs::copy_file(Banco, Quebrado, fs::copy_options::overwrite_existing);
  {
    auto C = TConexao::AbrirSQLite(Quebrado.string(), false);
    C->Backend().ExecuteScript(
        "UPDATE FuncContrato SET ValorSal = 'abc' WHERE rowid = (SELECT rowid FROM FuncContrato "
        "ORDER BY CodigoEmpresa, CodigoFuncContr LIMIT 1 OFFSET 7);");
  }
  const fs::path Pdf = Pasta / "nao_deve_existir.pdf", Trace = Pasta / "nao_deve_existir.jsonl";
  const TSaida S = Rodar("--db " + Aspas(Quebrado.string()) + " --processos 3 -o " + Aspas(Pdf.string()) + " --trace " +
                         Aspas(Trace.string()));
  EXPECT_EQ(S.Codigo, 1);
  EXPECT_EQ(std::count(S.Err.begin(), S.Err.end(), '\n'), 1) << S.Err;
  EXPECT_EQ(S.Err.rfind("ficha: erro: ", 0), 0u) << S.Err;
  EXPECT_NE(S.Err.find("ValorSal"), std::string::npos) << S.Err;
  EXPECT_FALSE(fs::exists(Pdf));
  EXPECT_FALSE(fs::exists(Trace));
  EXPECT_TRUE(SemTemporarios());
}

}  // namespace

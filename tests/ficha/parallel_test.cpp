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
#include "host/dados/Connection.h"
#include "host/report/PageModelJson.h"
#include "host/rtl/OutputFile.h"
#include "ficha/join/MergePdf.h"
#include "tests/support/Files.h"
#include "tests/support/Pause.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct TOutput {
  int Code = -1;
  std::string Err;
};

std::vector<json> Events(const fs::path& P) {
  std::vector<json> E;
  std::ifstream A(P);
  for (std::string L; std::getline(A, L);) E.push_back(json::parse(L));
  return E;
}

// The trace cut at each progress call: one list of events per record.
std::vector<std::vector<json>> PerRecord(const std::vector<json>& AEvents, bool AWithoutSql) {
  std::vector<std::vector<json>> R(1);
  for (const json& E : AEvents) {
    if (AWithoutSql && E["ev"] == "sql") continue;
    R.back().push_back(E);
    if (E["ev"] == "progress") R.emplace_back();
  }
  return R;
}

class TParallelRecords : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Dir = FreshDirectory("ficha_paralelo");
    fs::create_directories(Dir / "tmp");
    Database = Dir / "demo.db";
    ASSERT_EQ(RunProgram("demo --funcionarios 9 --semente 5 -o " + ShellQuote(Database.string())).Code, 0);
  }
  static void TearDownTestSuite() { fs::remove_all(Dir); }

  // The slices' temporary files go to a folder of the test's own, so leftovers can be seen.
  static TOutput RunProgram(const std::string& AArgs) {
    const fs::path Err = Dir / "stderr.txt";
    const std::string Cmd = "TMPDIR=" + ShellQuote((Dir / "tmp").string()) + " " + FICHA_EXE_PATH + " " + AArgs +
                            " >/dev/null 2>" + ShellQuote(Err.string()) + " </dev/null";
    const int Status = std::system(Cmd.c_str());
    return {WIFEXITED(Status) ? WEXITSTATUS(Status) : -1, ReadFile(Err)};
  }
  static std::string Command(const std::string& ACmd) {
    std::string R;
    FILE* P = popen(ACmd.c_str(), "r");
    if (P == nullptr) return R;
    char B[4096];
    for (size_t N; (N = fread(B, 1, sizeof B, P)) > 0;) R.append(B, N);
    pclose(P);
    return R;
  }
  static int Pages(const fs::path& APdf) {
    return std::atoi(Command("qpdf --show-npages " + ShellQuote(APdf.string())).c_str());
  }
  static std::string Text(const fs::path& APdf) {
    return Command("pdftotext -layout " + ShellQuote(APdf.string()) + " -");
  }
  static int Fonts(const fs::path& APdf) { return Objects(APdf, "/Type /FontDescriptor"); }
  static int FormPages(const fs::path& APdf) { return Objects(APdf, "/Subtype /Form"); }
  static int Objects(const fs::path& APdf, const std::string& AKey) {
    const std::string Q = Command("qpdf --qdf --object-streams=disable " + ShellQuote(APdf.string()) + " -");
    int N = 0;
    for (std::size_t P = 0; (P = Q.find(AKey, P)) != std::string::npos; ++P) ++N;
    return N;
  }
  static bool NoTemporaries() { return fs::is_empty(Dir / "tmp"); }
  static std::string Header(const fs::path& APdf) { return ReadFile(APdf).substr(0, 8); }
  // Each bookmark's title and the number of its page.
  static std::vector<std::pair<std::string, int>> Bookmarks(const fs::path& APdf) {
    const json J = json::parse(Command("qpdf --json --json-key=outlines " + ShellQuote(APdf.string())), nullptr, false);
    std::vector<std::pair<std::string, int>> R;
    if (J.is_object())
      for (const json& Item : J.value("outlines", json::array()))
        R.emplace_back(Item.value("title", ""), Item.value("destpageposfrom1", 0));
    return R;
  }
  static std::string Info(const fs::path& APdf, const std::string& AKey) {
    std::istringstream S(Command("pdfinfo " + ShellQuote(APdf.string())));
    for (std::string L; std::getline(S, L);)
      if (L.rfind(AKey + ":", 0) == 0) return std::regex_replace(L.substr(AKey.size() + 1), std::regex("^ +"), "");
    return "";
  }
  static std::string Metadata(const fs::path& APdf) { return Command("pdfinfo -meta " + ShellQuote(APdf.string())); }
  static inline fs::path Dir, Database;
};

// The page texts read in layout order, as pdftotext -layout writes them; or, for records that share
// pages, with the blanks between columns collapsed (a field less on a page shifts pdftotext's
// column grid by a blank) and without the continuous sheet count, which a slice's own first page
// puts ahead ("Folha x de y", counted within each record, stays).
std::vector<std::string> Lines(const std::string& AText, bool ASharePages) {
  std::vector<std::string> R;
  std::istringstream S(AText);
  const std::regex Sheet(" *Página [0-9]+ do documento$"), Blanks("\\s+");
  for (std::string L; std::getline(S, L);) {
    if (ASharePages) {
      L = std::regex_replace(L, Sheet, "");
      L = std::regex_replace(L, Blanks, " ");
      if (!L.empty() && L.back() == ' ') L.pop_back();
      if (L.empty()) continue;
    }
    R.push_back(L);
  }
  return R;
}

// The page model's pages, a line each.
json Modelo(const fs::path& P) {
  std::ifstream A(P);
  TPageModelReader PageReader(A);
  json Pages = json::array();
  for (json Page; PageReader.Next(Page);) Pages.push_back(std::move(Page));
  return Pages;
}

json NoContinuousSheet(json AModel) {
  for (json& Page : AModel)
    for (json& Band : Page["bands"]) {
      json Textos = json::array();
      for (const json& T : Band["texts"])
        if (!std::regex_match(T["text"].get<std::string>(), std::regex("Página [0-9]+ do documento")))
          Textos.push_back(T);
      Band["texts"] = Textos;
    }
  return AModel;
}

TEST_F(TParallelRecords, ThreeProcessesGiveTheOneProcessDocument) {
  struct TCase {
    std::string Options;
  };
  // The default layout, and records that share pages (no history block: one blank).
  const TCase Cases[] = {{""}, {"--historicos nenhum --modelo normal"}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Options);
    const std::string Base = "--db " + ShellQuote(Database.string()) + " " + C.Options;
    const fs::path One = Dir / "um.pdf", Three = Dir / "tres.pdf";
    const fs::path TraceOne = Dir / "um.jsonl", TraceThree = Dir / "tres.jsonl";
    ASSERT_EQ(
        RunProgram(Base + " --processos 1 -o " + ShellQuote(One.string()) + " --trace " + ShellQuote(TraceOne.string()))
            .Code,
        0);
    const TOutput S = RunProgram(Base + " --processos 3 --estatisticas -o " + ShellQuote(Three.string()) + " --trace " +
                                 ShellQuote(TraceThree.string()));
    ASSERT_EQ(S.Code, 0) << S.Err;
    EXPECT_NE(S.Err.find("processos=3"), std::string::npos) << S.Err;
    EXPECT_NE(S.Err.find("9 fichas"), std::string::npos) << S.Err;
    // More slices than processes, each its own child and its own call of the plug-in: what differs
    // from one process is bounded by the slices.
    std::smatch M;
    ASSERT_TRUE(std::regex_search(S.Err, M, std::regex("fatias=([0-9]+)"))) << S.Err;
    const int Slices = std::stoi(M[1]);
    EXPECT_GT(Slices, 3);
    EXPECT_LE(Slices, 9);
    EXPECT_EQ(std::system(("qpdf --check " + ShellQuote(Three.string()) + " >/dev/null").c_str()), 0);
    const std::string TextOne = Text(One), TextThree = Text(Three);
    ASSERT_NE(TextOne.find("Página 1 do documento\n"), std::string::npos);
    EXPECT_NE(TextThree.find("Folha 1 de "), std::string::npos);  // each record's own sheet count stays
    // The continuous sheet count is drawn at the join, so the texts are the same to the last page's
    // number and to the blank: every text stands where one process puts it, however a slice's
    // first records differ from the ones before it. Where records share pages, a slice starts a
    // page of its own and the count runs ahead.
    const bool SharePages = !C.Options.empty();
    const auto L1 = Lines(TextOne, SharePages), L3 = Lines(TextThree, SharePages);
    EXPECT_EQ(L1.size(), L3.size());
    for (std::size_t I = 0; I < std::min(L1.size(), L3.size()); ++I) ASSERT_EQ(L1[I], L3[I]) << "linha " << I;
    EXPECT_NE(TextThree.find("Página " + std::to_string(Pages(Three)) + " do documento\n"), std::string::npos);
    // The document's version, bookmarks (title and page) and metadata come through the join.
    EXPECT_EQ(Header(One), Header(Three));
    EXPECT_EQ(Bookmarks(One).size(), 9u);
    if (!SharePages) {
      EXPECT_EQ(Bookmarks(One), Bookmarks(Three));
    }
    EXPECT_EQ(Info(One, "Author"), Info(Three, "Author"));
    EXPECT_EQ(Info(One, "Subject"), Info(Three, "Subject"));
    EXPECT_EQ(Info(Three, "Keywords"), "");
    EXPECT_NE(Metadata(Three).find("<dc:publisher>"), std::string::npos);
    EXPECT_EQ(Metadata(One).substr(0, Metadata(One).find("<xmp:CreateDate>")),
              Metadata(Three).substr(0, Metadata(Three).find("<xmp:CreateDate>")));
    if (!SharePages) {
      EXPECT_EQ(Pages(One), Pages(Three));
    } else {
      EXPECT_GE(Pages(Three), Pages(One));
      EXPECT_LE(Pages(Three), Pages(One) + Slices - 1);
    }
    // Each slice's fonts once, not once per page; the fixed content each slice drew once as a form
    // stays a form its pages share (qpdf --check above: every page's reference to it resolves).
    EXPECT_LE(Fonts(Three), Slices * Fonts(One));
    EXPECT_GT(FormPages(One), 0);
    EXPECT_GT(FormPages(Three), 0);
    // And the pieces of the page count, a form each (the text around the number, ten digits).
    EXPECT_LE(FormPages(Three), Slices * (FormPages(One) + 12));

    // Trace: record for record the same calls; the statements are opened again by each slice, and
    // a slice's first record does not see the fields the record before it left behind.
    const auto E1 = Events(TraceOne), E3 = Events(TraceThree);
    const auto F1 = PerRecord(E1, true), F3 = PerRecord(E3, true);
    ASSERT_EQ(F1.size(), F3.size());
    int WithOtherFields = 0;
    for (std::size_t I = 0; I < F1.size(); ++I) {
      ASSERT_EQ(F1[I].size(), F3[I].size()) << "ficha " << I;
      bool Different = false;
      for (std::size_t J = 0; J < F1[I].size(); ++J) {
        json A = F1[I][J], B = F3[I][J];
        Different = Different || A != B;
        A.erase("params");
        B.erase("params");
        EXPECT_EQ(A, B) << "ficha " << I << " evento " << J;
      }
      WithOtherFields += Different;
    }
    EXPECT_LE(WithOtherFields, Slices - 1);
    EXPECT_GT(std::count_if(E3.begin(), E3.end(), [](const json& E) { return E["ev"] == "sql"; }),
              std::count_if(E1.begin(), E1.end(), [](const json& E) { return E["ev"] == "sql"; }));
  }

  const fs::path JsonOne = Dir / "modelo_um.jsonl", JsonThree = Dir / "modelo_tres.jsonl";
  const std::string Base = "--db " + ShellQuote(Database.string()) + " --format json";
  ASSERT_EQ(RunProgram(Base + " --processos 1 -o " + ShellQuote(JsonOne.string())).Code, 0);
  ASSERT_EQ(RunProgram(Base + " --processos 3 -o " + ShellQuote(JsonThree.string())).Code, 0);
  const json M1 = Modelo(JsonOne), M3 = Modelo(JsonThree);
  ASSERT_FALSE(M1.empty());
  EXPECT_TRUE(M1.back().contains("record"));
  EXPECT_NE(NoContinuousSheet(M1), M1);
  EXPECT_EQ(NoContinuousSheet(M1), M3);
  EXPECT_TRUE(NoTemporaries());
}

// The author a document names: the companies its records belong to, in order, or --autor; the
// same in the document information and the XMP packet, one process or three.
TEST_F(TParallelRecords, TheAuthorIsThePrintedCompaniesOrTheOneGiven) {
  std::vector<std::string> Names;
  {
    auto C = TConnection::OpenSQLite(Database.string(), false);
    auto Rows =
        C->Backend().Prepare("SELECT NomeEmpresa FROM Empresa WHERE CodigoEmpresa IN (1, 2) ORDER BY CodigoEmpresa");
    for (Rows->Execute(); Rows->Fetch();) Names.push_back(Rows->ColumnValue(0).AsString());
  }
  ASSERT_EQ(Names.size(), 2u);
  struct TCase {
    std::string Options, Author;
  };
  const TCase Cases[] = {{"--empresas 1", Names[0]},
                         {"--empresas 2", Names[1]},
                         {"--empresas 1-2", Names[0] + "; " + Names[1]},
                         {"--empresas 1-2 --autor 'Depto. Pessoal & Cia'", "Depto. Pessoal & Cia"}};
  for (const TCase& C : Cases)
    for (int Processes : {1, 3}) {
      SCOPED_TRACE(C.Options + " --processos " + std::to_string(Processes));
      const fs::path Pdf = Dir / "autor.pdf";
      const TOutput R = RunProgram("--db " + ShellQuote(Database.string()) + " " + C.Options + " --processos " +
                                   std::to_string(Processes) + " -o " + ShellQuote(Pdf.string()));
      ASSERT_EQ(R.Code, 0) << R.Err;
      EXPECT_EQ(Info(Pdf, "Author"), C.Author);
      EXPECT_NE(Metadata(Pdf).find("<dc:creator><rdf:Seq><rdf:li>" +
                                   std::regex_replace(C.Author, std::regex("&"), "&amp;") + "</rdf:li>"),
                std::string::npos);
    }
}

// The parts come in the order their processes end, some of them without pages; the pages go into
// the document in the parts' own order whatever order they came in.
TEST_F(TParallelRecords, PartsJoinInTheirOrderWhateverOrderTheyComeIn) {
  const fs::path Whole = Dir / "inteiro.pdf";
  ASSERT_EQ(
      RunProgram("--db " + ShellQuote(Database.string()) + " --processos 1 -o " + ShellQuote(Whole.string())).Code, 0);
  const int N = Pages(Whole);
  ASSERT_GE(N, 4);
  // Part i holds pages [From[i], From[i + 1]); an empty range is a part without pages.
  const std::vector<int> From{1, 2, 2, N / 2 + 1, N, N + 1};
  const std::size_t Parts = From.size() - 1;
  std::vector<std::string> Paths(Parts);
  for (std::size_t I = 0; I < Parts; ++I) {
    if (From[I] == From[I + 1]) continue;
    Paths[I] = (Dir / ("parte" + std::to_string(I) + ".pdf")).string();
    const std::string Cmd = "qpdf --empty --pages " + ShellQuote(Whole.string()) + " " + std::to_string(From[I]) + "-" +
                            std::to_string(From[I + 1] - 1) + " -- " + ShellQuote(Paths[I]);
    ASSERT_EQ(std::system(Cmd.c_str()), 0) << Cmd;
  }
  const std::vector<std::vector<std::size_t>> Orders{
      {0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}, {3, 1, 0, 4, 2}, {1, 2, 0, 4, 3}};
  for (const auto& Order : Orders) {
    std::string Named;
    for (std::size_t I : Order) Named += std::to_string(I);
    SCOPED_TRACE(Named);
    const fs::path Joined = Dir / ("junta" + Named + ".pdf");
    {
      TOutputFile File(Joined.string());
      TPdfMerger Merger(static_cast<int>(Parts), File.Stream());
      for (std::size_t I : Order) Merger.Add(static_cast<int>(I), Paths[I]);
      EXPECT_EQ(Merger.WriteAll(), N);
      File.Complete();
    }
    EXPECT_EQ(std::system(("qpdf --check " + ShellQuote(Joined.string()) + " >/dev/null").c_str()), 0);
    EXPECT_EQ(Pages(Joined), N);
    EXPECT_EQ(Text(Joined), Text(Whole));
  }
}

// A part that cannot be read or copied fails the join with one line naming it, wherever it comes:
// a document missing its records is never written as done.
TEST_F(TParallelRecords, APartThatCannotBeCopiedFailsTheJoin) {
  const fs::path Whole = Dir / "inteiro_falha.pdf";
  ASSERT_EQ(
      RunProgram("--db " + ShellQuote(Database.string()) + " --processos 1 -o " + ShellQuote(Whole.string())).Code, 0);
  const std::string Sound = ReadFile(Whole);
  const struct {
    const char* Case;
    std::string Content;  // empty: the file is missing
    std::string Message;
  } Cases[] = {
      {"arquivo ausente", "", "não foi possível ler"},
      {"não é um PDF", std::string(4000, 'x'), "parte de PDF ilegível: " + (Dir / "quebrada.pdf").string()},
      {"cortado ao meio", Sound.substr(0, Sound.size() / 2),
       "parte de PDF ilegível: " + (Dir / "quebrada.pdf").string()},
  };
  for (const auto& C : Cases) {
    for (int Broken = 0; Broken < 3; ++Broken) {
      SCOPED_TRACE(std::string(C.Case) + " at " + std::to_string(Broken));
      const fs::path Bad = Dir / "quebrada.pdf";
      fs::remove(Bad);
      if (!C.Content.empty()) std::ofstream(Bad, std::ios::binary) << C.Content;
      std::ostringstream Out;
      TPdfMerger Merger(3, Out);
      for (int I = 0; I < 3; ++I) Merger.Add(I, I == Broken ? Bad.string() : Whole.string());
      try {
        Merger.WriteAll();
        ADD_FAILURE() << "joined";
      } catch (const Exception& E) {
        EXPECT_NE(E.Message().find(C.Message), std::string::npos) << E.Message();
        EXPECT_EQ(E.Message().find('\n'), std::string::npos) << E.Message();
      }
    }
  }
}

// A process of a split run prints the slices it is sent one after another; each comes out as the
// same slice printed by a process of its own: same pages, same trace (statements opened again),
// nothing carried over from the slice before.
TEST_F(TParallelRecords, AProcessPrintsItsSlicesInTurnEachAsIfAlone) {
  std::vector<std::pair<std::int64_t, std::int64_t>> Keys;
  {
    auto C = TConnection::OpenSQLite(Database.string(), false);
    auto Rows = C->Backend().Prepare("SELECT CodigoEmpresa, CodigoFuncContr FROM FuncContrato ORDER BY 1, 2");
    for (Rows->Execute(); Rows->Fetch();)
      Keys.emplace_back(Rows->ColumnValue(0).AsInteger(), Rows->ColumnValue(1).AsInteger());
  }
  ASSERT_EQ(Keys.size(), 9u);
  auto Slice = [&](std::size_t AFrom, std::size_t ATo) {
    return json{{"de", {Keys[AFrom].first, Keys[AFrom].second}}, {"ate", {Keys[ATo].first, Keys[ATo].second}}};
  };
  // The later slice first: what the first one leaves behind would show in the second.
  const std::vector<json> Slices{Slice(5, 8), Slice(0, 4), Slice(3, 3)};
  const std::string Base = "--processos 1 --db " + ShellQuote(Database.string()) + " --sem-folha-continua";
  std::string Commands;
  for (std::size_t I = 0; I < Slices.size(); ++I)
    Commands += json{{"fatia", Slices[I]},
                     {"saida", (Dir / ("vez" + std::to_string(I) + ".pdf")).string()},
                     {"rastro", (Dir / ("vez" + std::to_string(I) + ".jsonl")).string()}}
                    .dump() +
                "\n";
  const fs::path Input = Dir / "fatias.txt", Said = Dir / "fim.txt";
  { std::ofstream(Input) << Commands; }
  const std::string Cmd = std::string(FICHA_EXE_PATH) + " " + Base + " --fatias --progress-fd 3 <" +
                          ShellQuote(Input.string()) + " 3>" + ShellQuote(Said.string()) + " 2>/dev/null";
  ASSERT_EQ(std::system(Cmd.c_str()), 0) << Cmd;
  std::vector<int> Ends;
  {
    std::ifstream S(Said);
    for (std::string L; std::getline(S, L);)
      if (const json M = json::parse(L); M["ev"] == "end") Ends.push_back(M["printed"]);
  }
  EXPECT_EQ(Ends, (std::vector<int>{4, 5, 1}));
  for (std::size_t I = 0; I < Slices.size(); ++I) {
    SCOPED_TRACE(I);
    const fs::path Alone = Dir / ("so" + std::to_string(I) + ".pdf"),
                   AloneTrace = Dir / ("so" + std::to_string(I) + ".jsonl");
    ASSERT_EQ(RunProgram(Base + " --fatia " + ShellQuote(Slices[I].dump()) + " -o " + ShellQuote(Alone.string()) +
                         " --trace " + ShellQuote(AloneTrace.string()))
                  .Code,
              0);
    const fs::path InTurn = Dir / ("vez" + std::to_string(I) + ".pdf");
    EXPECT_EQ(Pages(InTurn), Pages(Alone));
    EXPECT_EQ(Text(InTurn), Text(Alone));
    EXPECT_EQ(Events(Dir / ("vez" + std::to_string(I) + ".jsonl")), Events(AloneTrace));
  }
}

// A part is written with each page's own resources, as its writer named them, even where a name
// stands for two things in the part (two documents put together, each naming its first font
// /f-0-0, a subset of its own); a part that is a finished document (updated once for its XMP
// packet) joins as well.
TEST_F(TParallelRecords, APartsPagesKeepTheirOwnFontsAndForms) {
  const fs::path Whole = Dir / "recursos.pdf", Other = Dir / "outro.pdf", Mixed = Dir / "misto.pdf";
  const std::string Base = "--db " + ShellQuote(Database.string()) + " --processos 1";
  ASSERT_EQ(RunProgram(Base + " -o " + ShellQuote(Whole.string())).Code, 0);
  ASSERT_EQ(RunProgram(Base + " --contratos 2 --modelo mte -o " + ShellQuote(Other.string())).Code, 0);
  ASSERT_EQ(std::system(("qpdf --empty --pages " + ShellQuote(Other.string()) + " 1 " + ShellQuote(Whole.string()) +
                         " 1-4 -- " + ShellQuote(Mixed.string()))
                            .c_str()),
            0);
  for (const fs::path& Part : {Whole, Mixed}) {
    SCOPED_TRACE(Part.filename().string());
    const fs::path Joined = Dir / ("junto_" + Part.filename().string());
    {
      TOutputFile File(Joined.string());
      TPdfMerger Merger(1, File.Stream());
      Merger.Add(0, Part.string());
      EXPECT_EQ(Merger.WriteAll(), Pages(Part));
      File.Complete();
    }
    EXPECT_EQ(std::system(("qpdf --check " + ShellQuote(Joined.string()) + " >/dev/null").c_str()), 0);
    EXPECT_EQ(Text(Joined), Text(Part));
    // Drawn with the same fonts: the text alone would not show a font of the wrong subset.
    EXPECT_EQ(Command("pdftoppm -r 20 -gray " + ShellQuote(Joined.string())),
              Command("pdftoppm -r 20 -gray " + ShellQuote(Part.string())));
    EXPECT_EQ(Bookmarks(Joined), Bookmarks(Part));
  }
}

TEST_F(TParallelRecords, CtrlCKeepsEveryCompleteRecordAndNamesTheMissingOnes) {
  const fs::path Larger = Dir / "maior.db";
  ASSERT_EQ(RunProgram("demo --funcionarios 60 --semente 9 -o " + ShellQuote(Larger.string())).Code, 0);
  const fs::path Pdf = Dir / "parcial.pdf", Trace = Dir / "parcial.jsonl", Err = Dir / "parcial.txt";
  // The stop comes while the process of record 20 waits at its start: its slice cannot be complete,
  // however fast the others print.
  const fs::path Pause = Dir / "pausa";
  const pid_t Pid = fork();
  if (Pid == 0) {
    const int E = open(Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(E, 2);
    setenv("TMPDIR", (Dir / "tmp").c_str(), 1);
    execl(FICHA_EXE_PATH, FICHA_EXE_PATH, "--db", Larger.c_str(), "--processos", "3", "-o", Pdf.c_str(), "--trace",
          Trace.c_str(), "--pausar-em", "20", "--pausa", Pause.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  EXPECT_EQ(AwaitPause(Pause, Pid), "pausa 20");
  kill(Pid, SIGINT);
  int Status = 0;
  waitpid(Pid, &Status, 0);
  const std::string Message = ReadFile(Err);
  ASSERT_TRUE(WIFEXITED(Status));
  ASSERT_EQ(WEXITSTATUS(Status), 130) << Message;
  EXPECT_NE(Message.find("parcial"), std::string::npos) << Message;
  EXPECT_EQ(std::system(("qpdf --check " + ShellQuote(Pdf.string()) + " >/dev/null").c_str()), 0);

  // "faltam as fichas 5 a 20 (..) a (..); 23 (..); 26 a 40 ..." : the records named missing and
  // the records the trace shows printed make up the whole selection, in order, without overlap.
  std::smatch M;
  ASSERT_TRUE(std::regex_search(Message, M, std::regex("([0-9]+) de 60 fichas impressas"))) << Message;
  const int Printed = std::stoi(M[1]);
  std::set<int> Missing;
  const std::string List = Message.substr(Message.find("faltam as fichas"));
  const std::regex AddRange("(?:^|; |fichas )([0-9]+)(?: a ([0-9]+))? \\(");
  for (std::sregex_iterator It(List.begin(), List.end(), AddRange), End; It != End; ++It) {
    const int From = std::stoi((*It)[1]), To = (*It)[2].matched ? std::stoi((*It)[2]) : From;
    for (int I = From; I <= To; ++I) Missing.insert(I);
  }
  EXPECT_FALSE(Missing.empty()) << Message;
  std::vector<int> DoneCount;
  int Sections8 = 0;
  for (const json& E : Events(Trace)) {
    if (E["ev"] == "progress") {
      EXPECT_EQ(E["total"], 60);
      DoneCount.push_back(E["done"]);
    }
    Sections8 += E["ev"] == "section" && E["n"] == 8;
  }
  EXPECT_EQ(Sections8, Printed);
  EXPECT_EQ(static_cast<int>(DoneCount.size()), Printed);
  EXPECT_TRUE(std::is_sorted(DoneCount.begin(), DoneCount.end()));
  for (int F : DoneCount) EXPECT_EQ(Missing.count(F), 0u) << F;
  EXPECT_EQ(static_cast<int>(Missing.size()) + Printed, 60);
  EXPECT_TRUE(NoTemporaries());
}

TEST_F(TParallelRecords, AChildsWarningAboutTheDataIsShownOnceNamingItsSlice) {
  // The eighth employee's name is Latin-1: the slice of that record alone reads it repaired (9
  // records over 3 processes are cut 2, 2, 1, 1, 1, 1, 1).
  const fs::path Legacy = Dir / "legado.db";
  fs::copy_file(Database, Legacy, fs::copy_options::overwrite_existing);
  {
    auto C = TConnection::OpenSQLite(Legacy.string(), false);
    C->Backend().ExecuteScript(
        "UPDATE FuncContrato SET NomeFunc = CAST(X'4A6FE36F20436F6E636569E7E36F' AS TEXT) WHERE rowid = (SELECT rowid "
        "FROM FuncContrato ORDER BY CodigoEmpresa, CodigoFuncContr LIMIT 1 OFFSET 7);");
  }
  const fs::path Pdf = Dir / "legado.pdf";
  const TOutput S = RunProgram("--db " + ShellQuote(Legacy.string()) + " --processos 3 -o " + ShellQuote(Pdf.string()));
  EXPECT_EQ(S.Code, 0) << S.Err;
  const auto Warning = S.Err.find("ficha: aviso: ");
  ASSERT_NE(Warning, std::string::npos) << S.Err;
  EXPECT_EQ(Warning, S.Err.rfind("ficha: aviso: ")) << S.Err;
  EXPECT_NE(S.Err.find("campo NomeFunc", Warning), std::string::npos) << S.Err;
  EXPECT_NE(S.Err.find("(na parte das fichas 8 a 8)\n", Warning), std::string::npos) << S.Err;
  EXPECT_TRUE(NoTemporaries());
}

TEST_F(TParallelRecords, AFailingSliceStopsTheRunWithOneLineAndNoOutput) {
  // The eighth employee (the last slice) has union contributions whose sum the engine cannot take
  // (a value of the wrong kind would be read as empty with a warning instead).
  const fs::path Broken = Dir / "quebrado.db";
  fs::copy_file(Database, Broken, fs::copy_options::overwrite_existing);
  {
    auto C = TConnection::OpenSQLite(Broken.string(), false);
    C->Backend().ExecuteScript(
        "CREATE TEMP TABLE Oitavo AS SELECT CodigoEmpresa E, CodigoFuncContr C FROM FuncContrato "
        "ORDER BY CodigoEmpresa, CodigoFuncContr LIMIT 1 OFFSET 7;"
        "INSERT INTO GRCS SELECT CODIGOEMPRESA, CODIGOFUNCCONTR, CODIGOPERCALCULO, CODIGOSIND, TIPOGRCS, "
        "9223372036854775807 FROM GRCS, Oitavo WHERE CODIGOEMPRESA = E AND CODIGOFUNCCONTR = C;");
  }
  const fs::path Pdf = Dir / "nao_deve_existir.pdf", Trace = Dir / "nao_deve_existir.jsonl";
  const TOutput S = RunProgram("--db " + ShellQuote(Broken.string()) + " --processos 3 -o " + ShellQuote(Pdf.string()) +
                               " --trace " + ShellQuote(Trace.string()));
  EXPECT_EQ(S.Code, 1);
  EXPECT_EQ(std::count(S.Err.begin(), S.Err.end(), '\n'), 1) << S.Err;
  EXPECT_EQ(S.Err.rfind("ficha: erro: ", 0), 0u) << S.Err;
  // Numbered from 1 in the run's order, as the user counts them (cut 2, 2, 1, 1, 1, 1, 1).
  EXPECT_NE(S.Err.find("integer overflow (na parte das fichas 8 a 8)"), std::string::npos) << S.Err;
  EXPECT_FALSE(fs::exists(Pdf));
  EXPECT_FALSE(fs::exists(Trace));
  EXPECT_TRUE(NoTemporaries());
}

}  // namespace

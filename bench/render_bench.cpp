// Renders N synthetic pages of the record's layout to PDF and prints pages per second and the
// peak resident memory, each N in a process of its own so that the peaks compare.
// Usage: render_bench [N ...] [--layout FILE] [--out FILE]   (default N: 100 2000)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>
#include "host/db/ClientDataSet.h"
#include "host/report/PageEngine.h"
#include "host/pdf/PdfWriter.h"

namespace {

// Stands between the engine and the real sink, passing each call on unchanged and counting text on
// the way. The fitter is the inner sink's own, so lines break as they would without the counter.
// It holds only a reference, so the inner sink must outlive it.
struct TCounter : TPageSink {
  explicit TCounter(TPageSink& AInner) : Inner(AInner) {}
  void BeginPage(int N, double W, double H) override { Inner.BeginPage(N, W, H); }
  void BeginBand(const char* K, int S, double Y, double H) override { Inner.BeginBand(K, S, Y, H); }
  void Text(const std::string& O, const TTextRequest& R, const std::vector<TFittedLine>& L) override {
    // Counts fitted lines, not calls: a text wrapped into three lines adds three.
    Texts += L.size();
    Inner.Text(O, R, L);
  }
  void Line(double A, double B, double C, double D, double W) override { Inner.Line(A, B, C, D, W); }
  void Box(double X, double Y, double W, double H, double L, double F) override { Inner.Box(X, Y, W, H, L, F); }
  void EndPage() override { Inner.EndPage(); }
  TTextFitter& Fitter() override { return Inner.Fitter(); }
  TPageSink& Inner;
  std::size_t Texts = 0;
};

// Fills each parameter and data field the layout names with made-up text, renders APages records
// and prints the figures. It lets exceptions through to the child's handler in main.
int RenderAndReport(int APages, const std::string& ALayout, const std::string& AOut) {
  const TLayout Layout = LoadLayout(ALayout);
  // Sets drop the names that several elements share, so each is declared once, and their sorted
  // order makes the generated values the same on each run.
  std::set<std::string> Params, Fields;
  auto Collect = [&](const TLayoutBand& B) {
    for (const auto& E : B.Elements) {
      if (E.Kind != TElementKind::Field) continue;
      if (E.Source == TFieldSource::Param) Params.insert(E.SourceName);
      if (E.Source == TFieldSource::DataField) Fields.insert(E.SourceName);
    }
  };
  Collect(Layout.PageHeader);
  for (const auto& [N, B] : Layout.Sections) Collect(B);

  TnrwReport Report;
  int I = 0;
  for (const auto& P : Params) {
    Report.GetParams().Add(TParamDef{P, "text", "", P, "edit"});
    // Every third value is long enough to be cut, so the ellipsis path is part of the measure.
    Report.GetParams().SetValues(
        P, I++ % 3 == 0 ? "Informação de exemplo com acentuação e um texto bem longo " + P : "Ação " + P);
  }
  TnClientDataSet Data;
  for (const auto& F : Fields) Data.FieldDefs().Add(F, TFieldType::ftString);
  Data.CreateDataSet();
  std::vector<Variant> Row;
  // Walks the same set as the field definitions above, which is what puts each value in its own
  // column.
  for (const auto& F : Fields) Row.emplace_back("Conteúdo de " + F);
  Data.LoadRow(Row);
  Data.First();
  // All records print this single row, so the data set adds no cost that grows with APages.
  Report.SetDataSet(&Data);

  // Loading the layout and preparing the data stay outside the clock; creating the PDF and
  // committing it stay inside.
  const auto Start = std::chrono::steady_clock::now();
  TPdfWriter Pdf(AOut, "Ficha de Registro de Empregado", "render_bench");
  TCounter Sink(Pdf);
  TLayoutPageEngine Engine(Layout, Sink);
  Report.SetEngine(&Engine);
  for (int P = 0; P < APages; ++P) {
    Report.RepPrintSection(8);
    Report.RepPrintSection(9);
    Report.SetCSLIsPageEnd(true);
  }
  Engine.Finish(&Report);
  Pdf.Commit();
  const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();

  rusage Usage{};
  // The peak covers the whole life of the process and never falls, which is why each N needs a
  // process of its own.
  getrusage(RUSAGE_SELF, &Usage);
  // N records of a main and a closing section; long values wrap and may give a record two sheets.
  std::printf("N=%5d pages=%5d texts/page=%zu  %.2f s  %.1f pages/s  %.1f records/s  peak RSS %.1f MB\n", APages,
              Engine.PageCount(), Sink.Texts / static_cast<std::size_t>(std::max(1, Engine.PageCount())), Seconds,
              Engine.PageCount() / Seconds, APages / Seconds, Usage.ru_maxrss / 1024.0);
  // The child leaves through _Exit, which does not flush the standard streams, so without this the
  // line could be lost.
  std::fflush(stdout);
  // A record may take more than one page but not less: 100 records on 130 pages succeed, on 99
  // they fail.
  return Engine.PageCount() >= APages ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> Counts;
  std::string Layout = std::string(FICHA_SOURCE_DIR) + "/reports/FichaRegPaisagem.layout.json";
  std::string Out = "/tmp/render_bench.pdf";
  for (int A = 1; A < argc; ++A) {
    std::string Arg = argv[A];
    if (Arg == "--layout" && A + 1 < argc) {
      Layout = argv[++A];
    } else if (Arg == "--out" && A + 1 < argc) {
      Out = argv[++A];
    } else {
      Counts.push_back(std::atoi(Arg.c_str()));
    }
  }
  if (Counts.empty()) Counts = {100, 2000};
  int Result = 0;
  for (int N : Counts) {
    // Text still buffered here would be copied into the child and printed a second time when it
    // flushes.
    std::fflush(stdout);
    pid_t Child = fork();
    if (Child == 0) {
      try {
        // Ends the child at once, so it neither returns to the loop to fork in turn nor runs the
        // exit handlers inherited from the parent.
        std::_Exit(RenderAndReport(N, Layout, Out));
      } catch (const std::exception& E) {
        std::fprintf(stderr, "render_bench: %s\n", E.what());
        std::_Exit(2);
      }
    }
    int Status = 0;
    // Waiting before the next fork keeps the runs from competing for the processor and from
    // writing the same output file together.
    waitpid(Child, &Status, 0);
    // A child ended by a signal counts as a failure as well; the remaining sizes still run.
    if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0) Result = 1;
  }
  return Result;
}

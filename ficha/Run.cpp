// The print: everything the run owns is scoped here, so a failure anywhere drops the output file.
#include "Run.h"
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include "Parallel.h"
#include "Plugin.h"
#include "Progress.h"
#include "host/dados/Connection.h"
#include "host/db/DB.h"
#include "host/report/Definition.h"
#include "host/assembly/MainQuery.h"
#include "host/report/Layout.h"
#include "host/report/PageEngine.h"
#include "host/report/PageModelJson.h"
#if defined(NHOST_HAS_PDF)
#include "host/pdf/PdfWriter.h"
#endif
#include "host/report/Report.h"
#include "host/trace/Trace.h"
#include "Outputs.h"
#include "host/rtl/OutputFile.h"
#include "host/rtl/Platform.h"
#include "host/rtl/SysUtils.h"

namespace fs = std::filesystem;

TPrintResult PrintRecords(const TPrintOptions& AOptions, std::FILE* AProgress) {
#if !defined(NHOST_HAS_PDF)
  if (AOptions.Format != "json") throw Exception(NoPdf);
#endif
  const bool Server = IsPostgresConnection(AOptions.Database);
  if (!Server && !fs::exists(PathFromUtf8(AOptions.Database)))
    throw Exception("banco de dados não encontrado: " + AOptions.Database);
  const fs::path Fonts = PathFromUtf8(AOptions.FontsDir);
  const std::string DefinitionPath = AOptions.Definition.empty()
                                         ? Utf8FromPath(Fonts / "reports" / "FichaRegPaisagem.report.json")
                                         : AOptions.Definition;

  // The plug-in first: a bad library is reported before anything else is touched.
  TPlugin Plugin(AOptions.Plugin);

  const TReportDefinition Definition = LoadDefinition(DefinitionPath);
  // Before anything is written: an output that is an input, or two outputs that are one file,
  // would destroy the database or lose one of them.
  CheckOutputs({{"-o", AOptions.Output}, {"--trace", AOptions.Trace}},
               {{"--db", Server ? std::string() : AOptions.Database},
                {"--relatorio", DefinitionPath},
                {"o layout", Definition.LayoutFile},
                {"--plugin", AOptions.Plugin}});

  auto Connection = TConnection::OpenFile(AOptions.Database, false, true);
  // One snapshot for the whole print: a payroll calculation committing meanwhile never splits a record.
  if (Server) Connection->Backend().BeginSnapshot();
  // The run only reads: the set-up tables need not be held for every selected employee at once.
  Connection->SetServeInStep(true);
  Connection->Scripts().LoadDir(Utf8FromPath(Fonts / "db" / "scripts"));
  SetDataWarning(
      [AProgress](const std::string& AWarning) { std::fprintf(AProgress, "ficha: aviso: %s\n", AWarning.c_str()); });
  struct TNoWarning {
    ~TNoWarning() { SetDataWarning(nullptr); }
  } NoWarning;

  TnrwReport Report;
  CreateParameters(Definition, Report.GetParams());
  for (const auto& [Nome, Valor] : AOptions.Parameters) {
    if (Report.GetParams().ParamUnCheck(Nome) == nullptr)
      throw Exception("o relatório não tem o parâmetro " + QuoteIdent(Nome));
    Report.GetParams().SetValues(Nome, Valor);
  }

  TActiveConnection Active(*Connection);
  const TOrderRange Slice = AOptions.Slice.empty() ? TOrderRange{} : ReadSlice(AOptions.Slice);
  std::unique_ptr<TDataSet> Employees =
      OpenMainQuery(Definition, Report.GetParams(), *Connection, AOptions.Slice.empty() ? nullptr : &Slice);
  // A document of page headers only would look like a print; nothing is written instead.
  if (Employees->RecordCount() == 0) throw Exception("nenhum funcionário selecionado: nada a imprimir");
  Report.SetDataSet(Employees.get());

  std::unique_ptr<TOutputFile> TraceFile;
  std::unique_ptr<TTrace> Trace;
  if (!AOptions.Trace.empty()) {
    TraceFile = std::make_unique<TOutputFile>(AOptions.Trace);
    Trace = std::make_unique<TTrace>(&TraceFile->Stream(), false);
  }
  // The trace holds the plug-in's calls only, so it starts after the host's own main query.
  Connection->SetTrace(Trace.get());

  TLayout Layout = LoadDefinitionLayout(Definition);
  if (AOptions.NoContinuousSheet) WithdrawContinuousSheet(Layout);
#if defined(NHOST_HAS_PDF)
  std::unique_ptr<TPdfWriter> Pdf;
#else
  // A PDF writer for this platform would be one more page sink here (README, "Windows").
  std::unique_ptr<TPageSink> Pdf;
#endif
  std::unique_ptr<TOutputFile> JsonFile;
  std::unique_ptr<TPageModelJson> Json;
  TPageSink* Sink;
  if (AOptions.Format == "json") {
    JsonFile = std::make_unique<TOutputFile>(AOptions.Output);
    Json = std::make_unique<TPageModelJson>(JsonFile->Stream());
    Sink = Json.get();
  } else {
#if defined(NHOST_HAS_PDF)
    Pdf = std::make_unique<TPdfWriter>(AOptions.Output, Definition.Title, Definition.Author);
#endif
    Sink = Pdf.get();
  }
  TLayoutPageEngine Engine(Layout, *Sink);
  Report.SetEngine(&Engine);
  Report.SetTrace(Trace.get());

  TProgress Progress(AProgress);
  Progress.StopAt = AOptions.StopAt;
  Progress.InstallInterrupt();
  Report.OnProgress = [&Progress, &AOptions](int ADone, int ATotal) {
    if (AOptions.ProgressDescriptor >= 0) SendProgress(AOptions.ProgressDescriptor, ADone, ATotal);
    // The record after the last one of a slice belongs to the next slice's process.
    if (ADone < ATotal && AOptions.PauseAt == AOptions.First + ADone + 1) PauseAt(AOptions.PauseFile, AOptions.PauseAt);
    return Progress.Update(ADone, ATotal);
  };

  try {
    if (AOptions.PauseAt > 0 && AOptions.PauseAt == AOptions.First + 1) PauseAt(AOptions.PauseFile, AOptions.PauseAt);
    Plugin.Imprimir(Report);
    Engine.Finish(&Report);
  } catch (const Exception&) {
    // The page model stops the run at its first failed write; the file says why.
    if (JsonFile) JsonFile->ThrowIfFailed();
    if (TraceFile) TraceFile->ThrowIfFailed();
    throw;
  }
  // Ended before the output is put in place: a server lost at the very end still leaves no file.
  if (Server) Connection->Backend().Commit();
  // The trace is complete and on disk before the document takes its name: a run that fails
  // keeps neither.
  if (TraceFile) TraceFile->CloseIt();
  if (Pdf) {
#if defined(NHOST_HAS_PDF)
    Pdf->Commit();
#endif
  } else {
    // Concluir flushes and names the file and the reason of any failed write.
    JsonFile->Complete();
  }
  if (TraceFile) TraceFile->Complete();
  Progress.Finish();

  TPrintResult R;
  R.Printed = Progress.DoneCount();
  R.Total = Employees->RecordCount();
  R.Pages = Engine.PageCount();
  R.WasInterrupted = Progress.WasInterrupted();
  R.Prepared = Connection->Statistics().Prepared;
  R.Executed = Connection->Statistics().Executed;
  return R;
}

// The print: everything the run owns is scoped here, so a failure anywhere drops the output file.
#include "ficha/print/Run.h"
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include "ficha/print/ChildProtocol.h"
#include "ficha/print/FontCheck.h"
#include "ficha/print/Slice.h"
#include "ficha/print/Plugin.h"
#include "ficha/print/PrintSession.h"
#include "ficha/print/Progress.h"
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
#include "ficha/print/Outputs.h"
#include "host/rtl/OutputFile.h"
#include "host/rtl/Platform.h"
#include "host/rtl/SysUtils.h"

namespace fs = std::filesystem;

namespace {
#if defined(NHOST_HAS_PDF)
// Tells the PDF what each record is as it opens, while the employee dataset still stands on it: its
// bookmark and its company. Records are counted as the engine counts them.
class TRecordNames : public TPageEngine {
 public:
  TRecordNames(TLayoutPageEngine& AEngine, const TReportDefinition& ADefinition, int ARecordSection, TPdfWriter& APdf)
      : FEngine(AEngine), FDefinition(ADefinition), FRecordSection(ARecordSection), FPdf(APdf) {}
  void PrintSection(int ASection, const TnrwReport& AReport) override {
    if (ASection == FRecordSection && FRecordSection != 0) Name(++FRecord, AReport);
    FEngine.PrintSection(ASection, AReport);
  }
  bool CanPrintSection(const std::vector<int>& ASections) override { return FEngine.CanPrintSection(ASections); }
  void SetPageEnd() override { FEngine.SetPageEnd(); }

 private:
  void Name(int ARecord, const TnrwReport& AReport) {
    TDataSet* Data = AReport.DataSet();
    if (Data == nullptr || !Data->Active() || Data->Eof()) return;
    std::string Title;
    for (const std::string& Field : FDefinition.Bookmark) {
      const std::string Text = Trim(Data->FieldByName(Field).AsString());
      if (Text.empty()) continue;
      if (!Title.empty()) Title += " \u2013 ";
      Title += Text;
    }
    const std::string Company =
        FDefinition.Company.empty() ? std::string() : Trim(Data->FieldByName(FDefinition.Company).AsString());
    FPdf.RecordOpened(ARecord, Title, Company);
  }
  TLayoutPageEngine& FEngine;
  const TReportDefinition& FDefinition;
  const int FRecordSection;
  TPdfWriter& FPdf;
  int FRecord = 0;
};
#endif

// Notes each record as it opens: the sheet it starts on (a record always starts a sheet of its own)
// and the values of the names its own file may be called by, while the dataset stands on it.
class TRecordEntries : public TPageEngine {
 public:
  TRecordEntries(TPageEngine& AInner, const TLayoutPageEngine& AEngine, const TReportDefinition& ADefinition,
                 int ARecordSection, std::vector<TRecordEntry>& AOut)
      : FInner(AInner), FEngine(AEngine), FDefinition(ADefinition), FRecordSection(ARecordSection), FOut(AOut) {}
  void PrintSection(int ASection, const TnrwReport& AReport) override {
    if (ASection == FRecordSection && FRecordSection != 0) Take(AReport);
    FInner.PrintSection(ASection, AReport);
  }
  bool CanPrintSection(const std::vector<int>& ASections) override { return FInner.CanPrintSection(ASections); }
  void SetPageEnd() override { FInner.SetPageEnd(); }

 private:
  void Take(const TnrwReport& AReport) {
    TRecordEntry E;
    E.FirstPage = FEngine.PageCount() + 1;
    if (TDataSet* Data = AReport.DataSet(); Data != nullptr && Data->Active() && !Data->Eof()) {
      for (const auto& [Name, Field] : FDefinition.FileNames)
        E.Names.emplace_back(Name, Trim(Data->FieldByName(Field).AsString()));
      if (!FDefinition.Company.empty()) E.Company = Trim(Data->FieldByName(FDefinition.Company).AsString());
    }
    FOut.push_back(std::move(E));
  }
  TPageEngine& FInner;
  const TLayoutPageEngine& FEngine;
  const TReportDefinition& FDefinition;
  const int FRecordSection;
  std::vector<TRecordEntry>& FOut;
};

// The name by which a part's writer knows the continuous sheet count, which the join draws.
constexpr const char* ContinuousSheetName = "ficha:pagina-do-documento";

void NameContinuousSheet(TLayout& ALayout) {
  auto Name = [](TLayoutBand& ABand) {
    for (TLayoutElement& E : ABand.Elements)
      if (E.Source == TFieldSource::PageNumber) E.Name = ContinuousSheetName;
  };
  Name(ALayout.PageHeader);
  Name(ALayout.PageFooter);
  for (auto& [SectionName, Band] : ALayout.Sections) Name(Band);
}
}  // namespace

std::string DefinitionPath(const TPrintOptions& AOptions) {
  return AOptions.Definition.empty()
             ? Utf8FromPath(PathFromUtf8(AOptions.DataDir) / "reports" / "FichaRegPaisagem.report.json")
             : AOptions.Definition;
}

std::unique_ptr<TConnection> OpenPrintConnection(const TPrintOptions& AOptions) {
  // A process of a split run reads a SQLite file on which its parent holds a read lock for the whole
  // run (Parallel.cpp): it needs none of its own, and asking for one behind a waiting writer would fail.
  auto Connection = AOptions.ChildMessages && !IsPostgresConnection(AOptions.Database)
                        ? std::make_unique<TConnection>(OpenSQLiteHeldBackend(AOptions.Database))
                        : TConnection::OpenFile(AOptions.Database, false, true);
  // One snapshot for the whole print: a payroll calculation committing meanwhile never splits a record.
  if (IsPostgresConnection(AOptions.Database)) {
    Connection->Backend().BeginSnapshot();
    // A slice of a split run reads the parent's snapshot, so every slice sees what one process would.
    if (!AOptions.Snapshot.empty()) {
      if (AOptions.Snapshot.find_first_not_of("0123456789ABCDEFabcdef-") != std::string::npos)
        throw Exception("identificador de leitura do banco inválido: " + QuoteIdent(AOptions.Snapshot));
      Connection->Backend().ExecuteScript("SET TRANSACTION SNAPSHOT '" + AOptions.Snapshot + "'");
    }
  }
  // The run only reads: the set-up tables need not be held for every selected employee at once.
  Connection->SetServeInStep(true);
  Connection->Scripts().LoadDir(Utf8FromPath(PathFromUtf8(AOptions.DataDir) / "db" / "scripts"));
  return Connection;
}

TPrintResult PrintRecords(const TPrintOptions& AOptions, std::FILE* AProgress, TConnection* AConnection) {
#if !defined(NHOST_HAS_PDF)
  if (AOptions.Format != "json") throw Exception(NoPdf);
#endif
  const bool Server = IsPostgresConnection(AOptions.Database);
  TPrintSession::CheckDatabase(AOptions);

  // The plug-in first: a bad library is reported before anything else is touched.
  TPlugin Plugin(AOptions.Plugin);

  const TPrintSession Session(AOptions);

  const TReportDefinition& Definition = Session.Definition();
  Session.CheckOutputs();

  std::unique_ptr<TConnection> Own;
  if (AConnection == nullptr) Own = Session.OpenConnection();
  TConnection* Connection = AConnection ? AConnection : Own.get();
  const TSQLStatistics Before = Connection->Statistics();
  SetDataWarning([AProgress, &AOptions](const std::string& AWarning) {
    if (AOptions.ChildMessages) {
      SendLine(AOptions.ProgressDescriptor, WarningMessage(AWarning));
    } else {
      std::fprintf(AProgress, "ficha: aviso: %s\n", AWarning.c_str());
    }
  });
  struct TNoWarning {
    ~TNoWarning() { SetDataWarning(nullptr); }
  } NoWarning;

  TnrwReport Report;
  Session.ApplyParameters(Report.GetParams());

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
  // A connection that outlives this print must not keep its trace.
  struct TTraceOff {
    TConnection* Connection;
    ~TTraceOff() { Connection->SetTrace(nullptr); }
  } TraceOff{Connection};

  TLayout Layout = LoadDefinitionLayout(Definition);
  CheckLayoutFonts(Layout);
  // A part's page model has no place for the number the join would draw: it goes.
  if (AOptions.NoContinuousSheet) {
    if (AOptions.Format == "json") {
      WithdrawContinuousSheet(Layout);
    } else {
      NameContinuousSheet(Layout);
    }
  }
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
    if (!AOptions.Author.empty()) Pdf->SetAuthor(AOptions.Author);
    if (AOptions.NoContinuousSheet) Pdf->PrintAsPart(ContinuousSheetName);
#endif
    Sink = Pdf.get();
  }
  TLayoutPageEngine Engine(Layout, *Sink);
  Report.SetEngine(&Engine);
#if defined(NHOST_HAS_PDF)
  std::unique_ptr<TRecordNames> Names;
  if (Pdf) {
    Names = std::make_unique<TRecordNames>(Engine, Definition, Layout.RecordSection, *Pdf);
    Report.SetEngine(Names.get());
  }
#endif
  std::vector<TRecordEntry> Records;
  std::unique_ptr<TRecordEntries> Entries;
  if (AOptions.ListRecords) {
    if (Layout.RecordSection == 0 || Definition.FileNames.empty())
      throw Exception("o relatório não imprime uma ficha por arquivo: a definição " + Definition.File +
                      " não diz os nomes dos arquivos (\"fileNames\") ou o layout não tem seção de ficha");
    TPageEngine* Current = &Engine;
#if defined(NHOST_HAS_PDF)
    if (Names) Current = Names.get();
#endif
    Entries = std::make_unique<TRecordEntries>(*Current, Engine, Definition, Layout.RecordSection, Records);
    Report.SetEngine(Entries.get());
  }
  Report.SetTrace(Trace.get());

  TProgress Progress(AProgress);
  Progress.StopAt = AOptions.StopAt;
  Progress.InstallInterrupt();
  Report.OnProgress = [&Progress, &AOptions](int ADone, int ATotal) {
    if (AOptions.ProgressDescriptor >= 0 && AOptions.ChildMessages) {
      SendLine(AOptions.ProgressDescriptor, ProgressMessage(ADone, ATotal));
    } else if (AOptions.ProgressDescriptor >= 0) {
      SendProgress(AOptions.ProgressDescriptor, ADone, ATotal);
    }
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
  if (Server && Own) Connection->Backend().Commit();
  // The trace is complete and on disk before the document takes its name: a run that fails
  // keeps neither.
  if (TraceFile) TraceFile->CloseIt();
  if (Pdf) {
#if defined(NHOST_HAS_PDF)
    Pdf->Commit();
#endif
  } else {
    // Complete flushes and names the file and the reason of any failed write.
    JsonFile->Complete();
  }
  if (TraceFile) TraceFile->Complete();
  Progress.Finish();

  TPrintResult R;
  R.Printed = Progress.DoneCount();
  R.Total = Employees->RecordCount();
  R.Pages = Engine.PageCount();
  R.Records = std::move(Records);
  R.WasInterrupted = Progress.WasInterrupted();
  R.Prepared = Connection->Statistics().Prepared - Before.Prepared;
  R.Executed = Connection->Statistics().Executed - Before.Executed;
  return R;
}

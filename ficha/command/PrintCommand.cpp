#include "ficha/command/PrintCommand.h"
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "ficha/split/Parallel.h"
#if defined(FICHA_SIGNATURE)
#include "ficha/print/Outputs.h"
#include "ficha/print/PerRecord.h"
#include "ficha/print/Signature.h"
#include "host/report/Definition.h"
#endif
#include "host/rtl/OutputFile.h"
#include "host/rtl/Platform.h"
#include "host/rtl/SysUtils.h"

namespace fs = std::filesystem;

namespace {

// The process's own peak memory since it started this program (Linux; empty elsewhere), for the
// statistics line: a split run's children report theirs this way.
std::string OwnPeak() {
  std::ifstream Status("/proc/self/status");
  for (std::string Line; std::getline(Status, Line);)
    if (Line.rfind("VmHWM:", 0) == 0) return " pico_kb=" + std::to_string(std::atol(Line.c_str() + 6));
  return "";
}

// One print of the command line. The files it prepares (the document cut into files per record,
// the document signed under its target's name) live as long as the print.
class TCommandPrint {
 public:
  explicit TCommandPrint(TPrintRequest ARequest) : Request(std::move(ARequest)) {}
  TCommandPrint(const TCommandPrint&) = delete;
  TCommandPrint& operator=(const TCommandPrint&) = delete;
  int Run();

 private:
  void PrintStatistics(const TPrintResult& AResult) const;
  int FinalMessage(const TPrintResult& AResult) const;
#if defined(FICHA_SIGNATURE)
  int PreparePerRecordFiles();
  int PrepareSignature();
  int WriteRecordFilesOf(TPrintResult& AResult);
  void SignDocument();
#endif

  TPrintRequest Request;
  TPrintOptions& Options = Request.Print;
#if defined(FICHA_SIGNATURE)
  std::unique_ptr<TOutputFile> WholeDocument;  // one file per record: the print's document, cut into them
  std::unique_ptr<TSigner> Signer;
  std::unique_ptr<TOutputFile> Signed;
  std::string Output;  // the signed document's own name
#endif
};

#if defined(FICHA_SIGNATURE)
// One file per record: the print writes its document beside the files, which are cut from it.
// Gives 2 for a usage error, 0 to go on.
int TCommandPrint::PreparePerRecordFiles() {
  if (Request.PerRecordFolder.empty()) return 0;
  if (Request.OutputGiven) {
    std::cerr << "ficha: --uma-por-ficha: grava numa pasta; não use -o com ela\nUse --help para ver as opções.\n";
    return 2;
  }
  const TPrintSession Session(Options);
  const TReportDefinition& Definition = Session.Definition();
  std::vector<std::string> Names;
  for (const auto& [N, Field] : Definition.FileNames) Names.push_back(N);
  if (Names.empty())
    throw Exception("o relatório " + Definition.File + " não diz como nomear um arquivo por ficha (\"fileNames\")");
  if (Request.FileNamePattern.empty())
    Request.FileNamePattern =
        Options.Format == "json" ? "{empresa}-{contrato}-{nome}.jsonl" : "{empresa}-{contrato}-{nome}.pdf";
  try {
    CheckFileNamePattern(Request.FileNamePattern, Names);
  } catch (const Exception& E) {
    std::cerr << "ficha: --nome-arquivo: " << E.Message() << "\nUse --help para ver as opções.\n";
    return 2;
  }
  std::error_code Error;
  fs::create_directories(PathFromUtf8(Request.PerRecordFolder), Error);
  if (!fs::is_directory(PathFromUtf8(Request.PerRecordFolder)))
    throw Exception("--uma-por-ficha: não foi possível criar a pasta " + Request.PerRecordFolder +
                    (Error ? ": " + SystemReason(Error.value()) : std::string()));
  WholeDocument = std::make_unique<TOutputFile>(
      Utf8FromPath(PathFromUtf8(Request.PerRecordFolder) / (Options.Format == "json" ? "fichas.jsonl" : "fichas.pdf")),
      TOutputFile::TMode::NameOnly);
  Options.Output = WholeDocument->Path();
  Options.ListRecords = true;
  return 0;
}

// The certificate is checked before anything is printed: a wrong password or an expired
// certificate costs a second, not a whole run. Gives 2 for a usage error, 0 to go on.
int TCommandPrint::PrepareSignature() {
  Output = Options.Output;
  if (!Request.Certificate.empty()) {
    if (Options.Format == "json") {
      std::cerr << "ficha: --assinar: só um PDF pode ser assinado (não com --format json)\nUse --help para ver as "
                   "opções.\n";
      return 2;
    }
    CheckOutputs({{"-o", Options.Output}, {"--trace", Options.Trace}},
                 {{"--assinar", Request.Certificate}, {"--senha-arquivo", Request.PasswordFile}});
    Signer = std::make_unique<TSigner>(Request.Certificate,
                                       CertificatePassword(Request.PasswordFile, "FICHA_SENHA_CERTIFICADO"));
    Signer->SetVisible(Request.VisibleSignature);
  }
  if (Signer && !WholeDocument) {
    // The signature goes at the end of the finished file, which a stream cannot give back.
    const fs::file_status Kind = fs::status(PathFromUtf8(Options.Output));
    if (Options.Output == "-" || fs::is_fifo(Kind) || fs::is_character_file(Kind) || fs::is_block_file(Kind))
      throw Exception("--assinar precisa de um arquivo de saída (não a saída padrão, um FIFO ou um dispositivo)");
    // The print writes the document beside its target under a name of its own; it takes the
    // target's name only once signed.
    Signed = std::make_unique<TOutputFile>(Options.Output, TOutputFile::TMode::NameOnly);
    Options.Output = Signed->Path();
  }
  return 0;
}

int TCommandPrint::WriteRecordFilesOf(TPrintResult& AResult) {
  std::vector<TRecordEntry> Records = std::move(AResult.Records);
  if (Records.size() > static_cast<std::size_t>(AResult.Printed))
    Records.resize(static_cast<std::size_t>(AResult.Printed));
  const TRecordFilesResult Files =
      WriteRecordFiles(WholeDocument->Path(), Options.Format, Records, Request.PerRecordFolder, Request.FileNamePattern,
                       Options.Author, Signer.get());
  WholeDocument->Discard();
  PrintStatistics(AResult);
  if (AResult.WasInterrupted) {
    std::cerr << "Impressão interrompida: " << Files.Written << " de " << AResult.Total << " fichas gravadas em "
              << Request.PerRecordFolder << ", uma por arquivo; a partir da ficha " << Files.Written + 1
              << " nenhuma foi gravada.\n";
    return 130;
  }
  std::cerr << "Fichas gravadas em " << Utf8FromPath(fs::absolute(PathFromUtf8(Request.PerRecordFolder))) << " ("
            << Files.Written << " arquivos, " << AResult.Pages << " páginas)\n";
  return 0;
}

// A stopped print keeps its complete records, and they are as much the employer's as a full run's.
void TCommandPrint::SignDocument() {
  if (!Signer) return;
  Signer->SignFile(Signed->Path());
  Signed->Complete();
  Options.Output = Output;
}
#endif

void TCommandPrint::PrintStatistics(const TPrintResult& AResult) const {
  if (Request.Statistics)
    std::cerr << "estatisticas: fichas=" << AResult.Printed << " paginas=" << AResult.Pages
              << " preparados=" << AResult.Prepared << " executados=" << AResult.Executed
              << (AResult.DetailText.empty() ? "" : " ") << AResult.DetailText << OwnPeak() << '\n';
}

int TCommandPrint::FinalMessage(const TPrintResult& AResult) const {
  PrintStatistics(AResult);
  if (AResult.WasInterrupted && !AResult.Message.empty()) {
    std::cerr << AResult.Message << '\n';
    return 130;
  }
  if (AResult.WasInterrupted) {
    std::cerr << "Impressão interrompida: " << AResult.Printed << " de " << AResult.Total
              << " fichas impressas; o arquivo "
              << (Options.Output == "-" ? std::string("na saída padrão") : Options.Output)
              << " está incompleto (parcial).\n";
    return 130;
  }
  std::cerr << "Fichas gravadas "
            << (Options.Output == "-" ? std::string("na saída padrão")
                                      : "em " + Utf8FromPath(fs::absolute(PathFromUtf8(Options.Output))))
            << " (" << AResult.Printed << " fichas, " << AResult.Pages << " páginas)\n";
  return 0;
}

int TCommandPrint::Run() {
  if (Options.Output.empty()) Options.Output = Options.Format == "json" ? "fichas.jsonl" : "fichas.pdf";
#if defined(FICHA_SIGNATURE)
  if (const int Code = PreparePerRecordFiles(); Code != 0) return Code;
  if (const int Code = PrepareSignature(); Code != 0) return Code;
#endif
#if !defined(NHOST_HAS_PDF)
  if (Options.Format == "json" && !Request.FormatGiven) std::cerr << "Aviso: " << NoPdf << ".\n";
#endif
#if defined(SIGPIPE)
  if (Options.ProgressDescriptor >= 0) std::signal(SIGPIPE, SIG_IGN);
#endif
  if (Request.SlicesInTurn) {
    if (Options.ProgressDescriptor < 0) throw Exception("--fatias precisa de --progress-fd");
    return PrintSlicesInTurn(Options) ? 130 : 0;
  }
  TPrintResult R;
  try {
    R = Request.Processes == 1 || !Options.Slice.empty() ? PrintRecords(Options, stderr)
                                                         : PrintInParallel(Options, Request.Processes, stderr);
  } catch (const EParameterRefused& E) {
    // A value the report cannot take is a usage error, as any option's.
    const std::string Text = Request.RefusalText ? Request.RefusalText(E) : E.Message();
    std::cerr << "ficha: " << SingleLine(Text) << "\nUse --help para ver as opções.\n";
    return 2;
  }
#if defined(FICHA_SIGNATURE)
  if (WholeDocument) return WriteRecordFilesOf(R);
  SignDocument();
#endif
  return FinalMessage(R);
}

}  // namespace

int PrintCommand(TPrintRequest ARequest) {
  TCommandPrint Print(std::move(ARequest));
  return Print.Run();
}

// A tab's prints: the checks before one starts, the child processes it runs (one per part of the
// choice, in the server's queue), its progress for the page and the access log, and its file.
#include <sys/stat.h>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include "ficha/server/FormServer.h"
#include "host/dados/SQL.h"
#include "host/rtl/OutputFile.h"
#include "host/rtl/SysUtils.h"

namespace fs = std::filesystem;

namespace server {

namespace {

const char* StateName(TPrintState E) {
  switch (E) {
    case TPrintState::Queued: return "na-fila";
    case TPrintState::Printing: return "imprimindo";
    case TPrintState::Completed: return "concluida";
    case TPrintState::Interrupted: return "interrompida";
    case TPrintState::Failed: return "erro";
  }
  return "erro";
}

// How the log names the selection of a part.
std::string SelectionText(const TSelectionPart& APart) {
  return std::string("empresas=") + (APart.Companies.empty() ? "todas" : APart.Companies) +
         "/contratos=" + (APart.Contracts.empty() ? "todos" : APart.Contracts);
}

}  // namespace

json TServer::Progress(TSession& S) {
  if (!S.Print) return {{"estado", "ociosa"}};
  const TPrintSituation Si = S.Print->Situation();
  json J = {{"estado", StateName(Si.State)},
            {"impressao", S.Prints},
            {"feitos", Si.DoneCount},
            {"total", Si.Total},
            {"decorridos", Si.Elapsed},
            {"parando", Si.StopRequest && Si.State == TPrintState::Printing},
            {"pdf", Si.HasFile && !S.Print->IsZip()},
            {"zip", Si.HasFile && S.Print->IsZip()},
            {"assinada", S.PrintSigned},
            {"mensagem", Si.Message}};
  if (Si.State == TPrintState::Queued) J["afrente"] = Si.Ahead;
  J["restantes"] = Si.Remaining >= 0 ? json(Si.Remaining) : json(nullptr);
  const bool Over = Si.State != TPrintState::Queued && Si.State != TPrintState::Printing;
  if (Over && !S.PrintLogged) {
    S.PrintLogged = true;
    FLog.Line(S.Client, "impressao-fim sessao=" + S.Id + " impressao=" + std::to_string(S.Prints) +
                            " estado=" + StateName(Si.State) + " fichas=" + std::to_string(Si.DoneCount));
  }
  return J;
}

void TServer::StartPrint(TSession& S, const json& AChoice, httplib::Response& R) {
  if (S.Running()) {
    Respond(R, 409, {{"erro", "Já há uma impressão em andamento nesta página."}});
    return;
  }
  const json Choice = AChoice.is_object() ? AChoice : json::object();
  const bool Zip = Choice.value("zip", false);
  const bool Sign = Choice.value("assinar", FSigner != nullptr);
  if (Sign && !FSigner) {
    Respond(R, 400,
            {{"erro", "Este servidor foi aberto sem certificado (ficha servidor --assinar); não há como assinar."}});
    return;
  }
  S.Zip = Zip;
  S.Sign = Sign;
  std::map<std::string, std::string> Errors = S.Form->Validate();
  TCount Counted;
  if (Errors.empty()) {
    Counted = Count(S);
    Errors = Counted.Errors;
  }
  if (!Errors.empty()) {
    Respond(R, 422, {{"erros", Errors}});
    return;
  }
  Launch(S, Zip, Sign, Counted.Records);
  Respond(R, 202, Progress(S));
}

// The session's next print, in its folder emptied of the last print's files.
void TServer::Launch(TSession& S, bool AZip, bool ASign, long ARecords) {
  S.Print.reset();  // its files go with the next names
  std::error_code E;
  for (const auto& Old : fs::directory_iterator(S.Dir, E)) fs::remove_all(Old.path(), E);
  ++S.Prints;
  const std::string Pdf = (fs::path(S.Dir) / ("fichas-" + std::to_string(S.Prints) + ".pdf")).string();
  const std::vector<TSelectionPart> Parts = S.Form->Parts();
  TPrintOutput Output;
  Output.File = Pdf;
  if (AZip) {
    Output.File = (fs::path(S.Dir) / ("fichas-" + std::to_string(S.Prints) + ".zip")).string();
    Output.Folder = (fs::path(S.Dir) / ("fichas-" + std::to_string(S.Prints))).string();
    if (::mkdir(Output.Folder.c_str(), 0700) != 0)
      throw Exception("não foi possível criar a pasta temporária das fichas: " + SystemReason(errno));
  }
  // A part's child signs its own file, unless the print's PDF is joined from several parts: a
  // signature covers the whole file, so the join is signed here once it is whole.
  const bool ChildSigns = ASign && (AZip || Parts.size() == 1);
  if (ASign && !ChildSigns) Output.Signer = FSigner.get();
  const auto Values = S.Form->Values();
  std::vector<TPrintPart> Runs;
  std::string Options;
  for (const auto& [Name, Value] : Values)
    if (Name != S.Form->CompaniesParam() && Name != S.Form->ContractsParam()) Options += " " + Name + "=" + Value;
  std::string Selection;
  for (std::size_t I = 0; I < Parts.size(); ++I) {
    Runs.push_back(Part(S, Parts, I, Values, Pdf, Output, ChildSigns));
    Selection += (Selection.empty() ? "" : " ") + SelectionText(Parts[I]);
  }
  S.Print = std::make_unique<TChildPrint>(*FQueue, std::move(Runs), std::move(Output),
                                          (fs::path(S.Dir) / "erros.txt").string());
  S.PrintLogged = false;
  S.PrintSigned = ASign;
  FLog.Line(S.Client, "impressao sessao=" + S.Id + " impressao=" + std::to_string(S.Prints) + " " + Selection +
                          " fichas=" + std::to_string(ARecords) + " assinada=" + (ASign ? "sim" : "nao") +
                          " zip=" + (AZip ? "sim" : "nao") + Options);
}

// The child of part AIndex: the command line of one print of the part's selection.
TPrintPart TServer::Part(TSession& S, const std::vector<TSelectionPart>& AParts, std::size_t AIndex,
                         const std::vector<std::pair<std::string, std::string>>& AValues, const std::string& APdf,
                         const TPrintOutput& AOutput, bool AChildSigns) {
  const TSelectionPart& P = AParts[AIndex];
  TPrintPart Run;
  // One process per part: the server's queue, not the print, decides how many cores work.
  Run.Args = {FOptions.Program, "--processos", "1", "--db", FOptions.Print.Database, "--plugin", FOptions.Print.Plugin};
  Run.Args.insert(Run.Args.end(), {"--relatorio", FDefinitionFile, "--progress-fd", "3"});
  if (!AOutput.Folder.empty()) {
    // The parts' records differ, and so do their files' names.
    Run.Args.insert(Run.Args.end(), {"--uma-por-ficha", AOutput.Folder});
  } else {
    Run.Pdf = AParts.size() == 1 ? APdf : APdf + ".parte" + std::to_string(AIndex + 1);
    Run.Args.insert(Run.Args.end(), {"-o", Run.Pdf});
  }
  if (AChildSigns) {
    Run.Args.insert(Run.Args.end(), {"--assinar", FCertificate, "--senha-arquivo", "/dev/fd/4"});
    Run.Secret = FPassword;
  }
  // A part does not know the sheets before it.
  if (AParts.size() > 1) Run.Args.push_back("--sem-folha-continua");
  // The tests' pause, announced in the session's own folder so that two tabs never share it; a
  // print of several parts pauses in its first.
  if (FOptions.Print.PauseAt > 0 && AIndex == 0)
    Run.Args.insert(Run.Args.end(), {"--pausar-em", std::to_string(FOptions.Print.PauseAt), "--pausa",
                                     (fs::path(S.Dir) / "pausa").string()});
  for (const auto& [Name, Value] : AValues) {
    Run.Args.push_back("--param");
    if (Name == S.Form->CompaniesParam())
      Run.Args.push_back(Name + "=" + P.Companies);
    else if (Name == S.Form->ContractsParam())
      Run.Args.push_back(Name + "=" + P.Contracts);
    else
      Run.Args.push_back(Name + "=" + Value);
  }
  const std::string Filters = FilterInterval({"F.CodigoEmpresa"}, P.Companies, {1}, true, 0) +
                              FilterInterval({"F.CodigoFuncContr"}, P.Contracts, {1}, true, 0);
  Run.Expected = std::stoi(ListAll("FormContagem", Filters, "", {}, 1).at(0).at(0).get<std::string>());
  return Run;
}

void TServer::Deliver(TSession& S, const httplib::Request& Q, httplib::Response& R, bool AZip) {
  const char* Missing = AZip ? "Não há zip das fichas desta página." : "Não há PDF desta página.";
  if (!S.Print || !S.Print->Situation().HasFile || S.Print->IsZip() != AZip) {
    Respond(R, 404, {{"erro", Missing}});
    return;
  }
  // Opened now, the file stays readable to this answer even if a new print replaces it.
  auto InFile = std::make_shared<std::ifstream>(S.Print->File(), std::ios::binary);
  std::error_code E;
  const auto Size = fs::file_size(S.Print->File(), E);
  if (!*InFile || E) {
    Respond(R, 404, {{"erro", Missing}});
    return;
  }
  // A zip is only ever downloaded; a PDF opens in the page unless asked for as a download.
  const bool Lower = AZip || Q.get_param_value("baixar") == "1";
  const std::string Name =
      std::string(S.Print->Situation().State == TPrintState::Completed ? "fichas" : "fichas-parcial") +
      (AZip ? ".zip" : ".pdf");
  FLog.Line(S.Client, std::string(Lower ? "download" : "visualizacao") + " sessao=" + S.Id + " impressao=" +
                          std::to_string(S.Prints) + " arquivo=" + Name + " bytes=" + std::to_string(Size));
  R.set_header("Content-Disposition", std::string(Lower ? "attachment" : "inline") + "; filename=\"" + Name + "\"");
  if (!AZip) {
    // The browser's PDF viewer runs inside the page's own frame rules.
    R.headers.erase("Content-Security-Policy");
    R.headers.erase("X-Frame-Options");
  }
  R.set_content_provider(static_cast<std::size_t>(Size), AZip ? "application/zip" : "application/pdf",
                         [InFile](std::size_t AOffset, std::size_t ASize, httplib::DataSink& Sink) {
                           std::vector<char> Buf(std::min<std::size_t>(ASize, 64 * 1024));
                           InFile->clear();
                           InFile->seekg(static_cast<std::streamoff>(AOffset));
                           InFile->read(Buf.data(), static_cast<std::streamsize>(Buf.size()));
                           const auto ReadOnes = InFile->gcount();
                           if (ReadOnes <= 0) return false;
                           return Sink.write(Buf.data(), static_cast<std::size_t>(ReadOnes));
                         });
}

}  // namespace server

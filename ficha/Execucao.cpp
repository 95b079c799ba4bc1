// The print: everything the run owns is scoped here, so a failure anywhere drops the output file.
#include "Execucao.h"
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include "Plugin.h"
#include "Progresso.h"
#include "host/dados/Conexao.h"
#include "demo/Demo.h"
#include "host/db/DB.h"
#include "host/report/Definicao.h"
#include "host/assembly/MainQuery.h"
#include "host/report/Layout.h"
#include "host/report/PageEngine.h"
#include "host/report/PageModelJson.h"
#if defined(NHOST_HAS_PDF)
#  include "host/report/PdfWriter.h"
#endif
#include "host/report/Report.h"
#include "host/trace/Trace.h"
#include "host/rtl/Platform.h"
#include "host/rtl/SysUtils.h"

namespace fs = std::filesystem;

namespace {
std::string LerArquivo(const std::string& ACaminho) {
  std::ifstream Arq(PathFromUtf8(ACaminho), std::ios::binary);
  if (!Arq) throw Exception("não foi possível ler " + ACaminho);
  std::ostringstream S;
  S << Arq.rdbuf();
  return S.str();
}

// The page model's file: written under a temporary name and renamed into place only when the run
// is complete, as the PDF is, so a failure never leaves a file that looks whole.
class TArquivoModelo {
 public:
  explicit TArquivoModelo(const std::string& ACaminho) : FCaminho(ACaminho), FTemporario(ACaminho + ".part") {
    FArquivo.open(PathFromUtf8(FTemporario), std::ios::binary | std::ios::trunc);
    if (!FArquivo) throw Exception("Não foi possível criar o arquivo \"" + FCaminho + "\"");
  }
  ~TArquivoModelo() {
    if (FConcluido) return;
    FArquivo.close();
    std::error_code Ignorado;
    fs::remove(PathFromUtf8(FTemporario), Ignorado);
  }
  std::ostream& Fluxo() { return FArquivo; }
  void Concluir() {
    FArquivo.close();
    if (!FArquivo) throw Exception("Não foi possível gravar \"" + FCaminho + "\"");
    std::string Motivo;
    if (!RenameFileOver(FTemporario, FCaminho, Motivo)) throw Exception("Não foi possível gravar \"" + FCaminho + "\"");
    FConcluido = true;
  }

 private:
  std::string FCaminho, FTemporario;
  std::ofstream FArquivo;
  bool FConcluido = false;
};
}  // namespace

void CriarBancoDemo(const std::string& ACaminho, const std::string& ASchema, int AFuncionarios, unsigned ASemente) {
  if (fs::exists(PathFromUtf8(ACaminho))) throw Exception("o arquivo " + ACaminho + " já existe; escolha outro nome");
  const std::string Temporario = ACaminho + ".tmp";
  fs::remove(PathFromUtf8(Temporario));
  try {
    {
      auto Conexao = TConexao::AbrirSQLite(Temporario, true);
      GerarBancoDemo(*Conexao, LerArquivo(ASchema), AFuncionarios, ASemente);
    }
    std::string Motivo;
    if (!RenameFileOver(Temporario, ACaminho, Motivo)) throw Exception("não foi possível gravar " + ACaminho + ": " + Motivo);
  } catch (...) {
    std::error_code E;
    fs::remove(PathFromUtf8(Temporario), E);
    throw;
  }
}

TResultadoImpressao ImprimirFichas(const TOpcoesImpressao& AOpcoes, std::FILE* AProgresso) {
#if !defined(NHOST_HAS_PDF)
  if (AOpcoes.Formato != "json") throw Exception(SemPdf);
#endif
  if (!fs::exists(PathFromUtf8(AOpcoes.Banco))) throw Exception("banco de dados não encontrado: " + AOpcoes.Banco);
  const fs::path Fontes = PathFromUtf8(AOpcoes.PastaFontes);
  const std::string CaminhoDefinicao =
      AOpcoes.Definicao.empty() ? Utf8FromPath(Fontes / "reports" / "FichaRegPaisagem.report.json") : AOpcoes.Definicao;

  // The plug-in first: a bad library is reported before anything else is touched.
  TPlugin Plugin(AOpcoes.Plugin);

  auto Conexao = TConexao::AbrirSQLite(AOpcoes.Banco, false);
  // The run only reads: the set-up tables need not be held for every selected employee at once.
  Conexao->SetServirEmPasso(true);
  Conexao->Scripts().CarregarPasta(Utf8FromPath(Fontes / "db" / "scripts"));

  std::unique_ptr<std::ofstream> ArquivoTrace;
  std::unique_ptr<TTrace> Trace;
  if (!AOpcoes.Trace.empty()) {
    ArquivoTrace = std::make_unique<std::ofstream>(PathFromUtf8(AOpcoes.Trace), std::ios::binary | std::ios::trunc);
    if (!*ArquivoTrace) throw Exception("não foi possível criar o arquivo de rastro " + AOpcoes.Trace);
    Trace = std::make_unique<TTrace>(ArquivoTrace.get(), false);
  }

  const TDefinicaoRelatorio Definicao = CarregarDefinicao(CaminhoDefinicao);
  TnrwReport Relatorio;
  CriarParametros(Definicao, Relatorio.GetParams());
  for (const auto& [Nome, Valor] : AOpcoes.Parametros) {
    if (Relatorio.GetParams().ParamUnCheck(Nome) == nullptr)
      throw Exception("o relatório não tem o parâmetro " + Nome);
    Relatorio.GetParams().SetValues(Nome, Valor);
  }

  TConexaoAtiva Ativa(*Conexao);
  std::unique_ptr<TDataSet> Funcionarios = AbrirConsultaPrincipal(Definicao, Relatorio.GetParams(), *Conexao);
  Relatorio.SetDataSet(Funcionarios.get());
  // The trace holds the plug-in's calls only, so it starts after the host's own main query.
  Conexao->SetTrace(Trace.get());

  const TLayout Layout = CarregarLayoutDefinicao(Definicao);
#if defined(NHOST_HAS_PDF)
  std::unique_ptr<TPdfWriter> Pdf;
#else
  // A PDF writer for this platform would be one more page sink here (README, "Windows").
  std::unique_ptr<TPageSink> Pdf;
#endif
  std::unique_ptr<TArquivoModelo> ArquivoJson;
  std::unique_ptr<TPageModelJson> Json;
  TPageSink* Sink;
  if (AOpcoes.Formato == "json") {
    ArquivoJson = std::make_unique<TArquivoModelo>(AOpcoes.Saida);
    Json = std::make_unique<TPageModelJson>(ArquivoJson->Fluxo());
    Sink = Json.get();
  } else {
#if defined(NHOST_HAS_PDF)
    Pdf = std::make_unique<TPdfWriter>(AOpcoes.Saida, Definicao.Titulo, Definicao.Autor);
#endif
    Sink = Pdf.get();
  }
  TLayoutPageEngine Motor(Layout, *Sink);
  Relatorio.SetEngine(&Motor);
  Relatorio.SetTrace(Trace.get());

  TProgresso Progresso(AProgresso);
  Progresso.PararEm = AOpcoes.PararEm;
  Progresso.InstalarInterrupcao();
  Relatorio.OnProgress = [&Progresso, Fd = AOpcoes.DescritorProgresso](int AFeitos, int ATotal) {
    if (Fd >= 0) EnviarProgresso(Fd, AFeitos, ATotal);
    return Progresso.Atualizar(AFeitos, ATotal);
  };

  Plugin.Imprimir(Relatorio);
  Motor.Finish(&Relatorio);
  if (Pdf) {
#if defined(NHOST_HAS_PDF)
    Pdf->Commit();
#endif
  } else {
    Json->Flush();
    ArquivoJson->Concluir();
  }
  Progresso.Finalizar();

  TResultadoImpressao R;
  R.Impressos = Progresso.Feitos();
  R.Total = Funcionarios->RecordCount();
  R.Paginas = Motor.PageCount();
  R.Interrompido = Progresso.Interrompido();
  R.Preparados = Conexao->Estatisticas().Preparados;
  R.Executados = Conexao->Estatisticas().Executados;
  return R;
}

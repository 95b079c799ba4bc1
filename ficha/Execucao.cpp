// The print: everything the run owns is scoped here, so a failure anywhere drops the output file.
#include "Execucao.h"
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include "Paralelo.h"
#include "Plugin.h"
#include "Progresso.h"
#include "host/dados/Conexao.h"
#include "host/dados/CopiaBanco.h"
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
#include "Saidas.h"
#include "host/rtl/ArquivoSaida.h"
#include "host/rtl/Platform.h"
#include "host/rtl/SysUtils.h"

namespace fs = std::filesystem;

namespace {
std::string LerArquivo(const std::string& ACaminho) {
  std::ifstream Arq(PathFromUtf8(ACaminho), std::ios::binary);
  if (!Arq) throw Exception("Não foi possível ler \"" + ACaminho + "\": " + MotivoDoSistema(errno));
  std::ostringstream S;
  S << Arq.rdbuf();
  return S.str();
}

}  // namespace

void CriarBancoDemo(const std::string& ACaminho, const std::string& ASchema, int AFuncionarios, unsigned ASemente) {
  if (fs::exists(PathFromUtf8(ACaminho))) throw Exception("o arquivo " + ACaminho + " já existe; escolha outro nome");
  const std::string Schema = LerArquivo(ASchema);
  // SQLite writes the temporary file itself; it and its journal go away on an error or a signal.
  TArquivoSaida Saida(ACaminho, TArquivoSaida::TModo::SoNome);
  Saida.AdicionarCompanheiro(Saida.Caminho() + "-journal");
  try {
    {
      auto Conexao = TConexao::AbrirSQLite(Saida.Caminho(), true);
      GerarBancoDemo(*Conexao, Schema, AFuncionarios, ASemente);
    }
    Saida.Concluir();
  } catch (const EInOutError&) {
    throw;
  } catch (const Exception& E) {
    throw Exception("Não foi possível criar o banco de demonstração \"" + ACaminho + "\": " + E.Message());
  }
}

void CriarBancoDemoPostgres(const std::string& AConexao, const std::string& ASchema, int AFuncionarios,
                            unsigned ASemente, bool ASubstituir) {
  const std::string Schema = LerArquivo(ASchema);
  const std::vector<std::string> Tabelas = TabelasDoSchema(Schema);
  auto Destino = AbrirBackendPostgres(AConexao);
  // Refused before anything is generated or written: someone's payroll may live there.
  std::vector<std::string> Existentes;
  for (const std::string& T : Tabelas)
    if (Destino->HasTable(T)) Existentes.push_back(T);
  if (!Existentes.empty() && !ASubstituir)
    throw Exception("o banco PostgreSQL já tem as tabelas da folha (" + Existentes.front() +
                    (Existentes.size() > 1 ? ", ..." : "") + "); use --substituir para recriá-las");
  // The generator writes SQLite; its tables then go over in one transaction, all or nothing.
  auto Origem = TConexao::AbrirSQLite(":memory:", true);
  GerarBancoDemo(*Origem, Schema, AFuncionarios, ASemente);
  Destino->Begin();
  try {
    for (auto T = Existentes.rbegin(); T != Existentes.rend(); ++T)
      Destino->ExecuteScript("DROP TABLE IF EXISTS " + *T + " CASCADE");
    Destino->ExecuteScript(Schema);
    CopiarTabelas(Origem->Backend(), *Destino, Tabelas);
    // The planner's statistics, so the first print does not run on guesses.
    Destino->ExecuteScript("ANALYZE");
    Destino->Commit();
  } catch (...) {
    try {
      Destino->Rollback();
    } catch (const std::exception&) {
      // The connection is gone: the server drops the transaction by itself.
    }
    throw;
  }
}

TResultadoImpressao ImprimirFichas(const TOpcoesImpressao& AOpcoes, std::FILE* AProgresso) {
#if !defined(NHOST_HAS_PDF)
  if (AOpcoes.Formato != "json") throw Exception(SemPdf);
#endif
  const bool Servidor = EhConexaoPostgres(AOpcoes.Banco);
  if (!Servidor && !fs::exists(PathFromUtf8(AOpcoes.Banco)))
    throw Exception("banco de dados não encontrado: " + AOpcoes.Banco);
  const fs::path Fontes = PathFromUtf8(AOpcoes.PastaFontes);
  const std::string CaminhoDefinicao =
      AOpcoes.Definicao.empty() ? Utf8FromPath(Fontes / "reports" / "FichaRegPaisagem.report.json") : AOpcoes.Definicao;

  // The plug-in first: a bad library is reported before anything else is touched.
  TPlugin Plugin(AOpcoes.Plugin);

  const TDefinicaoRelatorio Definicao = CarregarDefinicao(CaminhoDefinicao);
  // Before anything is written: an output that is an input, or two outputs that are one file,
  // would destroy the database or lose one of them.
  VerificarSaidas({{"-o", AOpcoes.Saida}, {"--trace", AOpcoes.Trace}},
                  {{"--db", Servidor ? std::string() : AOpcoes.Banco},
                   {"--relatorio", CaminhoDefinicao},
                   {"o layout", Definicao.ArquivoLayout},
                   {"--plugin", AOpcoes.Plugin}});

  auto Conexao = TConexao::Abrir(AOpcoes.Banco, false, true);
  // One snapshot for the whole print: a payroll calculation committing meanwhile never splits a record.
  if (Servidor) Conexao->Backend().BeginSnapshot();
  // The run only reads: the set-up tables need not be held for every selected employee at once.
  Conexao->SetServirEmPasso(true);
  Conexao->Scripts().CarregarPasta(Utf8FromPath(Fontes / "db" / "scripts"));
  DefinirAvisoDeDados([AProgresso](const std::string& AAviso) { std::fprintf(AProgresso, "ficha: aviso: %s\n", AAviso.c_str()); });
  struct TSemAviso {
    ~TSemAviso() { DefinirAvisoDeDados(nullptr); }
  } SemAviso;

  TnrwReport Relatorio;
  CriarParametros(Definicao, Relatorio.GetParams());
  for (const auto& [Nome, Valor] : AOpcoes.Parametros) {
    if (Relatorio.GetParams().ParamUnCheck(Nome) == nullptr)
      throw Exception("o relatório não tem o parâmetro " + Citar(Nome));
    Relatorio.GetParams().SetValues(Nome, Valor);
  }

  TConexaoAtiva Ativa(*Conexao);
  const TFaixaOrdem Fatia = AOpcoes.Fatia.empty() ? TFaixaOrdem{} : LerFatia(AOpcoes.Fatia);
  std::unique_ptr<TDataSet> Funcionarios =
      AbrirConsultaPrincipal(Definicao, Relatorio.GetParams(), *Conexao, AOpcoes.Fatia.empty() ? nullptr : &Fatia);
  // A document of page headers only would look like a print; nothing is written instead.
  if (Funcionarios->RecordCount() == 0) throw Exception("nenhum funcionário selecionado: nada a imprimir");
  Relatorio.SetDataSet(Funcionarios.get());

  std::unique_ptr<TArquivoSaida> ArquivoTrace;
  std::unique_ptr<TTrace> Trace;
  if (!AOpcoes.Trace.empty()) {
    ArquivoTrace = std::make_unique<TArquivoSaida>(AOpcoes.Trace);
    Trace = std::make_unique<TTrace>(&ArquivoTrace->Fluxo(), false);
  }
  // The trace holds the plug-in's calls only, so it starts after the host's own main query.
  Conexao->SetTrace(Trace.get());

  TLayout Layout = CarregarLayoutDefinicao(Definicao);
  if (AOpcoes.SemFolhaContinua) RetirarFolhaContinua(Layout);
#if defined(NHOST_HAS_PDF)
  std::unique_ptr<TPdfWriter> Pdf;
#else
  // A PDF writer for this platform would be one more page sink here (README, "Windows").
  std::unique_ptr<TPageSink> Pdf;
#endif
  std::unique_ptr<TArquivoSaida> ArquivoJson;
  std::unique_ptr<TPageModelJson> Json;
  TPageSink* Sink;
  if (AOpcoes.Formato == "json") {
    ArquivoJson = std::make_unique<TArquivoSaida>(AOpcoes.Saida);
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

  try {
    Plugin.Imprimir(Relatorio);
    Motor.Finish(&Relatorio);
  } catch (const Exception&) {
    // The page model stops the run at its first failed write; the file says why.
    if (ArquivoJson) ArquivoJson->LancarSeFalhou();
    if (ArquivoTrace) ArquivoTrace->LancarSeFalhou();
    throw;
  }
  // Ended before the output is put in place: a server lost at the very end still leaves no file.
  if (Servidor) Conexao->Backend().Commit();
  // The trace is complete and on disk before the document takes its name: a run that fails
  // keeps neither.
  if (ArquivoTrace) ArquivoTrace->Fechar();
  if (Pdf) {
#if defined(NHOST_HAS_PDF)
    Pdf->Commit();
#endif
  } else {
    // Concluir flushes and names the file and the reason of any failed write.
    ArquivoJson->Concluir();
  }
  if (ArquivoTrace) ArquivoTrace->Concluir();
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

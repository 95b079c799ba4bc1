// The parent of a split run owns nothing of the print itself: it reads the order's keys once,
// starts the children, watches their pipes and joins what they wrote. Children are this program
// run again with a hidden slice option, so each slice is one ordinary call of the plug-in.
#include "Paralelo.h"
#include <unistd.h>
#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#endif
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>
#include "JuntarPdf.h"
#include "Plugin.h"
#include "Progresso.h"
#include "Saidas.h"
#include "host/dados/Conexao.h"
#include "host/report/Report.h"
#include "host/rtl/ArquivoSaida.h"
#include "host/rtl/SysUtils.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

json ParaJson(const Variant& AValor) {
  if (AValor.Kind() == Variant::TKind::Integer) return AValor.AsInteger();
  return AValor.AsString();
}

}  // namespace

#ifndef _WIN32
namespace {

using TChave = std::vector<Variant>;

std::string ChaveTexto(const TChave& AChave) {
  std::string S = "(";
  for (std::size_t I = 0; I < AChave.size(); ++I) S += (I ? ", " : "") + AChave[I].AsString();
  return S + ")";
}

bool MesmaChave(const TChave& A, const TChave& B) {
  for (std::size_t I = 0; I < A.size(); ++I)
    if (A[I].Kind() != B[I].Kind() || A[I].AsString() != B[I].AsString()) return false;
  return true;
}

// The employees in the order of the main query, each by the values of the order's columns. Empty
// when a key is not an integer or a text (it could not travel to a child exactly).
struct TSelecao {
  std::vector<std::string> Colunas;
  std::vector<TChave> Chaves;
  bool Divisivel = false;
};

TSelecao LerSelecao(const TOpcoesImpressao& AOpcoes) {
  TSelecao S;
  if (!fs::exists(AOpcoes.Banco)) throw Exception("banco de dados não encontrado: " + AOpcoes.Banco);
  const fs::path Fontes(AOpcoes.PastaFontes);
  const std::string CaminhoDefinicao =
      AOpcoes.Definicao.empty() ? (Fontes / "reports" / "FichaRegPaisagem.report.json").string() : AOpcoes.Definicao;
  const TDefinicaoRelatorio Definicao = CarregarDefinicao(CaminhoDefinicao);
  // The children write into a folder of their own: only the parent can see that an output is an
  // input or the other output, and it must say so before anything is printed.
  VerificarSaidas({{"-o", AOpcoes.Saida}, {"--trace", AOpcoes.Trace}},
                  {{"--db", AOpcoes.Banco}, {"--relatorio", CaminhoDefinicao}, {"o layout", Definicao.ArquivoLayout},
                   {"--plugin", AOpcoes.Plugin}});
  S.Colunas = ColunasDaOrdem(Definicao);
  if (S.Colunas.empty()) return S;
  auto Conexao = TConexao::AbrirSQLite(AOpcoes.Banco, false, true);
  Conexao->Scripts().CarregarPasta((Fontes / "db" / "scripts").string());
  TnrwReport Relatorio;
  CriarParametros(Definicao, Relatorio.GetParams());
  for (const auto& [Nome, Valor] : AOpcoes.Parametros) {
    if (Relatorio.GetParams().ParamUnCheck(Nome) == nullptr) throw Exception("o relatório não tem o parâmetro " + Nome);
    Relatorio.GetParams().SetValues(Nome, Valor);
  }
  TConexaoAtiva Ativa(*Conexao);
  std::unique_ptr<TDataSet> Dados = AbrirConsultaPrincipal(Definicao, Relatorio.GetParams(), *Conexao);
  std::vector<TField*> Campos;
  for (const std::string& Coluna : S.Colunas) {
    const auto Ponto = Coluna.rfind('.');
    TField* Campo = Dados->FindField(Ponto == std::string::npos ? Coluna : Coluna.substr(Ponto + 1));
    if (Campo == nullptr) return S;
    Campos.push_back(Campo);
  }
  S.Chaves.reserve(static_cast<std::size_t>(Dados->RecordCount()));
  for (; !Dados->Eof(); Dados->Next()) {
    TChave Chave;
    for (TField* Campo : Campos) {
      Variant V = Campo->Value();
      if (V.Kind() != Variant::TKind::Integer && V.Kind() != Variant::TKind::Text) return S;
      Chave.push_back(std::move(V));
    }
    S.Chaves.push_back(std::move(Chave));
  }
  S.Divisivel = true;
  return S;
}

// Equal shares of records: the demo's and real companies' records differ in length, but over
// thousands of them each share's pages come close to equal. A cut never falls between two rows
// of the same key, which the range of a slice could not tell apart.
std::vector<int> Cortes(const std::vector<TChave>& AChaves, int AProcessos) {
  const int N = static_cast<int>(AChaves.size());
  std::vector<int> C{0};
  for (int I = 1; I < AProcessos; ++I) {
    int Corte = static_cast<int>(static_cast<long long>(N) * I / AProcessos);
    while (Corte < N && Corte > 0 && MesmaChave(AChaves[static_cast<std::size_t>(Corte)], AChaves[static_cast<std::size_t>(Corte - 1)]))
      ++Corte;
    if (Corte > C.back() && Corte < N) C.push_back(Corte);
  }
  C.push_back(N);
  return C;
}

struct TFilho {
  pid_t Pid = -1;
  int FdProgresso = -1, FdErro = -1;
  int Inicio = 0, Fim = 0;  // ordinals of the main query, [Inicio, Fim)
  int Feitos = 0;
  std::string BufProgresso, Erro;
  std::string Saida, Trace;
  int Status = 0;
  long MemoriaKb = 0;
  double Segundos = 0;  // from its start to its end
  std::chrono::steady_clock::time_point Partida;
  bool Terminado = false;
  bool Avisado = false;  // the stop request was sent
};

// The children left running when the parent leaves by an exception are stopped and reaped, and
// the slices' files removed.
struct TFilhos {
  std::vector<TFilho> Lista;
  fs::path Pasta;
  ~TFilhos() {
    for (TFilho& F : Lista) {
      if (F.FdProgresso >= 0) close(F.FdProgresso);
      if (F.FdErro >= 0) close(F.FdErro);
      if (!F.Terminado && F.Pid > 0) {
        kill(F.Pid, SIGTERM);
        waitpid(F.Pid, nullptr, 0);
      }
    }
    std::error_code E;
    if (!Pasta.empty()) fs::remove_all(Pasta, E);
  }
};

std::string Programa() {
  std::error_code E;
  fs::path P = fs::read_symlink("/proc/self/exe", E);
  if (E) throw Exception("não foi possível localizar o próprio programa para iniciar os processos");
  return P.string();
}

void Iniciar(TFilho& AFilho, const std::vector<std::string>& AArgs) {
  int Progresso[2], Erro[2];
  if (pipe2(Progresso, O_CLOEXEC) != 0) throw Exception(std::string("pipe: ") + std::strerror(errno));
  if (pipe2(Erro, O_CLOEXEC) != 0) {
    close(Progresso[0]);
    close(Progresso[1]);
    throw Exception(std::string("pipe: ") + std::strerror(errno));
  }
  std::vector<char*> Argv;
  for (const std::string& A : AArgs) Argv.push_back(const_cast<char*>(A.c_str()));
  Argv.push_back(nullptr);
  const pid_t Pai = getpid();
  const pid_t Pid = fork();
  if (Pid < 0) {
    for (int Fd : {Progresso[0], Progresso[1], Erro[0], Erro[1]}) close(Fd);
    throw Exception(std::string("não foi possível iniciar um processo: ") + std::strerror(errno));
  }
  if (Pid == 0) {
    // Only async-signal-safe calls until exec. A child outliving its parent would print for no one.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != Pai) _exit(127);
    const int Nulo = open("/dev/null", O_RDONLY);
    if (Nulo >= 0) dup2(Nulo, 0);
    if (Progresso[1] == 3) {
      fcntl(3, F_SETFD, 0);
    } else {
      dup2(Progresso[1], 3);
    }
    dup2(Erro[1], 2);
    execv(Argv[0], Argv.data());
    _exit(127);
  }
  close(Progresso[1]);
  close(Erro[1]);
  fcntl(Progresso[0], F_SETFL, O_NONBLOCK);
  fcntl(Erro[0], F_SETFL, O_NONBLOCK);
  AFilho.Pid = Pid;
  AFilho.FdProgresso = Progresso[0];
  AFilho.FdErro = Erro[0];
}

// Reads what is there; false at the end of the pipe.
bool Ler(int AFd, std::string& ABuffer) {
  char Bloco[4096];
  for (;;) {
    const ssize_t N = read(AFd, Bloco, sizeof Bloco);
    if (N > 0) {
      ABuffer.append(Bloco, static_cast<std::size_t>(N));
      if (N < static_cast<ssize_t>(sizeof Bloco)) return true;
      continue;
    }
    if (N < 0 && errno == EINTR) continue;
    return N < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

void LerProgresso(TFilho& AFilho) {
  std::size_t Fim;
  while ((Fim = AFilho.BufProgresso.find('\n')) != std::string::npos) {
    const std::string Linha = AFilho.BufProgresso.substr(0, Fim);
    AFilho.BufProgresso.erase(0, Fim + 1);
    int Feitos = 0, Total = 0;
    if (std::sscanf(Linha.c_str(), "progress %d %d", &Feitos, &Total) == 2) AFilho.Feitos = Feitos;
  }
}

// The child's own error line, without the program's prefix; else its last line.
std::string ErroDoFilho(const TFilho& AFilho) {
  std::istringstream S(AFilho.Erro);
  std::string Linha, Ultima, Erro;
  while (std::getline(S, Linha)) {
    if (Linha.empty()) continue;
    Ultima = Linha;
    if (Linha.rfind("ficha: erro: ", 0) == 0) Erro = Linha.substr(13);
  }
  if (!Erro.empty()) return Erro;
  if (WIFSIGNALED(AFilho.Status)) return std::string("o processo terminou pelo sinal ") + strsignal(WTERMSIG(AFilho.Status));
  if (WIFEXITED(AFilho.Status) && WEXITSTATUS(AFilho.Status) == 127 && Ultima.empty())
    return "não foi possível executar o programa no processo filho";
  return Ultima.empty() ? "o processo terminou com o código " + std::to_string(WEXITSTATUS(AFilho.Status)) : Ultima;
}

bool Interrompido(const TFilho& AFilho) {
  return (WIFEXITED(AFilho.Status) && WEXITSTATUS(AFilho.Status) == 130) ||
         (WIFSIGNALED(AFilho.Status) && (WTERMSIG(AFilho.Status) == SIGINT) && AFilho.Avisado);
}

bool Falhou(const TFilho& AFilho) {
  return !(WIFEXITED(AFilho.Status) && WEXITSTATUS(AFilho.Status) == 0) && !Interrompido(AFilho);
}

}  // namespace
#endif

int ProcessosPadrao() {
#ifdef _WIN32
  return 1;  // no child processes there: every run is one process
#else
  const long N = sysconf(_SC_NPROCESSORS_ONLN);
  return N > 0 ? static_cast<int>(N) : 1;
#endif
}

std::string EscreverFatia(const TFaixaOrdem& AFaixa) {
  json De = json::array(), Ate = json::array();
  for (const Variant& V : AFaixa.De) De.push_back(ParaJson(V));
  for (const Variant& V : AFaixa.Ate) Ate.push_back(ParaJson(V));
  return json{{"de", De}, {"ate", Ate}}.dump();
}

TFaixaOrdem LerFatia(const std::string& ATexto) {
  const json J = json::parse(ATexto, nullptr, false);
  auto Valores = [&](const char* AChave) {
    std::vector<Variant> R;
    if (!J.is_object() || !J.contains(AChave) || !J[AChave].is_array()) throw EConvertError("faixa inválida: " + ATexto);
    for (const json& V : J[AChave]) {
      if (V.is_number_integer()) {
        R.emplace_back(V.get<std::int64_t>());
      } else if (V.is_string()) {
        R.emplace_back(V.get<std::string>());
      } else {
        throw EConvertError("faixa inválida: " + ATexto);
      }
    }
    return R;
  };
  TFaixaOrdem F;
  F.De = Valores("de");
  F.Ate = Valores("ate");
  return F;
}

void RetirarFolhaContinua(TLayout& ALayout) {
  auto Retirar = [](TLayoutBand& ABanda) {
    std::erase_if(ABanda.Elements, [](const TLayoutElement& E) { return E.Source == TFieldSource::PageNumber; });
  };
  Retirar(ALayout.PageHeader);
  Retirar(ALayout.PageFooter);
  for (auto& [Secao, Banda] : ALayout.Sections) Retirar(Banda);
}

#ifdef _WIN32
TResultadoImpressao ImprimirEmParalelo(const TOpcoesImpressao& AOpcoes, int, std::FILE* AProgresso) {
  return ImprimirFichas(AOpcoes, AProgresso);
}
#else
TResultadoImpressao ImprimirEmParalelo(const TOpcoesImpressao& AOpcoes, int AProcessos, std::FILE* AProgresso) {
  const auto Inicio = std::chrono::steady_clock::now();
  // A library that is no plug-in is said once, before any process starts.
  { TPlugin Plugin(AOpcoes.Plugin); }
  TSelecao Selecao = LerSelecao(AOpcoes);
  const int Total = static_cast<int>(Selecao.Chaves.size());
  if (!Selecao.Divisivel || AProcessos <= 1 || Total <= 1) return ImprimirFichas(AOpcoes, AProgresso);
  const std::vector<int> C = Cortes(Selecao.Chaves, std::min(AProcessos, Total));
  if (C.size() <= 2) return ImprimirFichas(AOpcoes, AProgresso);

  TFilhos Filhos;
  {
    const fs::path Tmp = fs::temp_directory_path() / "ficha-partes-XXXXXX";
    std::string Caminho = Tmp.string();
    if (mkdtemp(Caminho.data()) == nullptr) throw Exception(std::string("não foi possível criar a pasta temporária: ") + std::strerror(errno));
    Filhos.Pasta = Caminho;
  }
  const std::string Exe = Programa();
  const std::string Extensao = AOpcoes.Formato == "json" ? ".jsonl" : ".pdf";
  for (std::size_t I = 0; I + 1 < C.size(); ++I) {
    TFilho F;
    F.Inicio = C[I];
    F.Fim = C[I + 1];
    F.Saida = (Filhos.Pasta / ("parte" + std::to_string(I) + Extensao)).string();
    if (!AOpcoes.Trace.empty()) F.Trace = (Filhos.Pasta / ("parte" + std::to_string(I) + ".trace.jsonl")).string();
    Filhos.Lista.push_back(std::move(F));
  }
  for (TFilho& F : Filhos.Lista) {
    TFaixaOrdem Faixa{Selecao.Chaves[static_cast<std::size_t>(F.Inicio)], Selecao.Chaves[static_cast<std::size_t>(F.Fim - 1)]};
    std::vector<std::string> Args{Exe, "--processos", "1", "--db", AOpcoes.Banco, "--plugin", AOpcoes.Plugin,
                                  "--format", AOpcoes.Formato, "-o", F.Saida, "--progress-fd", "3",
                                  "--fatia", EscreverFatia(Faixa), "--sem-folha-continua", "--estatisticas"};
    if (!AOpcoes.Definicao.empty()) Args.insert(Args.end(), {"--relatorio", AOpcoes.Definicao});
    if (!F.Trace.empty()) Args.insert(Args.end(), {"--trace", F.Trace});
    for (const auto& [Nome, Valor] : AOpcoes.Parametros) Args.insert(Args.end(), {"--param", Nome + "=" + Valor});
    F.Partida = std::chrono::steady_clock::now();
    Iniciar(F, Args);
  }

  // The PDF parts are joined as the children end, so most of the join runs beside the print.
  std::unique_ptr<TJuncaoPdf> Juncao;
  if (AOpcoes.Formato != "json") Juncao = std::make_unique<TJuncaoPdf>(static_cast<int>(Filhos.Lista.size()));
  std::chrono::steady_clock::time_point UltimoFim = Inicio;

  TProgresso Progresso(AProgresso);
  Progresso.PararEm = AOpcoes.PararEm;
  Progresso.InstalarInterrupcao();
  bool Parar = false;
  int Anunciados = 0;
  const TFilho* PrimeiraFalha = nullptr;
  for (;;) {
    std::vector<pollfd> Fds;
    std::vector<std::pair<TFilho*, bool>> Donos;  // the child, and whether it is its progress pipe
    for (TFilho& F : Filhos.Lista) {
      if (F.FdProgresso >= 0) {
        Fds.push_back({F.FdProgresso, POLLIN, 0});
        Donos.emplace_back(&F, true);
      }
      if (F.FdErro >= 0) {
        Fds.push_back({F.FdErro, POLLIN, 0});
        Donos.emplace_back(&F, false);
      }
    }
    if (Fds.empty()) break;
    const int Prontos = poll(Fds.data(), Fds.size(), 100);
    if (Prontos < 0 && errno != EINTR) throw Exception(std::string("poll: ") + std::strerror(errno));
    for (std::size_t I = 0; Prontos > 0 && I < Fds.size(); ++I) {
      if (Fds[I].revents == 0) continue;
      auto [F, EhProgresso] = Donos[I];
      int& Fd = EhProgresso ? F->FdProgresso : F->FdErro;
      if (!Ler(Fd, EhProgresso ? F->BufProgresso : F->Erro)) {
        close(Fd);
        Fd = -1;
      }
      if (EhProgresso) LerProgresso(*F);
    }
    // A child whose pipes are both closed has ended (or closed them on its way out).
    for (std::size_t I = 0; I < Filhos.Lista.size(); ++I) {
      TFilho& F = Filhos.Lista[I];
      if (F.Terminado || F.FdProgresso >= 0 || F.FdErro >= 0) continue;
      rusage Uso{};
      while (wait4(F.Pid, &F.Status, 0, &Uso) < 0 && errno == EINTR) {
      }
      F.Terminado = true;
      F.MemoriaKb = Uso.ru_maxrss;
      UltimoFim = std::chrono::steady_clock::now();
      F.Segundos = std::chrono::duration<double>(UltimoFim - F.Partida).count();
      if (WIFEXITED(F.Status) && WEXITSTATUS(F.Status) == 0) F.Feitos = F.Fim - F.Inicio;
      if (PrimeiraFalha == nullptr && Falhou(F)) PrimeiraFalha = &F;
      if (PrimeiraFalha == nullptr && Juncao) Juncao->Adicionar(static_cast<int>(I), F.Feitos > 0 ? F.Saida : "");
    }
    int Feitos = 0;
    for (const TFilho& F : Filhos.Lista) Feitos += F.Feitos;
    if (AOpcoes.DescritorProgresso >= 0 && Feitos != Anunciados)
      EnviarProgresso(AOpcoes.DescritorProgresso, Anunciados = Feitos, Total);
    if (Progresso.Atualizar(Feitos, Total)) Parar = true;
    if (Parar || PrimeiraFalha != nullptr) {
      for (TFilho& F : Filhos.Lista) {
        if (F.Terminado || F.Avisado) continue;
        F.Avisado = true;
        kill(F.Pid, SIGINT);
      }
    }
  }
  if (PrimeiraFalha != nullptr) {
    const TFilho& F = *PrimeiraFalha;
    throw Exception(ErroDoFilho(F) + " (na parte das fichas " + std::to_string(F.Inicio + 1) + " a " +
                    std::to_string(F.Fim) + ")");
  }

  // The children's warnings about the data (a name repaired, a date read as empty), in the
  // order of the slices; a warning's row is counted within its slice's datasets, so the slice is
  // named as the error names it.
  for (const TFilho& F : Filhos.Lista) {
    std::istringstream S(F.Erro);
    for (std::string Linha; std::getline(S, Linha);)
      if (Linha.rfind("ficha: aviso: ", 0) == 0)
        std::fprintf(AProgresso, "%s (na parte das fichas %d a %d)\n", Linha.c_str(), F.Inicio + 1, F.Fim);
  }

  // Children done: what each printed is its first Feitos records.
  TResultadoImpressao R;
  R.Total = Total;
  std::vector<std::string> Partes, Traces;
  std::vector<int> Antes;
  std::string Faltam;
  int FaltaInicio = -1;
  auto FecharFalta = [&](int AFim) {
    if (FaltaInicio < 0) return;
    const std::string De = ChaveTexto(Selecao.Chaves[static_cast<std::size_t>(FaltaInicio)]);
    Faltam += std::string(Faltam.empty() ? "" : "; ") +
              (FaltaInicio + 1 == AFim ? std::to_string(AFim) + " " + De
                                       : std::to_string(FaltaInicio + 1) + " a " + std::to_string(AFim) + " " + De + " a " +
                                             ChaveTexto(Selecao.Chaves[static_cast<std::size_t>(AFim - 1)]));
    FaltaInicio = -1;
  };
  for (TFilho& F : Filhos.Lista) {
    if (F.Feitos > 0) {
      FecharFalta(F.Inicio);
      Partes.push_back(F.Saida);
      if (!F.Trace.empty()) Traces.push_back(F.Trace);
      Antes.push_back(F.Inicio);
    }
    R.Impressos += F.Feitos;
    if (F.Feitos < F.Fim - F.Inicio && FaltaInicio < 0) FaltaInicio = F.Inicio + F.Feitos;
    // The child's own counts of statements, read from its statistics line.
    std::istringstream S(F.Erro);
    for (std::string Linha; std::getline(S, Linha);) {
      long Prep = 0, Exec = 0;
      int Fichas = 0, Pag = 0;
      if (std::sscanf(Linha.c_str(), "estatisticas: fichas=%d paginas=%d preparados=%ld executados=%ld", &Fichas, &Pag,
                      &Prep, &Exec) == 4) {
        R.Preparados += Prep;
        R.Executados += Exec;
      }
    }
  }
  FecharFalta(Total);
  R.Interrompido = R.Impressos < Total;

  if (!Partes.empty()) {
    // As one process does: the trace complete and on disk before the document takes its name, and
    // a join that fails leaves neither.
    std::unique_ptr<TArquivoSaida> ArquivoTrace;
    if (!AOpcoes.Trace.empty()) ArquivoTrace = std::make_unique<TArquivoSaida>(AOpcoes.Trace);
    TArquivoSaida Arquivo(AOpcoes.Saida);
    R.Paginas = Juncao ? Juncao->Gravar(Arquivo.Fluxo()) : JuntarModeloJson(Partes, Antes, Arquivo.Fluxo());
    Arquivo.LancarSeFalhou();
    if (ArquivoTrace) {
      JuntarTrace(Traces, Antes, Total, ArquivoTrace->Fluxo());
      ArquivoTrace->Fechar();
    }
    Arquivo.Concluir();
    if (ArquivoTrace) ArquivoTrace->Concluir();
  }
  const auto Fim = std::chrono::steady_clock::now();
  Progresso.Finalizar();

  rusage Proprio{};
  getrusage(RUSAGE_SELF, &Proprio);
  std::ostringstream D;
  D.setf(std::ios::fixed);
  D.precision(2);
  D << "processos=" << Filhos.Lista.size() << " total=" << std::chrono::duration<double>(Fim - Inicio).count()
    << "s juntar=" << std::chrono::duration<double>(Fim - UltimoFim).count()
    << "s copia=" << (Juncao ? Juncao->SegundosCopiando() : 0.0) << "s memoria_pai=" << Proprio.ru_maxrss / 1024
    << "MB memoria_filhos=";
  for (std::size_t I = 0; I < Filhos.Lista.size(); ++I) D << (I ? "," : "") << Filhos.Lista[I].MemoriaKb / 1024;
  D << "MB tempos_filhos=";
  D.precision(1);
  for (std::size_t I = 0; I < Filhos.Lista.size(); ++I) D << (I ? "," : "") << Filhos.Lista[I].Segundos;
  D << "s";
  R.Detalhes = D.str();
  if (R.Interrompido) {
    const std::string Colunas = [&] {
      std::string S;
      for (const std::string& Col : Selecao.Colunas) S += (S.empty() ? "" : ", ") + Col;
      return S;
    }();
    R.Mensagem = "Impressão interrompida: " + std::to_string(R.Impressos) + " de " + std::to_string(Total) +
                 " fichas impressas; faltam as fichas " + Faltam + ", pela ordem (" + Colunas + "); " +
                 (Partes.empty() ? "nenhum arquivo foi gravado." : "o arquivo " + AOpcoes.Saida + " está incompleto (parcial).");
  }
  return R;
}
#endif

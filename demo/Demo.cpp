// Demo payroll database: code tables, four companies with their establishments, positions and
// schedules, then one contract after another with every history the registration record prints.
// The facts (minimum wage, inflation, census shares, occupations, cities) are in Tabelas.cpp; the
// rules of labour law that shape the histories are stated where they are applied. Index rules
// (every n-th employee) guarantee the rare cases even for a few dozen employees.
#include "Demo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Calendario.h"
#include "Documentos.h"
#include "Tabelas.h"
#include "host/dados/Backend.h"
#include "host/rtl/DateUtils.h"
#include "host/rtl/SysUtils.h"

using namespace demo;

namespace {

// ---------------------------------------------------------------------------------------------
// Deterministic draws. The standard distributions differ between libraries, so only the engine's
// raw output is used.
// ---------------------------------------------------------------------------------------------

// Every draw is a statement of its own or an item of a braced list: the order in which function
// arguments are evaluated is unspecified, and the same seed must give the same rows everywhere.
class TSorteio {
 public:
  explicit TSorteio(unsigned ASemente) : FMt(ASemente) {}

  // A whole number in [A, B], without modulo bias.
  int Entre(int A, int B) {
    if (B <= A) return A;
    const std::uint64_t LFaixa = static_cast<std::uint64_t>(static_cast<std::int64_t>(B) - A) + 1;
    const std::uint64_t LLimite = (std::uint64_t(1) << 32) / LFaixa * LFaixa;
    std::uint64_t LValor;
    do LValor = static_cast<std::uint32_t>(FMt()); while (LValor >= LLimite);
    return A + static_cast<int>(LValor % LFaixa);
  }
  bool Chance(int APorCento) { return Entre(0, 99) < APorCento; }
  int DataEntre(int AAnoDe, int AAnoAte) {
    const int LAno = Entre(AAnoDe, AAnoAte);
    const int LMes = Entre(1, 12);
    return DiaDe(LAno, LMes, Entre(1, 28));
  }
  template <class T, std::size_t N>
  const T& Item(const std::array<T, N>& AItens) { return AItens[static_cast<std::size_t>(Entre(0, static_cast<int>(N) - 1))]; }
  template <class T>
  const T& Item(const std::vector<T>& AItens) { return AItens[static_cast<std::size_t>(Entre(0, static_cast<int>(AItens.size()) - 1))]; }
  std::string Digitos(int AQuantos) {
    std::string L;
    for (int I = 0; I < AQuantos; ++I) L += char('0' + Entre(0, 9));
    return L;
  }

 private:
  std::mt19937 FMt;
};

const int KHoje = DiaDe(2024, 12, 31);
// The labour reform (Lei nº 13.467/2017) took effect on 11/11/2017: vacations in up to three parts.
const int KReforma = DiaDe(2017, 11, 11);

std::string Dois(int A) { return std::string(1, char('0' + A / 10 % 10)) + char('0' + A % 10); }
std::string Br(int ADia) { return FormatDateTime("dd/mm/yyyy", ADia); }

// Surnames joined without repeating one ("da Silva" twice in a name is not a Brazilian name).
std::string Juntar(std::initializer_list<std::string> ASobrenomes) {
  std::vector<std::string> LVistos;
  std::string L;
  for (const std::string& S : ASobrenomes) {
    if (S.empty() || std::find(LVistos.begin(), LVistos.end(), S) != LVistos.end()) continue;
    LVistos.push_back(S);
    if (!L.empty()) L += ' ';
    L += S;
  }
  return L;
}

// ---------------------------------------------------------------------------------------------
// Inserts through prepared statements, one marker per column in column order (or any command
// whose markers appear in the order of its values).
// ---------------------------------------------------------------------------------------------

class TInsercao {
 public:
  TInsercao(ISqlBackend& ABackend, const std::string& ATabela, std::initializer_list<const char*> AColunas) {
    std::string LColunas, LMarcas;
    for (const char* LColuna : AColunas) {
      if (!LColunas.empty()) LColunas += ", ", LMarcas += ", ";
      LColunas += LColuna;
      LMarcas += std::string(":") + LColuna;
    }
    FColunas = static_cast<int>(AColunas.size());
    FStmt = ABackend.Prepare("insert into " + ATabela + " (" + LColunas + ") values (" + LMarcas + ")");
  }
  TInsercao(ISqlBackend& ABackend, const std::string& ASql, int AValores)
      : FStmt(ABackend.Prepare(ASql)), FColunas(AValores) {}
  void operator()(std::initializer_list<Variant> AValores) {
    if (static_cast<int>(AValores.size()) != FColunas)
      throw EDatabaseError("demo: wrong number of values for " + FStmt->Sql());
    int I = 0;
    for (const Variant& LValor : AValores) FStmt->Bind(I++, LValor);
    FStmt->Execute();
  }

 private:
  std::unique_ptr<ISqlStatement> FStmt;
  int FColunas = 0;
};

Variant Data(int ADia) { return Variant(Iso(ADia)); }
Variant DataOuNula(int ADia) { return ADia == 0 ? Variant() : Variant(Iso(ADia)); }
Variant Reais(std::int64_t ACentavos) { return Variant(static_cast<double>(ACentavos) / 100.0); }
Variant Inteiro(int A) { return Variant(A); }
Variant Texto(std::string A) { return Variant(std::move(A)); }

std::int64_t Arredondar(double ACentavos) { return static_cast<std::int64_t>(ACentavos + 0.5); }

// The units of pay a minimum wage is divided into: an hour (and a class hour) is the monthly
// minimum over 220 hours (CLT, art. 76 with the 44-hour week of the Constituição, art. 7º, XIII),
// a day over 30; a monthly or commissioned salary is compared whole.
int Divisor(int ATipoSalario) {
  switch (ATipoSalario) {
    case 3: case 5: return 220;
    case 4: return 30;
    default: return 1;
  }
}

// The smallest amount of a salary kind on a day: the minimum wage divided into its units, rounded up.
std::int64_t MinimoDoTipo(int ATipoSalario, int ADia) {
  const std::int64_t D = Divisor(ATipoSalario);
  return (SalarioMinimo(ADia) + D - 1) / D;
}

// ---------------------------------------------------------------------------------------------
// The generator
// ---------------------------------------------------------------------------------------------

struct TMudancaSalario {
  int Data;
  std::int64_t Centavos;
  int Motivo;
  int DataEfeito;
  std::size_t Cargo;
};

struct TAusencia {
  int Sit, De, Ate;  // Ate is the last day (today for a leave still running)
};

// Leave situations.
enum { KDoenca = 1, KAuxilioDoenca = 2, KAcidente = 3, KMaternidade = 4, KMilitar = 5, KNaoRemunerada = 6,
       KRemunerada = 7, KPaternidade = 9 };

class TGerador {
 public:
  TGerador(ISqlBackend& B, unsigned ASemente)
      : R(ASemente),
        FNacionalidade(B, "Nacionalidade", {"CodigoNacionalidade", "DescrNacionalidade"}),
        FGrau(B, "GrauInstrucao", {"CodigoGrauInstr", "DescrGrauInstr"}),
        FEstadoCivil(B, "EstadoCivil", {"CodigoEstadoCivil", "DescrEstadoCivil"}),
        FRaca(B, "RacaCor", {"CodigoRacaCor", "DescrRacaCor"}),
        FTipoLograd(B, "TipoLogradouro", {"CodigoTipoLograd", "DescrTipoLograd"}),
        FMotivo(B, "Motivo", {"CodigoMotivo", "DescrMotivo"}),
        FSituacao(B, "Situacao", {"CodigoSit", "DescrSit"}),
        FEstabilidade(B, "Estabilidade", {"CodigoEstabil", "DescrEstabil"}),
        FAnotacao(B, "Anotacao", {"CodigoAnot", "DescrAnot"}),
        FCausa(B, "CausaRescisao", {"CodigoCausa", "DescrCausa"}),
        FTipoFerias(B, "TipoFerias", {"TipoFerias", "DescrTipoFerias"}),
        FTipoAula(B, "ProfTipoAula", {"CodigoProfTipoAula", "DescrProfTipoAula"}),
        FConselho(B, "Conselho", {"CodigoConselho", "SiglaConselho", "DescrConselho"}),
        FSindicato(B, "SINDICATO", {"CODIGOSIND", "NOMESIND"}),
        FEmpresa(B, "Empresa", {"CodigoEmpresa", "NomeEmpresa", "NomeFantasia", "InscrFederal"}),
        FEstab(B, "Estabelecimento",
               {"CodigoEmpresa", "CodigoEstab", "NomeFantasia", "InscrFederal", "CodigoTipoLograd", "Endereco",
                "Numero", "Complemento", "Bairro", "NomeMunic", "SiglaEstado", "CEP"}),
        FOrgan(B, "Organograma", {"CodigoEmpresa", "ClassifOrgan", "DescrOrgan"}),
        FCargo(B, "Cargo", {"CodigoEmpresa", "CodigoCargo", "DescrCargo", "CBO"}),
        FEstrut(B, "EstrutSalarial", {"CodigoEmpresa", "CodigoEstrutSal", "DescrEstrutSal"}),
        FTabSal(B, "TabSalarial", {"CodigoEmpresa", "CodigoEstrutSal", "CodigoTabSal", "DescrTabSal"}),
        FEscala(B, "Escala", {"CodigoEscala", "DescrEscala", "CargaHorMensal", "CargaHorDiaria", "TotalDias"}),
        FEscalaDia(B, "EscalaDia",
                   {"CodigoEscala", "Dia", "Seq", "TipoHorario", "HoraEntrada", "HoraSaida", "NumeroHoras"}),
        FEscalaData(B, "EscalaData",
                    {"CodigoEscala", "Data", "Seq", "TipoHorario", "HoraEntrada", "HoraSaida", "NumeroHoras"}),
        FPeriodoCalc(B, "PERIODOCALCULO", {"CODIGOEMPRESA", "CODIGOPERCALCULO", "COMPET", "TIPOCALCULO", "DATAPAGTO"}),
        FFunc(B, "FuncContrato",
              {"CodigoEmpresa", "CodigoFuncContr", "CodigoEstab", "NomeFunc", "Sexo", "DataNasc", "NomeMunicNasc",
               "SiglaEstadoNasc", "CodigoNacionalidade", "CodigoGrauInstr", "CodigoEstadoCivil", "CodigoRacaCor",
               "CPF", "RG", "NumeroCTPS", "SerieCTPS", "SiglaEstadoCTPS", "PIS", "TituloEleitor", "DataAdm",
               "DataResc", "CodigoCargo", "ValorSal", "TipoSalario", "CodigoEscala", "CodigoConselho",
               "CodigoTipoLograd", "Endereco", "Numero", "Complemento", "Bairro", "NomeMunic", "SiglaEstado",
               "CEP"}),
        FAtualFunc(B,
                   "update FuncContrato set CodigoEstab = :CodigoEstab, CodigoCargo = :CodigoCargo, "
                   "ValorSal = :ValorSal, CodigoEscala = :CodigoEscala, CodigoConselho = :CodigoConselho, "
                   "CodigoGrauInstr = :CodigoGrauInstr, NomeFunc = :NomeFunc "
                   "where CodigoEmpresa = :CodigoEmpresa and CodigoFuncContr = :CodigoFuncContr",
                   9),
        FDepend(B, "Dependente",
                {"CodigoEmpresa", "CodigoFuncContr", "CodigoDepend", "NomeDepend", "DataNasc", "Parentesco", "Sexo",
                 "CPF"}),
        FSalario(B, "FuncSalario",
                 {"CodigoEmpresa", "CodigoFuncContr", "DataInicial", "Seq", "ValorSal", "TipoSalario", "CodigoMotivo",
                  "CodigoEstrutSal", "CodigoTabSal", "DataEfeito"}),
        FFuncCargo(B, "FuncCargo", {"CodigoEmpresa", "CodigoFuncContr", "DataInicial", "CodigoCargo", "CodigoMotivo"}),
        FFuncEscala(B, "FuncEscala", {"CodigoEmpresa", "CodigoFuncContr", "DataInicial", "CodigoEscala"}),
        FFuncLocal(B, "FuncLocal", {"CodigoEmpresa", "CodigoFuncContr", "DataTransf", "CodigoEstab", "ClassifOrgan"}),
        FFuncEstabil(B, "FuncEstabil",
                     {"CodigoEmpresa", "CodigoFuncContr", "DataInicial", "DataFinal", "CodigoEstabil"}),
        FAfast(B, "Afastamento",
               {"CodigoEmpresa", "CodigoFuncContr", "DataAfast", "DataTermino", "CodigoSit", "Observ"}),
        FPeriodoFerias(B, "PeriodoFerias",
                       {"CodigoEmpresa", "CodigoFuncContr", "DataInicial", "DataFinal", "DiasFaltas", "DiasAfast",
                        "DiasLicRem", "DiasLicMatern", "DiasServMilit"}),
        FRecibo(B, "ReciboFerias",
                {"CodigoEmpresa", "CodigoFuncContr", "DataInicial", "Seq", "DataInicialFerias", "DataFinalFerias",
                 "DiasFerias", "DiasAbono", "DataAbono", "DataFimAbono", "TipoFerias", "DataPagto"}),
        FGrcs(B, "GRCS",
              {"CODIGOEMPRESA", "CODIGOFUNCCONTR", "CODIGOPERCALCULO", "CODIGOSIND", "TIPOGRCS", "VALORCONTRIB"}),
        FAdicional(B, "FUNCADICIONAL",
                   {"CODIGOEMPRESA", "CODIGOFUNCCONTR", "DATAINICIAL", "PERCINSALUB", "PERCPERICUL", "PERCINNATURA",
                    "PERCTRANSF", "PERCESPEC", "JAEXPOSTO", "AGENTENOCIVO"}),
        FFuncAnot(B, "FuncAnotacao", {"CodigoEmpresa", "CodigoFuncContr", "DataAnot", "CodigoAnot", "Observ"}),
        FRescisao(B, "Rescisao",
                  {"CodigoEmpresa", "CodigoFuncContr", "DataResc", "CodigoCausa", "TipoAfastCaged", "TipoRescisao",
                   "DataPgtoResc", "AvisoPrevio", "DataAvPrevio", "DiasAvisoTrab", "DiasAvInden", "DiasAvReav",
                   "InicioContagem"}),
        FProf(B, "FuncContratoProf",
              {"CodigoEmpresa", "CodigoFuncContr", "DataInicial", "CodigoProfTipoAula", "ValorAula", "CodigoMotivo",
               "QtdeHoraDiaria"}) {}

  void TabelasDeCodigos();
  void EmpresasEEscalas();
  void Funcionario(int AIndice);

 private:
  struct TFunc;
  std::string NomePessoa(int ASexo, const std::string& ASobrenomes);
  std::string Sobrenome() { return R.Item(KSobrenomes); }
  std::string OutroSobrenome(std::initializer_list<std::string> AEvitar);
  void Endereco(const TCidade& ACidade, bool AMascaraVazia, Variant& ATipo, std::string& ARua, std::string& ANumero,
                std::string& ACompl, std::string& ABairro, std::string& ACep);
  void Escalas();
  void Rescindir(TFunc& F);
  void Carreira(TFunc& F);
  void Historicos(TFunc& F);
  void Ferias(TFunc& F);
  void Afastamentos(TFunc& F);
  void Contribuicoes(TFunc& F);
  void Anotacoes(TFunc& F);
  void Adicionais(TFunc& F);
  void Aulas(TFunc& F);
  void Dependentes(TFunc& F);
  void Rescisao(TFunc& F);
  std::int64_t MensalEm(const TFunc& F, int AData) const;
  // The collective agreement's raise of a company in a year, in hundredths of a per cent.
  int Reajuste(const TEmpresaDemo& AEmpresa, int AAno);

  TSorteio R;
  TInsercao FNacionalidade, FGrau, FEstadoCivil, FRaca, FTipoLograd, FMotivo, FSituacao, FEstabilidade, FAnotacao,
      FCausa, FTipoFerias, FTipoAula, FConselho, FSindicato, FEmpresa, FEstab, FOrgan, FCargo, FEstrut, FTabSal,
      FEscala, FEscalaDia, FEscalaData, FPeriodoCalc, FFunc, FAtualFunc, FDepend, FSalario, FFuncCargo, FFuncEscala, FFuncLocal,
      FFuncEstabil, FAfast, FPeriodoFerias, FRecibo, FGrcs, FAdicional, FFuncAnot, FRescisao, FProf;
  std::array<int, 5> FProximoCodigo{};  // last contract code per company
  int FTerminados = 0;                  // terminations so far, to cycle through the notice types
  int FSemAviso = 0;                    // of them without notice, to cycle through their causes
  std::array<std::array<int, 40>, 5> FReajustes{};  // per company and year from 1995, drawn once
};

int TGerador::Reajuste(const TEmpresaDemo& AEmpresa, int AAno) {
  int& L = FReajustes[static_cast<std::size_t>(AEmpresa.Codigo)][static_cast<std::size_t>(std::clamp(AAno - 1995, 0, 39))];
  if (L == 0) L = Inpc(AAno - 1) + R.Entre(AEmpresa.GanhoRealDe, AEmpresa.GanhoRealAte) + 1;
  return L - 1;
}

void TGerador::TabelasDeCodigos() {
  const std::vector<const char*> LNac{"Brasileira", "Portuguesa", "Argentina", "Haitiana", "Venezuelana", "Italiana"};
  for (std::size_t I = 0; I < LNac.size(); ++I) FNacionalidade({Inteiro(int(I) + 1), LNac[I]});
  const std::vector<const char*> LGrau{"Analfabeto",
                                       "Até o 5º ano incompleto do Ensino Fundamental",
                                       "5º ano completo do Ensino Fundamental",
                                       "Do 6º ao 9º ano do Ensino Fundamental incompleto",
                                       "Ensino Fundamental completo",
                                       "Ensino Médio incompleto",
                                       "Ensino Médio completo",
                                       "Educação Superior incompleta",
                                       "Educação Superior completa",
                                       "Mestrado completo",
                                       "Doutorado completo"};
  for (std::size_t I = 0; I < LGrau.size(); ++I) FGrau({Inteiro(int(I) + 1), LGrau[I]});
  const std::vector<const char*> LCivil{"Solteiro(a)", "Casado(a)", "Divorciado(a)", "Viúvo(a)", "União Estável",
                                        "Separado(a) Judicialmente"};
  for (std::size_t I = 0; I < LCivil.size(); ++I) FEstadoCivil({Inteiro(int(I) + 1), LCivil[I]});
  for (const TRacaCor& C : KRacas) FRaca({Inteiro(C.Codigo), C.Descr});
  const std::vector<const char*> LLograd{"Rua", "Avenida", "Travessa", "Alameda", "Praça", "Rodovia"};
  for (std::size_t I = 0; I < LLograd.size(); ++I) FTipoLograd({Inteiro(int(I) + 1), LLograd[I]});
  const std::vector<const char*> LMotivos{"Admissão",        "Promoção",           "Mérito",
                                          "Dissídio Coletivo", "Reenquadramento",  "Transferência",
                                          "Alteração Contratual", "Reajuste de Hora-Aula", "Término de Experiência",
                                          "Equiparação Salarial", "Reajuste do Salário Mínimo"};
  for (std::size_t I = 0; I < LMotivos.size(); ++I) FMotivo({Inteiro(int(I) + 1), LMotivos[I]});
  const std::vector<const char*> LSit{"Doença até 15 dias",        "Auxílio-Doença Previdenciário",
                                      "Acidente de Trabalho",      "Licença-Maternidade",
                                      "Serviço Militar Obrigatório", "Licença Não Remunerada",
                                      "Licença Remunerada",        "Aposentadoria por Invalidez",
                                      "Licença-Paternidade"};
  for (std::size_t I = 0; I < LSit.size(); ++I) FSituacao({Inteiro(int(I) + 1), LSit[I]});
  const std::vector<const char*> LEstab{"Gestante", "Acidente de Trabalho", "Membro da CIPA", "Dirigente Sindical",
                                        "Pré-Aposentadoria (Convenção Coletiva)",
                                        "Retorno de Auxílio-Doença (Convenção Coletiva)"};
  for (std::size_t I = 0; I < LEstab.size(); ++I) FEstabilidade({Inteiro(int(I) + 1), LEstab[I]});
  const std::vector<const char*> LAnot{"Contrato de Experiência", "Prorrogação do Contrato de Experiência",
                                       "Alteração de Nome",       "Alteração de CTPS",
                                       "Opção pelo Vale-Transporte", "Advertência",
                                       "Curso de Capacitação",    "Elogio"};
  for (std::size_t I = 0; I < LAnot.size(); ++I) FAnotacao({Inteiro(int(I) + 1), LAnot[I]});
  const std::vector<const char*> LCausa{"Dispensa sem Justa Causa", "Dispensa por Justa Causa", "Pedido de Demissão",
                                        "Término de Contrato por Prazo Determinado", "Aposentadoria", "Falecimento"};
  for (std::size_t I = 0; I < LCausa.size(); ++I) FCausa({Inteiro(int(I) + 1), LCausa[I]});
  FTipoFerias({Inteiro(1), "Individual"});
  FTipoFerias({Inteiro(2), "Coletiva"});
  const std::vector<const char*> LAula{"Educação Infantil", "Ensino Fundamental I", "Ensino Fundamental II",
                                       "Ensino Médio", "Pré-Vestibular", "Educação Física"};
  for (std::size_t I = 0; I < LAula.size(); ++I) FTipoAula({Inteiro(int(I) + 1), LAula[I]});
  const std::vector<std::pair<const char*, const char*>> LConselhos{
      {"CRM", "Conselho Regional de Medicina"},
      {"COREN", "Conselho Regional de Enfermagem"},
      {"CREA", "Conselho Regional de Engenharia e Agronomia"},
      {"CRC", "Conselho Regional de Contabilidade"},
      {"CRA", "Conselho Regional de Administração"},
      {"CREFITO", "Conselho Regional de Fisioterapia e Terapia Ocupacional"},
      {"CRN", "Conselho Regional de Nutricionistas"},
      {"CRB", "Conselho Regional de Biblioteconomia"},
      {"CRTR", "Conselho Regional de Técnicos em Radiologia"},
      {"CREF", "Conselho Regional de Educação Física"},
      {"CRF", "Conselho Regional de Farmácia"}};
  for (std::size_t I = 0; I < LConselhos.size(); ++I)
    FConselho({Inteiro(int(I) + 1), LConselhos[I].first, LConselhos[I].second});
  FSindicato({Inteiro(1), "Sindicato dos Empregados no Comércio de Curitiba"});
  FSindicato({Inteiro(2), "Sindicato dos Empregados no Comércio do Norte do Paraná"});
  FSindicato({Inteiro(3), "Sindicato dos Trabalhadores nas Indústrias Metalúrgicas de Joinville"});
  FSindicato({Inteiro(4), "Sindicato dos Metalúrgicos de Blumenau e Região"});
  FSindicato({Inteiro(5), "Sindicato dos Professores do Ensino Privado do Rio Grande do Sul"});
  FSindicato({Inteiro(6), "Sindicato dos Auxiliares de Administração Escolar do RS"});
  FSindicato({Inteiro(12), "Sindicato dos Trabalhadores em Serviços de Saúde de Belo Horizonte"});
}

std::string TGerador::OutroSobrenome(std::initializer_list<std::string> AEvitar) {
  for (;;) {
    std::string L = Sobrenome();
    if (std::find(AEvitar.begin(), AEvitar.end(), L) == AEvitar.end()) return L;
  }
}

void TGerador::Endereco(const TCidade& ACidade, bool AMascaraVazia, Variant& ATipo, std::string& ARua,
                        std::string& ANumero, std::string& ACompl, std::string& ABairro, std::string& ACep) {
  ATipo = R.Chance(6) ? Variant() : Inteiro(R.Chance(70) ? 1 : R.Entre(2, 5));
  ARua = R.Item(KRuas);
  ANumero = R.Chance(3) ? "S/N" : std::to_string(R.Entre(1, 3200));
  static constexpr std::array<const char*, 6> KCompl{"Apto 101", "Apto 1204", "Casa 2", "Bloco B Apto 34",
                                                     "Fundos", "Sala 3"};
  ACompl = R.Chance(30) ? R.Item(KCompl) : "";
  ABairro = R.Chance(3) || ACidade.Bairros.empty() ? "" : R.Item(ACidade.Bairros);
  if (AMascaraVazia) {
    ACep = " .   -   ";
  } else {
    const std::string LCep = (ACidade.CepDe < 10000 ? "0" : "") + std::to_string(R.Entre(ACidade.CepDe, ACidade.CepAte));
    const std::string LSufixo = R.Digitos(3);
    ACep = LCep.substr(0, 2) + "." + LCep.substr(2, 3) + "-" + LSufixo;
  }
}

void TGerador::EmpresasEEscalas() {
  for (const TEmpresaDemo& E : Empresas()) {
    FEmpresa({Inteiro(E.Codigo), E.Nome, E.Fantasia, Cnpj(E.Raiz, 1)});
    for (std::size_t I = 0; I < E.Estabs.size(); ++I) {
      Variant LTipo;
      std::string LRua, LNumero, LCompl, LBairro, LCep;
      const TCidade& C = Cidades()[static_cast<std::size_t>(E.Estabs[I].second)];
      Endereco(C, false, LTipo, LRua, LNumero, LCompl, LBairro, LCep);
      if (LTipo.IsNull()) LTipo = Inteiro(2);
      if (LBairro.empty()) LBairro = C.Bairros.front();
      FEstab({Inteiro(E.Codigo), Inteiro(int(I) + 1), E.Estabs[I].first, Cnpj(E.Raiz, int(I) + 1), LTipo, LRua,
              LNumero, LCompl, LBairro, C.Nome, C.Uf, LCep});
    }
    FOrgan({Inteiro(E.Codigo), "01", "Diretoria Geral"});
    FOrgan({Inteiro(E.Codigo), "01.01", "Administração"});
    FOrgan({Inteiro(E.Codigo), "01.01.001", "Recursos Humanos"});
    FOrgan({Inteiro(E.Codigo), "01.01.002", "Financeiro e Contabilidade"});
    FOrgan({Inteiro(E.Codigo), "01.02", "Operações"});
    for (const auto& S : E.Setores) FOrgan({Inteiro(E.Codigo), S.first, S.second});
    for (const TCargoDemo& C : E.Cargos) FCargo({Inteiro(E.Codigo), C.Codigo, C.Descr, C.Cbo});
    FEstrut({Inteiro(E.Codigo), "ADM", "Administrativo"});
    FEstrut({Inteiro(E.Codigo), "OPR", "Operacional"});
    static constexpr std::array<const char*, 5> KNiveis{"Nível I", "Nível II", "Nível III", "Nível IV", "Nível V"};
    for (const char* LEstrut : {"ADM", "OPR"})
      for (int T = 1; T <= 5; ++T) FTabSal({Inteiro(E.Codigo), LEstrut, "0" + std::to_string(T), KNiveis[static_cast<std::size_t>(T - 1)]});
    // Monthly calculation periods, coded yyyymm, paid on the fifth of the next month.
    for (int A = 1999; A <= 2024; ++A)
      for (int M = 1; M <= 12; ++M)
        FPeriodoCalc({Inteiro(E.Codigo), Inteiro(A * 100 + M), Data(DiaDe(A, M, 1)), Inteiro(1),
                      Data(SomarMeses(DiaDe(A, M, 5), 1))});
  }
  Escalas();
}

void TGerador::Escalas() {
  struct TTurno {
    int Tipo;
    double Entrada, Saida;
  };
  struct TEscalaDemo {
    int Codigo;
    const char* Descr;
    double Mensal, Diaria;
    int Total;
    std::vector<std::vector<TTurno>> Dias;  // index 0 = day 1 (Sunday for a weekly schedule)
    int Referencia;                         // first day (a Sunday) of the dated reference week
  };
  const double H1620 = 16.0 + 20.0 / 60.0, H1748 = 17.8, H1150 = 11.0 + 50.0 / 60.0;
  const std::vector<TTurno> LDsr{{5, 0, 0}}, LComp{{4, 0, 0}}, LFolga{{2, 0, 0}};
  const std::vector<TTurno> LComercial{{1, 8, 12}, {1, 13, H1748}}, LSeisDias{{1, 8, 12}, {1, 13, H1620}};
  const std::vector<TEscalaDemo> LEscalas{
      {1, "Segunda a Sexta 08:00 às 12:00 e 13:00 às 17:48", 220, 8.8, 7,
       {LDsr, LComercial, LComercial, LComercial, LComercial, LComercial, LComp}, DiaDe(2024, 1, 7)},
      {2, "Segunda a Sábado 08:00 às 12:00 e 13:00 às 16:20", 220, 7.0 + 20.0 / 60.0, 7,
       {LDsr, LSeisDias, LSeisDias, LSeisDias, LSeisDias, LSeisDias, LSeisDias}, DiaDe(2024, 1, 7)},
      {3, "12x36 Diurno 07:00 às 19:00", 180, 12, 2, {{{1, 7, 19}}, LFolga}, DiaDe(2024, 1, 7)},
      // The reference week holds the holiday of 15 November.
      {4, "Comercial 09:00 às 18:00", 200, 8, 7,
       {LDsr, {{1, 9, 12}, {1, 13, 18}}, {{1, 9, 12}, {1, 13, 18}}, {{1, 9, 12}, {1, 13, 18}},
        {{1, 9, 12}, {1, 13, 18}}, {{1, 9, 12}, {1, 13, 18}}, LFolga},
       DiaDe(2024, 11, 10)},
      {5, "Noturno 22:00 às 05:00", 210, 7, 7,
       {LDsr, {{1, 22, 5}}, {{1, 22, 5}}, {{1, 22, 5}}, {{1, 22, 5}}, {{1, 22, 5}}, {{1, 22, 5}}},
       DiaDe(2024, 1, 7)},
      {6, "Professor Manhã 07:30 às 11:50", 110, 4.0 + 20.0 / 60.0, 7,
       {LDsr, {{1, 7.5, H1150}}, {{1, 7.5, H1150}}, {{1, 7.5, H1150}}, {{1, 7.5, H1150}}, {{1, 7.5, H1150}}, LFolga},
       DiaDe(2024, 1, 7)},
      {7, "Meio Período 08:00 às 12:00", 100, 4, 7,
       {LDsr, {{1, 8, 12}}, {{1, 8, 12}}, {{1, 8, 12}}, {{1, 8, 12}}, {{1, 8, 12}}, LFolga}, DiaDe(2024, 1, 7)},
      {8, "12x36 Noturno 19:00 às 07:00", 180, 12, 2, {{{1, 19, 7}}, LFolga}, DiaDe(2024, 1, 7)},
      {9, "Revezamento 6x2 06:00 às 14:00", 180, 8, 8,
       {{{1, 6, 14}}, {{1, 6, 14}}, {{1, 6, 14}}, {{1, 6, 14}}, {{1, 6, 14}}, {{1, 6, 14}}, LFolga, LFolga},
       DiaDe(2024, 1, 7)},
  };
  auto LHoras = [](const TTurno& T) { return T.Tipo != 1 ? 0.0 : T.Saida >= T.Entrada ? T.Saida - T.Entrada : T.Saida + 24 - T.Entrada; };
  for (const TEscalaDemo& E : LEscalas) {
    FEscala({Inteiro(E.Codigo), E.Descr, Variant(E.Mensal), Variant(E.Diaria), Inteiro(E.Total)});
    for (std::size_t D = 0; D < E.Dias.size(); ++D)
      for (std::size_t S = 0; S < E.Dias[D].size(); ++S) {
        const TTurno& T = E.Dias[D][S];
        FEscalaDia({Inteiro(E.Codigo), Inteiro(int(D) + 1), Inteiro(int(S) + 1), Inteiro(T.Tipo), Variant(T.Entrada),
                    Variant(T.Saida), Variant(LHoras(T))});
      }
    for (int D = 0; D < 7; ++D) {
      const int LData = E.Referencia + D;
      const bool LFeriado = LData == DiaDe(2024, 11, 15);
      const std::vector<TTurno>& LDia = E.Dias[static_cast<std::size_t>(D) % E.Dias.size()];
      if (LFeriado) {
        FEscalaData({Inteiro(E.Codigo), Data(LData), Inteiro(1), Inteiro(3), Variant(0.0), Variant(0.0), Variant(0.0)});
        continue;
      }
      for (std::size_t S = 0; S < LDia.size(); ++S) {
        const TTurno& T = LDia[S];
        FEscalaData({Inteiro(E.Codigo), Data(LData), Inteiro(int(S) + 1), Inteiro(T.Tipo), Variant(T.Entrada),
                     Variant(T.Saida), Variant(LHoras(T))});
      }
    }
  }
}

std::string TGerador::NomePessoa(int ASexo, const std::string& ASobrenomes) {
  std::string L = ASexo == 1 ? R.Item(KNomesMasc) : R.Item(KNomesFem);
  if (R.Chance(30)) {
    const std::string LSegundo = ASexo == 1 ? R.Item(KNomesMasc) : R.Item(KNomesFem);
    if (LSegundo != L) L += " " + LSegundo;
  }
  return L + " " + ASobrenomes;
}

struct TGerador::TFunc {
  int Indice = 0;
  const TEmpresaDemo* Empresa = nullptr;
  const TCidade* Cidade = nullptr;  // where the employee lives and works
  int Codigo = 0;
  int Sexo = 1;
  int Nasc = 0, Adm = 0, Resc = 0, Fim = 0;  // Fim: last day of the contract's histories
  bool Professor = false, Longa = false, SemSindicato = false, Casado = false, UniaoEstavel = false;
  std::string SobrenomeMae, SobrenomePai, SobrenomeConjuge, PrimeiroNome, Nome, NomeAnterior;
  int Casamento = 0;      // wedding after the admission, when the name changed with it
  std::size_t Cargo = 0;  // index into the company's positions; the current one once the career is made
  int TipoSalario = 1;
  int AulasDia = 0;       // class or hours a day of a teacher
  int Grau = 7;
  std::vector<TMudancaSalario> Salarios;
  std::vector<TAusencia> Ausencias;
  std::vector<int> Nascimentos;  // children born during the contract
  int Estab = 1;
  int Escala = 1;
  int Sindicato = 0;
  int Aviso = 0, Causa = 1;  // termination: notice type and cause
};


// The next level of the same family, or the position itself at the top.
std::size_t ProximoNivel(const TEmpresaDemo& E, std::size_t ACargo) {
  const TCargoDemo& C = E.Cargos[ACargo];
  for (std::size_t I = 0; I < E.Cargos.size(); ++I)
    if (std::string_view(E.Cargos[I].Familia) == C.Familia && E.Cargos[I].Nivel == C.Nivel + 1) return I;
  return ACargo;
}

// Administrative and professional families are paid on the administrative salary structure.
bool Administrativo(const TCargoDemo& C) {
  const std::string_view F = C.Familia;
  return F == "ADM" || F == "CTB" || F == "ENG" || F == "SEC" || F == "COO" || F == "BIB" || F == "SEG" ||
         F == "ENF" || F == "MED" || F == "FAC" || F == "NUT" || F == "FIS" || F == "LJ";
}

std::int64_t TGerador::MensalEm(const TFunc& F, int AData) const {
  std::int64_t L = F.Salarios.empty() ? 0 : F.Salarios.front().Centavos;
  for (const TMudancaSalario& S : F.Salarios)
    if (S.Data <= AData) L = S.Centavos;
  // A teacher's month: the classes of a day, five days a week, 4.5 weeks and the weekly rest.
  if (F.TipoSalario == 3 || F.TipoSalario == 5) return L * F.AulasDia * 5 * 45 * 7 / 60;
  return L * Divisor(F.TipoSalario);
}

void TGerador::Funcionario(int AIndice) {
  TFunc F;
  F.Indice = AIndice;
  F.Professor = AIndice % 10 == 4;
  F.Longa = AIndice % 25 == 7;
  const bool LTermina = !F.Longa && (AIndice % 8 == 5 || R.Chance(4));
  F.SemSindicato = AIndice % 5 == 1;
  // Teachers are the school's; of the others, the school has its staff and the three other
  // companies their shares of the headcount.
  if (F.Professor) {
    F.Empresa = &Empresas()[2];
  } else if (F.Longa) {
    F.Empresa = &Empresas()[static_cast<std::size_t>(R.Entre(0, 1))];
  } else {
    const int LSorteio = R.Entre(0, 99);
    F.Empresa = &Empresas()[LSorteio < 36 ? 0 : LSorteio < 66 ? 1 : LSorteio < 74 ? 2 : 3];
  }
  const TEmpresaDemo& E = *F.Empresa;
  F.Codigo = ++FProximoCodigo[static_cast<std::size_t>(E.Codigo)];

  // The first position: people are hired into entry levels; long careers start at the bottom of
  // a family of four or five levels, professors teach (every 40th physical education, with its council).
  std::vector<std::size_t> LCargos;
  for (std::size_t I = 0; I < E.Cargos.size(); ++I) {
    const TCargoDemo& C = E.Cargos[I];
    if (!C.Entrada || C.Professor != F.Professor) continue;
    if (F.Professor && C.Conselho != 0) continue;
    if (F.Longa && (C.Nivel != 1 || (std::string_view(C.Familia) != "ADM" && std::string_view(C.Familia) != "CX" &&
                                     std::string_view(C.Familia) != "PRD")))
      continue;
    LCargos.push_back(I);
  }
  if (F.Professor && AIndice % 40 == 4) {
    F.Cargo = 3;
  } else {
    int LTotal = 0;
    for (std::size_t I : LCargos) LTotal += std::max(1, E.Cargos[I].Peso);
    int LSorteio = R.Entre(0, LTotal - 1);
    F.Cargo = LCargos.front();
    for (std::size_t I : LCargos)
      if ((LSorteio -= std::max(1, E.Cargos[I].Peso)) < 0) {
        F.Cargo = I;
        break;
      }
  }
  const TCargoDemo& C = E.Cargos[F.Cargo];
  // Nursing is mostly women (COFEN, Perfil da Enfermagem no Brasil, 2013: 85%); elsewhere close to half.
  const std::string_view LFamilia = C.Familia;
  const int LMulheres = LFamilia == "TEC" || LFamilia == "ENF" ? 85 : LFamilia == "PEI" ? 95
                        : LFamilia == "PRD" || LFamilia == "SOL" || LFamilia == "MAN" || LFamilia == "ELE" ||
                                  LFamilia == "MOT" || LFamilia == "AC"
                            ? 10
                            : 50;
  F.Sexo = R.Chance(LMulheres) ? 2 : 1;
  if (AIndice % 30 == 11) F.Sexo = 1;  // the father of ten (see Dependentes)

  // Admitted on a working day: any day of the year, but never a Sunday or a national holiday.
  F.Nasc = F.Longa ? R.DataEntre(1958, 1975) : R.DataEntre(1962, 2004);
  const int LIdadeMinima = C.GrauDe >= 9 ? 22 : 18;
  const int LMaioridade = SomarMeses(F.Nasc, LIdadeMinima * 12);
  if (F.Longa) {
    F.Adm = std::max(LMaioridade, R.DataEntre(1999, 2005));
  } else {
    const int LDe = std::max(LMaioridade, DiaDe(2005, 1, 1));
    const int LAte = LTermina ? DiaDe(2023, 12, 31) : DiaDe(2024, 9, 30);
    F.Adm = R.Entre(std::min(LDe, LAte), LAte);
  }
  F.Adm = ProximoDiaUtil(F.Adm);
  F.Fim = KHoje;
  if (LTermina) {
    Rescindir(F);
    F.Fim = F.Resc;
  }
  const int LIdade = AnosEntre(F.Nasc, F.Fim);
  int LCivil = LIdade < 25 ? (R.Chance(85) ? 1 : 2) : R.Item(std::array<int, 10>{1, 2, 2, 2, 2, 3, 4, 5, 5, 6});
  // Whose cycling relative (see Dependentes) is a spouse or partner is married or in a union.
  if (AIndice % 22 + 1 == 2) LCivil = 2;
  if (AIndice % 22 + 1 == 16) LCivil = 5;
  F.Casado = LCivil == 2;
  F.UniaoEstavel = LCivil == 5;

  // Teachers are paid by the class (some by the hour); sellers on commission; the rest monthly.
  F.TipoSalario = F.Professor ? (R.Chance(80) ? 3 : 5) : C.Comissao ? 2 : 1;
  if (F.Professor) F.AulasDia = R.Entre(3, 6);

  F.SobrenomeMae = Sobrenome();
  F.SobrenomePai = OutroSobrenome({F.SobrenomeMae});
  F.SobrenomeConjuge = OutroSobrenome({F.SobrenomeMae, F.SobrenomePai});
  F.Sindicato = F.SemSindicato ? 0 : R.Item(E.Sindicatos);
  F.Grau = R.Entre(C.GrauDe, C.GrauAte);

  // The contract row comes first (the histories refer to it) with the first position, workplace and
  // schedule; the histories then move them on and the row takes the values they end on.
  // Offices keep office hours; the wards, the shop floor and its managers do not.
  const bool LHorarioAdministrativo = Administrativo(C) && LFamilia != "ENF" && LFamilia != "MED" && LFamilia != "LJ";
  F.Escala = F.Professor ? 6 : LHorarioAdministrativo ? 1 : R.Item(E.Escalas);
  F.Estab = R.Entre(1, int(E.Estabs.size()));
  F.Cidade = &Cidades()[static_cast<std::size_t>(E.Estabs[static_cast<std::size_t>(F.Estab - 1)].second)];
  const bool LEstrangeiro = R.Chance(3);
  const TCidade& LNatal = R.Chance(60) ? *F.Cidade : R.Item(Cidades());
  static constexpr std::array<const char*, 5> KCidadesExterior{"Lisboa", "Buenos Aires", "Porto Príncipe", "Caracas",
                                                               "Milão"};
  const int LNac = LEstrangeiro ? R.Entre(2, 6) : 1;
  Variant LTipo;
  std::string LRua, LNumero, LCompl, LBairro, LCep;
  Endereco(*F.Cidade, AIndice % 12 == 9 || R.Chance(3), LTipo, LRua, LNumero, LCompl, LBairro, LCep);
  if (AIndice == 0 && LBairro.empty()) LBairro = F.Cidade->Bairros.front();  // the first record a user sees is whole
  F.PrimeiroNome = NomePessoa(F.Sexo, "");
  F.PrimeiroNome.pop_back();
  F.Nome = F.PrimeiroNome + " " + Juntar({F.SobrenomeMae, F.SobrenomePai});
  // A married woman often takes her husband's surname; now and then she married after the admission.
  if (F.Sexo == 2 && F.Casado && R.Chance(50)) {
    const std::string LCasada = F.PrimeiroNome + " " + Juntar({F.SobrenomeMae, F.SobrenomePai, F.SobrenomeConjuge});
    if (R.Chance(40) && F.Fim - F.Adm > 400) {
      F.Casamento = F.Adm + R.Entre(200, F.Fim - F.Adm - 30);
      F.NomeAnterior = F.Nome;
    }
    F.Nome = LCasada;
  }
  // Race and colour in the census shares of the state; a few not declared.
  Variant LRaca = Inteiro(6);
  if (!R.Chance(2)) {
    const std::array<int, 5>& LPartes = PartesRaca(F.Cidade->Uf);
    int LSorteio = R.Entre(0, 999), I = 0;
    while (I < 4 && LSorteio >= LPartes[static_cast<std::size_t>(I)]) LSorteio -= LPartes[static_cast<std::size_t>(I++)];
    LRaca = Inteiro(KRacas[static_cast<std::size_t>(I)].Codigo);
  }
  std::string LBaseCpf;
  do LBaseCpf = R.Digitos(9); while (LBaseCpf.find_first_not_of(LBaseCpf[0]) == std::string::npos);
  const std::string LCpf = Cpf(LBaseCpf);
  const std::string LRg = R.Digitos(9);
  // Since the digital work card (Portaria SEPRT nº 1.065/2019) its number and series are the CPF's.
  std::string LCtps = R.Digitos(7), LSerie = R.Digitos(4);
  if (F.Adm >= DiaDe(2019, 9, 24)) {
    const std::string LDigitosCpf = LBaseCpf + LCpf.substr(12, 2);
    LCtps = LDigitosCpf.substr(0, 7);
    LSerie = LDigitosCpf.substr(7, 4);
  }
  const std::string LPis = Pis(std::string(1, char('1' + R.Entre(0, 1))) + R.Digitos(9));
  // Foreigners do not vote; Brazilians on the roll of where they live, some still of their birthplace.
  std::string LTitulo;
  if (!LEstrangeiro && R.Chance(92)) {
    const std::string LSequencia = R.Digitos(8);
    LTitulo = TituloEleitor(LSequencia, R.Chance(80) ? F.Cidade->Uf : LNatal.Uf);
  }
  FFunc({Inteiro(E.Codigo), Inteiro(F.Codigo), Inteiro(F.Estab), F.NomeAnterior.empty() ? F.Nome : F.NomeAnterior,
         Inteiro(F.Sexo), Data(F.Nasc), LEstrangeiro ? KCidadesExterior[static_cast<std::size_t>(LNac - 2)] : LNatal.Nome,
         LEstrangeiro ? "EX" : LNatal.Uf, Inteiro(LNac), Inteiro(F.Grau), Inteiro(LCivil), LRaca, LCpf,
         LRg.substr(0, 2) + "." + LRg.substr(2, 3) + "." + LRg.substr(5, 3) + "-" + LRg.substr(8, 1), LCtps, LSerie,
         F.Cidade->Uf, LPis, LTitulo, Data(F.Adm), DataOuNula(F.Resc), C.Codigo, Reais(0), Inteiro(F.TipoSalario),
         Inteiro(F.Escala), Inteiro(C.Conselho), LTipo, LRua, LNumero, LCompl, LBairro, F.Cidade->Nome, F.Cidade->Uf,
         LCep});

  Historicos(F);
  const TCargoDemo& LAtual = E.Cargos[F.Cargo];
  F.Grau = std::max(F.Grau, LAtual.GrauDe);  // who climbed to a graduate position has the degree by now
  FAtualFunc({Inteiro(F.Estab), LAtual.Codigo, Reais(F.Salarios.back().Centavos), Inteiro(F.Escala),
              Inteiro(LAtual.Conselho), Inteiro(F.Grau), F.Nome, Inteiro(E.Codigo), Inteiro(F.Codigo)});

  Dependentes(F);
  if (LTermina) Rescisao(F);
}

// The notice types cycle so that every one occurs; 5 and -1 stand for the kinds outside the list.
// The cause comes with it, and the last day falls where the cause puts it, always a working day.
void TGerador::Rescindir(TFunc& F) {
  static constexpr std::array<int, 7> KAvisos{0, 1, 2, 3, 4, 5, -1};
  F.Aviso = KAvisos[static_cast<std::size_t>(FTerminados++ % 7)];
  switch (F.Aviso) {
    case 0: F.Causa = std::array<int, 4>{2, 4, 2, 6}[static_cast<std::size_t>(FSemAviso++ % 4)]; break;
    case 3: F.Causa = 3; break;
    case 1: F.Causa = R.Chance(50) ? 1 : 3; break;
    default: F.Causa = 1; break;
  }
  if (F.Causa == 4) {
    // The end of the trial contract: 45 days, or 90 with its extension (CLT, art. 445).
    while (!DiaUtil(F.Adm + 89)) F.Adm = ProximoDiaUtil(F.Adm + 1);
    F.Resc = F.Adm + 89;
    return;
  }
  F.Resc = DiaUtilAnterior(R.Entre(F.Adm + 120, KHoje - 10));
  // Retirement: by age or by years of contribution, in practice not before fifty-five.
  if (F.Indice % 16 == 13 && F.Aviso != 0 && R.Chance(50) && AnosEntre(F.Nasc, F.Resc) >= 55) F.Causa = 5;
}

void TGerador::Historicos(TFunc& F) {
  const TEmpresaDemo& E = *F.Empresa;
  const int K = F.Codigo;
  Carreira(F);

  // Schedules: one to three, the last is the current one; office hours stay office hours.
  FFuncEscala({Inteiro(E.Codigo), Inteiro(K), Data(F.Adm), Inteiro(F.Escala)});
  const bool LHorarioDeEscritorio = F.Escala == 1;
  if (!F.Professor && !LHorarioDeEscritorio)
    for (int I = 0, N = F.Longa ? 3 : R.Entre(0, 2), D = F.Adm; I < N; ++I) {
      D = SomarMeses(D, R.Entre(8, 36));
      if (D > F.Fim) break;
      int LNova = R.Item(E.Escalas);
      if (LNova == F.Escala) LNova = E.Escalas.front() == F.Escala ? E.Escalas.back() : E.Escalas.front();
      if (LNova == F.Escala) break;
      F.Escala = LNova;
      FFuncEscala({Inteiro(E.Codigo), Inteiro(K), Data(PrimeiroDoMes(D)), Inteiro(F.Escala)});
    }
  if (F.Longa && LHorarioDeEscritorio && E.Escalas.front() != 1) {  // a long career also passed through another shift
    const int D = PrimeiroDoMes(SomarMeses(F.Adm, 30));
    FFuncEscala({Inteiro(E.Codigo), Inteiro(K), Data(D), Inteiro(E.Escalas.front())});
    FFuncEscala({Inteiro(E.Codigo), Inteiro(K), Data(SomarMeses(D, 24)), Inteiro(1)});
  }

  // Workplaces: the admission and up to four transfers between establishments; the unit follows
  // the position (administration in its offices, the rest in operations).
  const TCargoDemo& C = E.Cargos[F.Cargo];
  std::vector<const char*> LSetores;
  const std::string_view LFam = C.Familia;
  const auto LUm = [&](std::initializer_list<std::string_view> AFamilias, std::vector<const char*> AUnidades) {
    if (LSetores.empty() && std::find(AFamilias.begin(), AFamilias.end(), LFam) != AFamilias.end()) LSetores = AUnidades;
  };
  LUm({"ADM"}, {E.Codigo == 2 ? "01.01.002" : "01.01.001"});
  LUm({"CTB"}, {"01.01.002"});
  LUm({"SEG"}, {"01.01.001"});
  if (E.Codigo == 1) {
    LUm({"CX"}, {"01.02.001"});
    LUm({"AC", "PD"}, {"01.02.002"});
    LUm({"MOT"}, {"01.02.003"});
  } else if (E.Codigo == 2) {
    LUm({"PRD"}, {"01.02.001"});
    LUm({"SOL"}, {"01.02.002"});
    LUm({"MAN", "ELE", "ALM"}, {"01.02.003"});
    LUm({"QUA", "ENG"}, {"01.02.004", "01.02.001"});
  } else if (E.Codigo == 3) {
    LUm({"PEI"}, {"01.02.001"});
    LUm({"PEF"}, {"01.02.002"});
    LUm({"PEM"}, {"01.02.003"});
    LUm({"SEC", "COO", "BIB"}, {"01.02.004"});
  } else {
    LUm({"TEC", "ENF", "MED", "RAD", "MAQ", "FIS"}, {"01.02.001", "01.02.002"});
    LUm({"FAR", "FAC"}, {"01.02.003"});
    LUm({"NUT", "COP"}, {"01.02.004"});
  }
  if (LSetores.empty())
    for (const auto& S : E.Setores) LSetores.push_back(S.first);
  const char* LSetor = R.Item(LSetores);
  FFuncLocal({Inteiro(E.Codigo), Inteiro(K), Data(F.Adm), Inteiro(F.Estab), LSetor});
  for (int I = 0, N = F.Longa ? 4 : R.Entre(0, 2), D = F.Adm; I < N; ++I) {
    D = SomarMeses(D, R.Entre(10, 40));
    if (D > F.Fim) break;
    // Between establishments only where they share a metropolitan area (Porto Alegre and Canoas):
    // elsewhere a transfer would move the employee's home, and the address on file is this city's.
    if (E.Codigo == 3 && R.Chance(50)) {
      F.Estab = F.Estab % int(E.Estabs.size()) + 1;
    } else {
      if (LSetores.size() < 2) continue;  // a position of one unit stays in it
      const char* LNovo = LSetor;
      while (LNovo == LSetor) LNovo = R.Item(LSetores);
      LSetor = LNovo;
    }
    FFuncLocal({Inteiro(E.Codigo), Inteiro(K), Data(PrimeiroDoMes(D)), Inteiro(F.Estab), LSetor});
  }

  Afastamentos(F);
  Ferias(F);
  Contribuicoes(F);
  Adicionais(F);
  Anotacoes(F);
  if (F.Professor) Aulas(F);
}

// Positions and salaries as one career: promotions climb the family at the intervals of each level,
// the collective agreement raises everyone on its base date by the year's INPC and a small real
// gain (pro rata for those admitted within the twelve months before), merit raises are rare, and
// no salary is ever below the minimum wage of its day nor below the floor of its position's band.
void TGerador::Carreira(TFunc& F) {
  const TEmpresaDemo& E = *F.Empresa;
  const int K = F.Codigo;
  enum { KAdmissao = 1, KPromocao = 2, KMerito = 3, KDissidio = 4, KReenquadramento = 5, KExperiencia = 9, KMinimo = 11 };
  struct TEvento {
    int Data;
    int Motivo;
    std::size_t Cargo;  // the new position of a promotion
  };
  std::vector<TEvento> LEventos;

  // Promotions, each at the first of a month.
  std::size_t LCargo = F.Cargo;
  for (int D = F.Adm;;) {
    const TCargoDemo& C = E.Cargos[LCargo];
    const std::size_t LProximo = ProximoNivel(E, LCargo);
    if (LProximo == LCargo || C.MesesDe == 0 || F.Professor) break;
    D = PrimeiroDoMes(SomarMeses(D, R.Entre(C.MesesDe, C.MesesAte)));
    if (D > F.Fim) break;
    // Not everyone climbs: the higher the level the fewer the places, and a post that leads others
    // (its band far above the level below) is for few.
    const TCargoDemo& LAcima = E.Cargos[LProximo];
    const int LChance = LAcima.FaixaDe * 100 >= C.FaixaDe * 135 ? 15 : LAcima.Nivel == 2 ? 60 : LAcima.Nivel == 3 ? 40 : 25;
    // A long career climbs at least to the third level.
    if (!(F.Longa && LAcima.Nivel <= 3) && !R.Chance(LChance)) break;
    LEventos.push_back({D, KPromocao, LProximo});
    LCargo = LProximo;
  }
  for (int A = Civil(F.Adm).Ano; A <= Civil(F.Fim).Ano; ++A) {
    const int D = DiaDe(A, F.Professor ? 3 : E.MesDissidio, 1);
    if (D > F.Adm && D <= F.Fim) LEventos.push_back({D, KDissidio, 0});
    // Every four years the company revises its salary table and brings whom the minimum wage's
    // real gains left below the band of the position up to its floor.
    if (D > F.Adm && D <= F.Fim && (A + E.Codigo) % 4 == 0 && !F.Professor) LEventos.push_back({D, KReenquadramento, 0});
    if (R.Chance(F.Longa ? 8 : 3)) {
      const int LMerito = DiaDe(A, R.Entre(1, 12), 1);
      if (LMerito > F.Adm + 180 && LMerito <= F.Fim) LEventos.push_back({LMerito, KMerito, 0});
    }
  }
  for (int D : MudancasDoSalarioMinimo())
    if (D > F.Adm && D <= F.Fim) LEventos.push_back({D, KMinimo, 0});
  if (!F.Professor && F.Adm + 90 <= F.Fim && R.Chance(25)) LEventos.push_back({F.Adm + 90, KExperiencia, 0});
  // On one day: the new minimum, the end of the trial, the agreement, the revision of the table, a
  // merit raise, and a promotion last (its raise counts from all the others).
  const auto LOrdem = [](int AMotivo) {
    switch (AMotivo) {
      case KMinimo: return 0;
      case KExperiencia: return 1;
      case KDissidio: return 2;
      case KReenquadramento: return 3;
      case KMerito: return 4;
      default: return 5;
    }
  };
  std::stable_sort(LEventos.begin(), LEventos.end(), [&](const TEvento& A, const TEvento& B) {
    return A.Data != B.Data ? A.Data < B.Data : LOrdem(A.Motivo) < LOrdem(B.Motivo);
  });

  const auto LPiso = [&](std::size_t ACargo, int AData) {
    return SalarioMinimo(AData) * E.Cargos[ACargo].FaixaDe / 100 / Divisor(F.TipoSalario);
  };
  const auto LMinimoDoDia = [&](int AData) { return MinimoDoTipo(F.TipoSalario, AData); };
  // The agreement raises everyone at least to the category's floor (the band of its lowest
  // position); a position with a floor in law (engineers, radiology technicians) to its own; the
  // bands of the others bind only whom the company hires or promotes into them.
  const auto LPisoDaCategoria = [&](int AData) {
    const std::string_view LFamilia = E.Cargos[F.Cargo].Familia;
    if (F.Professor || LFamilia == "ENG" || LFamilia == "RAD") return LPiso(F.Cargo, AData);
    int LMenor = 1000;
    for (const TCargoDemo& C : E.Cargos)
      if (!C.Professor) LMenor = std::min(LMenor, C.FaixaDe);
    return SalarioMinimo(AData) * LMenor / 100;
  };
  // The admission salary: the lower half of the band, monthly amounts rounded to ten reais.
  const TCargoDemo& C0 = E.Cargos[F.Cargo];
  const int LFaixa = R.Entre(C0.FaixaDe, (C0.FaixaDe + C0.FaixaAte) / 2);
  std::int64_t LValor = SalarioMinimo(F.Adm) * LFaixa / 100 / Divisor(F.TipoSalario);
  if (Divisor(F.TipoSalario) == 1) LValor = (LValor + 999) / 1000 * 1000;
  LValor = std::max(LValor, LMinimoDoDia(F.Adm));
  F.Salarios.push_back({F.Adm, LValor, KAdmissao, F.Adm, F.Cargo});
  FFuncCargo({Inteiro(E.Codigo), Inteiro(K), Data(F.Adm), C0.Codigo, Inteiro(KAdmissao)});

  for (const TEvento& V : LEventos) {
    std::int64_t LNovo = LValor;
    int LEfeito = V.Data;
    switch (V.Motivo) {
      case KPromocao: {
        // Towards the new band's floor, but a promotion is not a new hire: 30% at the most.
        const std::int64_t LTeto = Arredondar(static_cast<double>(LValor) * 1.3);
        LNovo = std::max(Arredondar(static_cast<double>(LValor) * (1.0 + R.Entre(8, 15) / 100.0)),
                         std::min(LPiso(V.Cargo, V.Data), LTeto));
        F.Cargo = V.Cargo;
        FFuncCargo({Inteiro(E.Codigo), Inteiro(K), Data(V.Data), E.Cargos[F.Cargo].Codigo, Inteiro(KPromocao)});
        break;
      }
      case KDissidio: {
        const int LMeses = std::min(12, (Civil(V.Data).Ano - Civil(F.Adm).Ano) * 12 + Civil(V.Data).Mes - Civil(F.Adm).Mes);
        const double LPct = Reajuste(E, Civil(V.Data).Ano) / 10000.0 * LMeses / 12.0;
        LNovo = std::max(Arredondar(static_cast<double>(LValor) * (1.0 + LPct)), LPisoDaCategoria(V.Data));
        // An agreement signed months after its base date is paid back to it.
        if (R.Chance(30)) LEfeito = SomarMeses(V.Data, R.Entre(1, 3));
        break;
      }
      case KReenquadramento:
        if (LValor >= LPiso(F.Cargo, V.Data)) continue;
        LNovo = LPiso(F.Cargo, V.Data);
        break;
      case KMerito: LNovo = Arredondar(static_cast<double>(LValor) * (1.0 + R.Entre(3, 6) / 100.0)); break;
      case KExperiencia: LNovo = Arredondar(static_cast<double>(LValor) * (1.0 + R.Entre(3, 5) / 100.0)); break;
      case KMinimo:
        if (LValor >= LMinimoDoDia(V.Data)) continue;  // only who would fall below the new minimum
        LNovo = LMinimoDoDia(V.Data);
        break;
      default: break;
    }
    LNovo = std::max(LNovo, LMinimoDoDia(V.Data));
    if (LNovo == LValor && V.Motivo != KPromocao) continue;
    LValor = LNovo;
    F.Salarios.push_back({V.Data, LValor, V.Motivo, LEfeito, F.Cargo});
  }

  const TCargoDemo& LAtual = E.Cargos[F.Cargo];
  const bool LEstrutura = !F.Professor;
  const char* LEstrut = Administrativo(LAtual) ? "ADM" : "OPR";
  int LSeq = 1, LAnterior = 0;
  for (const TMudancaSalario& S : F.Salarios) {
    LSeq = S.Data == LAnterior ? LSeq + 1 : 1;
    LAnterior = S.Data;
    const int LNivel = std::min(E.Cargos[S.Cargo].Nivel, 5);
    FSalario({Inteiro(E.Codigo), Inteiro(K), Data(S.Data), Inteiro(LSeq), Reais(S.Centavos), Inteiro(F.TipoSalario),
              Inteiro(S.Motivo), LEstrutura ? Variant(LEstrut) : Variant(),
              LEstrutura ? Variant("0" + std::to_string(LNivel)) : Variant(), Data(S.DataEfeito)});
  }
}

// Leaves, each with its rule: sickness up to 15 days is paid by the employer, from the 16th day the
// INSS pays the benefit (Lei nº 8.213/1991, arts. 59 and 60), so a longer sickness is the employer's
// fifteen days and then the benefit; maternity 120 days (CLT, art. 392) with the pregnant worker's
// stability until five months after the birth (ADCT, art. 10, II, b); paternity five days (ADCT,
// art. 10, § 1º); after an accident at work with benefit, twelve months of stability (Lei nº
// 8.213/1991, art. 118).
void TGerador::Afastamentos(TFunc& F) {
  const int E = F.Empresa->Codigo;
  const int K = F.Codigo;
  auto LGrava = [&](int ADe, int AAte, int ASit, bool AAberto, const std::string& AObserv) {
    FAfast({Inteiro(E), Inteiro(K), Data(ADe), AAberto ? Variant() : Data(AAte), Inteiro(ASit), AObserv});
    F.Ausencias.push_back({ASit, ADe, AAberto ? KHoje : AAte});
  };
  const int LUltimo = F.Resc != 0 ? F.Resc - 1 : KHoje;
  int D = F.Adm + R.Entre(60, 400);
  const int N = F.Longa ? 5 : R.Item(std::array<int, 6>{0, 0, 0, 1, 2, 3});
  for (int I = 0; I < N && D < F.Fim - 10; ++I) {
    const int LIdade = AnosEntre(F.Nasc, D);
    int LSit = R.Item(std::array<int, 10>{1, 1, 1, 2, 2, 3, 6, 7, 4, 9});
    if (LSit == KMaternidade && (F.Sexo != 2 || LIdade < 18 || LIdade > 42)) LSit = KDoenca;
    if (LSit == KPaternidade && (F.Sexo != 1 || LIdade < 20 || LIdade > 50)) LSit = KDoenca;
    // No dismissal may fall inside a pregnant worker's stability.
    if (LSit == KMaternidade && F.Resc != 0 && F.Resc < SomarMeses(D, 6)) LSit = KDoenca;
    if (LIdade < 19 && F.Sexo == 1 && R.Chance(50)) LSit = KMilitar;
    const bool LAbertoPossivel = F.Resc == 0 && I == N - 1 && R.Chance(8);
    switch (LSit) {
      case KDoenca: {
        const int LDias = R.Entre(1, R.Chance(70) ? 5 : 15);
        const int LAte = std::min(D + LDias - 1, LUltimo);
        LGrava(D, LAte, KDoenca, false,
               "Atestado médico de " + std::to_string(LAte - D + 1) + (LAte == D ? " dia" : " dias") +
                   "; dias pagos pela empresa.");
        D = LAte;
        break;
      }
      case KAuxilioDoenca: {
        // The first fifteen days, then the benefit from the 16th; 150 days at most, so the vacation
        // right is never lost (CLT, art. 133, IV).
        const int LAte15 = std::min(D + 14, LUltimo);
        LGrava(D, LAte15, KDoenca, false, "Atestado médico de mais de 15 dias; os 15 primeiros dias pagos pela empresa.");
        if (LAte15 >= LUltimo) { D = LAte15; break; }
        const int LDe = LAte15 + 1;
        const int LAte = std::min(LDe + R.Entre(15, 135), LUltimo);
        const bool LAberto = F.Resc == 0 && (LAte >= KHoje || LAbertoPossivel);
        LGrava(LDe, LAte, KAuxilioDoenca, LAberto,
               "Auxílio por incapacidade temporária (espécie 31) pago pelo INSS a partir do 16º dia, " + Br(LDe) + ".");
        D = LAte;
        if (LAberto) return;
        break;
      }
      case KAcidente: {
        const int LAte = std::min(D + R.Entre(16, 120), LUltimo);
        const bool LAberto = F.Resc == 0 && (LAte >= KHoje || LAbertoPossivel);
        LGrava(D, LAte, KAcidente, LAberto,
               "CAT emitida em " + Br(D) + "; os 15 primeiros dias pagos pela empresa, a partir do 16º dia "
               "auxílio por incapacidade temporária acidentário (espécie 91) pelo INSS.");
        if (LAberto) return;
        if (LAte - D + 1 > 15 && (F.Resc == 0 || F.Resc > SomarMeses(LAte + 1, 12)))
          FFuncEstabil({Inteiro(E), Inteiro(K), Data(LAte + 1), Texto(IsoHora(SomarMeses(LAte + 1, 12), 0, 0, 0)), Inteiro(2)});
        D = LAte;
        break;
      }
      case KMaternidade: {
        // The leave starts up to 28 days before the birth (CLT, art. 392, § 1º).
        const int LParto = std::min(KHoje, D + (R.Chance(50) ? 0 : R.Entre(1, 27)));
        const int LAte = D + 119;
        const bool LAberto = LAte >= KHoje;
        LGrava(D, LAte, KMaternidade, LAberto,
               "Licença-maternidade de 120 dias, nascimento em " + Br(LParto) +
                   "; salário-maternidade pago pela empresa e compensado com as contribuições ao INSS.");
        F.Nascimentos.push_back(LParto);
        FFuncEstabil({Inteiro(E), Inteiro(K), Data(std::max(F.Adm, LParto - 224)),
                      Texto(IsoHora(SomarMeses(LParto, 5), 23, 59, 59)), Inteiro(1)});
        if (LAberto) return;
        D = LAte;
        break;
      }
      case KPaternidade: {
        const int LAte = std::min(D + 4, LUltimo);
        LGrava(D, LAte, KPaternidade, false, "Licença-paternidade de 5 dias pelo nascimento do filho em " + Br(D) + ".");
        F.Nascimentos.push_back(D);
        D = LAte;
        break;
      }
      case KMilitar: {
        // Incorporation suspends the contract; the employer keeps the FGTS deposits (Lei nº 8.036/1990, art. 15, § 5º).
        const int LAte = std::min(D + R.Entre(300, 360), LUltimo);
        const bool LAberto = F.Resc == 0 && LAte >= KHoje;
        LGrava(D, LAte, KMilitar, LAberto, "Incorporação ao serviço militar obrigatório; FGTS depositado durante o afastamento.");
        if (LAberto) return;
        D = LAte;
        break;
      }
      case KNaoRemunerada: {
        const int LAte = std::min(D + R.Entre(15, 60), LUltimo);
        LGrava(D, LAte, KNaoRemunerada, false, "Licença não remunerada a pedido do empregado, por motivos particulares.");
        D = LAte;
        break;
      }
      default: {
        const int LAte = std::min(D + R.Entre(2, 10), LUltimo);
        LGrava(D, LAte, KRemunerada, false,
               E == 2 && R.Chance(50) ? "Licença remunerada durante a parada do setor para manutenção."
                                      : "Licença remunerada concedida pela empresa a pedido do empregado, por motivos familiares.");
        D = LAte;
        break;
      }
    }
    D = D + R.Entre(90, 700);
  }
  // Every 20th employee is on sick leave today, its benefit still running.
  if (F.Resc == 0 && F.Indice % 20 == 17 && (F.Ausencias.empty() || F.Ausencias.back().Ate < DiaDe(2024, 6, 30))) {
    const int LDe = ProximoDiaUtil(std::max(F.Adm + 30, DiaDe(2024, R.Entre(8, 11), R.Entre(1, 28))));
    LGrava(LDe, LDe + 14, KDoenca, false, "Atestado médico de mais de 15 dias; os 15 primeiros dias pagos pela empresa.");
    LGrava(LDe + 15, KHoje, KAuxilioDoenca, true,
           "Auxílio por incapacidade temporária (espécie 31) pago pelo INSS a partir do 16º dia, " + Br(LDe + 15) + ".");
  }
  // Elected to the accident-prevention committee: stability from the candidacy to a year after the
  // one-year mandate (CLT, art. 165; ADCT, art. 10, II, a).
  if (R.Chance(F.Longa ? 100 : 10)) {
    const int LPosse = SomarMeses(F.Adm, R.Entre(12, 60));
    if (LPosse < F.Fim && (F.Resc == 0 || F.Resc > SomarMeses(LPosse, 24)))
      FFuncEstabil({Inteiro(E), Inteiro(K), Data(LPosse), Texto(IsoHora(SomarMeses(LPosse, 24), 0, 0, 0)), Inteiro(3)});
  }
  if (R.Chance(2) && F.Resc == 0)
    FFuncEstabil({Inteiro(E), Inteiro(K), Data(SomarMeses(F.Adm, 6)), Variant(), Inteiro(4)});
}

// Vacations: a right of 30 days after each twelve-month acquisition period, less for unjustified
// absences (CLT, art. 130), taken within the next twelve months (art. 134); in at most three parts,
// one of at least 14 days and none under 5, from 11/11/2017 (Lei nº 13.467/2017), before that in at
// most two, one of at least 10; never starting in the two days before a holiday or the weekly rest
// (art. 134, § 3º); a third at most sold as abono (art. 143); paid two days before (art. 145).
void TGerador::Ferias(TFunc& F) {
  const int E = F.Empresa->Codigo;
  const int K = F.Codigo;
  const auto LSobrepoe = [&](int ADe, int AAte) {
    for (const TAusencia& A : F.Ausencias)
      if (A.De <= AAte && ADe <= A.Ate) return true;
    return false;
  };
  const auto LDias = [&](std::initializer_list<int> ASits, int ADe, int AAte) {
    int L = 0;
    for (const TAusencia& A : F.Ausencias)
      if (std::find(ASits.begin(), ASits.end(), A.Sit) != ASits.end())
        L += std::max(0, std::min(A.Ate, AAte) - std::max(A.De, ADe) + 1);
    return L;
  };
  const auto LInicioValido = [](int D) {
    return DiaUtil(D) && DiaDaSemana(D) != 6 && !FeriadoNacional(D + 1) && !FeriadoNacional(D + 2);
  };
  int LLivre = F.Adm;  // the first day after the last vacation
  for (int P = 0;; ++P) {
    const int LInicio = SomarMeses(F.Adm, 12 * P);
    if (LInicio > F.Fim) break;
    const int LFim = SomarMeses(F.Adm, 12 * (P + 1)) - 1;
    // Unjustified absences: most have none or one or two, a few lose days of vacation.
    const int LFaltas = R.Chance(85) ? R.Entre(0, 2) : R.Chance(80) ? R.Entre(3, 8) : R.Entre(9, 16);
    FPeriodoFerias({Inteiro(E), Inteiro(K), Data(LInicio), Data(LFim), Inteiro(LFaltas),
                    Inteiro(LDias({KAuxilioDoenca, KAcidente}, LInicio, LFim)), Inteiro(LDias({KRemunerada}, LInicio, LFim)),
                    Inteiro(LDias({KMaternidade}, LInicio, LFim)), Inteiro(LDias({KMilitar}, LInicio, LFim))});
    if (LFim >= F.Fim) break;  // the current period has no receipt yet
    const int LDireito = LFaltas <= 5 ? 30 : LFaltas <= 14 ? 24 : LFaltas <= 23 ? 18 : 12;
    const int LLimite = std::min(SomarMeses(LFim + 1, 12) - 1, F.Fim);
    const bool LNovaLei = LFim + 1 >= KReforma;
    const bool LColetiva = E == 2 && LDireito >= 20 && R.Chance(30);
    struct TParte {
      int Dias, Abono;
      bool Coletiva;
    };
    std::vector<TParte> LPartes;
    const int LModo = R.Entre(0, 99);
    if (LColetiva) {
      LPartes = {{10, 0, true}, {LDireito - 10, 0, false}};
    } else if (LModo < 20) {
      LPartes = {{LDireito - LDireito / 3, LDireito / 3, false}};
    } else if (LModo < 40 && LDireito >= 20) {
      const int LPrimeira = LNovaLei ? std::max(14, LDireito - LDireito / 2) : LDireito - LDireito / 2;
      LPartes = {{LPrimeira, 0, false}, {LDireito - LPrimeira, 0, false}};
    } else if (LModo < 55 && LNovaLei && LDireito == 30) {
      LPartes = R.Chance(50) ? std::vector<TParte>{{14, 0, false}, {10, 0, false}, {6, 0, false}}
                             : std::vector<TParte>{{15, 0, false}, {10, 0, false}, {5, 0, false}};
    } else {
      LPartes = {{LDireito, 0, false}};
    }
    int LSaida = std::max(LFim + 1 + R.Entre(15, 240), LLivre);
    for (std::size_t I = 0; I < LPartes.size(); ++I) {
      const TParte& T = LPartes[I];
      const int LTotal = T.Dias + T.Abono;
      if (T.Coletiva) {  // the factory stops between Christmas and the New Year
        int LAno = Civil(LFim + 1).Ano;
        if (DiaDe(LAno, 12, 18) <= std::max(LFim, LLivre)) ++LAno;
        LSaida = DiaDe(LAno, 12, 18);
      }
      while (LSaida <= LLimite && (!LInicioValido(LSaida) || LSobrepoe(LSaida, LSaida + LTotal - 1))) ++LSaida;
      if (LSaida + LTotal - 1 > LLimite) break;  // the rest is still due
      const bool LAbonoNoInicio = T.Abono > 0 && R.Chance(30);
      const int LDataAbono = T.Abono == 0 ? 0 : LAbonoNoInicio ? LSaida : LSaida + T.Dias;
      FRecibo({Inteiro(E), Inteiro(K), Data(LInicio), Inteiro(int(I) + 1), Data(LSaida), Data(LSaida + LTotal - 1),
               Inteiro(T.Dias), Inteiro(T.Abono), DataOuNula(LDataAbono),
               DataOuNula(T.Abono == 0 ? 0 : LDataAbono + T.Abono - 1), Inteiro(T.Coletiva ? 2 : 1),
               Data(DiaUtilAnterior(LSaida - 2))});
      LLivre = LSaida + LTotal;
      LSaida = LLivre + R.Entre(30, 120);
    }
  }
}

void TGerador::Contribuicoes(TFunc& F) {
  const int E = F.Empresa->Codigo;
  const Variant LSind = F.SemSindicato ? Variant() : Inteiro(F.Sindicato);
  const bool LAssociado = F.Longa || R.Chance(25);
  const bool LConfederativa = F.Longa || R.Chance(20);
  const bool LAutorizou = F.Longa || R.Chance(30);
  const bool LAssistencial = F.Longa || R.Chance(60);
  // The association's monthly fee, a round amount set by the union's assembly.
  const int LMensalidade = R.Entre(3, 6) * 1000;
  const int LDe = PrimeiroDoMes(std::max(F.Adm, DiaDe(F.Longa ? 2008 : 2012, 1, 1)));
  for (int M = LDe; M <= F.Fim; M = SomarMeses(M, 1)) {
    const TCivil C = Civil(M);
    const int LPeriodo = C.Ano * 100 + C.Mes;
    const std::int64_t LSal = MensalEm(F, M);
    auto LGrava = [&](const Variant& ASind, int ATipo, std::int64_t ACentavos) {
      FGrcs({Inteiro(E), Inteiro(F.Codigo), Inteiro(LPeriodo), ASind, Inteiro(ATipo), Reais(std::max<std::int64_t>(ACentavos, 100))});
    };
    // The union tax, a day's wage every March, optional since the labour reform (CLT, art. 582).
    if (C.Mes == 3 && (C.Ano <= 2017 || LAutorizou)) LGrava(LSind, 1, LSal / 30);
    if (C.Mes == F.Empresa->MesDissidio && LAssistencial) LGrava(LSind, 2, std::min<std::int64_t>(LSal / 50, 20000));
    if (LConfederativa && M >= SomarMeses(PrimeiroDoMes(F.Fim), -12)) LGrava(LSind, 3, LSal / 100);
    if (LAssociado && M >= SomarMeses(PrimeiroDoMes(F.Fim), -24)) LGrava(LSind, 4, LMensalidade);
    // Occasional other contributions, some collected without naming a union.
    if (R.Chance(F.Longa ? 10 : 2)) {
      const Variant LOutro = R.Chance(50) ? Variant() : Inteiro(F.Sindicato == 0 ? R.Item(F.Empresa->Sindicatos) : F.Sindicato);
      LGrava(LOutro, 5, R.Entre(15, 90) * 100);
    }
  }
}

// Hazard additions where the work has them: unhealthy conditions in per cent of the minimum wage
// (CLT, art. 192; NR-15: biological agents in health care, noise and fumes in the factory, cold in
// the butcher's chamber), danger 30% of the salary (CLT, art. 193; NR-16: electricity, ionising
// radiation); the years to special retirement of the agent (Decreto nº 3.048/1999, anexo IV).
void TGerador::Adicionais(TFunc& F) {
  const TEmpresaDemo& E = *F.Empresa;
  const std::string_view LFamilia = E.Cargos[F.Salarios.front().Cargo].Familia;
  int LInsalub = 0, LPericul = 0, LAgente = 0;
  if (LFamilia == "TEC" || LFamilia == "ENF" || LFamilia == "MED") LInsalub = 20, LAgente = 25;
  else if (LFamilia == "RAD") LPericul = 30, LAgente = 25;
  else if (LFamilia == "SOL" || LFamilia == "PRD" || LFamilia == "MAN") LInsalub = 20, LAgente = 25;
  else if (LFamilia == "ELE") LPericul = 30;
  else if (LFamilia == "AC") LInsalub = 20;
  else if (LFamilia == "LIM" && E.Codigo == 4) LInsalub = 40;
  else return;
  const int K = F.Codigo;
  const int LJaExposto = LAgente > 0 && R.Chance(30) ? 1 : 0;
  FAdicional({Inteiro(E.Codigo), Inteiro(K), Data(F.Adm), Inteiro(LInsalub), Inteiro(LPericul), Variant(0.0),
              Variant(0.0), Variant(0.0), Inteiro(LJaExposto), Inteiro(LAgente)});
  // A new technical report (LTCAT) may change the degree.
  if (LInsalub == 20 && R.Chance(25)) {
    const int D = PrimeiroDoMes(SomarMeses(F.Adm, R.Entre(18, 72)));
    if (D <= F.Fim)
      FAdicional({Inteiro(E.Codigo), Inteiro(K), Data(D), Inteiro(40), Inteiro(0), Variant(0.0), Variant(0.0),
                  Variant(0.0), Inteiro(LJaExposto), Inteiro(LAgente)});
  }
}

// Annotations, each kind with a text of its own kind.
void TGerador::Anotacoes(TFunc& F) {
  const int E = F.Empresa->Codigo;
  const int K = F.Codigo;
  const std::string_view LFamilia = F.Empresa->Cargos[F.Cargo].Familia;
  std::vector<std::string> LUsados;
  auto LGrava = [&](int ADia, int AHora, int ACodigo, const std::string& AObserv) {
    int LMinuto = R.Entre(0, 59);
    std::string LQuando = IsoHora(ADia, AHora, LMinuto);
    while (std::find(LUsados.begin(), LUsados.end(), LQuando + std::to_string(ACodigo)) != LUsados.end())
      LQuando = IsoHora(ADia, AHora, ++LMinuto % 60);
    LUsados.push_back(LQuando + std::to_string(ACodigo));
    FFuncAnot({Inteiro(E), Inteiro(K), Texto(LQuando), Inteiro(ACodigo), AObserv});
  };
  const auto LDiaUtilAte = [&](int ADe, int AAte) { return ProximoDiaUtil(R.Entre(ADe, std::max(ADe, AAte))); };

  LGrava(F.Adm, 8, 1, "Contrato de experiência de 45 dias, de " + Br(F.Adm) + " a " + Br(F.Adm + 44) + ".");
  if (F.Adm + 44 <= F.Fim && (F.Resc == F.Adm + 89 || R.Chance(75)))
    LGrava(F.Adm + 44, 9, 2, "Contrato de experiência prorrogado por mais 45 dias, até " + Br(F.Adm + 89) +
                                 " (CLT, art. 445, parágrafo único).");
  if (R.Chance(55))
    LGrava(F.Adm, 10, 5, "Optou pelo vale-transporte, com desconto de até 6% do salário-base (Lei nº 7.418/1985).");
  if (F.Casamento != 0) {
    const int D = ProximoDiaUtil(F.Casamento + R.Entre(5, 30));
    if (D <= F.Fim)
      LGrava(D, 14, 3, "Alteração do nome por casamento, conforme certidão apresentada: de " + F.NomeAnterior + " para " +
                           F.Nome + ".");
  }
  if (F.Adm < DiaDe(2019, 9, 24) && F.Fim > DiaDe(2020, 6, 30) && R.Chance(25))
    LGrava(LDiaUtilAte(DiaDe(2019, 10, 1), DiaDe(2020, 6, 30)), 11, 4,
           "Contrato transcrito para a Carteira de Trabalho Digital (Portaria SEPRT nº 1.065/2019).");
  else if (F.Adm < DiaDe(2019, 1, 1) && R.Chance(5))
    LGrava(LDiaUtilAte(F.Adm + 90, std::min(F.Fim, DiaDe(2018, 12, 31))), 11, 4,
           "Emitida nova CTPS em substituição à anterior, extraviada; boletim de ocorrência arquivado.");
  if (F.Causa == 2 && F.Resc != 0 && F.Resc - 60 > F.Adm) {
    const int D = DiaUtilAnterior(F.Resc - R.Entre(20, 60));
    LGrava(D, 16, 6, "Advertência escrita por faltas injustificadas em " + Br(DiaUtilAnterior(D - 3)) + " e " +
                         Br(DiaUtilAnterior(D - 1)) + ".");
  } else if (F.Fim - F.Adm > 200 && R.Chance(F.Longa ? 100 : 8)) {
    static constexpr std::array<const char*, 3> KAdvertencias{
        "Advertência escrita por atrasos reiterados, conforme registro de ponto.",
        "Advertência escrita por falta injustificada sem aviso à chefia.",
        "Advertência escrita por não usar o equipamento de proteção individual fornecido."};
    const int LTexto = E == 2 || E == 4 ? R.Entre(0, 2) : R.Entre(0, 1);
    LGrava(LDiaUtilAte(F.Adm + 120, F.Fim), 16, 6, KAdvertencias[static_cast<std::size_t>(LTexto)]);
  }
  // Courses of the trade: the regulatory standards (NR) of the Ministério do Trabalho e Emprego and
  // the health agency's rules.
  std::vector<const char*> LCursos;
  switch (E) {
    case 1:
      LCursos = {"Treinamento de atendimento ao cliente, carga horária de 8 horas.",
                 "Treinamento de prevenção de perdas, carga horária de 4 horas."};
      if (LFamilia == "AC" || LFamilia == "PD")
        LCursos.push_back("Curso de boas práticas na manipulação de alimentos (RDC Anvisa nº 216/2004), 16 horas.");
      break;
    case 2:
      LCursos = {"Curso de segurança no trabalho em máquinas e equipamentos (NR-12), 8 horas.",
                 "Treinamento de uso e conservação de EPI (NR-6), 2 horas."};
      if (LFamilia == "ELE") LCursos.push_back("Curso de segurança em instalações e serviços em eletricidade (NR-10), 40 horas.");
      break;
    case 3:
      LCursos = {"Formação continuada da equipe escolar, carga horária de 20 horas.",
                 "Curso de primeiros socorros para escolas (Lei nº 13.722/2018), 8 horas."};
      break;
    default:
      LCursos = {"Treinamento de segurança e saúde no trabalho em serviços de saúde (NR-32), 8 horas.",
                 "Treinamento de higienização das mãos e prevenção de infecção hospitalar, 4 horas.",
                 "Curso de suporte básico de vida, 8 horas."};
      break;
  }
  for (int I = 0, N = F.Longa ? 4 : R.Entre(0, 2), D = F.Adm + 30; I < N; ++I) {
    D = ProximoDiaUtil(D + R.Entre(60, 700));
    if (D > F.Fim) break;
    // First aid courses for school staff came with Lei nº 13.722/2018.
    const char* LCurso = R.Item(LCursos);
    if (D < DiaDe(2019, 4, 1) && std::string_view(LCurso).find("13.722") != std::string_view::npos) LCurso = LCursos.front();
    LGrava(D, 13, 7, LCurso);
  }
  if (F.Fim - F.Adm > 365 && R.Chance(F.Longa ? 100 : 12)) {
    static constexpr std::array<const char*, 4> KElogios{
        "Elogio da gerência pelo desempenho no inventário anual da loja.",
        "Elogio da supervisão pela sugestão de melhoria adotada na linha de produção.",
        "Elogio da direção pela organização da mostra de trabalhos dos alunos.",
        "Elogio de paciente registrado pela ouvidoria do hospital."};
    LGrava(LDiaUtilAte(F.Adm + 180, F.Fim), 15, 8, KElogios[static_cast<std::size_t>(E - 1)]);
  }
}

// Teaching contracts: the class types of the position, each paid at the salary history's class
// rate (a little more for the upper grades and the preparatory course), adjusted on its dates.
void TGerador::Aulas(TFunc& F) {
  const int E = F.Empresa->Codigo;
  const int K = F.Codigo;
  const std::string_view LCodigo = F.Empresa->Cargos[F.Cargo].Codigo;
  std::vector<std::pair<int, int>> LTipos;  // class type, per cent of the rate
  if (LCodigo == "201") LTipos = {{1, 100}};
  else if (LCodigo == "202") LTipos = R.Chance(50) ? std::vector<std::pair<int, int>>{{2, 100}} : std::vector<std::pair<int, int>>{{2, 100}, {3, 105}};
  else if (LCodigo == "203") LTipos = R.Chance(50) ? std::vector<std::pair<int, int>>{{4, 100}} : std::vector<std::pair<int, int>>{{4, 100}, {5, 120}};
  else LTipos = {{6, 100}};
  for (const auto& [LTipo, LPorCento] : LTipos) {
    const int LMinutos = (F.AulasDia - (LTipo == 3 || LTipo == 5 ? 2 : 0)) * 50;
    for (std::size_t I = 0; I < F.Salarios.size(); ++I) {
      const TMudancaSalario& S = F.Salarios[I];
      if (I + 1 < F.Salarios.size() && F.Salarios[I + 1].Data == S.Data) continue;  // the day's last rate
      FProf({Inteiro(E), Inteiro(K), Data(S.Data), Inteiro(LTipo), Reais(S.Centavos * LPorCento / 100),
             Inteiro(I == 0 ? 1 : 8), Inteiro(std::max(LMinutos, 100))});
    }
  }
}

void TGerador::Dependentes(TFunc& F) {
  const int E = F.Empresa->Codigo;
  int LCodigo = 0;
  // The name is drawn before the birth date, always in this order.
  auto LGrava = [&](const std::string& ANome, int ANasc, int AParentesco, int ASexo) {
    if (ANasc > KHoje) ANasc = KHoje - R.Entre(30, 3000);
    FDepend({Inteiro(E), Inteiro(F.Codigo), Inteiro(++LCodigo), ANome, DataOuNula(ANasc), Dois(AParentesco),
             Inteiro(ASexo), R.Chance(40) ? Texto(Cpf(R.Digitos(9))) : Texto("")});
  };
  // Some years from a date, on a day of their own (not everyone's birthday on the employee's).
  auto LAnos = [&](int AData, int AMin, int AMax) {
    const int LMeses = R.Entre(AMin * 12, AMax * 12);
    return SomarMeses(AData, LMeses) + R.Entre(-14, 14);
  };
  // A child born while its mother worked here would have had its maternity leave: children of the
  // employee not born in one are older than the contract, or not on file; 0 when none fits.
  auto LNascFilho = [&](int ANasc) {
    if (ANasc > KHoje) ANasc = KHoje - R.Entre(30, 3000);
    if (F.Sexo != 2 || ANasc < F.Adm || ANasc > F.Fim) return ANasc;
    const int L = F.Adm - R.Entre(60, 3000);
    return L >= SomarMeses(F.Nasc, 18 * 12) ? L : 0;
  };
  const int LSexoConjuge = R.Chance(95) ? 3 - F.Sexo : F.Sexo;
  // Children carry the mother's surname and then the father's.
  const std::string LSobrenomeFilhos = F.Sexo == 1 ? Juntar({F.SobrenomeConjuge, F.SobrenomePai})
                                                   : Juntar({F.SobrenomePai, F.SobrenomeConjuge});
  const bool LPais = F.Indice % 3 == 0 || R.Chance(20);
  if (LPais) {
    // Parents' birth dates are often not on file.
    // A father of the same first name would make the employee a "Júnior": not in the demo.
    std::string LNome;
    do LNome = NomePessoa(1, Juntar({OutroSobrenome({F.SobrenomePai}), F.SobrenomePai}));
    while (LNome.rfind(F.PrimeiroNome + " ", 0) == 0);
    LGrava(LNome, R.Chance(30) ? 0 : LAnos(F.Nasc, -40, -20), 3, 1);
    if (R.Chance(85) || F.Indice % 3 == 0) {
      LNome = NomePessoa(2, Juntar({OutroSobrenome({F.SobrenomeMae}), F.SobrenomeMae}));
      LGrava(LNome, R.Chance(30) ? 0 : LAnos(F.Nasc, -40, -18), 3, 2);
    }
  }
  if (F.Casado || F.UniaoEstavel) {
    const std::string LNome = NomePessoa(LSexoConjuge, Juntar({OutroSobrenome({F.SobrenomeConjuge}), F.SobrenomeConjuge}));
    LGrava(LNome, LAnos(F.Nasc, -6, 6), F.Casado ? 2 : 16, LSexoConjuge);
  }
  // The children born during the contract (the leaves of their births), then older ones.
  for (int LNasc : F.Nascimentos) {
    const int LSexo = R.Entre(1, 2);
    LGrava(NomePessoa(LSexo, LSobrenomeFilhos), LNasc, 1, LSexo);
  }
  const int LIdade = AnosEntre(F.Nasc, KHoje);
  const int LFilhos = F.Indice % 30 == 11 ? 10 : LIdade < 23 ? 0 : R.Item(std::array<int, 8>{0, 0, 1, 1, 2, 2, 3, 4});
  for (int I = static_cast<int>(F.Nascimentos.size()); I < LFilhos; ++I) {
    const int LSexo = R.Entre(1, 2);
    const std::string LNome = NomePessoa(LSexo, LSobrenomeFilhos);
    const int LNasc = LNascFilho(LAnos(F.Nasc, 20, 42));
    if (LNasc != 0) LGrava(LNome, LNasc, 1, LSexo);
  }
  // One more relative whose code runs through 1..22 with the employee's index, so that every
  // relationship code occurs among any 22 consecutive employees.
  const int LParentesco = F.Indice % 22 + 1;
  if ((LParentesco == 2 && F.Casado) || (LParentesco == 16 && F.UniaoEstavel)) return;
  struct TFaixa {
    bool DoHoje;  // ages counted back from today instead of from the employee's birth
    int Min, Max;
  };
  static constexpr std::array<TFaixa, 22> KFaixas{{
      {false, 20, 42}, {false, -6, 6},  {false, -40, -18}, {false, -65, -40}, {false, -85, -60}, {false, 15, 35},
      {false, -30, -12}, {false, 40, 55}, {false, -35, -20}, {false, 18, 35}, {false, 15, 35},   {false, -10, 10},
      {false, 20, 42}, {false, -30, 30}, {true, 2, 17},     {false, -6, 6},  {true, 18, 24},    {false, 20, 42},
      {true, 18, 24},  {true, 5, 40},    {true, 5, 20},     {false, -6, 6}}};
  const TFaixa& LFaixa = KFaixas[static_cast<std::size_t>(LParentesco - 1)];
  int LNasc = LFaixa.DoHoje ? LAnos(KHoje, -LFaixa.Max, -LFaixa.Min) : LAnos(F.Nasc, LFaixa.Min, LFaixa.Max);
  if (LParentesco == 1 && (LNasc = LNascFilho(LNasc)) == 0) return;
  const int LSexo = LParentesco == 2 || LParentesco == 16 || LParentesco == 22 ? LSexoConjuge : R.Entre(1, 2);
  std::string LSobrenomes = LSobrenomeFilhos;
  if (LParentesco != 1 && LParentesco != 13) {
    const std::string A = Sobrenome();
    LSobrenomes = Juntar({A, OutroSobrenome({A})});
  }
  LGrava(NomePessoa(LSexo, LSobrenomes), LNasc, LParentesco, LSexo);
}

void TGerador::Rescisao(TFunc& F) {
  const int LCausa = F.Causa, LAviso = F.Aviso;
  static constexpr std::array<const char*, 6> KCaged{"31", "32", "40", "45", "50", "60"};
  std::string LCaged = KCaged[static_cast<std::size_t>(LCausa - 1)];
  if (LCausa == 2 && R.Chance(50)) LCaged = " 32 ";  // as some imports leave it
  // The notice grows by three days a year of service up to 90 from 13/10/2011 (Lei nº 12.506/2011).
  const int LAnosCasa = AnosEntre(F.Adm, F.Resc);
  // It is the employee's right only: who resigns gives thirty days.
  const int LProporcional = F.Resc >= DiaDe(2011, 10, 13) && LCausa != 3 ? std::min(30 + 3 * LAnosCasa, 90) : 30;
  int LTrab = 0, LInden = 0, LReav = 0, LAvisoData = F.Resc;
  switch (LAviso) {
    case 1: LTrab = 30; LAvisoData = F.Resc - 29; LInden = LProporcional - 30; break;
    case 2: LInden = LProporcional; break;
    case 3: LTrab = R.Entre(0, 10); LAvisoData = F.Resc - LTrab; break;
    case 4: LTrab = 23; LInden = 7; LAvisoData = F.Resc - 22; break;
    case 5: LReav = R.Entre(3, 9); LInden = LProporcional; break;
    case -1: LTrab = R.Entre(1, 15); LAvisoData = F.Resc - LTrab; break;
    default: break;
  }
  const int LInicioContagem = R.Entre(0, 1);
  // Paid within ten days of the end of the contract (CLT, art. 477, § 6º).
  FRescisao({Inteiro(F.Empresa->Codigo), Inteiro(F.Codigo), Data(F.Resc), Inteiro(LCausa), LCaged,
             Inteiro(LAviso == 2 ? 2 : 1), Data(DiaUtilAnterior(F.Resc + R.Entre(1, 10))), Inteiro(LAviso),
             LAviso == 0 ? Variant() : Data(LAvisoData), Inteiro(LTrab), Inteiro(LInden), Inteiro(LReav),
             Inteiro(LInicioContagem)});
}

}  // namespace

void GerarBancoDemo(TConexao& AConexao, const std::string& ASchemaSql, int AFuncionarios, unsigned ASemente) {
  ISqlBackend& B = AConexao.Backend();
  B.Begin();
  try {
    B.ExecuteScript(ASchemaSql);
    TGerador G(B, ASemente);
    G.TabelasDeCodigos();
    G.EmpresasEEscalas();
    for (int I = 0; I < AFuncionarios; ++I) G.Funcionario(I);
  } catch (...) {
    B.Rollback();
    throw;
  }
  B.Commit();
}

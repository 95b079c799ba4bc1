// The shared fixture of the plug-in behaviour tests (see PluginFixture.h).
#include "PluginFixture.h"
#include <fstream>
#include <sstream>
#include <stdexcept>
#include "host/dados/SQL.h"
#include "host/report/BaseDll.h"
#include "host/report/Definicao.h"
#include "host/rtl/SysUtils.h"
#include "nfpaORFichaRegPaisagem/nfpaORFichaRegPaisagem.h"
#include "nrwBaseDllReg/nrwBaseDllReg.h"

namespace {

std::string LerArquivo(const std::string& ACaminho) {
  std::ifstream In(ACaminho, std::ios::binary);
  if (!In) throw std::runtime_error("cannot read " + ACaminho);
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}

// The test executable links the record's objects but not the library's start-up file.
TnrwBaseDllClass* ClasseFicha() {
  static TnrwBaseDllClassOf<TnfpaORFichaRegPaisagem> Classe("TnfpaORFichaRegPaisagem");
  return &Classe;
}

// Records the fields the run leaves behind, whichever way ImprimirInterno ends.
class TFichaEspiada : public TnfpaORFichaRegPaisagem {
 public:
  using TnfpaORFichaRegPaisagem::TnfpaORFichaRegPaisagem;
  void ImprimirInterno() override {
    struct TCaptura {
      TFichaEspiada& F;
      ~TCaptura() { F.Capturar(); }
    } Captura{*this};
    TnfpaORFichaRegPaisagem::ImprimirInterno();
  }

 private:
  void Capturar() {
    auto& C = TFichaTeste::CamposFinais();
    C.Capturado = true;
    C.ListarHistoricoUltimosDois = FListarHistoricoUltimosDois;
    C.ListarHistoricoSindical = FListarHistoricoSindical;
    C.Modelo = FModelo;
    C.AlgumDataSetVivo = FCurEscala || curFuncCargo || curContribSind || curFuncSalario || curAfastamento ||
                         curCargoSalario || curReciboFerias || FCurFuncContratoProf;
    C.HorarioResumidoVivo = FHorarioResumido != nullptr;
    C.UtilSQLVivo = FnUtilSQL != nullptr;
  }
};

}  // namespace

TFichaTeste::TCamposFinais& TFichaTeste::CamposFinais() {
  static TCamposFinais C;
  return C;
}

void TFichaTeste::EspiarCampos() {
  static TnrwBaseDllClassOf<TFichaEspiada> Classe("TnfpaORFichaRegPaisagem");
  CamposFinais() = TCamposFinais();
  FClasse = &Classe;
}

const TDefinicaoRelatorio& TFichaTeste::Definicao() {
  static const TDefinicaoRelatorio D =
      CarregarDefinicao(std::string(FICHA_SOURCE_DIR) + "/reports/FichaRegPaisagem.report.json");
  return D;
}

void TFichaTeste::SetUp() {
  FConexao = TConexao::AbrirSQLite(":memory:", true);
  FConexao->Backend().ExecuteScript(LerArquivo(std::string(FICHA_SOURCE_DIR) + "/db/schema.sql"));
  FConexao->Scripts().CarregarPasta(std::string(FICHA_SOURCE_DIR) + "/db/scripts");
  FAtiva = std::make_unique<TConexaoAtiva>(*FConexao);
  FTrace = std::make_unique<TTrace>(nullptr, true);
  FConexao->SetTrace(FTrace.get());
  FClasse = ClasseFicha();
  FClasseAnterior = FClassDll;
  CriarRelatorio();

  Exec(
      "insert into TipoLogradouro values (1, 'Rua'), (2, 'Avenida');"
      // 1: weekly, Monday to Friday in two turns, Saturday compensated, Sunday the weekly rest.
      "insert into Escala values (1, 'Segunda a Sexta', 220, 8, 7);"
      "insert into EscalaDia values (1, 1, 1, 5, 0, 0, 0);"
      "insert into EscalaDia values (1, 7, 1, 4, 0, 0, 0);"
      "insert into EscalaDia values (1, 2, 1, 1, 8, 12, 4), (1, 2, 2, 1, 13, 17, 4),"
      " (1, 3, 1, 1, 8, 12, 4), (1, 3, 2, 1, 13, 17, 4), (1, 4, 1, 1, 8, 12, 4), (1, 4, 2, 1, 13, 17, 4),"
      " (1, 5, 1, 1, 8, 12, 4), (1, 5, 2, 1, 13, 17, 4), (1, 6, 1, 1, 8, 12, 4), (1, 6, 2, 1, 13, 17, 4);"
      // 2: twelve hours on, thirty-six off, a two-day cycle.
      "insert into Escala values (2, '12x36', 180, 12, 2);"
      "insert into EscalaDia values (2, 1, 1, 1, 7, 19, 12), (2, 2, 1, 2, 0, 0, 0);");
}

void TFichaTeste::TearDown() {
  FClassDll = FClasseAnterior;
  FReport.reset();
  FAtiva.reset();
  FConexao.reset();
  FTrace.reset();
}

void TFichaTeste::CriarRelatorio() {
  FReport = std::make_unique<TnrwReport>();
  FReport->SetTrace(FTrace.get());
  FPages = TSimplePageEngine();
  FReport->SetEngine(&FPages);
  for (const TParamDef& Def : Definicao().Parametros)
    if (FRemovidos.count(UpperCase(Def.Name)) == 0) FReport->GetParams().Add(Def);
  for (const auto& [Nome, Valor] : FValores)
    if (FReport->GetParams().ParamUnCheck(Nome) != nullptr) FReport->GetParams().SetValues(Nome, Valor);
  FReport->OnProgress = [this](int, int) {
    ++FChamadasProgresso;
    if (FAoProgresso) FAoProgresso(FChamadasProgresso);
    return FPararEm > 0 && FChamadasProgresso == FPararEm;
  };
  FReport->OnCanPrint = [this](const std::vector<int>& ASecoes) -> std::optional<bool> {
    if (ASecoes.empty()) return std::nullopt;
    const auto It = FNaoCabe.find(ASecoes[0]);
    if (It == FNaoCabe.end()) return std::nullopt;
    const int Ocorrencia = ++FOcorrenciasCabe[ASecoes[0]];
    if (It->second == 0 || It->second == Ocorrencia) return false;
    return std::nullopt;
  };
}

void TFichaTeste::Exec(const std::string& ASql) { FConexao->Backend().ExecuteScript(ASql); }

void TFichaTeste::Inserir(const std::string& ATabela, const TValores& AColunas) {
  std::string Nomes, Marcas;
  int I = 0;
  for (const auto& Coluna : AColunas) {
    if (I > 0) {
      Nomes += ", ";
      Marcas += ", ";
    }
    Nomes += Coluna.first;
    Marcas += ":p" + std::to_string(I++);
  }
  auto Comando = FConexao->Backend().Prepare("insert into " + ATabela + " (" + Nomes + ") values (" + Marcas + ")");
  I = 0;
  for (const auto& Coluna : AColunas) Comando->Bind(I++, Coluna.second);
  Comando->Execute();
}

void TFichaTeste::InserirEmpresa(int AEmpresa) {
  if (!FEmpresas.insert(AEmpresa).second) return;
  Inserir("Empresa", {{"CodigoEmpresa", AEmpresa}, {"NomeEmpresa", "Empresa " + std::to_string(AEmpresa) + " Ltda"}});
  Inserir("Estabelecimento", {{"CodigoEmpresa", AEmpresa},
                              {"CodigoEstab", 1},
                              {"NomeFantasia", "Matriz"},
                              {"InscrFederal", "12.345.678/0001-90"},
                              {"Endereco", "Rua Central"},
                              {"NomeMunic", "Curitiba"},
                              {"SiglaEstado", "PR"}});
  Inserir("Cargo", {{"CodigoEmpresa", AEmpresa}, {"CodigoCargo", "1"}, {"DescrCargo", "Auxiliar"}, {"CBO", "411005"}});
}

void TFichaTeste::InserirFuncionario(int AEmpresa, int AContrato, const TValores& AColunas) {
  InserirEmpresa(AEmpresa);
  TValores Linha = {{"CodigoEmpresa", AEmpresa},
                    {"CodigoFuncContr", AContrato},
                    {"CodigoEstab", 1},
                    {"NomeFunc", "Funcionario " + std::to_string(AEmpresa) + "-" + std::to_string(AContrato)},
                    {"Sexo", 1},
                    {"DataNasc", "1990-05-10"},
                    {"DataAdm", "2020-01-02"},
                    {"CodigoCargo", "1"},
                    {"ValorSal", 1500.0},
                    {"TipoSalario", 1},
                    {"CodigoEscala", 1},
                    {"CodigoConselho", 0},
                    {"CodigoTipoLograd", 1},
                    {"Endereco", "das Flores"},
                    {"Numero", "100"},
                    {"Complemento", ""},
                    {"Bairro", "Centro"},
                    {"NomeMunic", "Curitiba"},
                    {"SiglaEstado", "PR"},
                    {"CEP", "80.000-000"}};
  for (const auto& [Nome, Valor] : AColunas) Linha[Nome] = Valor;
  Inserir("FuncContrato", Linha);
}

void TFichaTeste::InserirDependente(int AEmpresa, int AContrato, int ACodigo, const std::string& ANome,
                                    const std::string& AParentesco, int ASexo, const std::string& ADataNasc) {
  Inserir("Dependente", {{"CodigoEmpresa", AEmpresa},
                         {"CodigoFuncContr", AContrato},
                         {"CodigoDepend", ACodigo},
                         {"NomeDepend", ANome},
                         {"DataNasc", ADataNasc.empty() ? Variant() : Variant(ADataNasc)},
                         {"Parentesco", AParentesco},
                         {"Sexo", ASexo}});
}

void TFichaTeste::DefinirParam(const std::string& AName, const std::string& AValue) {
  FValores[AName] = AValue;
  FReport->GetParams().SetValues(AName, AValue);
}

std::string TFichaTeste::LerParam(const std::string& AName) const { return FReport->GetParams().GetValues(AName); }

void TFichaTeste::RemoverParam(const std::string& AName) {
  FRemovidos.insert(UpperCase(AName));
  CriarRelatorio();
}

void TFichaTeste::NaoCabe(int AHeading, int ACall) { FNaoCabe[AHeading] = ACall; }

void TFichaTeste::Rodar() {
  const TConsultaPrincipal& Consulta = Definicao().Consulta;
  std::string SQL = PegarSQL(Consulta.Script);
  for (const TFiltroConsulta& Filtro : Consulta.Filtros) {
    // A report without the list selects everyone, so tests can take a list away from the record.
    const TnpqParamItem* Item = FReport->GetParams().ParamUnCheck(Filtro.Param);
    if (Item == nullptr) continue;
    const std::string Lista = Trim(Item->GetAsString());
    if (!Lista.empty()) SQL += FilterInterval({Filtro.Campo}, Lista, {1}, true, 0) + " ";
  }
  SQL += " order by " + Consulta.OrderBy;
  TDataSet* Funcionarios = ExecutarSQL(SQL, static_cast<const TParams*>(nullptr), true, false);
  struct TFim {
    TDataSet*& D;
    TnrwReport& R;
    ~TFim() {
      R.SetDataSet(nullptr);
      DestruirSQL(D);
    }
  } Fim{Funcionarios, *FReport};
  FReport->SetDataSet(Funcionarios);
  FTrace->Clear();
  FChamadasProgresso = 0;
  FOcorrenciasCabe.clear();
  FClassDll = FClasse;
  Imprimir(FReport.get());
}

std::vector<nlohmann::json> TFichaTeste::Eventos(const std::string& AKind) const {
  std::vector<nlohmann::json> R;
  for (const auto& E : FTrace->Events())
    if (E.value("ev", "") == AKind) R.push_back(E);
  return R;
}

std::vector<int> TFichaTeste::Secoes() const {
  std::vector<int> R;
  for (const auto& E : Eventos("section")) R.push_back(E["n"].get<int>());
  return R;
}

std::vector<std::string> TFichaTeste::Sequencia() const {
  std::vector<std::string> R;
  for (const auto& E : FTrace->Events()) {
    const std::string Tipo = E.value("ev", "");
    if (Tipo == "section") R.push_back(std::to_string(E["n"].get<int>()));
    if (Tipo == "pageend") R.push_back("pageend");
  }
  return R;
}

nlohmann::json TFichaTeste::ParamsSecao(int ASection, int AOrdem) const {
  int K = 0;
  for (const auto& E : Eventos("section"))
    if (E["n"].get<int>() == ASection && K++ == AOrdem) return E["params"];
  ADD_FAILURE() << "no event number " << AOrdem << " of section " << ASection;
  return nlohmann::json::object();
}

std::string TFichaTeste::ParamSecao(int ASection, const std::string& AName, int AOrdem) const {
  const auto P = ParamsSecao(ASection, AOrdem);
  for (auto It = P.begin(); It != P.end(); ++It)
    if (SameText(It.key(), AName)) return It.value().get<std::string>();
  ADD_FAILURE() << "section " << ASection << " shows no parameter " << AName;
  return {};
}

std::vector<std::string> TFichaTeste::Sqls() const {
  std::vector<std::string> R;
  for (const auto& E : Eventos("sql")) R.push_back(E.value("text", ""));
  return R;
}

std::vector<TFichaTeste::TProgresso> TFichaTeste::Progressos() const {
  std::vector<TProgresso> R;
  for (const auto& E : Eventos("progress"))
    R.push_back({E["done"].get<int>(), E["total"].get<int>(), E["answer"].get<bool>()});
  return R;
}

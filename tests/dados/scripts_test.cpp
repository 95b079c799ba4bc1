// The named scripts on a small payroll database: each returns the fields the record reads, typed by
// their declared columns, in the order the record relies on; the SQL texts the record composes run
// unchanged on the schema; every per-employee table is indexed by employee.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "SchemaFixture.h"
#include "host/dados/SQL.h"

namespace {

// Rows inserted out of chronological order, and a second contract (11) whose rows must never show
// up in contract 10's histories.
constexpr const char* KData = R"(
  INSERT INTO Motivo VALUES (1, 'Admissão'), (2, 'Promoção'), (4, 'Dissídio Coletivo');
  INSERT INTO Situacao VALUES (1, 'Doença até 15 dias'), (4, 'Licença-Maternidade');
  INSERT INTO Estabilidade VALUES (1, 'Gestante'), (3, 'Membro da CIPA');
  INSERT INTO Anotacao VALUES (1, 'Contrato de Experiência'), (6, 'Advertência');
  INSERT INTO CausaRescisao VALUES (1, 'Dispensa sem Justa Causa');
  INSERT INTO TipoFerias VALUES (1, 'Individual');
  INSERT INTO ProfTipoAula VALUES (4, 'Ensino Médio');
  INSERT INTO SINDICATO VALUES (1, 'Sindicato dos Comerciários');
  INSERT INTO TipoLogradouro VALUES (1, 'Rua'), (2, 'Avenida');
  INSERT INTO Nacionalidade VALUES (1, 'Brasileira');
  INSERT INTO GrauInstrucao VALUES (7, 'Ensino Médio completo');
  INSERT INTO EstadoCivil VALUES (2, 'Casado(a)');
  INSERT INTO Empresa VALUES (1, 'Comercial Teste Ltda.', 'Teste', '11.222.333/0001-81');
  INSERT INTO Estabelecimento VALUES
    (1, 1, 'Loja Centro', '11.222.333/0001-81', 2, 'Sete de Setembro', '100', 'Sala 2', 'Centro', 'Curitiba', 'PR', '80.060-070'),
    (1, 2, 'Loja Batel', '11.222.333/0002-62', 1, 'Bento Viana', '', '', 'Batel', 'Curitiba', 'PR', '80.240-110');
  INSERT INTO Organograma VALUES (1, '01.01', 'Administração'), (1, '01.02', 'Operações');
  INSERT INTO Cargo VALUES (1, 'C1', 'Auxiliar', '4110-05'), (1, 'C2', 'Assistente', '4110-10'),
                           (1, 'C3', 'Coordenador', '4101-05');
  INSERT INTO Escala VALUES (1, 'Segunda a Sexta', 220, 8.8, 7), (2, '12x36', 180, 12, 2);
  INSERT INTO EscalaData VALUES
    (1, '2024-01-09', 1, 1, 8, 12, 4),
    (1, '2024-01-08', 2, 1, 13, 17.8, 4.8),
    (1, '2024-01-08', 1, 1, 8, 12, 4),
    (1, '2024-01-07', 1, 5, 0, 0, 0),
    (2, '2024-01-07', 1, 1, 7, 19, 12);
  INSERT INTO FuncContrato (CodigoEmpresa, CodigoFuncContr, CodigoEstab, NomeFunc, Sexo, DataNasc, CodigoNacionalidade,
      CodigoGrauInstr, CodigoEstadoCivil, CPF, PIS, DataAdm, CodigoCargo, ValorSal, TipoSalario, CodigoEscala,
      CodigoConselho, CodigoTipoLograd, Endereco, Numero, Complemento, Bairro, NomeMunic, SiglaEstado, CEP)
    VALUES (1, 10, 1, 'Ana Souza', 2, '1990-04-15', 1, 7, 2, '529.982.247-25', '120.12345.67-8', '2019-02-01', 'C3',
            1500.5, 1, 1, 0, 1, 'das Flores', '100', '', 'Centro', 'Curitiba', 'PR', '80.000-000'),
           (1, 11, 2, 'Bruno Lima', 1, '1985-10-01', 1, 7, 2, '111.444.777-35', '', '2023-05-02', 'C1',
            12.5, 5, 2, 3, NULL, 'Brasil', '20', '', '', 'Curitiba', 'PR', ' .   -   ');
  INSERT INTO FuncSalario VALUES
    (1, 10, '2021-05-01', 1, 1100, 1, 4, 'ADM', '01', '2021-07-01'),
    (1, 10, '2019-02-01', 1, 1000, 1, 1, NULL, NULL, '2019-02-01'),
    (1, 10, '2023-05-01', 1, 1500.5, 1, 2, 'ADM', '02', '2023-05-01'),
    (1, 10, '2021-05-01', 2, 1150, 1, 2, 'ADM', '02', '2021-05-01'),
    (1, 11, '2023-05-02', 1, 12.5, 5, 1, NULL, NULL, '2023-05-02');
  INSERT INTO FuncCargo VALUES (1, 10, '2022-03-01', 'C3', 2), (1, 10, '2019-02-01', 'C1', 1),
                               (1, 10, '2020-07-01', 'C2', 2), (1, 11, '2023-05-02', 'C1', 1);
  INSERT INTO FuncEscala VALUES (1, 10, '2020-01-01', 2), (1, 10, '2019-02-01', 1), (1, 10, '2022-01-01', 1),
                                (1, 11, '2023-05-02', 2);
  INSERT INTO FuncLocal VALUES (1, 10, '2019-02-01', 1, '01.01'), (1, 10, '2021-01-10', 2, '01.02'),
                               (1, 10, '2020-06-01', 1, '01.02'), (1, 11, '2023-05-02', 2, '01.02');
  INSERT INTO FuncEstabil VALUES (1, 10, '2022-01-01', '2022-12-31 00:00:00', 1),
                                 (1, 10, '2020-03-01', '2022-03-01 23:59:59', 3),
                                 (1, 10, '2023-01-01', NULL, 3);
  INSERT INTO Afastamento VALUES (1, 10, '2022-02-01', '2022-05-31', 4, 'Parto em 01/02/2022'),
                                 (1, 10, '2020-05-10', '2020-05-20', 1, ''),
                                 (1, 10, '2024-06-01', NULL, 1, 'Em curso'),
                                 (1, 11, '2024-01-10', '2024-01-12', 1, '');
  INSERT INTO FuncAnotacao VALUES (1, 10, '2021-03-05 14:30:00', 6, 'Atrasos reiterados'),
                                  (1, 10, '2019-02-01 08:00:00', 1, 'Experiência de 45 dias'),
                                  (1, 10, '2020-01-15 10:00:00', 6, '');
  INSERT INTO FUNCADICIONAL VALUES (1, 10, '2019-02-01', 20, 0, 0, 0, 0, 0, 25),
                                   (1, 10, '2021-01-01', 40, 0, 5, 0, 0, 1, 15),
                                   (1, 10, '2020-01-01', 0, 30, 0, 0, 7.5, 0, 0);
  INSERT INTO Rescisao VALUES (1, 11, '2024-03-31', 1, ' 32 ', 1, '2024-04-05', 2, '2024-03-01', 0, 33, 0, 1);
  INSERT INTO PeriodoFerias VALUES (1, 10, '2020-02-01', '2021-01-31', 0, 0, 0, 0, 0),
                                   (1, 10, '2019-02-01', '2020-01-31', 2, 0, 0, 0, 0);
  INSERT INTO ReciboFerias VALUES
    (1, 10, '2020-02-01', 2, '2021-09-01', '2021-09-15', 15, 0, NULL, NULL, 1, '2021-08-30'),
    (1, 10, '2019-02-01', 1, '2020-07-01', '2020-07-30', 20, 10, '2020-07-01', '2020-07-10', 1, '2020-06-29'),
    (1, 10, '2020-02-01', 1, '2021-03-01', '2021-03-15', 15, 0, NULL, NULL, 1, '2021-02-26');
  INSERT INTO PERIODOCALCULO VALUES (1, 202401, '2024-01-01', 1, NULL), (1, 202402, '2024-02-01', 1, NULL),
                                    (1, 202403, '2024-03-01', 1, NULL);
  INSERT INTO GRCS VALUES (1, 10, 202403, 1, 1, 50), (1, 10, 202401, NULL, 2, 20), (1, 10, 202402, 1, 4, 30),
                          (1, 10, 202402, 1, 1, 10), (1, 11, 202402, 1, 1, 99);
  INSERT INTO FuncContratoProf VALUES (1, 10, '2023-03-01', 4, 45, 4, 600), (1, 10, '2022-02-01', 4, 40, 1, 600);
  INSERT INTO Dependente VALUES (1, 10, 2, 'Carlos Souza', '1960-01-01', '03', 1, ''),
                                (1, 10, 1, 'Pedro Souza', '2015-06-30', '01', 1, '');
)";

// How a script gets its values: Nomes passes a TParams matched by name, Position an array of
// company and contract, None no parameters.
enum class TMode { Nomes, Position, None };

// One script with what it must return for contract 10. Only the fields listed are checked, so a
// script may return further columns without failing here.
struct TCase {
  const char* Script;
  TMode Mode;
  // Each field with its type: D date, S timestamp, I integer, N number, T text.
  std::vector<std::pair<const char*, char>> Fields;
  const char* OrderField;          // a field whose texts give the row order
  // The whole list is compared, so it fixes the number of rows as well as their order. Null reads
  // as an empty text.
  std::vector<std::string> Order;  // its texts, row by row, for contract 10
};

// Lets GoogleTest name the script in its messages. It has to live in the namespace of TCase to be
// found.
std::ostream& operator<<(std::ostream& AOut, const TCase& ACase) { return AOut << ACase.Script; }

// T has no case of its own and is served by the default, as any unlisted letter would be; a new
// kind of field needs its case here before a table uses its letter.
TFieldType ExpectedType(char A) {
  switch (A) {
    case 'D': return TFieldType::ftDate;
    case 'S': return TFieldType::ftDateTime;
    case 'I': return TFieldType::ftInteger;
    case 'N': return TFieldType::ftFloat;
    default: return TFieldType::ftString;
  }
}

using TDataSetPtr = TSQLDataSetPtr;

// The employee's parameters as the record passes them to the history scripts.
std::unique_ptr<TParams> ParamsFuncionario(int ACompany, int AContract) {
  auto L = std::make_unique<TParams>();
  // The names are those of the markers in the history scripts, and MarkersOfEveryScript checks
  // that those scripts ask for these two alone.
  L->CreateParam(TFieldType::ftInteger, "CodigoEmpresa").SetAsInteger(ACompany);
  L->CreateParam(TFieldType::ftInteger, "CodigoFuncContr").SetAsInteger(AContract);
  // The history scripts have no marker for this value or for TipoGRCS below, so running by name
  // has to accept parameters a text does not use.
  L->CreateParam(TFieldType::ftInteger, "pCodigoConselho").SetAsInteger(0);
  L->CreateParam(TFieldType::ftString, "TipoGRCS").SetAsString("1;2;3;4;5");
  return L;
}

// Company is fixed at 1, the only one in the data, so a test chooses only the contract. The caller
// owns the dataset returned.
TDataSetPtr Execute(const TCase& ACase, int AContract) {
  // The values are bound by place, so company must come before contract; swapped, the query would
  // look for company 10 and contract 1.
  if (ACase.Mode == TMode::Position) return TDataSetPtr(ExecutarSQL(ACase.Script, VarArrayOf({1, AContract})));
  // The cast picks the overload that takes named parameters; a bare nullptr would leave that
  // choice to overload resolution.
  if (ACase.Mode == TMode::None) return TDataSetPtr(ExecutarSQL(ACase.Script, static_cast<const TParams*>(nullptr)));
  // The parameters are released on return while the dataset is read afterwards, so the dataset
  // must not depend on them once the query has run.
  const auto LParams = ParamsFuncionario(1, AContract);
  return TDataSetPtr(ExecutarSQL(ACase.Script, LParams.get()));
}

// Rewinds first and leaves the dataset at its end, so a caller that wants the first row afterwards
// must call First() again. Numbers and dates come as local text, which is why the expectations
// read 1500,5 and 01/07/2020.
std::vector<std::string> Column(TDataSet& AData, const char* AField) {
  std::vector<std::string> L;
  for (AData.First(); !AData.Eof(); AData.Next()) L.push_back(AData.FieldByName(AField).AsString());
  return L;
}

// Shared by the full salary history and the one cut to the last two rows, which must offer the
// same fields because the record reads both alike.
const std::vector<std::pair<const char*, char>> KSalary05{
    {"fsValorSal", 'N'},     {"fsDataInicial", 'D'},  {"fsTipoSalario", 'I'},
    {"fsCodigoMotivo", 'I'}, {"motDescrMotivo", 'T'}, {"fsCodigoEstrutSal", 'T'},
    {"fsCodigoTabSal", 'T'}, {"FSDataEfeito", 'D'},   {"FSSEQ", 'I'}};
// afDataTermino stays a date field even when a row has no end: the type is that of the column and
// not of the value.
const std::vector<std::pair<const char*, char>> KLeave16{
    {"afDataAfast", 'D'}, {"afDataTermino", 'D'}, {"afCodigoSit", 'I'}, {"sitDescrSit", 'T'}};
const std::vector<std::pair<const char*, char>> KRole06{{"fcDataInicial", 'D'},  {"fcCodigoCargo", 'T'},
                                                        {"carDescrCargo", 'T'},  {"fcCodigoMotivo", 'I'},
                                                        {"motDescrMotivo", 'T'}, {"carCBO", 'T'}};
// The two hour loads are N although contract 10's monthly load is the whole number 220: a type
// guessed from the value would give an integer.
const std::vector<std::pair<const char*, char>> KSchedule06{{"feDataInicial", 'D'},
                                                            {"feCodigoEscala", 'I'},
                                                            {"esDescrEscala", 'T'},
                                                            {"esCargaHorMensal", 'N'},
                                                            {"esCargaHorDiaria", 'N'}};
const std::vector<std::pair<const char*, char>> KLocal07{{"flDataTransf", 'D'},    {"flCodigoEstab", 'I'},
                                                         {"esNomeFantasia", 'T'},  {"flClassifOrgan", 'T'},
                                                         {"organDescrOrgan", 'T'}, {"esInscrFederal", 'T'}};
// The start is a plain date but the end is a timestamp, because the end can carry a time such as
// 23:59:59.
const std::vector<std::pair<const char*, char>> KStability05{
    {"feDataInicial", 'D'}, {"feDataFinal", 'S'}, {"feCodigoEstabil", 'I'}, {"estDescrEstabil", 'T'}};
// The annotation date is a timestamp too: the data holds hours such as 14:30, which a date field
// would lose.
const std::vector<std::pair<const char*, char>> KAnnotation02{
    {"faDataAnot", 'S'}, {"faCodigoAnot", 'I'}, {"anotDescrAnot", 'T'}, {"Observ", 'T'}};
const std::vector<std::pair<const char*, char>> KAdditional03{
    {"DataInicial", 'D'}, {"PercInsalub", 'N'}, {"PercPericul", 'N'}, {"PercInNatura", 'N'},
    {"PercTransf", 'N'},  {"PercEspec", 'N'},   {"JaExposto", 'I'},   {"AgenteNocivo", 'I'}};

// The rows were inserted out of order, so a missing order by shows. Most histories rise by date
// and then by sequence: 1100 and 1150 share 2021-05-01 with sequences 1 and 2. The
// UltimosDoisHistoricos scripts pick the latest two rows but return them oldest first: schedules
// starting in 2020 and 2022. FuncCargo11 and FuncSalario10 run the other way, newest first.
// FuncEscala07 gives 0, 8, 13, 8 for schedule 1 and must leave out the entry at 7 that belongs to
// schedule 2.
const std::vector<TCase> KCases{
    {"Escala02", TMode::None, {{"CodigoEscala", 'I'}, {"DescrEscala", 'T'}, {"Total", 'I'}}, "Total", {"7", "2"}},
    {"FuncSalario05", TMode::Nomes, KSalary05, "fsValorSal", {"1000", "1100", "1150", "1500,5"}},
    {"FuncSalarioUltimosDoisHistoricos", TMode::Nomes, KSalary05, "FSSEQ", {"2", "1"}},
    {"Afastamento16", TMode::Nomes, KLeave16, "afDataAfast", {"10/05/2020", "01/02/2022", "01/06/2024"}},
    {"AfastamentoUltimosDoisHistoricos", TMode::Nomes, KLeave16, "afDataTermino", {"31/05/2022", ""}},
    {"FuncCargo06", TMode::Nomes, KRole06, "fcCodigoCargo", {"C1", "C2", "C3"}},
    {"FuncCargoUltimosDoisHistoricos", TMode::Nomes, KRole06, "carCBO", {"4110-10", "4101-05"}},
    {"FuncEscala06", TMode::Nomes, KSchedule06, "feCodigoEscala", {"1", "2", "1"}},
    {"FuncEscalaUltimosDoisHistoricos", TMode::Nomes, KSchedule06, "feDataInicial", {"01/01/2020", "01/01/2022"}},
    {"FuncLocal07", TMode::Nomes, KLocal07, "esNomeFantasia", {"Loja Centro", "Loja Centro", "Loja Batel"}},
    {"FuncLocalUltimosDoisHistoricos", TMode::Nomes, KLocal07, "organDescrOrgan", {"Operações", "Operações"}},
    {"FuncEstabil05", TMode::Nomes, KStability05, "feDataInicial", {"01/03/2020", "01/01/2022", "01/01/2023"}},
    {"FuncEstabilUltimosDoisHistoricos", TMode::Nomes, KStability05, "estDescrEstabil", {"Gestante", "Membro da CIPA"}},
    {"FuncAnotacao02", TMode::Nomes, KAnnotation02, "Observ", {"Experiência de 45 dias", "", "Atrasos reiterados"}},
    {"FuncAnotacaoUltimosDoisHistoricos", TMode::Nomes, KAnnotation02, "anotDescrAnot", {"Advertência", "Advertência"}},
    {"FuncEscala07",
     TMode::Nomes,
     {{"edData", 'D'}, {"horTipoHorario", 'I'}, {"hdHoraEntrada", 'N'}, {"hdHoraSaida", 'N'}, {"hdNumeroHoras", 'N'}},
     "hdHoraEntrada",
     {"0", "8", "13", "8"}},
    {"FuncAdicional03", TMode::Nomes, KAdditional03, "PercInsalub", {"20", "0", "40"}},
    {"FuncAdicionalUltimosDoisHistoricos", TMode::Nomes, KAdditional03, "AgenteNocivo", {"0", "15"}},
    {"ReciboFerias08",
     TMode::Position,
     {{"DataInicialFerias", 'D'},
      {"DataFinalFerias", 'D'},
      {"DiasAbono", 'I'},
      {"DataAbono", 'D'},
      {"DataFimAbono", 'D'},
      {"DiasFerias", 'I'},
      {"DataInicial", 'D'},
      {"DataFinal", 'D'}},
     "DataInicialFerias",
     {"01/07/2020", "01/03/2021", "01/09/2021"}},
    {"ContribSind",
     TMode::Position,
     {{"Compet", 'D'}, {"NomeSind", 'T'}, {"ValorContrib", 'N'}},
     "ValorContrib",
     {"20", "10", "30", "50"}},
    {"FuncCargo11",
     TMode::Position,
     {{"DataInicial", 'D'}, {"DescrCargo", 'T'}, {"Cbo", 'T'}, {"DescrMotivo", 'T'}},
     "DescrCargo",
     {"Coordenador", "Assistente", "Auxiliar"}},
    {"FuncSalario10",
     TMode::Position,
     {{"DataInicial", 'D'}, {"ValorSal", 'N'}, {"TipoSalario", 'I'}, {"DescrMotivo", 'T'}},
     "ValorSal",
     {"1500,5", "1150", "1100", "1000"}},
    {"Afastamento27",
     TMode::Position,
     {{"DescrSit", 'T'}, {"DataAfast", 'D'}, {"DataTermino", 'D'}, {"Observ", 'T'}},
     "Observ",
     {"", "Parto em 01/02/2022", "Em curso"}},
};

// WithParamInterface adds the parameter to a fixture that already has its own base; TestWithParam
// would bring in a second ::testing::Test.
class ScriptsTest : public SchemaFixture, public ::testing::WithParamInterface<TCase> {
 protected:
  // The base class is built first, so the schema is there when the rows are inserted. GoogleTest
  // makes a new fixture for each test, so the insertion is repeated every time.
  ScriptsTest() { Database.Execute(KData); }
};

TEST_P(ScriptsTest, FieldsTypesAndRowOrder) {
  const TCase& C = GetParam();
  TDataSetPtr LData = Execute(C, 10);
  // Stops here on null, since the lines below dereference the dataset.
  ASSERT_NE(LData, nullptr);
  for (const auto& [LName, LType] : C.Fields)
    EXPECT_EQ(LData->FieldByName(LName).DataType(), ExpectedType(LType)) << LName;
  // Contract 11 also has rows in many of these tables, so a script that forgets the contract would
  // fail this comparison with extra texts.
  EXPECT_EQ(Column(*LData, C.OrderField), C.Order);
}

// The scripts that take an employee's keys: the others have no contract to restrict.
class ScriptsPerEmployeeTest : public ScriptsTest {};

// Leaves out Escala02, the one case without parameters: it would return the same rows whatever
// contract is asked for.
std::vector<TCase> CasesPerEmployee() {
  std::vector<TCase> L;
  for (const TCase& C : KCases)
    if (C.Mode != TMode::None) L.push_back(C);
  return L;
}

TEST_P(ScriptsPerEmployeeTest, OnlyTheGivenContractsRows) {
  const TCase& C = GetParam();
  // Each expected list for contract 10 has at least two texts, so the limit of one row below is
  // enough to catch that contract's rows leaking into this result.
  TDataSetPtr LOther = Execute(C, 11);
  // No contract 999 exists, so any row would come from a query that ignores the key.
  TDataSetPtr LNobody = Execute(C, 999);
  EXPECT_TRUE(LNobody->IsEmpty());
  // Contract 11 has one row in most histories and none in the others; never contract 10's rows.
  EXPECT_LE(LOther->RecordCount(), 1);
}

// The script name serves as the test name, so it must be unique in KCases and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Scripts, ScriptsTest, ::testing::ValuesIn(KCases),
                         [](const auto& AInfo) { return std::string(AInfo.param.Script); });
// The suite has its own tests, so the field checks of ScriptsTest are not run again for it, though
// it derives from that class.
INSTANTIATE_TEST_SUITE_P(Scripts, ScriptsPerEmployeeTest, ::testing::ValuesIn(CasesPerEmployee()),
                         [](const auto& AInfo) { return std::string(AInfo.param.Script); });

// For the tests that deal with one script or one composed text and need no case table; the data is
// the same as in ScriptsTest.
class ScriptsDataTest : public SchemaFixture {
 protected:
  ScriptsDataTest() { Database.Execute(KData); }
};

// Scripts run with two values by position must take company and contract in this order; the
// history scripts must ask for nothing the employee's parameters do not hold.
TEST_F(ScriptsDataTest, MarkersOfEveryScript) {
  // The list is compared in order, and that order is what gives each positional value its meaning.
  const std::vector<std::string> LTwo{"CodigoEmpresa", "CodigoFuncContr"};
  const std::vector<std::string> LNone;
  // These take no values. The last two are open texts to which the caller adds filters before
  // running them. The map holds pointers, so both lists must live as long as it does.
  const std::map<std::string, const std::vector<std::string>*> LExpected{
      {"Escala02", &LNone}, {"FichaRegistro", &LNone}, {"FuncContratoProf", &LNone}};
  std::map<std::string, const std::vector<std::string>*> LAll = LExpected;
  // Working from the two script lists means that a script added to either is checked here without
  // touching the test.
  for (const auto& L : KHistoryScripts) LAll[L] = &LTwo;
  for (const auto& L : KPositionalScripts) LAll[L] = &LTwo;
  for (const auto& [LName, LMarks] : LAll) {
    // Preparing the statement is enough: the marker names are known without binding values or
    // reading rows. It also makes the database parse each script.
    const auto LStmt = Database.Connection().Backend().Prepare(PegarSQL(LName));
    EXPECT_EQ(LStmt->ParamNames(), *LMarks) << LName;
  }
}

TEST_F(ScriptsDataTest, TerminationFields) {
  // Contract 11 is the only one with a termination in the data, so the roles are reversed here: 11
  // has the row and 10 has none.
  TDataSetPtr L(ExecutarSQL("Rescisao14", VarArrayOf({1, 11})));
  ASSERT_EQ(L->RecordCount(), 1);
  // The blanks around the code must survive, so neither the script nor the field may trim the
  // text.
  EXPECT_EQ(L->FieldByName("TIPOAFASTCAGED").AsString(), " 32 ");
  EXPECT_EQ(L->FieldByName("CODIGOCAUSA").AsString(), "1");
  EXPECT_EQ(L->FieldByName("DESCRCAUSA").AsString(), "Dispensa sem Justa Causa");
  // Type and value are both checked because the text "2" alone would not tell an integer field
  // from a text one.
  EXPECT_EQ(L->FieldByName("AVISOPREVIO").DataType(), TFieldType::ftInteger);
  EXPECT_EQ(L->FieldByName("AVISOPREVIO").AsInteger(), 2);
  EXPECT_EQ(L->FieldByName("DATAAVPREVIO").DataType(), TFieldType::ftDate);
  EXPECT_EQ(L->FieldByName("DATAAVPREVIO").AsString(), "01/03/2024");
  EXPECT_EQ(L->FieldByName("DIASAVISOTRAB").AsInteger(), 0);
  // The stored counts are 0, 33 and 0, so reading a neighbouring column in place of this one would
  // show.
  EXPECT_EQ(L->FieldByName("DIASAVINDEN").AsInteger(), 33);
  EXPECT_EQ(L->FieldByName("DIASAVREAV").AsInteger(), 0);
  EXPECT_EQ(L->FieldByName("INICIOCONTAGEM").AsString(), "1");
  // No termination gives an empty dataset and not an error.
  TDataSetPtr LNoneOf(ExecutarSQL("Rescisao14", VarArrayOf({1, 10})));
  EXPECT_TRUE(LNoneOf->IsEmpty());
}

TEST_F(ScriptsDataTest, StabilityEndIsATimestampWithItsTime) {
  const auto LParams = ParamsFuncionario(1, 10);
  TDataSetPtr L(ExecutarSQL("FuncEstabil05", LParams.get()));
  // The rows come by start date: the one from 2020 ending at 23:59:59, the one from 2022, and the
  // open one from 2023.
  const std::vector<std::string> LFinal = Column(*L, "feDataFinal");
  // An ASSERT, because the lines below index the vector up to 2.
  ASSERT_EQ(LFinal.size(), 3u);
  // The first ten characters are the date, dd/mm/yyyy; what follows is the time.
  EXPECT_EQ(LFinal[0].substr(0, 10), "01/03/2022");
  EXPECT_GT(LFinal[0].size(), 10u);  // the time is part of the text
  EXPECT_EQ(LFinal[2], "");          // an open stability has no end
}

TEST_F(ScriptsDataTest, EmployeeDatasetFilteredAndOrdered) {
  const std::string LBase = PegarSQL("FichaRegistro");
  // The script ends in an always true condition with a blank after it, twelve characters in all,
  // so that each filter can be appended as a further condition without knowing whether it is the
  // first.
  EXPECT_EQ(LBase.substr(LBase.size() - 12), "where 0 = 0 ");
  const std::string LOrder = " order by F.CodigoEmpresa, F.CodigoFuncContr";
  // Without filters both contracts come back, the order being given by the text added at the end.
  TDataSetPtr LAll(ExecutarSQL(LBase + LOrder, static_cast<const TParams*>(nullptr)));
  EXPECT_EQ(Column(*LAll, "CodigoFuncContr"), (std::vector<std::string>{"10", "11"}));

  // "11-20" is read as a range, so contract 11 passes and 10 does not. The filters go between the
  // open condition and the order by.
  const std::string LFilter = FilterInterval({"F.CodigoEmpresa"}, "1", {1}, true, 0) +
                              FilterInterval({"F.CodigoFuncContr"}, "11-20", {1}, true, 0);
  TDataSetPtr L(ExecutarSQL(LBase + LFilter + LOrder, static_cast<const TParams*>(nullptr)));
  ASSERT_EQ(L->RecordCount(), 1);
  EXPECT_EQ(L->FieldByName("NomeFunc").AsString(), "Bruno Lima");
  // The table stores 1 for sex and 5 for the salary type; the script returns their words.
  EXPECT_EQ(L->FieldByName("Sexo").AsString(), "Masculino");
  EXPECT_EQ(L->FieldByName("DescrTipoSalario").AsString(), "Hora");
  EXPECT_EQ(L->FieldByName("CodigoConselho").AsInteger(), 3);
  // This contract has no street type. The row must still appear, with an empty text, so the lookup
  // may not drop employees without one.
  EXPECT_EQ(L->FieldByName("DescrTipoLograd_1").AsString(), "");
  // An unfilled postal code keeps its mask characters as stored.
  EXPECT_EQ(L->FieldByName("CEP").AsString(), " .   -   ");
  // This establishment has no number and no complement, and their comma and blanks must vanish
  // with them. EmployeeDatasetFieldsAndTypes shows the full form: ", 100 Sala 2" after the street.
  EXPECT_EQ(L->FieldByName("EnderecoEstab").AsString(), "Rua Bento Viana - Batel - Curitiba - PR");
}

TEST_F(ScriptsDataTest, EmployeeDatasetFieldsAndTypes) {
  // A handwritten condition can be appended just like a filter, as long as it begins with "and".
  TDataSetPtr L(
      ExecutarSQL(PegarSQL("FichaRegistro") + " and F.CodigoFuncContr = 10", static_cast<const TParams*>(nullptr)));
  ASSERT_EQ(L->RecordCount(), 1);
  // This list is complete, unlike those in KCases: the count below is compared too, so a column
  // added to the script must be added here.
  const std::vector<std::pair<const char*, char>> LFields{{"CodigoEmpresa", 'I'},
                                                          {"NomeEmpresa", 'T'},
                                                          {"CodigoEstab", 'I'},
                                                          {"NomeEstab", 'T'},
                                                          {"InscrFederalEstab", 'T'},
                                                          {"EnderecoEstab", 'T'},
                                                          {"CEPEstab", 'T'},
                                                          {"CodigoFuncContr", 'I'},
                                                          {"NomeFunc", 'T'},
                                                          {"Sexo", 'T'},
                                                          {"DataNasc", 'D'},
                                                          {"NomeMunicNasc", 'T'},
                                                          {"SiglaEstadoNasc", 'T'},
                                                          {"Nacionalidade", 'T'},
                                                          {"DescrGrauInstr", 'T'},
                                                          {"DescrEstadoCivil", 'T'},
                                                          {"DescrRacaCor", 'T'},
                                                          {"CPF", 'T'},
                                                          {"RG", 'T'},
                                                          {"NumeroCTPS", 'T'},
                                                          {"SerieCTPS", 'T'},
                                                          {"SiglaEstadoCTPS", 'T'},
                                                          {"PIS", 'T'},
                                                          {"TituloEleitor", 'T'},
                                                          {"DataAdm", 'D'},
                                                          {"DataResc", 'D'},
                                                          {"CodigoCargo", 'T'},
                                                          {"DescrCargo", 'T'},
                                                          {"CBO", 'T'},
                                                          {"ValorSal", 'N'},
                                                          {"DescrTipoSalario", 'T'},
                                                          {"CodigoEscala", 'I'},
                                                          {"DescrEscala", 'T'},
                                                          {"CodigoConselho", 'I'},
                                                          {"DescrTipoLograd_1", 'T'},
                                                          {"EnderEstab", 'T'},
                                                          {"Numero", 'T'},
                                                          {"ComplEnderEstab", 'T'},
                                                          {"Bairro", 'T'},
                                                          {"NomeMunicEstab", 'T'},
                                                          {"SiglaEstadoEstab", 'T'},
                                                          {"CEP", 'T'}};
  EXPECT_EQ(L->FieldCount(), static_cast<int>(LFields.size()));
  for (const auto& [LName, LType] : LFields) EXPECT_EQ(L->FieldByName(LName).DataType(), ExpectedType(LType)) << LName;
  // Chosen for what the script works out or looks up: words for the codes 2 and 1 of sex and
  // salary type, descriptions from other tables, the assembled address. DescrRacaCor is empty
  // because the insert gives no such value.
  const std::map<std::string, std::string> LValues{
      {"NomeEmpresa", "Comercial Teste Ltda."},
      {"NomeEstab", "Loja Centro"},
      {"InscrFederalEstab", "11.222.333/0001-81"},
      {"EnderecoEstab", "Avenida Sete de Setembro, 100 Sala 2 - Centro - Curitiba - PR"},
      {"Sexo", "Feminino"},
      {"DataNasc", "15/04/1990"},
      {"Nacionalidade", "Brasileira"},
      {"DescrEstadoCivil", "Casado(a)"},
      {"DescrRacaCor", ""},
      {"DataAdm", "01/02/2019"},
      {"DescrCargo", "Coordenador"},
      {"CBO", "4101-05"},
      {"DescrTipoSalario", "Mensal"},
      {"DescrEscala", "Segunda a Sexta"},
      {"CodigoConselho", "0"},
      {"DescrTipoLograd_1", "Rua"},
      {"EnderEstab", "das Flores"},
      {"CEP", "80.000-000"}};
  for (const auto& [LName, LText] : LValues) EXPECT_EQ(L->FieldByName(LName).AsString(), LText) << LName;
  // Read as a number to stay clear of the local decimal mark; 1500.5 is exact in binary.
  EXPECT_DOUBLE_EQ(L->FieldByName("ValorSal").AsFloat(), 1500.5);
}

TEST_F(ScriptsDataTest, TeachingContractRows) {
  // The order is by column position, so it holds only while company, contract and start date
  // remain the first three columns; the loop below checks that.
  const std::string LSql =
      PegarSQL("FuncContratoProf") + FilterInterval({"P.CodigoEmpresa"}, "1", {1}, true, 0) + " order by 1, 2, 3";
  TDataSetPtr L(ExecutarSQL(LSql, static_cast<const TParams*>(nullptr)));
  const std::vector<std::pair<const char*, char>> LFields{
      {"CodigoEmpresa", 'I'}, {"CodigoFuncContr", 'I'}, {"DataInicial", 'D'}, {"DescrProfTipoAula", 'T'},
      {"ValorAula", 'N'},     {"CodigoMotivo", 'I'},    {"DescrMotivo", 'T'}, {"QtdeHoraDiaria", 'I'}};
  // An ASSERT, because the loop uses the same index for the fields and for the list.
  ASSERT_EQ(L->FieldCount(), static_cast<int>(LFields.size()));
  for (int I = 0; I < L->FieldCount(); ++I) {
    // Fields are taken by position here, not by name, so a change in the order of the columns
    // fails.
    EXPECT_EQ(L->Fields(I).FieldName(), LFields[static_cast<std::size_t>(I)].first);
    EXPECT_EQ(L->Fields(I).DataType(), ExpectedType(LFields[static_cast<std::size_t>(I)].second));
  }
  // The 2023 row was inserted first, so this order can only come from the order by.
  EXPECT_EQ(Column(*L, "DataInicial"), (std::vector<std::string>{"01/02/2022", "01/03/2023"}));
  // Column left the dataset at its end; the values below belong to the 2022 row, whose reason code
  // 1 is Admissão.
  L->First();
  EXPECT_EQ(L->FieldByName("DescrMotivo").AsString(), "Admissão");
  EXPECT_EQ(L->FieldByName("QtdeHoraDiaria").AsInteger(), 600);
}

// The texts the record composes itself name tables and columns of the schema directly.
TEST_F(ScriptsDataTest, ComposedTextsOfTheRecordRun) {
  // The inner select finds the latest start date of the same employee, so of the three rows only
  // that of 2021-01-01 remains, with 40 and 0. The markers have other names than the employee's
  // parameters, which does not matter since the values are bound by position.
  TDataSetPtr LAdditional(ExecutarSQL(
      "select F.PERCPERICUL ,F.PERCINSALUB from FUNCADICIONAL F where CODIGOEMPRESA = :pCodigoEmpresa and "
      "CodigoFuncContr = :pCodigoFuncContr and F.DATAINICIAL = (select max(FC.DATAINICIAL) from FUNCADICIONAL FC "
      "where FC.CodigoFuncContr = F.CodigoFuncContr and FC.CodigoEmpresa = F.CodigoEmpresa)",
      VarArrayOf({1, 10})));
  ASSERT_EQ(LAdditional->RecordCount(), 1);
  EXPECT_DOUBLE_EQ(LAdditional->FieldByName("PERCINSALUB").AsFloat(), 40);
  // The stored value is 0, so the type must come from the declared column.
  EXPECT_EQ(LAdditional->FieldByName("PERCPERICUL").DataType(), TFieldType::ftFloat);

  // Dependent 2 was inserted before dependent 1, and the third sort column puts them right. The
  // relationship code is text: as a number, 01 would lose its zero.
  TDataSetPtr LDependents(ExecutarSQL(
      " select CodigoEmpresa,         CodigoFuncContr,         CodigoDepend,         NomeDepend,         DataNasc,"
      "         Parentesco,         Sexo    from Dependente   where 0 = 0 " +
          FilterInterval({"CodigoEmpresa"}, "1", {1}, true, 0) + " order by 1,2,3",
      static_cast<const TParams*>(nullptr)));
  EXPECT_EQ(Column(*LDependents, "Parentesco"), (std::vector<std::string>{"01", "03"}));

  // The left join keeps the January contribution, which has no union code; an inner join would
  // lose it. Grouping by type leaves February as two rows, types 1 and 4. GROUP BY has no blank
  // before it, so the text depends on how the filter ends.
  const std::string LAllOnes =
      "SELECT PC.COMPET PCCOMPET, GC.CODIGOSIND SCODIGOSIND, S.NOMESIND SNOMESIND, GC.TIPOGRCS GCTIPOGRCS, "
      "Cast(SUM(VALORCONTRIB) as Numeric(18,2)) SUMVALORCONTRIB FROM GRCS GC JOIN PERIODOCALCULO PC ON "
      "PC.CODIGOEMPRESA = GC.CODIGOEMPRESA AND PC.CODIGOPERCALCULO = GC.CODIGOPERCALCULO LEFT JOIN SINDICATO S ON "
      "GC.CODIGOSIND = S.CODIGOSIND WHERE GC.CODIGOEMPRESA = :CODIGOEMPRESA AND GC.CODIGOFUNCCONTR = "
      ":CODIGOFUNCCONTR " +
      FilterInterval({"GC.TIPOGRCS"}, "1;2;4", {1}, true, 3) +
      "GROUP BY PC.COMPET, GC.TIPOGRCS, GC.CODIGOSIND, S.NOMESIND ORDER BY 1 ";
  // The markers are in capitals and the parameter names are not, so matching by name has to ignore
  // case.
  const auto LParams = ParamsFuncionario(1, 10);
  TDataSetPtr LContributions(ExecutarSQL(LAllOnes, LParams.get()));
  // The text sorts by the first column only, so the order of the two February rows is open;
  // comparing the date alone keeps the test independent of it.
  EXPECT_EQ(Column(*LContributions, "PCCOMPET"),
            (std::vector<std::string>{"01/01/2024", "01/02/2024", "01/02/2024", "01/03/2024"}));
  // Column moved the dataset to its end. The first row is January, the one without a union.
  LContributions->First();
  EXPECT_TRUE(LContributions->FieldByName("SCODIGOSIND").IsNull());
  EXPECT_EQ(LContributions->FieldByName("PCCOMPET").DataType(), TFieldType::ftDate);
}

// Every table with a contract column has an index that leads with (CodigoEmpresa, CodigoFuncContr).
TEST_F(ScriptsDataTest, PerEmployeeTablesIndexedByEmployee) {
  if (TestingPostgres())
    GTEST_SKIP() << "lê o catálogo do SQLite; o PostgreSQL recebe as mesmas chaves do mesmo schema";
  // Column names are compared in capitals because the schema may write them in any case.
  TDataSetPtr LTables(
      ExecutarSQL("select m.name tabela from sqlite_master m where m.type = 'table' and exists "
                  "(select 1 from pragma_table_info(m.name) c where upper(c.name) = 'CODIGOFUNCCONTR') order by 1",
                  static_cast<const TParams*>(nullptr)));
  const std::vector<std::string> LNames = Column(*LTables, "tabela");
  // Guards the loop: with an empty list it would pass without checking anything. KData alone fills
  // fifteen tables keyed by company and contract.
  EXPECT_GE(LNames.size(), 15u);
  for (const std::string& LTable : LNames) {
    TDataSetPtr LIndices(
        ExecutarSQL("select i.name indice, "
                    "(select upper(x.name) from pragma_index_info(i.name) x where x.seqno = 0) c0, "
                    "(select upper(x.name) from pragma_index_info(i.name) x where x.seqno = 1) c1 "
                    "from pragma_index_list('" +
                        LTable + "') i",
                    static_cast<const TParams*>(nullptr)));
    // One suitable index is enough. Further columns may follow the two, but an index that starts
    // with the contract does not count.
    bool LHas = false;
    for (LIndices->First(); !LIndices->Eof(); LIndices->Next())
      LHas = LHas || (LIndices->FieldByName("c0").AsString() == "CODIGOEMPRESA" &&
                      LIndices->FieldByName("c1").AsString() == "CODIGOFUNCCONTR");
    // An EXPECT, so that one run names all the tables lacking the index.
    EXPECT_TRUE(LHas) << LTable;
  }
}

}  // namespace

// Demo payroll database: code tables, four companies with their establishments, positions and
// schedules, then one contract after another with every history the registration record prints.
// Index rules (every n-th employee) guarantee the rare cases even for a few dozen employees.
#include "Demo.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../rtl/SysUtils.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Deterministic draws. The standard distributions differ between libraries, so only the engine's
// raw output is used.
// ---------------------------------------------------------------------------------------------

int DiaDe(int AAno, int AMes, int ADia);

// Every draw is a statement of its own or an item of a braced list: the order in which function
// arguments are evaluated is unspecified, and the same seed must give the same rows everywhere.
class TSorteio {
 public:
  // The output sequence of std::mt19937 is fixed by the C++ standard, so the seed alone determines
  // every raw value that follows.
  explicit TSorteio(unsigned ASemente) : FMt(ASemente) {}

  // A whole number in [A, B], without modulo bias.
  int Entre(int A, int B) {
    // An empty or one-value range returns A without taking a raw value, so such a call does not
    // move the sequence on.
    if (B <= A) return A;
    // Both operands are widened to 64 bits before the subtraction, so even a range spanning all of
    // int cannot overflow. For Entre(0, 99) the result is 100.
    const std::uint64_t LFaixa = static_cast<std::uint64_t>(static_cast<std::int64_t>(B) - A) + 1;
    // The largest multiple of LFaixa that fits in the 2^32 raw values. With 100 it is 4294967200,
    // and the 96 raw values from there up are drawn again; keeping them would favour the low
    // remainders. One call may therefore use several raw values.
    const std::uint64_t LLimite = (std::uint64_t(1) << 32) / LFaixa * LFaixa;
    std::uint64_t LValor;
    do LValor = static_cast<std::uint32_t>(FMt()); while (LValor >= LLimite);
    return A + static_cast<int>(LValor % LFaixa);
  }
  // Takes a draw even when the outcome is certain: 0 gives false and 100 gives true, since the
  // number drawn lies between 0 and 99.
  bool Chance(int APorCento) { return Entre(0, 99) < APorCento; }
  // Days stop at 28 so that the date exists in each month, February included. Year, month and day
  // are drawn in that order, the first two in statements of their own.
  int DataEntre(int AAnoDe, int AAnoAte) {
    const int LAno = Entre(AAnoDe, AAnoAte);
    const int LMes = Entre(1, 12);
    return DiaDe(LAno, LMes, Entre(1, 28));
  }
  // Returns a reference into the array. Callers that pass a temporary array must copy the value
  // within the same expression, as they do by assigning it to an int. Repeating an item in the
  // array raises its odds.
  template <class T, std::size_t N>
  const T& Item(const std::array<T, N>& AItens) { return AItens[Entre(0, static_cast<int>(N) - 1)]; }
  // The vector must not be empty: Entre(0, -1) returns 0, and there would be no element 0 to refer
  // to. A single element is returned without a draw.
  template <class T>
  const T& Item(const std::vector<T>& AItens) { return AItens[Entre(0, static_cast<int>(AItens.size()) - 1)]; }

 private:
  std::mt19937 FMt;
};

// ---------------------------------------------------------------------------------------------
// Dates as day numbers from 1970-01-01 (civil calendar arithmetic, proleptic Gregorian).
// ---------------------------------------------------------------------------------------------

int DiaDe(int AAno, int AMes, int ADia) {
  // The year is counted from March, so January and February belong to the year before and a leap
  // day comes last. That keeps the month formula below free of leap-year cases.
  AAno -= AMes <= 2;
  // Eras are blocks of 400 years with 146097 days each. Subtracting 399 first makes the division
  // round down for negative years, so LAnoEra stays within 0 to 399.
  const int LEra = (AAno >= 0 ? AAno : AAno - 399) / 400;
  const int LAnoEra = AAno - LEra * 400;
  // Days since 1 March, with March as month 0. The fraction reproduces the 31 and 30 day pattern:
  // April gives (153 + 2) / 5 = 31 and May (306 + 2) / 5 = 61.
  const int LDiaAno = (153 * (AMes + (AMes > 2 ? -3 : 9)) + 2) / 5 + ADia - 1;
  const int LDiaEra = LAnoEra * 365 + LAnoEra / 4 - LAnoEra / 100 + LDiaAno;
  // The subtraction moves day 0 to 1970-01-01. For that date the year becomes 1969, so the era is
  // 4, the year of the era 369 and the day of the year 306; 4 * 146097 + 135080 is exactly 719468,
  // and the result is 0.
  return LEra * 146097 + LDiaEra - 719468;
}

// Mes runs from 1 to 12 and Dia from 1. Code that uses Mes as an index or in month arithmetic has
// to subtract one first.
struct TCivil {
  int Ano, Mes, Dia;
};

// The inverse of DiaDe: it undoes the same shift, splits the days into eras and returns to a year
// that begins in January.
TCivil Civil(int ADias) {
  ADias += 719468;
  const int LEra = (ADias >= 0 ? ADias : ADias - 146096) / 146097;
  const int LDiaEra = ADias - LEra * 146097;
  // The corrections take the leap days out before the division by 365; without them the last days
  // of some years would be counted in the following year.
  const int LAnoEra = (LDiaEra - LDiaEra / 1460 + LDiaEra / 36524 - LDiaEra / 146096) / 365;
  const int LDiaAno = LDiaEra - (365 * LAnoEra + LAnoEra / 4 - LAnoEra / 100);
  const int LMp = (5 * LDiaAno + 2) / 153;
  const int LDia = LDiaAno - (153 * LMp + 2) / 5 + 1;
  // LMp counts from March, so 0 to 9 are March to December and 10 and 11 are January and February.
  // Those two belong to the next civil year, which the return line adds back.
  const int LMes = LMp < 10 ? LMp + 3 : LMp - 9;
  return {LAnoEra + LEra * 400 + (LMes <= 2), LMes, LDia};
}

// AMes must lie between 1 and 12, because it indexes the table directly. Century years are leap
// years only when divisible by 400: 2000 has a 29 February and 1900 does not.
int DiasNoMes(int AAno, int AMes) {
  static constexpr int KDias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool LBissexto = (AAno % 4 == 0 && AAno % 100 != 0) || AAno % 400 == 0;
  return AMes == 2 && LBissexto ? 29 : KDias[AMes - 1];
}

// Works on a running month count and shortens the day to fit the target month. 2024-01-31 plus one
// month has index 2024 * 12 + 0 + 1 = 24289, which is February 2024, and min(31, 29) gives the
// 29th. Negative AMeses go back in time, provided the month count itself stays non-negative.
int SomarMeses(int AData, int AMeses) {
  const TCivil LC = Civil(AData);
  const int LIndice = LC.Ano * 12 + (LC.Mes - 1) + AMeses;
  const int LAno = LIndice / 12, LMes = LIndice % 12 + 1;
  return DiaDe(LAno, LMes, std::min(LC.Dia, DiasNoMes(LAno, LMes)));
}

int PrimeiroDoMes(int AData) {
  const TCivil LC = Civil(AData);
  return DiaDe(LC.Ano, LC.Mes, 1);
}

// Writes exactly two digits, so 7 becomes "07". Hundreds are dropped, and the argument must not be
// negative.
std::string Dois(int A) { return std::string(1, char('0' + A / 10 % 10)) + char('0' + A % 10); }

// The year is not padded. With the four-digit years used here the text sorts in date order.
std::string Iso(int AData) {
  const TCivil LC = Civil(AData);
  return std::to_string(LC.Ano) + "-" + Dois(LC.Mes) + "-" + Dois(LC.Dia);
}

std::string IsoHora(int AData, int AHora, int AMinuto, int ASegundo = 0) {
  return Iso(AData) + " " + Dois(AHora) + ":" + Dois(AMinuto) + ":" + Dois(ASegundo);
}

// Counts completed years, as for an age: from 2000-05-10 to 2024-05-09 it gives 23, and one day
// later 24. Somebody born on 29 February completes the year on 1 March when the year has no leap
// day.
int AnosEntre(int ADe, int AAte) {
  const TCivil A = Civil(ADe), B = Civil(AAte);
  int LAnos = B.Ano - A.Ano;
  if (B.Mes < A.Mes || (B.Mes == A.Mes && B.Dia < A.Dia)) --LAnos;
  return LAnos;
}

// The generator's "today" is a constant and not the system clock, so ages, open contracts and
// leaves come out the same on whatever day the demo is generated.
const int KHoje = DiaDe(2024, 12, 31);

// ---------------------------------------------------------------------------------------------
// Documents with valid check digits.
// ---------------------------------------------------------------------------------------------

std::string Digitos(TSorteio& R, int AQuantos) {
  // One draw per digit, taken from left to right. Leading zeros are kept because the result is
  // text.
  std::string L;
  for (int I = 0; I < AQuantos; ++I) L += char('0' + R.Entre(0, 9));
  return L;
}

// APesos needs at least as many weights as ADigitos has characters; the length is taken from the
// digits alone. A remainder of 0 or 1 gives digit 0, any other gives 11 minus the remainder.
int DigitoMod11(const std::string& ADigitos, const int* APesos) {
  int LSoma = 0;
  for (std::size_t I = 0; I < ADigitos.size(); ++I) LSoma += (ADigitos[I] - '0') * APesos[I];
  const int LResto = LSoma % 11;
  return LResto < 2 ? 0 : 11 - LResto;
}

std::string Cpf(TSorteio& R) {
  std::string L;
  // Nine equal digits are drawn again, since such a number is refused as a CPF even though its
  // check digits agree.
  do L = Digitos(R, 9); while (L.find_first_not_of(L[0]) == std::string::npos);
  static constexpr int KP1[] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
  static constexpr int KP2[] = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
  // The first check digit must be appended before the second is computed, because the second sum
  // covers it. For 123456789 the sums are 210, remainder 1, digit 0, and then 255, remainder 2,
  // digit 9: 123.456.789-09.
  L += char('0' + DigitoMod11(L, KP1));
  L += char('0' + DigitoMod11(L, KP2));
  return L.substr(0, 3) + "." + L.substr(3, 3) + "." + L.substr(6, 3) + "-" + L.substr(9, 2);
}

// ARaiz8 must hold eight digits and AFilial must lie between 1 and 9, as it is written as a single
// character after "000". Establishments of one company share the root and differ in the branch and
// the two check digits.
std::string Cnpj(const std::string& ARaiz8, int AFilial) {
  std::string L = ARaiz8 + "000" + char('0' + AFilial);
  static constexpr int KP1[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  static constexpr int KP2[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  L += char('0' + DigitoMod11(L, KP1));
  L += char('0' + DigitoMod11(L, KP2));
  return L.substr(0, 2) + "." + L.substr(2, 3) + "." + L.substr(5, 3) + "/" + L.substr(8, 4) + "-" +
         L.substr(12, 2);
}

std::string Pis(TSorteio& R) {
  std::string L = "1" + Digitos(R, 9);
  static constexpr int KP[] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  int LSoma = 0;
  for (int I = 0; I < 10; ++I) LSoma += (L[I] - '0') * KP[I];
  // Remainders 0 and 1 give 11 and 10, which do not fit in one digit and become 0. A remainder of
  // 2 gives 9.
  int LDigito = 11 - LSoma % 11;
  if (LDigito >= 10) LDigito = 0;
  L += char('0' + LDigito);
  return L.substr(0, 3) + "." + L.substr(3, 5) + "." + L.substr(8, 2) + "-" + L.substr(10, 1);
}

std::string Rg(TSorteio& R) {
  // All nine digits are drawn, the one after the hyphen included.
  const std::string L = Digitos(R, 9);
  return L.substr(0, 2) + "." + L.substr(2, 3) + "." + L.substr(5, 3) + "-" + L.substr(8, 1);
}

// ---------------------------------------------------------------------------------------------
// Fixed tables of the demo.
// ---------------------------------------------------------------------------------------------

struct TCidade {
  // The postcode limits are integers, so a leading zero is lost: 1001 for São Paulo means 01001.
  // Endereco puts the zero back.
  const char* Nome;
  const char* Uf;
  int CepDe, CepAte;  // first five digits of the postcodes of the city
};

// Empresas() refers to these cities by position, for example 0 for Curitiba and 7 for Belo
// Horizonte, so reordering moves establishments to other cities. The number of entries also takes
// part in the draws, so adding one changes the data a given seed produces.
constexpr std::array<TCidade, 30> KCidades{{
    {"Curitiba", "PR", 80010, 82999},        {"Ponta Grossa", "PR", 84010, 84099},
    {"Londrina", "PR", 86010, 86099},        {"Joinville", "SC", 89201, 89239},
    {"Blumenau", "SC", 89010, 89099},        {"Porto Alegre", "RS", 90010, 91999},
    {"Canoas", "RS", 92010, 92499},          {"Belo Horizonte", "MG", 30110, 31999},
    {"São Paulo", "SP", 1001, 5999},         {"Rio de Janeiro", "RJ", 20010, 23799},
    {"Salvador", "BA", 40010, 42499},        {"Recife", "PE", 50010, 52999},
    {"Fortaleza", "CE", 60010, 61599},       {"Maringá", "PR", 87010, 87119},
    {"Cascavel", "PR", 85801, 85824},        {"Chapecó", "SC", 89801, 89816},
    {"Caxias do Sul", "RS", 95010, 95124},   {"Pelotas", "RS", 96010, 96099},
    {"Florianópolis", "SC", 88010, 88099},   {"Goiânia", "GO", 74003, 74894},
    {"Belém", "PA", 66010, 66999},           {"Manaus", "AM", 69005, 69099},
    {"Campinas", "SP", 13010, 13099},        {"Uberlândia", "MG", 38400, 38414},
    {"Juiz de Fora", "MG", 36010, 36099},    {"Natal", "RN", 59010, 59155},
    {"São Luís", "MA", 65010, 65099},        {"Teresina", "PI", 64000, 64099},
    {"Cuiabá", "MT", 78005, 78099},          {"Campo Grande", "MS", 79002, 79124},
}};

// The declared size must equal the number of names. With fewer names the array would end in null
// pointers, and building a string from one of those is undefined. Order and size both affect what
// a seed produces, here and in the lists that follow.
constexpr std::array<const char*, 50> KNomesMasc{
    "João", "José", "Antônio", "Francisco", "Carlos", "Paulo", "Pedro", "Lucas", "Luiz", "Marcos",
    "Luís", "Gabriel", "Rafael", "Daniel", "Marcelo", "Bruno", "Eduardo", "Felipe", "Raimundo",
    "Rodrigo", "Manoel", "Mateus", "André", "Fernando", "Fábio", "Leonardo", "Gustavo", "Guilherme",
    "Leandro", "Tiago", "Anderson", "Ricardo", "Márcio", "Jorge", "Sebastião", "Alexandre",
    "Roberto", "Edson", "Diego", "Vitor", "Sérgio", "Cláudio", "Renato", "Otávio", "Henrique", "Davi",
    "Miguel", "Arthur", "Heitor", "Bernardo"};

constexpr std::array<const char*, 50> KNomesFem{
    "Maria", "Ana", "Francisca", "Antônia", "Adriana", "Juliana", "Márcia", "Fernanda", "Patrícia",
    "Aline", "Sandra", "Camila", "Amanda", "Bruna", "Jéssica", "Letícia", "Júlia", "Luciana",
    "Vanessa", "Mariana", "Gabriela", "Vera", "Vitória", "Larissa", "Cláudia", "Beatriz", "Luana",
    "Rita", "Sônia", "Renata", "Eliane", "Josefa", "Simone", "Natália", "Cristina", "Carla",
    "Débora", "Rosângela", "Helena", "Alice", "Laura", "Valentina", "Sofia", "Isabela", "Manuela",
    "Cecília", "Lívia", "Raquel", "Tatiane", "Priscila"};

// Particles such as "da" and "dos" are part of the entry, so surnames are joined with nothing but
// a space.
constexpr std::array<const char*, 54> KSobrenomes{
    "da Silva", "dos Santos", "de Oliveira", "de Souza", "Rodrigues", "Ferreira", "Alves", "Pereira",
    "Lima", "Gomes", "da Costa", "Ribeiro", "Martins", "Carvalho", "de Almeida", "Lopes", "Soares",
    "Fernandes", "Vieira", "Barbosa", "da Rocha", "Dias", "do Nascimento", "de Andrade", "Moreira",
    "Nunes", "Marques", "Machado", "Mendes", "de Freitas", "Cardoso", "Ramos", "Gonçalves", "Santana",
    "Teixeira", "de Araújo", "Pinto", "Correia", "Cavalcanti", "de Moura", "Batista", "Campos",
    "Monteiro", "Kowalski", "Schmidt", "Müller", "Bortolini", "Zanella", "Tanaka", "Nakamura",
    "Wisniewski", "Rossi", "Bianchi", "Krüger"};

// The names carry no street type. The type is a separate code from TipoLogradouro, which Endereco
// draws on its own.
constexpr std::array<const char*, 30> KRuas{
    "das Flores", "XV de Novembro", "Marechal Deodoro", "Sete de Setembro", "Brasil",
    "Getúlio Vargas", "Presidente Kennedy", "Tiradentes", "Dom Pedro II", "das Palmeiras",
    "João Pessoa", "Santos Dumont", "Barão do Rio Branco", "Visconde de Guarapuava", "Silva Jardim",
    "Rui Barbosa", "Padre Anchieta", "Carlos Gomes", "Osvaldo Cruz", "dos Andradas", "Duque de Caxias",
    "Bento Gonçalves", "Farroupilha", "da Independência", "Paraná", "Santa Catarina", "Amazonas",
    "Afonso Pena", "Amintas de Barros", "Mato Grosso"};

constexpr std::array<const char*, 20> KBairros{
    "Centro", "Batel", "Água Verde", "Boqueirão", "Portão", "Cajuru", "Santa Felicidade",
    "Bom Retiro", "Jardim Botânico", "Vila Nova", "São Cristóvão", "Boa Vista", "Santo Antônio",
    "Jardim América", "Cidade Industrial", "Menino Deus", "Petrópolis", "Savassi", "Floresta", "Glória"};

// Grau and Conselho are codes that TabelasDeCodigos writes, each one more than the position in its
// list there: Grau 9 is "Educação Superior completa" and Conselho 4 is CRC. BaseReais is in whole
// reais, while the salary code works in cents.
struct TCargoDemo {
  const char* Codigo;
  const char* Descr;
  const char* Cbo;
  int BaseReais;   // usual monthly salary of the position
  int Grau;        // usual education code
  int Conselho;    // professional council, 0 none
  bool Professor;
};

// Codigo also indexes TGerador::FProximoCodigo, so a company code above 4 needs a larger array
// there.
struct TEmpresaDemo {
  int Codigo;
  const char* Nome;
  const char* Fantasia;
  const char* Raiz;  // first eight digits of the CNPJ
  // The establishment code is the position in this list plus one; the first entry shares its CNPJ
  // with the company row.
  std::vector<std::pair<const char*, int>> Estabs;  // trade name, city index
  std::vector<TCargoDemo> Cargos;
  std::vector<std::pair<const char*, const char*>> Setores;  // organisational units under Operações
  // Codes of schedules defined in EmpresasEEscalas. A history changes schedule by picking another
  // entry of this list, so with a single entry no change is recorded.
  std::vector<int> Escalas;
  std::vector<int> Sindicatos;
  // Month, 1 to 12, of the yearly collective agreement. It dates the agreement raises in Salarios
  // and the type 2 contributions in Contribuicoes.
  int MesDissidio;
};

// Built once on the first call and kept until the program ends, so the pointers and references
// that TFunc and Funcionario hold into it stay valid. Two positions are fixed by Funcionario:
// element 2 must be the school, and position 3 of that school must be the physical education
// teacher.
const std::vector<TEmpresaDemo>& Empresas() {
  static const std::vector<TEmpresaDemo> K{
      {1, "Comercial Araucária de Alimentos Ltda.", "Araucária Supermercados", "04518277",
       {{"Araucária Matriz", 0}, {"Araucária Ponta Grossa", 1}, {"Araucária Londrina", 2}},
       {{"001", "Operador de Caixa", "4211-25", 1850, 7, 0, false},
        {"002", "Repositor de Mercadorias", "5211-25", 1720, 6, 0, false},
        {"003", "Açougueiro", "8485-05", 2450, 5, 0, false},
        {"004", "Padeiro", "8483-05", 2300, 5, 0, false},
        {"005", "Auxiliar Administrativo", "4110-05", 2100, 7, 0, false},
        {"006", "Assistente Administrativo", "4110-10", 2850, 8, 0, false},
        {"007", "Fiscal de Caixa", "4211-05", 2600, 7, 0, false},
        {"008", "Encarregado de Setor", "4101-05", 3450, 7, 0, false},
        {"009", "Gerente de Loja", "1414-05", 8500, 9, 0, false},
        {"010", "Analista de Recursos Humanos", "2524-05", 5200, 9, 5, false},
        {"011", "Motorista de Caminhão", "7825-10", 3100, 5, 0, false},
        {"012", "Conferente de Mercadorias", "4141-05", 2250, 7, 0, false},
        {"013", "Contador", "2522-10", 7800, 9, 4, false},
        {"014", "Auxiliar de Limpeza", "5143-20", 1600, 4, 0, false}},
       {{"01.02.001", "Frente de Caixa"}, {"01.02.002", "Açougue e Padaria"}, {"01.02.003", "Depósito"}},
       {2, 4, 7, 1},
       {1, 2},
       5},
      {2, "Metalúrgica Vale do Itajaí S.A.", "Metalvale", "83145902",
       {{"Metalvale Joinville", 3}, {"Metalvale Blumenau", 4}},
       {{"101", "Ajudante de Produção", "7842-05", 1950, 5, 0, false},
        {"102", "Operador de Máquina CNC", "7214-25", 3650, 7, 0, false},
        {"103", "Torneiro Mecânico", "7212-15", 3800, 7, 0, false},
        {"104", "Soldador", "7243-15", 3400, 6, 0, false},
        {"105", "Inspetor de Qualidade", "3912-05", 4200, 7, 0, false},
        {"106", "Técnico em Segurança do Trabalho", "3516-05", 4800, 8, 0, false},
        {"107", "Engenheiro Mecânico", "2144-05", 11500, 9, 3, false},
        {"108", "Supervisor de Produção", "3911-25", 6200, 8, 0, false},
        {"109", "Almoxarife", "4141-05", 2500, 7, 0, false},
        {"110", "Eletricista de Manutenção", "9511-05", 4100, 7, 0, false},
        {"111", "Analista de Custos", "2522-05", 5600, 9, 4, false},
        {"112", "Mecânico de Manutenção", "9113-05", 4000, 7, 0, false}},
       {{"01.02.001", "Usinagem"}, {"01.02.002", "Solda e Montagem"}, {"01.02.003", "Manutenção"},
        {"01.02.004", "Controle de Qualidade"}},
       {1, 5, 9},
       {3, 4},
       9},
      {3, "Instituto Educacional Horizonte Ltda.", "Colégio Horizonte", "10293847",
       {{"Colégio Horizonte Porto Alegre", 5}, {"Colégio Horizonte Canoas", 6}},
       {{"201", "Professor de Educação Infantil", "2311-05", 3200, 9, 0, true},
        {"202", "Professor de Ensino Fundamental", "2312-05", 3600, 9, 0, true},
        {"203", "Professor de Ensino Médio", "2321-05", 4200, 9, 0, true},
        {"211", "Professor de Educação Física", "2321-25", 3900, 9, 10, true},
        {"204", "Coordenador Pedagógico", "2394-15", 6500, 10, 0, false},
        {"205", "Secretário Escolar", "3341-15", 2700, 8, 0, false},
        {"206", "Auxiliar de Classe", "3341-05", 1900, 7, 0, false},
        {"207", "Bibliotecário", "2612-05", 4300, 9, 8, false},
        {"208", "Inspetor de Alunos", "3341-10", 2000, 7, 0, false},
        {"209", "Diretor Escolar", "1313-20", 9800, 10, 0, false},
        {"210", "Auxiliar de Serviços Gerais", "5143-10", 1650, 4, 0, false}},
       {{"01.02.001", "Educação Infantil"}, {"01.02.002", "Ensino Fundamental"}, {"01.02.003", "Ensino Médio"},
        {"01.02.004", "Secretaria Escolar"}},
       {1, 7},
       {5, 6},
       3},
      {4, "Serviços Hospitalares Santa Clara Ltda.", "Hospital Santa Clara", "27650431",
       {{"Hospital Santa Clara", 7}},
       {{"301", "Técnico de Enfermagem", "3222-05", 3200, 8, 2, false},
        {"302", "Enfermeiro", "2235-05", 6800, 9, 2, false},
        {"303", "Médico Clínico", "2251-25", 16000, 9, 1, false},
        {"304", "Auxiliar de Farmácia", "5211-30", 2100, 7, 0, false},
        {"305", "Recepcionista Hospitalar", "4221-10", 2000, 7, 0, false},
        {"306", "Técnico em Radiologia", "3241-15", 3900, 8, 9, false},
        {"307", "Nutricionista", "2237-10", 5200, 9, 7, false},
        {"308", "Maqueiro", "5151-10", 1900, 5, 0, false},
        {"309", "Fisioterapeuta", "2236-05", 5400, 9, 6, false},
        {"310", "Copeiro Hospitalar", "5134-25", 1750, 5, 0, false}},
       {{"01.02.001", "Enfermagem"}, {"01.02.002", "Pronto-Atendimento"}, {"01.02.003", "Farmácia"},
        {"01.02.004", "Nutrição e Dietética"}},
       {3, 8, 4, 1},
       {12},
       1},
  };
  return K;
}

// ---------------------------------------------------------------------------------------------
// Inserts through prepared statements, one marker per column in column order (or any command
// whose markers appear in the order of its values).
// ---------------------------------------------------------------------------------------------

class TInsercao {
 public:
  // Builds the command from the column list: {"A", "B"} on table T gives "insert into T (A, B)
  // values (:A, :B)". The markers are named after the columns, but the values are bound by
  // position.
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
  // For a command written by hand. AValores is the number of markers in ASql, and the caller must
  // keep the two in step.
  TInsercao(ISqlBackend& ABackend, const std::string& ASql, int AValores)
      : FStmt(ABackend.Prepare(ASql)), FColunas(AValores) {}
  // Runs the prepared command once with a complete row. The number of values is checked, their
  // order is not, so each call must follow the column list given in the constructor of TGerador.
  void operator()(std::initializer_list<Variant> AValores) {
    if (static_cast<int>(AValores.size()) != FColunas)
      throw EDatabaseError("demo: wrong number of values for " + FStmt->Sql());
    int I = 0;
    // Bind positions start at 0. Every position is bound again on each call, so no value of the
    // previous row remains.
    for (const Variant& LValor : AValores) FStmt->Bind(I++, LValor);
    FStmt->Execute();
  }

 private:
  std::unique_ptr<ISqlStatement> FStmt;
  int FColunas = 0;
};

Variant Data(int ADia) { return Variant(Iso(ADia)); }
// Day 0 is the mark for "no date" and becomes null, whereas Data would write it as 1970-01-01.
// F.Resc and the dates of abono rely on this.
Variant DataOuNula(int ADia) { return ADia == 0 ? Variant() : Variant(Iso(ADia)); }
// Amounts are kept in whole cents and turned into reais just when written: 185050 becomes 1850.50.
Variant Reais(std::int64_t ACentavos) { return Variant(static_cast<double>(ACentavos) / 100.0); }
Variant Inteiro(int A) { return Variant(A); }
Variant Texto(std::string A) { return Variant(std::move(A)); }

// Rounds half up by adding 0.5 and cutting the fraction: 840.9 becomes 841. That is right for
// amounts of zero or more, the kind used here; a negative one would be cut towards zero.
std::int64_t Arredondar(double ACentavos) { return static_cast<std::int64_t>(ACentavos + 0.5); }

// Units of a salary kind in a month: classes, days, hours or tasks.
int MesesEquivalentes(int ATipoSalario) {
  // Salarios divides a monthly base by this factor and Contribuicoes multiplies by it to get back
  // to a month. An hourly clerk with a base of 1850 reais earns 185000 / 220 = 840.9 cents an
  // hour. Kinds 1 and 2 share the factor 1.
  switch (ATipoSalario) {
    case 3: return 100;
    case 4: return 30;
    case 5: return 220;
    case 6: return 250;
    default: return 1;
  }
}

// ---------------------------------------------------------------------------------------------
// The generator
// ---------------------------------------------------------------------------------------------

struct TMudancaSalario {
  int Data;
  // The amount is per unit of the employee's salary kind, such as an hour or a class, and not
  // necessarily per month.
  std::int64_t Centavos;
  // A code of the Motivo table; Salarios writes 1 for admission, 2 for promotion, 3 for merit and
  // 4 for collective agreement.
  int Motivo;
  // Equal to Data except for some collective agreements, where it falls one to three months later.
  int DataEfeito;
};

// Holds the random stream and one prepared insert per table. The tables must exist before it is
// constructed. TabelasDeCodigos comes first, then EmpresasEEscalas, then Funcionario once per
// index, since later rows use codes written earlier. All of them draw from the same stream, so
// changing the order of calls changes the data.
class TGerador {
 public:
  // Each column list here fixes the order of values for every call of that insert, so a column
  // added in the middle has to be added at the same place in the calls. A wrong count is caught
  // when the insert runs.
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
                   "ValorSal = :ValorSal, CodigoEscala = :CodigoEscala, CodigoConselho = :CodigoConselho "
                   "where CodigoEmpresa = :CodigoEmpresa and CodigoFuncContr = :CodigoFuncContr",
                   7),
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
  // AIndice starts at 0 and drives the rules that guarantee the rare cases, so employees should be
  // generated with consecutive indices.
  void Funcionario(int AIndice);

 private:
  struct TFunc;
  std::string NomePessoa(int ASexo, const std::string& ASobrenomes);
  std::string Sobrenome() { return R.Item(KSobrenomes); }
  void Endereco(TCidade ACidade, bool AMascaraVazia, Variant& ATipo, std::string& ARua, std::string& ANumero,
                std::string& ACompl, std::string& ABairro, std::string& ACep);
  void Historicos(TFunc& F);
  void Salarios(TFunc& F, std::size_t ACargoInicial, const std::vector<std::pair<int, std::size_t>>& AMudancasCargo);
  void Ferias(TFunc& F);
  void Afastamentos(TFunc& F);
  void Contribuicoes(TFunc& F);
  void Dependentes(TFunc& F);
  void Rescisao(TFunc& F);
  std::int64_t SalarioEm(const TFunc& F, int AData) const;
  static bool EducacaoFisica(const TFunc& F);

  // The single source of chance for all methods. An added, removed or reordered draw shifts
  // everything generated after it for the same seed.
  TSorteio R;
  TInsercao FNacionalidade, FGrau, FEstadoCivil, FRaca, FTipoLograd, FMotivo, FSituacao, FEstabilidade, FAnotacao,
      FCausa, FTipoFerias, FTipoAula, FConselho, FSindicato, FEmpresa, FEstab, FOrgan, FCargo, FEstrut, FTabSal,
      FEscala, FEscalaDia, FEscalaData, FPeriodoCalc, FFunc, FAtualFunc, FDepend, FSalario, FFuncCargo, FFuncEscala, FFuncLocal,
      FFuncEstabil, FAfast, FPeriodoFerias, FRecibo, FGrcs, FAdicional, FFuncAnot, FRescisao, FProf;
  // Indexed by company code, 1 to 4, so element 0 stays unused. The braces set the counters to
  // zero, and the first contract of each company gets code 1.
  std::array<int, 5> FProximoCodigo{};  // last contract code per company
  int FTerminados = 0;                  // terminations so far, to cycle through the notice types
};

// Each code is the position in its list plus one, and the rest of the generator uses these codes
// as plain numbers. Entries must therefore keep their places; a new one belongs at the end.
void TGerador::TabelasDeCodigos() {
  // Code 1 marks Brazilians. Codes 2 to 6 run parallel to KCidadesExterior in Funcionario, so 2 is
  // Portuguesa with Lisboa and 6 is Italiana with Milão.
  const std::vector<const char*> LNac{"Brasileira", "Portuguesa", "Argentina", "Haitiana", "Venezuelana", "Italiana"};
  for (std::size_t I = 0; I < LNac.size(); ++I) FNacionalidade({Inteiro(int(I) + 1), LNac[I]});
  // Eleven levels; Funcionario limits the drawn level to 1 to 11 to match.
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
  // Funcionario reads code 2 as married and 5 as stable union, and these decide whether
  // Dependentes writes a spouse and with which relationship code.
  const std::vector<const char*> LCivil{"Solteiro(a)", "Casado(a)", "Divorciado(a)", "Viúvo(a)", "União Estável",
                                        "Separado(a) Judicialmente"};
  for (std::size_t I = 0; I < LCivil.size(); ++I) FEstadoCivil({Inteiro(int(I) + 1), LCivil[I]});
  const std::vector<const char*> LRaca{"Indígena", "Branca", "Preta", "Amarela", "Parda", "Não Informado"};
  for (std::size_t I = 0; I < LRaca.size(); ++I) FRaca({Inteiro(int(I) + 1), LRaca[I]});
  const std::vector<const char*> LLograd{"Rua", "Avenida", "Travessa", "Alameda", "Praça", "Rodovia"};
  for (std::size_t I = 0; I < LLograd.size(); ++I) FTipoLograd({Inteiro(int(I) + 1), LLograd[I]});
  const std::vector<const char*> LMotivos{"Admissão",        "Promoção",           "Mérito",
                                          "Dissídio Coletivo", "Reenquadramento",  "Transferência",
                                          "Alteração Contratual", "Reajuste de Hora-Aula", "Término de Experiência",
                                          "Equiparação Salarial"};
  for (std::size_t I = 0; I < LMotivos.size(); ++I) FMotivo({Inteiro(int(I) + 1), LMotivos[I]});
  // Afastamentos picks durations and applies its sex and age conditions by these codes, among them
  // 4 for maternity, 5 for military service and 9 for paternity.
  const std::vector<const char*> LSit{"Doença até 15 dias",        "Auxílio-Doença Previdenciário",
                                      "Acidente de Trabalho",      "Licença-Maternidade",
                                      "Serviço Militar Obrigatório", "Licença Não Remunerada",
                                      "Licença Remunerada",        "Aposentadoria por Invalidez",
                                      "Licença-Paternidade"};
  for (std::size_t I = 0; I < LSit.size(); ++I) FSituacao({Inteiro(int(I) + 1), LSit[I]});
  // The first four entries are the ones Afastamentos writes: pregnancy, accident, committee member
  // and union officer.
  const std::vector<const char*> LEstab{"Gestante", "Acidente de Trabalho", "Membro da CIPA", "Dirigente Sindical",
                                        "Pré-Aposentadoria (Convenção Coletiva)",
                                        "Retorno de Auxílio-Doença (Convenção Coletiva)"};
  for (std::size_t I = 0; I < LEstab.size(); ++I) FEstabilidade({Inteiro(int(I) + 1), LEstab[I]});
  const std::vector<const char*> LAnot{"Contrato de Experiência", "Prorrogação do Contrato de Experiência",
                                       "Alteração de Nome",       "Alteração de CTPS",
                                       "Opção pelo Vale-Transporte", "Advertência",
                                       "Curso de Capacitação",    "Elogio"};
  for (std::size_t I = 0; I < LAnot.size(); ++I) FAnotacao({Inteiro(int(I) + 1), LAnot[I]});
  // KCaged in Rescisao runs parallel to this list, so both must change together.
  const std::vector<const char*> LCausa{"Dispensa sem Justa Causa", "Dispensa por Justa Causa", "Pedido de Demissão",
                                        "Término de Contrato por Prazo Determinado", "Aposentadoria", "Falecimento"};
  for (std::size_t I = 0; I < LCausa.size(); ++I) FCausa({Inteiro(int(I) + 1), LCausa[I]});
  FTipoFerias({Inteiro(1), "Individual"});
  FTipoFerias({Inteiro(2), "Coletiva"});
  // Code 6 is kept for physical education teachers; the other teachers draw from 1 to 5.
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
      {"CREF", "Conselho Regional de Educação Física"}};
  for (std::size_t I = 0; I < LConselhos.size(); ++I)
    FConselho({Inteiro(int(I) + 1), LConselhos[I].first, LConselhos[I].second});
  // Union codes are written out because they leave a gap between 6 and 12. They must match the
  // Sindicatos lists of the companies.
  FSindicato({Inteiro(1), "Sindicato dos Empregados no Comércio de Curitiba"});
  FSindicato({Inteiro(2), "Sindicato dos Empregados no Comércio do Norte do Paraná"});
  FSindicato({Inteiro(3), "Sindicato dos Trabalhadores nas Indústrias Metalúrgicas de Joinville"});
  FSindicato({Inteiro(4), "Sindicato dos Metalúrgicos de Blumenau e Região"});
  FSindicato({Inteiro(5), "Sindicato dos Professores do Ensino Privado do Rio Grande do Sul"});
  FSindicato({Inteiro(6), "Sindicato dos Auxiliares de Administração Escolar do RS"});
  FSindicato({Inteiro(12), "Sindicato dos Trabalhadores em Serviços de Saúde de Belo Horizonte"});
}

void TGerador::Endereco(TCidade ACidade, bool AMascaraVazia, Variant& ATipo, std::string& ARua,
                        std::string& ANumero, std::string& ACompl, std::string& ABairro, std::string& ACep) {
  // Out of 100 addresses about 6 have no street type, 66 are "Rua" (70% of the remaining 94) and
  // 28 take one of the codes 2 to 6.
  ATipo = R.Chance(6) ? Variant() : Inteiro(R.Chance(70) ? 1 : R.Entre(2, 6));
  ARua = R.Item(KRuas);
  ANumero = R.Chance(3) ? "S/N" : std::to_string(R.Entre(1, 3200));
  static constexpr std::array<const char*, 6> KCompl{"Apto 101", "Apto 1204", "Casa 2", "Bloco B Apto 34",
                                                     "Fundos", "Sala 3"};
  ACompl = R.Chance(30) ? R.Item(KCompl) : "";
  ABairro = R.Chance(3) ? "" : R.Item(KBairros);
  // This branch writes the separators of the postcode mask without digits and takes no draws, so
  // the flag also shifts what is drawn afterwards.
  if (AMascaraVazia) {
    ACep = " .   -   ";
  } else {
    // Five digits are needed for the cuts below. São Paulo's range, 1001 to 5999, has four
    // throughout, so checking the lower limit is enough: 1001 becomes "01001" and then "01.001-"
    // plus the suffix.
    const std::string LCep = (ACidade.CepDe < 10000 ? "0" : "") + std::to_string(R.Entre(ACidade.CepDe, ACidade.CepAte));
    const std::string LSufixo = Digitos(R, 3);
    ACep = LCep.substr(0, 2) + "." + LCep.substr(2, 3) + "-" + LSufixo;
  }
}

// Writes each company ahead of the rows that carry its code, then the schedules, which are shared
// by all companies. It needs the street types that TabelasDeCodigos has written.
void TGerador::EmpresasEEscalas() {
  for (const TEmpresaDemo& E : Empresas()) {
    FEmpresa({Inteiro(E.Codigo), E.Nome, E.Fantasia, Cnpj(E.Raiz, 1)});
    for (std::size_t I = 0; I < E.Estabs.size(); ++I) {
      Variant LTipo;
      std::string LRua, LNumero, LCompl, LBairro, LCep;
      const TCidade& C = KCidades[E.Estabs[I].second];
      Endereco(C, false, LTipo, LRua, LNumero, LCompl, LBairro, LCep);
      // Employees may lack a street type or a district, but establishments get a default for each:
      // code 2, "Avenida", and "Centro".
      if (LTipo.IsNull()) LTipo = Inteiro(2);
      if (LBairro.empty()) LBairro = "Centro";
      FEstab({Inteiro(E.Codigo), Inteiro(int(I) + 1), E.Estabs[I].first, Cnpj(E.Raiz, int(I) + 1), LTipo, LRua,
              LNumero, LCompl, LBairro, C.Nome, C.Uf, LCep});
    }
    // The classification text encodes the tree, so "01.02.001" lies under "01.02". Parents are
    // written before their children, and the company's own units follow once "01.02" exists.
    // Historicos uses 01.01.001 and 01.01.002 by their literal codes.
    FOrgan({Inteiro(E.Codigo), "01", "Diretoria Geral"});
    FOrgan({Inteiro(E.Codigo), "01.01", "Administração"});
    FOrgan({Inteiro(E.Codigo), "01.01.001", "Recursos Humanos"});
    FOrgan({Inteiro(E.Codigo), "01.01.002", "Financeiro e Contabilidade"});
    FOrgan({Inteiro(E.Codigo), "01.02", "Operações"});
    for (const auto& S : E.Setores) FOrgan({Inteiro(E.Codigo), S.first, S.second});
    for (const TCargoDemo& C : E.Cargos) FCargo({Inteiro(E.Codigo), C.Codigo, C.Descr, C.Cbo});
    FEstrut({Inteiro(E.Codigo), "ADM", "Administrativo"});
    FEstrut({Inteiro(E.Codigo), "OPR", "Operacional"});
    // Two structures with three bands each, "01" to "03", named "Faixa A" to "Faixa C". Salarios
    // raises its band no further than 3 to stay within them.
    for (const char* LEstrut : {"ADM", "OPR"})
      for (int T = 1; T <= 3; ++T)
        FTabSal({Inteiro(E.Codigo), LEstrut, "0" + std::to_string(T), "Faixa " + std::string(1, char('A' + T - 1))});
    // Monthly calculation periods, coded yyyymm, paid on the fifth of the next month.
    for (int A = 1999; A <= 2024; ++A)
      for (int M = 1; M <= 12; ++M)
        FPeriodoCalc({Inteiro(E.Codigo), Inteiro(A * 100 + M), Data(DiaDe(A, M, 1)), Inteiro(1),
                      Data(SomarMeses(DiaDe(A, M, 5), 1))});
  }

  // Schedules: per day of the cycle, the turns (entry, exit) of kind 1, or a kind 2..5 without hours.
  struct TTurno {
    // 1 is a worked turn, 2 a day off, 3 a holiday, 4 a compensated day and 5 the weekly rest.
    // Kind 3 occurs just in the dated week.
    int Tipo;
    // Decimal hours, so 17.8 is 17:48. An exit smaller than the entry means the turn ends on the
    // next day.
    double Entrada, Saida;
  };
  struct TEscalaDemo {
    int Codigo;
    const char* Descr;
    double Mensal, Diaria;
    // Length of the cycle in days, which must equal the number of entries in Dias. It is 7 for
    // weekly schedules, 2 for 12x36 and 8 for the 6x2 rotation.
    int Total;
    std::vector<std::vector<TTurno>> Dias;  // index 0 = day 1 (Sunday for a weekly schedule)
    int Referencia;                         // first day (a Sunday) of the dated reference week
  };
  const double H1620 = 16.0 + 20.0 / 60.0, H1748 = 17.8, H1150 = 11.0 + 50.0 / 60.0;
  const std::vector<TTurno> LDsr{{5, 0, 0}}, LComp{{4, 0, 0}}, LFolga{{2, 0, 0}};
  // The turns add up to the daily load of their schedules: 4 + 4.8 = 8.8 hours for LComercial and
  // 4 + 3.33 = 7.33 hours for LSeisDias.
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
  // Hours of a turn, adding a day when it passes midnight: 22 to 5 gives 5 + 24 - 22 = 7, and 19
  // to 7 gives 12. Kinds other than 1 count as zero.
  auto LHoras = [](const TTurno& T) { return T.Tipo != 1 ? 0.0 : T.Saida >= T.Entrada ? T.Saida - T.Entrada : T.Saida + 24 - T.Entrada; };
  for (const TEscalaDemo& E : LEscalas) {
    FEscala({Inteiro(E.Codigo), E.Descr, Variant(E.Mensal), Variant(E.Diaria), Inteiro(E.Total)});
    // Day and sequence are written from 1, while the vectors count from 0. A day with a lunch
    // break yields two rows, sequence 1 and 2.
    for (std::size_t D = 0; D < E.Dias.size(); ++D)
      for (std::size_t S = 0; S < E.Dias[D].size(); ++S) {
        const TTurno& T = E.Dias[D][S];
        FEscalaDia({Inteiro(E.Codigo), Inteiro(int(D) + 1), Inteiro(int(S) + 1), Inteiro(T.Tipo), Variant(T.Entrada),
                    Variant(T.Saida), Variant(LHoras(T))});
      }
    // Seven dated days from Referencia, taken from the cycle by remainder. A two-day cycle works
    // on days 0, 2, 4 and 6 of that week; the eight-day rotation shows its first seven days.
    for (int D = 0; D < 7; ++D) {
      const int LData = E.Referencia + D;
      const bool LFeriado = LData == DiaDe(2024, 11, 15);
      const std::vector<TTurno>& LDia = E.Dias[static_cast<std::size_t>(D) % E.Dias.size()];
      // A holiday replaces the turns of the day with a single row of zero hours. Without the
      // continue, the normal turns would be written for the same date as well, starting again at
      // sequence 1.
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

// ASexo 1 takes male names, any other value female ones, and about three in ten people get a
// second given name. The surnames come from the caller, so any surname drawn in the argument is
// taken before the given name.
std::string TGerador::NomePessoa(int ASexo, const std::string& ASobrenomes) {
  std::string L = ASexo == 1 ? R.Item(KNomesMasc) : R.Item(KNomesFem);
  if (R.Chance(30)) L += std::string(" ") + (ASexo == 1 ? R.Item(KNomesMasc) : R.Item(KNomesFem));
  return L + " " + ASobrenomes;
}

// What the passes over one employee share. Cargo, Estab and Escala begin with the values at
// admission; Historicos moves them on, and they end as the current ones that Funcionario writes
// back to the contract row.
struct TGerador::TFunc {
  int Indice = 0;
  const TEmpresaDemo* Empresa = nullptr;
  int Codigo = 0;
  int Sexo = 1;
  // Day numbers. Resc stays 0 while the contract is running and Fim is then KHoje; otherwise both
  // are the termination day. History loops can therefore stop at Fim without asking which case
  // applies.
  int Nasc = 0, Adm = 0, Resc = 0, Fim = 0;  // Fim: last day of the contract's histories
  bool Professor = false, Longa = false, SemSindicato = false, Casado = false, UniaoEstavel = false;
  std::string SobrenomeMae, SobrenomePai, Sobrenome;
  std::size_t Cargo = 0;  // index into the company's positions
  int TipoSalario = 1;
  // Filled by Salarios in date order, beginning with the admission. SalarioEm depends on that
  // order.
  std::vector<TMudancaSalario> Salarios;
  int Estab = 1;
  int Escala = 1;
  int Sindicato = 0;
};

// Teachers have indices ending in 4, and this picks one teacher in four: 4, 44, 84 and so on.
bool TGerador::EducacaoFisica(const TFunc& F) { return F.Professor && F.Indice % 40 == 4; }

std::int64_t TGerador::SalarioEm(const TFunc& F, int AData) const {
  // Starts from the admission salary, so a date before it still gives an amount. Contribuicoes
  // needs this, as it asks for the first day of the admission month.
  std::int64_t L = F.Salarios.empty() ? 0 : F.Salarios.front().Centavos;
  for (const TMudancaSalario& S : F.Salarios)
    if (S.Data <= AData) L = S.Centavos;
  return L;
}

// Settles the employee's fixed facts, writes the contract row, runs the histories, updates the row
// with their outcome and finally adds dependents and, where due, the termination. F carries the
// state between these steps.
void TGerador::Funcionario(int AIndice) {
  TFunc F;
  F.Indice = AIndice;
  F.Professor = AIndice % 10 == 4;
  F.Longa = AIndice % 25 == 7;
  // Indices 5, 13, 21 and so on terminate, apart from long careers, and so do about 4% of the
  // others. The draw is skipped when the index already decides.
  const bool LTermina = !F.Longa && (AIndice % 8 == 5 || R.Chance(4));
  F.SemSindicato = AIndice % 5 == 0;
  // Teachers go straight to the school without a draw. Everybody else may land in any of the four
  // companies, the school included, in a post that is not teaching.
  F.Empresa = F.Professor ? &Empresas()[2] : &R.Item(Empresas());
  F.Codigo = ++FProximoCodigo[static_cast<std::size_t>(F.Empresa->Codigo)];
  F.Sexo = R.Chance(F.Empresa->Codigo == 4 ? 70 : 45) ? 2 : 1;

  F.Nasc = F.Longa ? R.DataEntre(1958, 1975) : R.DataEntre(1960, 2004);
  const int LMaioridade = SomarMeses(F.Nasc, 18 * 12);
  if (F.Longa) {
    F.Adm = std::max(LMaioridade, R.DataEntre(1999, 2006));
  } else {
    // Nobody is admitted before the age of 18. The latest birth year, 2004, gives 2022, still
    // ahead of both upper limits; the min below guards the range should these years be changed.
    const int LDe = std::max(LMaioridade, DiaDe(2005, 1, 1));
    const int LAte = LTermina ? DiaDe(2023, 12, 31) : DiaDe(2024, 9, 30);
    F.Adm = R.Entre(std::min(LDe, LAte), LAte);
  }
  F.Fim = KHoje;
  if (LTermina) {
    // At least 120 days of contract and at most up to ten days before KHoje. The latest admission
    // of a terminating contract, 2023-12-31, gives 2024-04-29 as its earliest end, so the range is
    // not empty.
    F.Resc = R.Entre(F.Adm + 120, KHoje - 10);
    F.Fim = F.Resc;
  }
  const int LIdade = AnosEntre(F.Nasc, KHoje);
  // Under 25, 85% are single and the rest married. From 25 on the array sets the odds: four
  // entries in ten are married and two in ten in a stable union.
  const int LCivil = LIdade < 25 ? (R.Chance(85) ? 1 : 2) : R.Item(std::array<int, 10>{1, 2, 2, 2, 2, 3, 4, 5, 5, 6});
  F.Casado = LCivil == 2;
  F.UniaoEstavel = LCivil == 5;

  // The first position: professors teach (every 40th physical education, with its council).
  std::vector<std::size_t> LCargos;
  for (std::size_t I = 0; I < F.Empresa->Cargos.size(); ++I)
    if (F.Empresa->Cargos[I].Professor == F.Professor && (!F.Professor || F.Empresa->Cargos[I].Conselho == 0))
      LCargos.push_back(I);
  // Position 3 of the school is the physical education teacher. It carries a council, so the
  // filter above leaves it out for the other teachers, who get one of the first three positions.
  F.Cargo = EducacaoFisica(F) ? 3 : LCargos[static_cast<std::size_t>(R.Entre(0, int(LCargos.size()) - 1))];
  // Teachers are paid by class, kind 3. Of the others 15 in 20 are monthly and 2 in 20 hourly,
  // with one in 20 for each of the kinds 2, 4 and 6.
  F.TipoSalario = F.Professor ? 3 : R.Item(std::array<int, 20>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 5, 5, 2, 4, 6});

  F.SobrenomeMae = Sobrenome();
  F.SobrenomePai = Sobrenome();
  // The mother's surname comes first and the father's last; Dependentes uses the two parts to name
  // the parents and the children.
  F.Sobrenome = F.SobrenomeMae + " " + F.SobrenomePai;
  F.Sindicato = F.SemSindicato ? 0 : R.Item(F.Empresa->Sindicatos);

  // The contract row comes first (the histories refer to it) with the first position, workplace and
  // schedule; the histories then move them on and the row takes the values they end on.
  F.Escala = F.Professor ? 6 : R.Item(F.Empresa->Escalas);
  // The establishment code starts at 1, hence the subtraction wherever it indexes Estabs.
  F.Estab = R.Entre(1, int(F.Empresa->Estabs.size()));
  // Refers to the position at admission and is not affected when Historicos changes F.Cargo.
  const TCargoDemo& C = F.Empresa->Cargos[F.Cargo];
  const TCidade& LCidadeEstab = KCidades[F.Empresa->Estabs[static_cast<std::size_t>(F.Estab - 1)].second];
  const bool LEstrangeiro = R.Chance(4);
  const TCidade& LNatal = R.Chance(60) ? LCidadeEstab : R.Item(KCidades);
  static constexpr std::array<const char*, 5> KCidadesExterior{"Lisboa", "Buenos Aires", "Porto Príncipe", "Caracas",
                                                               "Milão"};
  // Foreigners get code 2 to 6, and subtracting 2 gives their birthplace in KCidadesExterior.
  // Their state is written as "EX".
  const int LNac = LEstrangeiro ? R.Entre(2, 6) : 1;
  Variant LTipo;
  std::string LRua, LNumero, LCompl, LBairro, LCep;
  // Indices 9, 21, 33 and so on are certain to get the postcode without digits; about 3% of the
  // others get it by chance.
  Endereco(LCidadeEstab, AIndice % 12 == 9 || R.Chance(3), LTipo, LRua, LNumero, LCompl, LBairro, LCep);
  // The level lies within one step of what is usual for the position, kept inside the table: a
  // usual level of 10 gives 9 to 11.
  const int LGrau = std::clamp(C.Grau + R.Entre(-1, 1), 1, 11);
  const std::string LNome = NomePessoa(F.Sexo, F.Sobrenome);
  std::string LTitulo;
  if (R.Chance(85)) {
    LTitulo = Digitos(R, 4) + " ";
    LTitulo += Digitos(R, 4) + " ";
    LTitulo += Digitos(R, 4);
  }
  // The items of a braced list are evaluated from left to right, so the document numbers are drawn
  // in this order. The salary is written as 0 for now, because the salary history does not exist
  // yet.
  FFunc({Inteiro(F.Empresa->Codigo), Inteiro(F.Codigo), Inteiro(F.Estab), LNome, Inteiro(F.Sexo), Data(F.Nasc),
         LEstrangeiro ? KCidadesExterior[static_cast<std::size_t>(LNac - 2)] : LNatal.Nome,
         LEstrangeiro ? "EX" : LNatal.Uf, Inteiro(LNac), Inteiro(LGrau), Inteiro(LCivil),
         R.Chance(5) ? Variant() : Inteiro(R.Entre(1, 6)), Cpf(R), Rg(R), Digitos(R, 7), Digitos(R, 4),
         LCidadeEstab.Uf, Pis(R), LTitulo, Data(F.Adm), DataOuNula(F.Resc), C.Codigo, Reais(0),
         Inteiro(F.TipoSalario), Inteiro(F.Escala), Inteiro(C.Conselho), LTipo, LRua, LNumero, LCompl, LBairro,
         LCidadeEstab.Nome, LCidadeEstab.Uf, LCep});

  // Fills F.Salarios and moves position, establishment and schedule to their final values, so it
  // must run before the update below. The salary list then holds at least the admission, which
  // makes back() valid.
  Historicos(F);
  // The values follow the markers in the update text, with the two key columns at the end.
  FAtualFunc({Inteiro(F.Estab), F.Empresa->Cargos[F.Cargo].Codigo, Reais(F.Salarios.back().Centavos),
              Inteiro(F.Escala), Inteiro(F.Empresa->Cargos[F.Cargo].Conselho), Inteiro(F.Empresa->Codigo),
              Inteiro(F.Codigo)});

  Dependentes(F);
  if (LTermina) Rescisao(F);
}

void TGerador::Historicos(TFunc& F) {
  const int E = F.Empresa->Codigo;
  const int K = F.Codigo;

  // Positions: long careers (admitted by 2006) change every 8 to 12 months, so they pass 16
  // changes; others every 14 to 40 months.
  std::vector<std::pair<int, std::size_t>> LMudancasCargo;  // date, new position
  // Kept because the loop below overwrites F.Cargo, while Salarios has to start from the pay of
  // the first position.
  const std::size_t LCargoInicial = F.Cargo;
  std::vector<std::size_t> LLista;
  for (std::size_t I = 0; I < F.Empresa->Cargos.size(); ++I)
    if (F.Empresa->Cargos[I].Professor == F.Professor) LLista.push_back(I);
  FFuncCargo({Inteiro(E), Inteiro(K), Data(F.Adm), F.Empresa->Cargos[F.Cargo].Codigo, Inteiro(1)});
  // Changes fall on the first day of a month. The smallest step is eight months, so going back to
  // the first cannot reach a date before the admission.
  for (int D = PrimeiroDoMes(SomarMeses(F.Adm, F.Longa ? R.Entre(8, 12) : R.Entre(14, 40))); D <= F.Fim;
       D = SomarMeses(D, F.Longa ? R.Entre(8, 12) : R.Entre(14, 40))) {
    if (F.Professor && !F.Longa) break;  // professors keep their subject
    // Draws until the position differs from the current one. The size test keeps a list with a
    // single position from looping for ever.
    std::size_t LNovo = F.Cargo;
    while (LNovo == F.Cargo && LLista.size() > 1) LNovo = LLista[static_cast<std::size_t>(R.Entre(0, int(LLista.size()) - 1))];
    F.Cargo = LNovo;
    // Four in five changes are recorded as promotion, code 2, and the rest as reclassification,
    // code 5.
    FFuncCargo({Inteiro(E), Inteiro(K), Data(D), F.Empresa->Cargos[F.Cargo].Codigo, Inteiro(R.Chance(80) ? 2 : 5)});
    LMudancasCargo.push_back({D, F.Cargo});
  }
  // Has to follow the position loop, as it needs both the complete list of changes and the final
  // F.Cargo, and to precede Contribuicoes, which reads F.Salarios.
  Salarios(F, LCargoInicial, LMudancasCargo);

  // Schedules: one to three, the last is the current one.
  FFuncEscala({Inteiro(E), Inteiro(K), Data(F.Adm), Inteiro(F.Escala)});
  if (!F.Professor)
    for (int I = 0, N = F.Longa ? 3 : R.Entre(0, 2), D = F.Adm; I < N; ++I) {
      // Steps of at least eight months keep the changes in different months, so writing the first
      // of the month below cannot give two rows the same date.
      D = SomarMeses(D, R.Entre(8, 36));
      if (D > F.Fim) break;
      int LNova = R.Item(F.Empresa->Escalas);
      // When the draw repeats the current schedule, the other end of the company's list is taken.
      // If that is the same too, there is nothing to change to and the loop ends.
      if (LNova == F.Escala) LNova = F.Empresa->Escalas.front() == F.Escala ? F.Empresa->Escalas.back() : F.Empresa->Escalas.front();
      if (LNova == F.Escala) break;
      F.Escala = LNova;
      FFuncEscala({Inteiro(E), Inteiro(K), Data(PrimeiroDoMes(D)), Inteiro(F.Escala)});
    }

  // Workplaces: the admission and up to four transfers between establishments or units.
  std::vector<const char*> LSetores{"01.01.001", "01.01.002"};
  for (const auto& S : F.Empresa->Setores) LSetores.push_back(S.first);
  FFuncLocal({Inteiro(E), Inteiro(K), Data(F.Adm), Inteiro(F.Estab), R.Item(LSetores)});
  for (int I = 0, N = F.Longa ? 4 : R.Entre(0, 2), D = F.Adm; I < N; ++I) {
    D = SomarMeses(D, R.Entre(10, 40));
    if (D > F.Fim) break;
    // Half of the transfers draw an establishment, which may turn out to be the same one. The unit
    // is drawn anew for each transfer.
    if (R.Chance(50)) F.Estab = R.Entre(1, int(F.Empresa->Estabs.size()));
    FFuncLocal({Inteiro(E), Inteiro(K), Data(D), Inteiro(F.Estab), R.Item(LSetores)});
  }

  Ferias(F);
  Afastamentos(F);
  Contribuicoes(F);

  // Hazard additions: most of the factory and the hospital, a few elsewhere.
  if (R.Chance(E == 2 || E == 4 ? 60 : 8) || F.Longa) {
    int D = F.Adm;
    // The first row dates from the admission, and up to two more follow at intervals of one to
    // four years while the contract lasts.
    for (int I = 0, N = R.Entre(1, 3); I < N && D <= F.Fim; ++I) {
      const bool LInsalubre = R.Chance(70);
      const int LInsalub = LInsalubre ? R.Item(std::array<int, 3>{10, 20, 40}) : 0;
      // The 30% is considered when there is no unhealthiness percentage, so the two do not occur
      // in the same row.
      const int LPericul = !LInsalubre && R.Chance(60) ? 30 : 0;
      const int LAgente = LInsalub == 40 ? 15 : LInsalub > 0 ? R.Item(std::array<int, 3>{20, 25, 25}) : 0;
      FAdicional({Inteiro(E), Inteiro(K), Data(D), Inteiro(LInsalub), Inteiro(LPericul),
                  Variant(R.Chance(15) ? R.Entre(5, 20) * 1.0 : 0.0), Variant(R.Chance(10) ? 25.0 : 0.0),
                  Variant(R.Chance(10) ? 7.5 : 0.0), Inteiro(R.Chance(30) ? 1 : 0), Inteiro(LAgente)});
      D = SomarMeses(D, R.Entre(12, 48));
    }
  }

  // Annotations: the trial contract, its extension and a few others, each with its own text.
  static constexpr std::array<const char*, 6> KObserv{
      "Empregado orientado sobre as normas internas da empresa.",
      "Participou do curso de Segurança no Trabalho (NR-12), carga horária de 16 horas.",
      "Advertência por atrasos reiterados no mês, conforme registro de ponto.",
      "Elogio da chefia pelo desempenho no inventário anual.",
      "Alteração do nome por casamento, conforme certidão apresentada.",
      "Nova CTPS emitida; a anterior foi extraviada, boletim de ocorrência arquivado."};
  FFuncAnot({Inteiro(E), Inteiro(K), Texto(IsoHora(F.Adm, 8, 0)), Inteiro(1),
             "Contrato de experiência de 45 dias, prorrogável por igual período."});
  // Day 45 of the trial is F.Adm + 44, as the admission day counts as the first.
  if (F.Adm + 44 <= F.Fim && R.Chance(70))
    FFuncAnot({Inteiro(E), Inteiro(K), Texto(IsoHora(F.Adm + 44, 9, 30)), Inteiro(2),
               "Contrato de experiência prorrogado por mais 45 dias."});
  // The base is 60 days after admission and each step adds at least 60 more, so these notes start
  // at day 120, after both 45-day trial periods.
  for (int I = 0, N = F.Longa ? 5 : R.Entre(0, 3), D = F.Adm + 60; I < N; ++I) {
    D += R.Entre(60, 900);
    if (D > F.Fim) break;
    const int LCodigo = R.Entre(3, 8);
    const int LHora = R.Entre(8, 17);
    const int LMinuto = R.Entre(0, 59);
    const int LSegundo = R.Entre(0, 59);
    FFuncAnot({Inteiro(E), Inteiro(K), Texto(IsoHora(D, LHora, LMinuto, LSegundo)), Inteiro(LCodigo),
               R.Chance(15) ? "" : R.Item(KObserv)});
  }

  // Teaching contracts: one to three class types, the pay adjusted every March.
  if (F.Professor) {
    const int LTipos = EducacaoFisica(F) ? 1 : R.Entre(1, 3);
    std::vector<int> LAulas;
    if (EducacaoFisica(F)) LAulas.push_back(6);
    // Draws again until the class type is new. It ends because at most three different types are
    // wanted out of five.
    while (static_cast<int>(LAulas.size()) < LTipos) {
      const int L = R.Entre(1, 5);
      if (std::find(LAulas.begin(), LAulas.end(), L) == LAulas.end()) LAulas.push_back(L);
    }
    for (int LAula : LAulas) {
      std::int64_t LValor = R.Entre(2800, 5200);
      // Multiples of 50, from 200 to 1200. This is the employee's usual amount for the class type;
      // the yearly rows below may replace it for a single row without changing it.
      const int LMinutos = R.Entre(4, 24) * 50;
      FProf({Inteiro(E), Inteiro(K), Data(F.Adm), Inteiro(LAula), Reais(LValor), Inteiro(1), Inteiro(LMinutos)});
      // Adjustments begin in the year after admission but not before 2019, so somebody admitted in
      // 2010 has the admission row and then the one of March 2019.
      for (int A = std::max(Civil(F.Adm).Ano + 1, 2019); A <= Civil(F.Fim).Ano; ++A) {
        // A raise of 3% to 8% on the value already rounded to cents: 3500 with 5% becomes 3675.
        LValor = Arredondar(static_cast<double>(LValor) * (1.0 + R.Entre(30, 80) / 1000.0));
        FProf({Inteiro(E), Inteiro(K), Data(DiaDe(A, 3, 1)), Inteiro(LAula), Reais(LValor), Inteiro(8),
               Inteiro(R.Chance(20) ? R.Entre(4, 24) * 50 : LMinutos)});
      }
    }
  }
}

void TGerador::Salarios(TFunc& F, std::size_t ACargoInicial,
                        const std::vector<std::pair<int, std::size_t>>& AMudancasCargo) {
  const int E = F.Empresa->Codigo;
  // Usual pay of a position in cents per unit of the employee's salary kind. A teacher's 3200
  // reais become 320000 / 100 = 3200 cents, or 32 reais a class.
  auto LBase = [&](std::size_t ACargo) {
    const double LMensal = F.Empresa->Cargos[ACargo].BaseReais * 100.0;
    return LMensal / MesesEquivalentes(F.TipoSalario);
  };
  struct TEvento {
    int Data;
    int Motivo;  // 2 promotion, 3 merit, 4 collective agreement
    // Meaningful for promotions, where it gives the new position; the other events carry 0.
    std::size_t Cargo;
  };
  std::vector<TEvento> LEventos;
  for (const auto& [D, LCargo] : AMudancasCargo) LEventos.push_back({D, 2, LCargo});
  for (int A = Civil(F.Adm).Ano; A <= Civil(F.Fim).Ano; ++A) {
    const int D = DiaDe(A, F.Empresa->MesDissidio, 1);
    // Agreements and merit raises are left out during the first 90 days of the contract.
    if (D > F.Adm + 90 && D <= F.Fim) LEventos.push_back({D, 4, 0});
    if (R.Chance(F.Longa ? 20 : 8)) {
      const int LMerito = DiaDe(A, R.Entre(1, 12), 1);
      if (LMerito > F.Adm + 90 && LMerito <= F.Fim) LEventos.push_back({LMerito, 3, 0});
    }
  }
  // Events on one day keep the order in which they were added: promotion first, then agreement,
  // then merit. An unstable sort could order them differently from one library to another, and
  // with them the amounts and sequence numbers.
  std::stable_sort(LEventos.begin(), LEventos.end(), [](const TEvento& A, const TEvento& B) { return A.Data < B.Data; });

  // The first salary lies between 95% and 110% of the usual pay of the position.
  double LValor = LBase(ACargoInicial) * (0.95 + R.Entre(0, 15) / 100.0);
  F.Salarios.push_back({F.Adm, Arredondar(LValor), 1, F.Adm});
  for (const TEvento& V : LEventos) {
    // A promotion raises the pay by 4% to 12%, or up to the new position's usual pay if that is
    // higher. A move to a lower paid position therefore does not reduce it: 3500 going to a base
    // of 2000 still rises to at least 3640.
    if (V.Motivo == 2) LValor = std::max(LValor * (1.04 + R.Entre(0, 8) / 100.0), LBase(V.Cargo));
    else if (V.Motivo == 4) LValor *= 1.0 + R.Entre(30, 70) / 1000.0;
    else LValor *= 1.0 + R.Entre(3, 10) / 100.0;
    // A collective agreement signed months later takes effect back to its date.
    const int LEfeito = V.Motivo == 4 && R.Chance(40) ? SomarMeses(V.Data, R.Entre(1, 3)) : V.Data;
    // LValor keeps its fractions from event to event and just the stored copy is rounded, so
    // rounding errors do not add up.
    F.Salarios.push_back({V.Data, Arredondar(LValor), V.Motivo, LEfeito});
  }
  const bool LEstrutura = !F.Professor && R.Chance(60);
  // Chosen from the final position and used for the entire history. Six in ten employees other
  // than teachers have a structure; for the rest both columns stay null.
  const char* LEstrut = F.Empresa->Cargos[F.Cargo].BaseReais >= 4000 ? "ADM" : "OPR";
  int LSeq = 1, LAnterior = 0, LTab = 1;
  for (const TMudancaSalario& S : F.Salarios) {
    // The sequence restarts at 1 on each new date and counts up within a date, so a promotion and
    // an agreement on the same 1 May are numbered 1 and 2. LAnterior starts at 0, a day no salary
    // falls on.
    LSeq = S.Data == LAnterior ? LSeq + 1 : 1;
    LAnterior = S.Data;
    // Promotion and merit move the employee one band up, and the third is the last.
    if (S.Motivo == 2 || S.Motivo == 3) LTab = std::min(LTab + 1, 3);
    FSalario({Inteiro(E), Inteiro(F.Codigo), Data(S.Data), Inteiro(LSeq), Reais(S.Centavos), Inteiro(F.TipoSalario),
              Inteiro(S.Motivo), LEstrutura ? Variant(LEstrut) : Variant(),
              LEstrutura ? Variant("0" + std::to_string(LTab)) : Variant(), Data(S.DataEfeito)});
  }
}

void TGerador::Ferias(TFunc& F) {
  const int E = F.Empresa->Codigo;
  for (int K = 0;; ++K) {
    // Each period is counted from the admission, not from the previous period. Somebody admitted
    // on 2020-02-29 starts on 2021-02-28 but again on 2024-02-29; chained steps would stay on the
    // 28th. The end is the day before the next start, so periods neither overlap nor leave gaps.
    const int LInicio = SomarMeses(F.Adm, 12 * K);
    if (LInicio > F.Fim) break;
    const int LFim = SomarMeses(F.Adm, 12 * (K + 1)) - 1;
    const int LFaltas = R.Chance(75) ? R.Entre(0, 5) : R.Entre(6, 26);
    const int LAfast = R.Chance(10) ? R.Entre(3, 60) : 0;
    const int LLicRem = R.Chance(5) ? R.Entre(1, 10) : 0;
    const int LMatern = F.Sexo == 2 && R.Chance(5) ? 120 : 0;
    const int LMilit = F.Sexo == 1 && AnosEntre(F.Nasc, LInicio) < 20 && R.Chance(10) ? R.Entre(30, 90) : 0;
    FPeriodoFerias({Inteiro(E), Inteiro(F.Codigo), Data(LInicio), Data(LFim), Inteiro(LFaltas), Inteiro(LAfast),
                    Inteiro(LLicRem), Inteiro(LMatern), Inteiro(LMilit)});
    if (LFim >= F.Fim) break;  // the current period has no receipt yet
    // Days of vacation by absences: up to 5 give 30, up to 14 give 24, up to 23 give 18, and more
    // give 12. Ten absences, for example, give 24 days.
    const int LDireito = LFaltas <= 5 ? 30 : LFaltas <= 14 ? 24 : LFaltas <= 23 ? 18 : 12;
    const bool LColetiva = E == 2 && R.Chance(30);
    // Collective vacation, which occurs in company 2, starts on 20 December of the year the period
    // ends. When that is not after the end of the period, as with one ending on 24 December, the
    // next line moves the start to 30 days after it.
    int LSaida = LColetiva ? DiaDe(Civil(LFim).Ano, 12, 20) : LFim + R.Entre(20, 300);
    if (LSaida <= LFim) LSaida = LFim + 30;
    const int LModo = R.Entre(0, 99);
    auto LRecibo = [&](int ASeq, int ASaida, int ADias, int AAbono, bool AAbonoNoInicio) {
      const int LTotal = ADias + AAbono;
      // The sold days lie before or after the days of rest, and the vacation's end covers both.
      // With 20 days of rest, 10 sold at the end and a start on 1 July, the rest runs to the 20th,
      // the abono from the 21st to the 30th. Payment is two days before the start.
      const int LDataAbono = AAbono == 0 ? 0 : AAbonoNoInicio ? ASaida : ASaida + ADias;
      FRecibo({Inteiro(E), Inteiro(F.Codigo), Data(LInicio), Inteiro(ASeq), Data(ASaida), Data(ASaida + LTotal - 1),
               Inteiro(ADias), Inteiro(AAbono), DataOuNula(LDataAbono),
               DataOuNula(AAbono == 0 ? 0 : LDataAbono + AAbono - 1), Inteiro(LColetiva ? 2 : 1), Data(ASaida - 2)});
    };
    // Modes 0 to 19 sell ten days and 20 to 34 split the vacation in two. Both need the full 30
    // days and an individual vacation; in other cases the whole entitlement is taken at once.
    if (LModo < 20 && LDireito == 30 && !LColetiva) {
      // A receipt that would run beyond F.Fim is not written, and the break leaves the loop over
      // the periods, not just this branch.
      if (LSaida + 29 > F.Fim) break;
      LRecibo(1, LSaida, 20, 10, R.Chance(50));  // a third sold as abono
    } else if (LModo < 35 && LDireito == 30 && !LColetiva) {
      // The second half starts at least 40 days after the first, which lasts 15, so the two cannot
      // overlap. They share the period and are told apart by the sequence.
      const int LSegunda = LSaida + R.Entre(40, 150);
      if (LSegunda + 14 > F.Fim) break;
      LRecibo(1, LSaida, 15, 0, false);
      LRecibo(2, LSegunda, 15, 0, false);
    } else {
      if (LSaida + LDireito - 1 > F.Fim) break;
      LRecibo(1, LSaida, LDireito, 0, false);
    }
  }
}

void TGerador::Afastamentos(TFunc& F) {
  const int E = F.Empresa->Codigo;
  int D = F.Adm + R.Entre(60, 400);
  // Half of the employees without a long career have no leave at all.
  const int N = F.Longa ? 5 : R.Item(std::array<int, 6>{0, 0, 0, 1, 2, 3});
  for (int I = 0; I < N && D < F.Fim - 10; ++I) {
    int LSit = R.Item(std::array<int, 10>{1, 1, 1, 2, 2, 3, 6, 7, 4, 9});
    // Maternity is kept for women up to 44. A man gets paternity leave in its place and an older
    // woman a short illness; the next line turns a woman's paternity draw into illness too. The
    // military service test comes last, so it may replace any of these.
    if (LSit == 4 && (F.Sexo != 2 || AnosEntre(F.Nasc, D) > 44)) LSit = F.Sexo == 2 ? 1 : 9;
    if (LSit == 9 && F.Sexo != 1) LSit = 1;
    if (AnosEntre(F.Nasc, D) < 19 && F.Sexo == 1 && R.Chance(50)) LSit = 5;
    const int LDias = LSit == 1 ? R.Entre(2, 15) : LSit == 2 ? R.Entre(16, 120) : LSit == 3 ? R.Entre(20, 180)
                      : LSit == 4 ? 120 : LSit == 5 ? 300 : LSit == 9 ? 5 : R.Entre(10, 90);
    int LTermino = D + LDias - 1;
    // On a terminated contract the leave ends no later than the day before the termination. The
    // loop condition leaves more than ten days, so the end does not fall before the start.
    if (F.Resc != 0) LTermino = std::min(LTermino, F.Resc - 1);
    // A leave that lasts beyond today, and now and then the last one, is still open.
    const bool LAberto = F.Resc == 0 && (LTermino >= F.Fim || (I == N - 1 && R.Chance(8)));
    static constexpr std::array<const char*, 4> KObs{"Atestado médico apresentado.", "Benefício concedido pelo INSS.",
                                                     "", "Retorno com aptidão confirmada pelo médico do trabalho."};
    FAfast({Inteiro(E), Inteiro(F.Codigo), Data(D), LAberto ? Variant() : Data(LTermino), Inteiro(LSit), R.Item(KObs)});
    // Both limits lie 150 days from the start of the leave, and the beginning is not allowed to
    // precede the admission. The end is written with its time, 23:59:59.
    if (LSit == 4)  // pregnancy stability: from the confirmation until five months after the birth
      FFuncEstabil({Inteiro(E), Inteiro(F.Codigo), Data(std::max(F.Adm, D - 150)), Texto(IsoHora(D + 150, 23, 59, 59)), Inteiro(1)});
    // Twelve months from the day after the leave ends. An open leave has no such day yet, so
    // nothing is written for it.
    if (LSit == 3 && !LAberto)
      FFuncEstabil({Inteiro(E), Inteiro(F.Codigo), Data(LTermino + 1),
                    Texto(IsoHora(SomarMeses(LTermino + 1, 12), 0, 0, 0)), Inteiro(2)});
    // An open leave must be the last one, as another could not start while it lasts.
    if (LAberto) break;
    D = LTermino + R.Entre(90, 700);
  }
  if (R.Chance(F.Longa ? 100 : 10)) {  // elected to the accident-prevention committee
    // The term starts one to five years after admission and lasts 24 months. It is written when it
    // starts before the contract's last day, even if it ends later.
    const int LPosse = SomarMeses(F.Adm, R.Entre(12, 60));
    if (LPosse < F.Fim)
      FFuncEstabil({Inteiro(E), Inteiro(F.Codigo), Data(LPosse), Texto(IsoHora(SomarMeses(LPosse, 24), 0, 0, 0)),
                    Inteiro(3)});
  }
  if (R.Chance(2) && F.Resc == 0)
    FFuncEstabil({Inteiro(E), Inteiro(F.Codigo), Data(SomarMeses(F.Adm, 6)), Variant(), Inteiro(4)});
}

void TGerador::Contribuicoes(TFunc& F) {
  const int E = F.Empresa->Codigo;
  const Variant LSind = F.SemSindicato ? Variant() : Inteiro(F.Sindicato);
  // The four habits are drawn once per employee and hold for all months. A long career has all of
  // them and takes no draws here.
  const bool LAssociado = F.Longa || R.Chance(25);
  const bool LConfederativa = F.Longa || R.Chance(20);
  const bool LAutorizou = F.Longa || R.Chance(30);
  const bool LAssistencial = F.Longa || R.Chance(60);
  const int LMensalidade = R.Entre(30, 60) * 100;
  // The first month is the one of admission, but not before January 2012, or January 2008 for long
  // careers.
  const int LDe = PrimeiroDoMes(std::max(F.Adm, DiaDe(F.Longa ? 2008 : 2012, 1, 1)));
  for (int M = LDe; M <= F.Fim; M = SomarMeses(M, 1)) {
    const TCivil C = Civil(M);
    // The same yyyymm code that EmpresasEEscalas gave the calculation periods: March 2015 is
    // 201503. Those cover 1999 to 2024, which contains every month of this loop.
    const int LPeriodo = C.Ano * 100 + C.Mes;
    // Brings the pay back to a monthly amount: 841 cents an hour gives 841 * 220 = 185020 cents.
    const std::int64_t LSal = SalarioEm(F, M) * MesesEquivalentes(F.TipoSalario);
    auto LGrava = [&](const Variant& ASind, int ATipo, std::int64_t ACentavos) {
      // No contribution is written below 100 cents, which is one real.
      FGrcs({Inteiro(E), Inteiro(F.Codigo), Inteiro(LPeriodo), ASind, Inteiro(ATipo), Reais(std::max<std::int64_t>(ACentavos, 100))});
    };
    // Type 1 falls in March, for everybody up to 2017 and afterwards for those who authorised it.
    // It is a thirtieth of the monthly pay, at most 800 reais: 185000 cents give 6166.
    if (C.Mes == 3 && (C.Ano <= 2017 || LAutorizou)) LGrava(LSind, 1, std::min<std::int64_t>(LSal / 30, 80000));
    // Type 2 is 2% of the monthly pay, at most 200 reais, in the month of the company's agreement.
    if (C.Mes == F.Empresa->MesDissidio && LAssistencial) LGrava(LSind, 2, std::min<std::int64_t>(LSal / 50, 20000));
    // Types 3 and 4 are limited to the end of the contract: its last month and the 12 before it
    // for type 3, and the 24 before it for type 4.
    if (LConfederativa && M >= SomarMeses(PrimeiroDoMes(F.Fim), -12)) LGrava(LSind, 3, LSal / 100);
    if (LAssociado && M >= SomarMeses(PrimeiroDoMes(F.Fim), -24)) LGrava(LSind, 4, LMensalidade);
    // Occasional other contributions, some collected without naming a union.
    if (R.Chance(F.Longa ? 10 : 2)) {
      // Half of these rows have no union. The others name the employee's own or, when there is
      // none, one of the company's unions.
      const Variant LOutro = R.Chance(50) ? Variant() : Inteiro(F.Sindicato == 0 ? R.Item(F.Empresa->Sindicatos) : F.Sindicato);
      LGrava(LOutro, 5, R.Entre(1500, 9000));
    }
  }
}

void TGerador::Dependentes(TFunc& F) {
  const int E = F.Empresa->Codigo;
  int LCodigo = 0;
  // The name is drawn before the birth date, always in this order.
  auto LGrava = [&](const std::string& ANome, int ANasc, int AParentesco, int ASexo) {
    // Ages are counted from the employee's birth, so a child's date can fall after today; it is
    // then replaced by one 30 to 3000 days back. An ANasc of 0 is not affected and ends up null.
    if (ANasc > KHoje) ANasc = KHoje - R.Entre(30, 3000);
    FDepend({Inteiro(E), Inteiro(F.Codigo), Inteiro(++LCodigo), ANome, DataOuNula(ANasc), Dois(AParentesco),
             Inteiro(ASexo), R.Chance(40) ? Texto(Cpf(R)) : Texto("")});
  };
  // Draws in months, so birthdays spread over the year. Negative years go back: -40 and -20 give a
  // date 40 to 20 years earlier. AMin must be the smaller one, or Entre returns it without a draw.
  auto LAnos = [&](int AData, int AMin, int AMax) { return SomarMeses(AData, R.Entre(AMin * 12, AMax * 12)); };
  // Sexes are coded 1 and 2, so 3 minus one gives the other; 5% of the couples have the same sex.
  const int LSexoConjuge = R.Chance(95) ? 3 - F.Sexo : F.Sexo;
  const std::string LSobrenomeConjuge = Sobrenome();
  // The mother's surname comes first and the father's last, so the employee's paternal surname
  // closes the name for a man and opens it for a woman. The spouse's surname is drawn for
  // unmarried employees too.
  const std::string LSobrenomeFilhos = (F.Sexo == 1 ? LSobrenomeConjuge + " " + F.SobrenomePai
                                                    : F.SobrenomePai + " " + LSobrenomeConjuge);
  const bool LPais = F.Indice % 3 == 0 || R.Chance(20);
  if (LPais) {
    // Parents' birth dates are often not on file.
    std::string LNome = NomePessoa(1, Sobrenome() + " " + F.SobrenomePai);
    LGrava(LNome, R.Chance(30) ? 0 : LAnos(F.Nasc, -40, -20), 3, 1);
    // The draw comes before the index test, so it is taken in both cases. Indices divisible by 3
    // have both parents on file.
    if (R.Chance(85) || F.Indice % 3 == 0) {
      LNome = NomePessoa(2, F.SobrenomeMae + " " + Sobrenome());
      LGrava(LNome, R.Chance(30) ? 0 : LAnos(F.Nasc, -40, -18), 3, 2);
    }
  }
  if (F.Casado || F.UniaoEstavel) {
    const std::string LNome = NomePessoa(LSexoConjuge, LSobrenomeConjuge);
    // Marriage uses relationship code 2 and stable union code 16. The spouse is born within six
    // years of the employee.
    LGrava(LNome, LAnos(F.Nasc, -6, 6), F.Casado ? 2 : 16, LSexoConjuge);
  }
  const int LIdade = AnosEntre(F.Nasc, KHoje);
  // Indices 11, 41, 71 and so on have ten children whatever their age. Otherwise there are none
  // under 23, and from that age on zero to four.
  const int LFilhos = F.Indice % 30 == 11 ? 10 : LIdade < 23 ? 0 : R.Item(std::array<int, 8>{0, 0, 1, 1, 2, 2, 3, 4});
  for (int I = 0; I < LFilhos; ++I) {
    const int LSexo = R.Entre(1, 2);
    const std::string LNome = NomePessoa(LSexo, LSobrenomeFilhos);
    LGrava(LNome, LAnos(F.Nasc, 20, 42), 1, LSexo);
  }
  // One more relative whose code runs through 1..22 with the employee's index, so that every
  // relationship code occurs among any 22 consecutive employees.
  const int LParentesco = F.Indice % 22 + 1;
  // The spouse has been written above with this very code, so the code still occurs and no second
  // spouse is added.
  if ((LParentesco == 2 && F.Casado) || (LParentesco == 16 && F.UniaoEstavel)) return;
  struct TFaixa {
    bool DoHoje;  // ages counted back from today instead of from the employee's birth
    // Years relative to the reference date. For an employee's birth negative values mean older
    // than the employee, and for today they are plain ages.
    int Min, Max;
  };
  // One entry per relationship code, at position code minus 1. The second, for code 2, allows six
  // years either way like the spouse above.
  static constexpr std::array<TFaixa, 22> KFaixas{{
      {false, 20, 42}, {false, -6, 6},  {false, -40, -18}, {false, -65, -40}, {false, -85, -60}, {false, 15, 35},
      {false, -30, -12}, {false, 40, 55}, {false, -35, -20}, {false, 18, 35}, {false, 15, 35},   {false, -10, 10},
      {false, 20, 42}, {false, -30, 30}, {true, 2, 17},     {false, -6, 6},  {true, 18, 24},    {false, 20, 42},
      {true, 18, 24},  {true, 5, 40},    {true, 5, 20},     {false, -6, 6}}};
  const TFaixa& LFaixa = KFaixas[static_cast<std::size_t>(LParentesco - 1)];
  // Ages become dates by changing the sign and swapping the limits: 2 to 17 years of age is 17 to
  // 2 years before today. Without the swap the smaller number would not come first, as LAnos
  // requires.
  const int LNasc = LFaixa.DoHoje ? LAnos(KHoje, -LFaixa.Max, -LFaixa.Min) : LAnos(F.Nasc, LFaixa.Min, LFaixa.Max);
  const int LSexo = LParentesco == 2 || LParentesco == 16 || LParentesco == 22 ? LSexoConjuge : R.Entre(1, 2);
  std::string LSobrenomes = LSobrenomeFilhos;
  // Codes 1 and 13 carry the children's surname. The others get two new surnames, drawn in
  // separate statements because the order inside one expression is not fixed.
  if (LParentesco != 1 && LParentesco != 13) {
    LSobrenomes = Sobrenome() + " ";
    LSobrenomes += Sobrenome();
  }
  LGrava(NomePessoa(LSexo, LSobrenomes), LNasc, LParentesco, LSexo);
}

void TGerador::Rescisao(TFunc& F) {
  // The notice types cycle so that every one occurs; 5 and -1 stand for the kinds outside the list.
  static constexpr std::array<int, 7> KAvisos{0, 1, 2, 3, 4, 5, -1};
  // The counter runs over terminated contracts, not over employee indices. The first seven get 0,
  // 1, 2, 3, 4, 5 and -1, and the eighth starts again at 0.
  const int LAviso = KAvisos[static_cast<std::size_t>(FTerminados++ % 7)];
  int LCausa;
  // The cause must suit the notice: 3 goes with a resignation, and 0, without notice, with just
  // cause, end of a fixed term or death. Kind 1 may be either a dismissal or a resignation, and
  // the rest are dismissals.
  switch (LAviso) {
    case 0: LCausa = R.Item(std::array<int, 4>{2, 2, 4, 6}); break;
    case 3: LCausa = 3; break;
    case 1: LCausa = R.Chance(50) ? 1 : 3; break;
    default: LCausa = 1; break;
  }
  // On indices 13, 29, 45 and so on half of the causes become retirement, unless there was no
  // notice.
  if (F.Indice % 16 == 13 && LAviso != 0) LCausa = R.Chance(50) ? 5 : LCausa;
  static constexpr std::array<const char*, 6> KCaged{"31", "32", "40", "45", "50", "60"};
  // The causes run from 1 to 6 and the list from 0, hence the subtraction.
  std::string LCaged = KCaged[static_cast<std::size_t>(LCausa - 1)];
  if (LCausa == 2 && R.Chance(50)) LCaged = " 32 ";  // as some imports leave it
  const int LAnosCasa = AnosEntre(F.Adm, F.Resc);
  // 30 days plus 3 for each completed year, at most 90: 5 years give 45 days and from 20 years on
  // it stays at 90.
  const int LProporcional = std::min(30 + 3 * LAnosCasa, 90);
  int LTrab = 0, LInden = 0, LReav = 0, LAvisoData = F.Resc;
  switch (LAviso) {
    // 30 days worked, with the termination day as the last, so the notice starts 29 days before.
    // Whatever exceeds 30 is paid: with 5 years of service 45 - 30 = 15 days.
    case 1: LTrab = 30; LAvisoData = F.Resc - 29; LInden = LProporcional - 30; break;
    case 2: LInden = LProporcional; break;
    case 3: LTrab = R.Entre(0, 10); LAvisoData = F.Resc - LTrab; break;
    // 23 days worked and 7 paid make up 30. Counting both ends, the 23 days start 22 days before
    // the termination.
    case 4: LTrab = 23; LInden = 7; LAvisoData = F.Resc - 22; break;
    case 5: LReav = R.Entre(3, 9); LInden = LProporcional; break;
    case -1: LTrab = R.Entre(1, 15); LAvisoData = F.Resc - LTrab; break;
    default: break;
  }
  const int LInicioContagem = R.Entre(0, 1);
  // Notice kind 2 is written as termination type 2 and the others as 1. Payment follows within ten
  // days, and kind 0 has no notice date.
  FRescisao({Inteiro(F.Empresa->Codigo), Inteiro(F.Codigo), Data(F.Resc), Inteiro(LCausa), LCaged,
             Inteiro(LAviso == 2 ? 2 : 1), Data(F.Resc + R.Entre(1, 10)), Inteiro(LAviso),
             LAviso == 0 ? Variant() : Data(LAvisoData), Inteiro(LTrab), Inteiro(LInden), Inteiro(LReav),
             Inteiro(LInicioContagem)});
}

}  // namespace

// Creates the schema and fills it inside one transaction, so a failure leaves nothing half written
// by the rows. The result depends on the seed and the number of employees; zero employees still
// give the code tables, companies and schedules.
void GerarBancoDemo(TConexao& AConexao, const std::string& ASchemaSql, int AFuncionarios, unsigned ASemente) {
  ISqlBackend& B = AConexao.Backend();
  B.Begin();
  try {
    // The tables must exist before TGerador is constructed, because its constructor prepares
    // statements that name them.
    B.ExecuteScript(ASchemaSql);
    // Declared inside the try block, so its prepared statements are released before either Commit
    // or Rollback is called.
    TGerador G(B, ASemente);
    G.TabelasDeCodigos();
    G.EmpresasEEscalas();
    // A larger AFuncionarios continues the same sequence, so with an equal seed the first
    // employees are the same as in a smaller demo.
    for (int I = 0; I < AFuncionarios; ++I) G.Funcionario(I);
  } catch (...) {
    // Undoes the transaction first and then passes the original exception on to the caller.
    B.Rollback();
    throw;
  }
  B.Commit();
}

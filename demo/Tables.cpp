#include "Tables.h"

#include "Calendar.h"

namespace demo {

namespace {

// One change of the minimum wage: the first day it is in force and its value. Rows are kept in
// date order, because the lookup walks them forward and stops at the first day still to come.
struct TMinimum {
  // The day matters as well as the month: the row for 2000 starts on 3 April, so 1 and 2 April
  // 2000 still have the 1999 value.
  int Year, Month, Dia;
  // Whole centavos, so no rounding enters the table: 13000 is R$ 130,00.
  std::int64_t Cents;
};

// The national minimum wage and the act that set it (Presidência da República, the laws, decrees
// and provisional measures of each year).
constexpr std::array<TMinimum, 29> KMinimums{{
    {1998, 5, 1, 13000},   // Medida Provisória nº 1.656/1998
    {1999, 5, 1, 13600},   // Medida Provisória nº 1.824/1999
    {2000, 4, 3, 15100},   // Lei nº 9.971/2000
    {2001, 4, 1, 18000},   // Medida Provisória nº 2.142/2001
    {2002, 4, 1, 20000},   // Lei nº 10.525/2002
    {2003, 4, 1, 24000},   // Lei nº 10.699/2003
    {2004, 5, 1, 26000},   // Lei nº 10.888/2004
    {2005, 5, 1, 30000},   // Lei nº 11.164/2005
    {2006, 4, 1, 35000},   // Lei nº 11.321/2006
    {2007, 4, 1, 38000},   // Lei nº 11.498/2007
    {2008, 3, 1, 41500},   // Lei nº 11.709/2008
    {2009, 2, 1, 46500},   // Lei nº 11.944/2009
    {2010, 1, 1, 51000},   // Lei nº 12.255/2010
    {2011, 1, 1, 54000},   // Medida Provisória nº 516/2010
    {2011, 3, 1, 54500},   // Lei nº 12.382/2011
    {2012, 1, 1, 62200},   // Decreto nº 7.655/2011
    {2013, 1, 1, 67800},   // Decreto nº 7.872/2012
    {2014, 1, 1, 72400},   // Decreto nº 8.166/2013
    {2015, 1, 1, 78800},   // Decreto nº 8.381/2014
    {2016, 1, 1, 88000},   // Decreto nº 8.618/2015
    {2017, 1, 1, 93700},   // Decreto nº 8.948/2016
    {2018, 1, 1, 95400},   // Decreto nº 9.255/2017
    {2019, 1, 1, 99800},   // Decreto nº 9.661/2019
    {2020, 1, 1, 103900},  // Medida Provisória nº 916/2019
    {2020, 2, 1, 104500},  // Lei nº 14.013/2020
    {2021, 1, 1, 110000},  // Lei nº 14.158/2021
    {2022, 1, 1, 121200},  // Lei nº 14.358/2022
    {2023, 1, 1, 130200},  // Medida Provisória nº 1.143/2022
    {2023, 5, 1, 132000},  // Lei nº 14.663/2023
}};
constexpr std::array<TMinimum, 3> KRecentMinimums{{
    {2024, 1, 1, 141200},  // Decreto nº 11.864/2023
    {2025, 1, 1, 151800},  // Decreto nº 12.342/2024
    // 2026: the rule of Lei nº 14.663/2023 (the INPC of the twelve months to November and the real
    // growth of two years before) with the real gain capped at 2.5% (Lei nº 15.077/2024).
    {2026, 1, 1, 162100},
}};
// Years past the table follow the same rule on the projected INPC (Inpc() below) and the capped gain,
// rounded up to the real as the decrees round: a projection, so that a demo made up to a later month
// still sees the yearly raise.
constexpr int KProjectedUpTo = 2040;

struct TMinimumsTable {
  std::vector<int> Dias;
  std::vector<std::int64_t> Values;
  TMinimumsTable() {
    for (const TMinimum& M : KMinimums) Dias.push_back(DayOf(M.Year, M.Month, M.Dia)), Values.push_back(M.Cents);
    for (const TMinimum& M : KRecentMinimums) Dias.push_back(DayOf(M.Year, M.Month, M.Dia)), Values.push_back(M.Cents);
    for (int A = KRecentMinimums.back().Year + 1; A <= KProjectedUpTo; ++A) {
      const std::int64_t LRaised = Values.back() * (10000 + Inpc(A - 1)) * 1025;
      const std::int64_t LUnit = std::int64_t(10000) * 1000 * 100;
      Dias.push_back(DayOf(A, 1, 1));
      Values.push_back((LRaised + LUnit - 1) / LUnit * 100);
    }
  }
};

// Gives the single wage table, built on the first call and kept until the program ends. C++ runs
// the initialisation of a local static once even if several threads arrive together, and since the
// table is constant afterwards they can all read it.
const TMinimumsTable& Minimums() {
  static const TMinimumsTable K;
  return K;
}

}  // namespace

// Finds the value in force by a forward scan that remembers the last change not later than ADay.
// With 30 entries a linear scan is enough. A day in January 2020 gives 103900; from 1 February
// 2020 it is 104500; any day after the last change keeps 141200.
std::int64_t MinimumWage(int ADay) {
  const TMinimumsTable& T = Minimums();
  // Starting from the first value gives a day before 1 May 1998 the amount 13000 rather than zero,
  // so a salary computed as a multiple of the wage does not vanish.
  std::int64_t L = T.Values.front();
  // The size test comes first, so Dias is not read past its end once the last change has been
  // passed. The <= makes a new value count from its first day, and stopping at the first later day
  // is right only because the days ascend.
  for (std::size_t I = 0; I < T.Dias.size() && T.Dias[I] <= ADay; ++I) L = T.Values[I];
  return L;
}

// The reference points into the shared table and stays valid for the rest of the run. The list
// begins with 1 May 1998, the opening row, and holds both changes of 2011, 2020 and 2023, so it is
// not one day per year.
const std::vector<int>& MinimumWageChanges() { return Minimums().Dias; }

// INPC, the national consumer price index of the year, January to December (IBGE, Sistema
// Nacional de Índices de Preços ao Consumidor, série histórica). Collective agreements take the
// INPC of the twelve months before their base date; the calendar year before stands in for it.
// Years after the table repeat its last year: a projection, not a figure.
int Inpc(int AYear) {
  // One value per year without gaps, from 1998 to 2024, in hundredths of a per cent. The position
  // alone tells the year: index 4 is 2002 with 1474, that is 14.74%. A new year goes at the end
  // and the array size grows with it.
  static constexpr std::array<int, 27> K{249, 843, 527, 944,  1474, 1038, 613, 505, 281, 516,  648, 411, 647, 608,
                                         620, 556, 623, 1128, 658,  207,  343, 448, 545, 1016, 593, 371, 477};
  // 1998 is the year of the first element and must change if earlier years are put in front.
  const int I = AYear - 1998;
  // Years outside the series are held to its ends: 1997 gives index -1 and so 249, 2025 gives
  // index 27 and so 477. The negative case has to be settled before the cast to size_t, which
  // would turn -1 into a huge index.
  return I < 0 ? K.front() : I >= static_cast<int>(K.size()) ? K.back() : K[static_cast<std::size_t>(I)];
}

// Cities: the postcode ranges of each city (Correios, faixas de CEP por localidade) and districts of
// the city's own official list (the municipalities' laws of districts); birthplaces need neither.
const std::vector<TCity>& Cities() {
  // Position matters: Empresas refers to rows 0 to 7 by index (3 is Joinville), and only those
  // eight have districts. A city inserted before them would move establishments to another town,
  // so new ones go at the end. The ranges are the first five postcode digits as numbers: São
  // Paulo's 1001 stands for 01001 and needs padding to five digits when written. Do not type the
  // zero in the source, where it would make the literal octal.
  static const std::vector<TCity> K{
      {"Curitiba",
       "PR",
       80010,
       82999,
       {"Centro", "Batel", "Água Verde", "Portão", "Boqueirão", "Cajuru", "Santa Felicidade", "Bigorrilho", "Rebouças",
        "Cidade Industrial", "Sítio Cercado", "Pinheirinho", "Hauer", "Bacacheri", "Capão Raso"}},
      {"Ponta Grossa",
       "PR",
       84010,
       84099,
       {"Centro", "Uvaranas", "Oficinas", "Nova Rússia", "Órfãs", "Jardim Carvalho", "Contorno", "Estrela",
        "Boa Vista"}},
      {"Londrina",
       "PR",
       86010,
       86099,
       {"Centro", "Gleba Palhano", "Jardim Shangri-lá", "Vila Nova", "Cinco Conjuntos", "Jardim Bandeirantes",
        "Aeroporto", "Vila Brasil"}},
      {"Joinville",
       "SC",
       89201,
       89239,
       {"Centro", "América", "Anita Garibaldi", "Bucarein", "Costa e Silva", "Glória", "Iririú", "Boehmerwald", "Itaum",
        "Floresta", "Saguaçu", "Aventureiro", "Vila Nova"}},
      {"Blumenau",
       "SC",
       89010,
       89099,
       {"Centro", "Velha", "Garcia", "Itoupava Norte", "Itoupava Seca", "Vila Nova", "Fortaleza", "Ponta Aguda",
        "Água Verde", "Escola Agrícola", "Salto Weissbach"}},
      {"Porto Alegre",
       "RS",
       90010,
       91999,
       {"Centro Histórico", "Cidade Baixa", "Menino Deus", "Bom Fim", "Moinhos de Vento", "Petrópolis", "Partenon",
        "Sarandi", "Restinga", "Tristeza", "Cavalhada", "Santana", "Azenha", "Jardim Botânico", "Rubem Berta"}},
      {"Canoas",
       "RS",
       92010,
       92499,
       {"Centro", "Niterói", "Mathias Velho", "Harmonia", "Igara", "Marechal Rondon", "Estância Velha", "Fátima",
        "Guajuviras", "Nossa Senhora das Graças"}},
      {"Belo Horizonte",
       "MG",
       30110,
       31999,
       {"Centro", "Savassi", "Funcionários", "Lourdes", "Santo Antônio", "Santa Efigênia", "Floresta", "Pampulha",
        "Barreiro", "Venda Nova", "Padre Eustáquio", "Caiçara", "Sagrada Família", "Buritis", "Santa Tereza"}},
      {"São Paulo", "SP", 1001, 5999, {}},
      {"Rio de Janeiro", "RJ", 20010, 23799, {}},
      {"Salvador", "BA", 40010, 42499, {}},
      {"Recife", "PE", 50010, 52999, {}},
      {"Fortaleza", "CE", 60010, 61599, {}},
      {"Maringá", "PR", 87010, 87119, {}},
      {"Cascavel", "PR", 85801, 85824, {}},
      {"Chapecó", "SC", 89801, 89816, {}},
      {"Caxias do Sul", "RS", 95010, 95124, {}},
      {"Pelotas", "RS", 96010, 96099, {}},
      {"Florianópolis", "SC", 88010, 88099, {}},
      {"Goiânia", "GO", 74003, 74894, {}},
      {"Belém", "PA", 66010, 66999, {}},
      {"Manaus", "AM", 69005, 69099, {}},
      {"Campinas", "SP", 13010, 13099, {}},
      {"Uberlândia", "MG", 38400, 38414, {}},
      {"Juiz de Fora", "MG", 36010, 36099, {}},
      {"Natal", "RN", 59010, 59155, {}},
      {"São Luís", "MA", 65010, 65099, {}},
      {"Teresina", "PI", 64000, 64099, {}},
      {"Cuiabá", "MT", 78005, 78099, {}},
      {"Campo Grande", "MS", 79002, 79124, {}},
  };
  return K;
}

// The size is part of the type and must agree with the extern declaration. Keep exactly 50 names:
// one too many does not compile, but one too few does, and leaves a null pointer at the end of the
// array.
const std::array<const char*, 50> KMaleNames{
    "João",      "José",    "Antônio", "Francisco", "Carlos",  "Paulo",    "Pedro",  "Lucas",     "Luiz",
    "Marcos",    "Luís",    "Gabriel", "Rafael",    "Daniel",  "Marcelo",  "Bruno",  "Eduardo",   "Felipe",
    "Raimundo",  "Rodrigo", "Manoel",  "Mateus",    "André",   "Fernando", "Fábio",  "Leonardo",  "Gustavo",
    "Guilherme", "Leandro", "Tiago",   "Anderson",  "Ricardo", "Márcio",   "Jorge",  "Sebastião", "Alexandre",
    "Roberto",   "Edson",   "Diego",   "Vitor",     "Sérgio",  "Cláudio",  "Renato", "Otávio",    "Henrique",
    "Davi",      "Miguel",  "Arthur",  "Heitor",    "Bernardo"};

// Also exactly 50 entries, with the same silent null pointer if one is removed without reducing
// the size.
const std::array<const char*, 50> KFemaleNames{
    "Maria",   "Ana",       "Francisca", "Antônia", "Adriana", "Juliana",   "Márcia",  "Fernanda", "Patrícia",
    "Aline",   "Sandra",    "Camila",    "Amanda",  "Bruna",   "Jéssica",   "Letícia", "Júlia",    "Luciana",
    "Vanessa", "Mariana",   "Gabriela",  "Vera",    "Vitória", "Larissa",   "Cláudia", "Beatriz",  "Luana",
    "Rita",    "Sônia",     "Renata",    "Eliane",  "Josefa",  "Simone",    "Natália", "Cristina", "Carla",
    "Débora",  "Rosângela", "Helena",    "Alice",   "Laura",   "Valentina", "Sofia",   "Isabela",  "Manuela",
    "Cecília", "Lívia",     "Raquel",    "Tatiane", "Priscila"};

// Particles belong to the entry and stay in lower case, so a full name is formed with plain
// spaces: "Ana" and "da Silva" give "Ana da Silva". Code that sorts or splits surnames has to
// expect entries of two words.
const std::array<const char*, 60> KSurnames{
    "da Silva",  "dos Santos", "de Oliveira", "de Souza",  "Rodrigues", "Ferreira",   "Alves",         "Pereira",
    "Lima",      "Gomes",      "da Costa",    "Ribeiro",   "Martins",   "Carvalho",   "de Almeida",    "Lopes",
    "Soares",    "Fernandes",  "Vieira",      "Barbosa",   "da Rocha",  "Dias",       "do Nascimento", "de Andrade",
    "Moreira",   "Nunes",      "Marques",     "Machado",   "Mendes",    "de Freitas", "Cardoso",       "Ramos",
    "Gonçalves", "Santana",    "Teixeira",    "de Araújo", "Pinto",     "Correia",    "Cavalcanti",    "de Moura",
    "Batista",   "Campos",     "Monteiro",    "Kowalski",  "Schmidt",   "Müller",     "Bortolini",     "Zanella",
    "Tanaka",    "Nakamura",   "Wisniewski",  "Rossi",     "Bianchi",   "Krüger",     "Becker",        "Schneider",
    "Colombo",   "Ferrari",    "Klein",       "Weber"};

// Street names common to Brazilian cities (dates and figures of national history), none of them
// particular to one of the cities above.
const std::array<const char*, 24> KStreets{
    "XV de Novembro",     "Marechal Deodoro",    "Sete de Setembro", "Brasil",           "Getúlio Vargas",
    "Presidente Kennedy", "Tiradentes",          "Dom Pedro II",     "das Palmeiras",    "João Pessoa",
    "Santos Dumont",      "Barão do Rio Branco", "Silva Jardim",     "Rui Barbosa",      "Padre Anchieta",
    "Carlos Gomes",       "Osvaldo Cruz",        "Duque de Caxias",  "da Independência", "Castro Alves",
    "Princesa Isabel",    "Floriano Peixoto",    "José Bonifácio",   "das Acácias"};

// Codes of the eSocial table of race and colour (1 Branca .. 6 Não informado).
const std::array<TRaceColour, 6> KRaces{
    {{1, "Branca"}, {2, "Preta"}, {3, "Parda"}, {4, "Amarela"}, {5, "Indígena"}, {6, "Não informado"}}};

// Shares of race and colour by state, in tenths of a per cent, in the order of KRacas (IBGE, Censo
// Demográfico 2022, identificação étnico-racial da população por unidade da federação, rounded).
const std::array<int, 5>& RaceParts(const std::string& AUf) {
  // Index 0 is code 1 of KRaces and index 4 is code 5; code 6, not informed, has no share. Each of
  // the five rows adds up to exactly 1000 (Paraná: 646 + 42 + 301 + 8 + 3), so a running sum over
  // a row covers 0 to 999 without a gap. Keep that total when changing a figure.
  static const std::array<int, 5> KPr{646, 42, 301, 8, 3}, KSc{763, 37, 193, 3, 4}, KRs{784, 63, 146, 2, 5},
      KMg{410, 115, 468, 4, 3}, KBrazil{434, 102, 452, 4, 8};
  // Only the four states where the companies have establishments have a row of their own. Any
  // other text, including an empty one, gets the shares of the whole country. The states are
  // compared exactly, so "pr" also gets the national row.
  return AUf == "PR" ? KPr : AUf == "SC" ? KSc : AUf == "RS" ? KRs : AUf == "MG" ? KMg : KBrazil;
}

// Positions: codes and titles of the Classificação Brasileira de Ocupações (Ministério do Trabalho
// e Emprego, CBO 2002). Salary bands in hundredths of the minimum wage, rounded from the mean
// admission salaries by occupation of the ministry's Novo CAGED for 2023 and the floors of the
// collective agreements of each category; legal floors kept: engineers 8.5 minimum wages for eight
// hours (Lei nº 4.950-A/1966), radiology technicians two (Lei nº 7.394/1985). Class pay is a band of
// the hourly minimum wage (the monthly one over 220 hours). Education follows the training the
// occupation asks for in the CBO's description (degrees for the professions with councils).
const std::vector<TDemoCompany>& Empresas() {
  constexpr bool N = false, S = true;
  static const std::vector<TDemoCompany> K{
      {1,
       "Comercial Araucária de Alimentos Ltda.",
       "Araucária Supermercados",
       "04518277",
       {{"Araucária Matriz", 0}, {"Araucária Ponta Grossa", 1}, {"Araucária Londrina", 2}},
       {{"001", "Operador de Caixa I", "4211-25", "CX", 1, 125, 140, 6, 8, 0, N, N, 12, 30, S, 25},
        {"002", "Operador de Caixa II", "4211-25", "CX", 2, 145, 165, 7, 8, 0, N, N, 24, 48, N, 0},
        {"003", "Fiscal de Caixa", "4201-05", "CX", 3, 175, 210, 7, 8, 0, N, N, 36, 72, N, 0},
        {"004", "Encarregado de Frente de Caixa", "4201-05", "CX", 4, 230, 280, 7, 9, 0, N, N, 0, 0, N, 0},
        {"005", "Repositor de Mercadorias", "5211-25", "LJ", 1, 125, 140, 5, 7, 0, N, N, 18, 40, S, 20},
        {"006", "Encarregado de Seção", "5201-10", "LJ", 2, 200, 250, 7, 8, 0, N, N, 36, 84, N, 0},
        {"007", "Gerente de Loja", "1414-15", "LJ", 3, 500, 700, 7, 9, 0, N, N, 0, 0, N, 0},
        {"008", "Açougueiro I", "8485-10", "AC", 1, 150, 170, 4, 7, 0, N, N, 24, 48, S, 6},
        {"009", "Açougueiro II", "8485-10", "AC", 2, 180, 210, 4, 7, 0, N, N, 0, 0, N, 0},
        {"010", "Padeiro I", "8483-05", "PD", 1, 145, 165, 4, 7, 0, N, N, 24, 48, S, 6},
        {"011", "Padeiro II", "8483-05", "PD", 2, 175, 205, 4, 7, 0, N, N, 0, 0, N, 0},
        {"012", "Auxiliar Administrativo", "4110-05", "ADM", 1, 135, 160, 7, 8, 0, N, N, 18, 36, S, 6},
        {"013", "Assistente Administrativo", "4110-10", "ADM", 2, 180, 230, 7, 9, 0, N, N, 24, 48, N, 0},
        {"014", "Analista de Recursos Humanos Júnior", "2524-05", "ADM", 3, 280, 340, 9, 9, 0, N, N, 24, 36, S, 2},
        {"015", "Analista de Recursos Humanos Pleno", "2524-05", "ADM", 4, 380, 460, 9, 10, 0, N, N, 36, 60, N, 0},
        {"016", "Analista de Recursos Humanos Sênior", "2524-05", "ADM", 5, 500, 620, 9, 10, 0, N, N, 0, 0, N, 0},
        {"017", "Contador", "2522-10", "CTB", 1, 450, 650, 9, 10, 4, N, N, 0, 0, S, 1},
        {"018", "Motorista de Caminhão", "7825-10", "MOT", 1, 190, 230, 5, 7, 0, N, N, 0, 0, S, 4},
        {"019", "Auxiliar de Limpeza", "5143-20", "LIM", 1, 115, 125, 2, 7, 0, N, N, 0, 0, S, 8},
        {"020", "Vendedor do Comércio Varejista", "5211-10", "VEN", 1, 130, 150, 7, 8, 0, N, S, 0, 0, S, 6}},
       {{"01.02.001", "Frente de Caixa"}, {"01.02.002", "Açougue e Padaria"}, {"01.02.003", "Depósito"}},
       {2, 2, 4, 1},
       {1, 7, 2},
       5,
       0,
       100},
      {2,
       "Metalúrgica Vale do Itajaí S.A.",
       "Metalvale",
       "83145902",
       {{"Metalvale Joinville", 3}, {"Metalvale Blumenau", 4}},
       {{"101", "Ajudante de Produção", "7842-05", "PRD", 1, 140, 155, 4, 7, 0, N, N, 12, 24, S, 30},
        {"102", "Operador de Máquinas CNC I", "7214-25", "PRD", 2, 180, 210, 7, 7, 0, N, N, 24, 36, S, 10},
        {"103", "Operador de Máquinas CNC II", "7214-25", "PRD", 3, 220, 260, 7, 8, 0, N, N, 24, 48, N, 0},
        {"104", "Operador de Máquinas CNC III", "7214-25", "PRD", 4, 270, 320, 7, 8, 0, N, N, 0, 0, N, 0},
        {"105", "Soldador I", "7243-15", "SOL", 1, 180, 210, 5, 7, 0, N, N, 24, 36, S, 12},
        {"106", "Soldador II", "7243-15", "SOL", 2, 220, 260, 5, 7, 0, N, N, 24, 48, N, 0},
        {"107", "Soldador III", "7243-15", "SOL", 3, 270, 310, 5, 8, 0, N, N, 0, 0, N, 0},
        {"108", "Inspetor de Qualidade I", "3912-05", "QUA", 1, 200, 240, 7, 8, 0, N, N, 24, 48, S, 5},
        {"109", "Inspetor de Qualidade II", "3912-05", "QUA", 2, 260, 310, 7, 9, 0, N, N, 0, 0, N, 0},
        {"110", "Mecânico de Manutenção I", "9113-05", "MAN", 1, 220, 260, 7, 7, 0, N, N, 24, 48, S, 5},
        {"111", "Mecânico de Manutenção II", "9113-05", "MAN", 2, 280, 330, 7, 8, 0, N, N, 0, 0, N, 0},
        {"112", "Eletricista de Manutenção I", "9511-05", "ELE", 1, 230, 270, 7, 7, 0, N, N, 24, 48, S, 4},
        {"113", "Eletricista de Manutenção II", "9511-05", "ELE", 2, 290, 340, 7, 8, 0, N, N, 0, 0, N, 0},
        {"114", "Técnico em Segurança do Trabalho", "3516-05", "SEG", 1, 300, 360, 7, 8, 0, N, N, 0, 0, S, 2},
        {"115", "Engenheiro Mecânico Júnior", "2144-05", "ENG", 1, 850, 950, 9, 9, 3, N, N, 24, 48, S, 3},
        {"116", "Engenheiro Mecânico Pleno", "2144-05", "ENG", 2, 1000, 1200, 9, 10, 3, N, N, 36, 72, N, 0},
        {"117", "Engenheiro Mecânico Sênior", "2144-05", "ENG", 3, 1300, 1600, 9, 10, 3, N, N, 0, 0, N, 0},
        {"118", "Almoxarife", "4141-05", "ALM", 1, 160, 190, 7, 7, 0, N, N, 0, 0, S, 3},
        {"119", "Auxiliar Administrativo", "4110-05", "ADM", 1, 135, 160, 7, 8, 0, N, N, 18, 36, S, 4},
        {"120", "Assistente Administrativo", "4110-10", "ADM", 2, 180, 230, 7, 9, 0, N, N, 24, 48, N, 0},
        {"121", "Analista de Custos Júnior", "2522-10", "ADM", 3, 300, 360, 9, 9, 0, N, N, 24, 36, S, 2},
        {"122", "Analista de Custos Pleno", "2522-10", "ADM", 4, 400, 480, 9, 10, 0, N, N, 36, 60, N, 0},
        {"123", "Analista de Custos Sênior", "2522-10", "ADM", 5, 520, 650, 9, 10, 0, N, N, 0, 0, N, 0}},
       {{"01.02.001", "Usinagem"},
        {"01.02.002", "Solda e Montagem"},
        {"01.02.003", "Manutenção"},
        {"01.02.004", "Controle de Qualidade"}},
       {1, 5, 9},
       {3, 4},
       9,
       50,
       150},
      {3,
       "Instituto Educacional Horizonte Ltda.",
       "Colégio Horizonte",
       "10293847",
       {{"Colégio Horizonte Porto Alegre", 5}, {"Colégio Horizonte Canoas", 6}},
       {{"201", "Professor de Educação Infantil", "2311-05", "PEI", 1, 360, 420, 9, 9, 0, S, N, 0, 0, S, 1},
        {"202", "Professor de Ensino Fundamental", "2312-05", "PEF", 1, 400, 460, 9, 10, 0, S, N, 0, 0, S, 1},
        {"203", "Professor de Ensino Médio", "2321-05", "PEM", 1, 440, 520, 9, 11, 0, S, N, 0, 0, S, 1},
        {"211", "Professor de Educação Física", "2321-25", "PED", 1, 420, 480, 9, 10, 10, S, N, 0, 0, S, 1},
        {"204", "Coordenador Pedagógico", "2394-15", "COO", 1, 450, 600, 9, 10, 0, N, N, 48, 96, S, 2},
        {"209", "Diretor Escolar", "1313-20", "COO", 2, 800, 1000, 10, 11, 0, N, N, 0, 0, N, 0},
        {"205", "Auxiliar de Secretaria Escolar", "4110-05", "SEC", 1, 135, 160, 7, 8, 0, N, N, 18, 36, S, 4},
        {"206", "Secretário Escolar", "3515-05", "SEC", 2, 190, 240, 7, 9, 0, N, N, 0, 0, N, 0},
        {"208", "Inspetor de Alunos", "3341-05", "INS", 1, 130, 150, 7, 8, 0, N, N, 0, 0, S, 5},
        {"207", "Bibliotecário", "2612-05", "BIB", 1, 300, 380, 9, 10, 8, N, N, 0, 0, S, 1},
        {"210", "Auxiliar de Serviços Gerais", "5143-20", "LIM", 1, 115, 125, 2, 7, 0, N, N, 0, 0, S, 6}},
       {{"01.02.001", "Educação Infantil"},
        {"01.02.002", "Ensino Fundamental"},
        {"01.02.003", "Ensino Médio"},
        {"01.02.004", "Secretaria Escolar"}},
       {1, 4},
       {6, 6},
       3,
       0,
       50,
       5},
      {4,
       "Serviços Hospitalares Santa Clara Ltda.",
       "Hospital Santa Clara",
       "27650431",
       {{"Hospital Santa Clara", 7}},
       {{"301", "Técnico de Enfermagem I", "3222-05", "TEC", 1, 160, 185, 7, 8, 2, N, N, 24, 48, S, 35},
        {"302", "Técnico de Enfermagem II", "3222-05", "TEC", 2, 190, 220, 7, 8, 2, N, N, 0, 0, N, 0},
        {"303", "Enfermeiro", "2235-05", "ENF", 1, 320, 400, 9, 10, 2, N, N, 36, 72, S, 10},
        {"304", "Enfermeiro Supervisor", "2235-05", "ENF", 2, 450, 550, 9, 10, 2, N, N, 0, 0, N, 0},
        {"305", "Médico Clínico", "2251-25", "MED", 1, 900, 1300, 9, 11, 1, N, N, 0, 0, S, 5},
        {"306", "Auxiliar de Farmácia", "5211-30", "FAR", 1, 130, 150, 7, 8, 0, N, N, 0, 0, S, 4},
        {"307", "Farmacêutico", "2234-05", "FAC", 1, 350, 450, 9, 10, 11, N, N, 0, 0, S, 2},
        {"308", "Recepcionista Hospitalar", "4221-10", "REC", 1, 130, 145, 7, 8, 0, N, N, 0, 0, S, 8},
        {"309", "Técnico em Radiologia", "3241-15", "RAD", 1, 200, 250, 7, 8, 9, N, N, 0, 0, S, 4},
        {"310", "Nutricionista", "2237-10", "NUT", 1, 300, 380, 9, 10, 7, N, N, 0, 0, S, 2},
        {"311", "Maqueiro", "5151-10", "MAQ", 1, 125, 140, 5, 7, 0, N, N, 0, 0, S, 5},
        {"312", "Fisioterapeuta", "2236-05", "FIS", 1, 300, 400, 9, 10, 6, N, N, 0, 0, S, 3},
        {"313", "Copeiro Hospitalar", "5134-25", "COP", 1, 120, 135, 4, 7, 0, N, N, 0, 0, S, 5}},
       {{"01.02.001", "Enfermagem"},
        {"01.02.002", "Pronto-Atendimento"},
        {"01.02.003", "Farmácia"},
        {"01.02.004", "Nutrição e Dietética"}},
       {3, 8, 4, 1},
       {12},
       1,
       0,
       80},
  };
  return K;
}

}  // namespace demo

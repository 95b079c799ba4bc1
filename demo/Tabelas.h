// The facts the demo is built from: minimum wage and inflation by year, cities with their districts
// and postcodes, names, the census shares of race and colour, and the four companies with their
// positions grouped in career families. Each table says where its figures come from.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace demo {

// The national minimum wage in force on a day, in centavos (from 1998 on).
std::int64_t SalarioMinimo(int ADia);
// Days on which the national minimum wage changed, from 1999 to 2024, in order.
const std::vector<int>& MudancasDoSalarioMinimo();
// The consumer price index INPC of a calendar year, in hundredths of a per cent (5.27% is 527).
int Inpc(int AAno);

struct TCidade {
  const char* Nome;
  const char* Uf;
  int CepDe, CepAte;                // first five digits of the city's postcodes
  std::vector<const char*> Bairros;  // empty for a city that is only a birthplace
};
const std::vector<TCidade>& Cidades();

extern const std::array<const char*, 50> KNomesMasc;
extern const std::array<const char*, 50> KNomesFem;
extern const std::array<const char*, 60> KSobrenomes;
extern const std::array<const char*, 24> KRuas;

// Race and colour: the code of the RacaCor table and its text.
struct TRacaCor {
  int Codigo;
  const char* Descr;
};
extern const std::array<TRacaCor, 6> KRacas;
// Census shares of the five declared colours (codes 1..5) in the state, in tenths of a per cent.
const std::array<int, 5>& PartesRaca(const std::string& AUf);

struct TCargoDemo {
  const char* Codigo;
  const char* Descr;
  const char* Cbo;
  const char* Familia;  // positions of one family form a career, Nivel 1 the entry level
  int Nivel;
  int FaixaDe, FaixaAte;  // salary band in hundredths of the minimum wage (hourly minimum for classes)
  int GrauDe, GrauAte;    // education (GrauInstrucao codes) of the people who hold it
  int Conselho;           // professional council, 0 none
  bool Professor;
  bool Comissao;           // sales: paid on commission over a guaranteed minimum
  int MesesDe, MesesAte;   // time in the level before a promotion
  bool Entrada;            // people are hired into it (entry levels and positions hired from outside)
  int Peso;                // its share of the company's hires (a hospital hires more nursing technicians than doctors)
};

struct TEmpresaDemo {
  int Codigo;
  const char* Nome;
  const char* Fantasia;
  const char* Raiz;  // first eight digits of the CNPJ
  std::vector<std::pair<const char*, int>> Estabs;  // trade name, index into Cidades()
  std::vector<TCargoDemo> Cargos;
  std::vector<std::pair<const char*, const char*>> Setores;  // organisational units under Operações
  // The schedules its people work, repeated by how common each is (the part-time one is nobody's:
  // its pay would be a share of the salary).
  std::vector<int> Escalas;
  std::vector<int> Sindicatos;
  int MesDissidio;  // base month of the collective agreement
  int GanhoRealDe, GanhoRealAte;  // the agreement's raise above the INPC, hundredths of a per cent
};
const std::vector<TEmpresaDemo>& Empresas();

}  // namespace demo

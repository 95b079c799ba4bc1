// Dates of the demo as whole day numbers of the class library's TDateTime (days since 30/12/1899),
// so that every calendar rule is the runtime's own; and the national holidays that decide which
// days a contract may start or end on.
#pragma once
#include <string>

namespace demo {

struct TCivil {
  int Ano, Mes, Dia;
};

int DiaDe(int AAno, int AMes, int ADia);
TCivil Civil(int ADia);
int SomarMeses(int ADia, int AMeses);
int PrimeiroDoMes(int ADia);
int DiaDaSemana(int ADia);  // 1 Sunday .. 7 Saturday
// Whole years from ADe to AAte (an age, or years of service).
int AnosEntre(int ADe, int AAte);
std::string Iso(int ADia);
std::string IsoHora(int ADia, int AHora, int AMinuto, int ASegundo = 0);

bool FeriadoNacional(int ADia);
// Monday to Friday and no national holiday.
bool DiaUtil(int ADia);
int ProximoDiaUtil(int ADia);   // ADia itself when it is a working day
int DiaUtilAnterior(int ADia);  // ADia itself when it is a working day

}  // namespace demo

/*
 * Does the date arithmetic on integers that count days, from single conversions up to the search
 * for a working day. A date is split into year, month and day only where a rule needs those parts,
 * as for anniversaries and holidays. The searches in both directions rest on DiaUtil, so a change
 * to the holiday rules reaches them without further edits.
 */
#include "Calendario.h"

#include <cmath>

#include "host/rtl/DateUtils.h"

namespace demo {

int DiaDe(int AAno, int AMes, int ADia) { return static_cast<int>(EncodeDate(AAno, AMes, ADia)); }

TCivil Civil(int ADia) {
  TCivil L{};
  DecodeDate(ADia, L.Ano, L.Mes, L.Dia);
  return L;
}

int SomarMeses(int ADia, int AMeses) { return static_cast<int>(IncMonth(ADia, AMeses)); }
int PrimeiroDoMes(int ADia) { return static_cast<int>(StartOfTheMonth(ADia)); }
int DiaDaSemana(int ADia) { return DayOfWeek(ADia); }

int AnosEntre(int ADe, int AAte) {
  const TCivil A = Civil(ADe), B = Civil(AAte);
  int LAnos = B.Ano - A.Ano;
  if (B.Mes < A.Mes || (B.Mes == A.Mes && B.Dia < A.Dia)) --LAnos;
  return LAnos;
}

std::string Iso(int ADia) { return DateTimeToIso(ADia, false); }

std::string IsoHora(int ADia, int AHora, int AMinuto, int ASegundo) {
  // Nineteen characters hold the date, one separator and the time to the second; whatever follows
  // is cut.
  return DateTimeToIso(ADia + EncodeTime(AHora, AMinuto, ASegundo, 0), true).substr(0, 19);
}

namespace {

// Easter Sunday (the Gregorian computus of Meeus, Jones and Butcher).
int Pascoa(int A) {
  const int a = A % 19, b = A / 100, c = A % 100, d = b / 4, e = b % 4, f = (b + 8) / 25, g = (b - f + 1) / 3;
  const int h = (19 * a + b - d - g + 15) % 30, i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
  const int m = (a + 11 * h + 22 * l) / 451;
  // For 2018, h is 10 and l and m are 0, so the sum is 124: 124 / 31 gives month 4 and 124 % 31 +
  // 1 gives day 1.
  const int LMes = (h + l - 7 * m + 114) / 31, LDia = (h + l - 7 * m + 114) % 31 + 1;
  return DiaDe(A, LMes, LDia);
}

}  // namespace

// National holidays: Lei nº 662/1949 with Lei nº 10.607/2002 (1/1, 21/4, 1/5, 7/9, 2/11, 15/11,
// 25/12), Lei nº 6.802/1980 (12/10), Lei nº 14.759/2023 (20/11, from 2024); Good Friday, which
// Lei nº 9.093/1995 leaves to the municipalities and every capital keeps.
bool FeriadoNacional(int ADia) {
  const TCivil C = Civil(ADia);
  const int LMd = C.Mes * 100 + C.Dia;
  switch (LMd) {
    case 101: case 421: case 501: case 907: case 1012: case 1102: case 1115: case 1225: return true;
    case 1120: return C.Ano >= 2024;
    default: break;
  }
  return ADia == Pascoa(C.Ano) - 2;
}

bool DiaUtil(int ADia) {
  const int S = DiaDaSemana(ADia);
  return S != 1 && S != 7 && !FeriadoNacional(ADia);
}

// Saturday 30/12/2023 leads past Sunday and the New Year holiday to Tuesday 2 January.
int ProximoDiaUtil(int ADia) {
  while (!DiaUtil(ADia)) ++ADia;
  return ADia;
}

// Monday 1/1/2024 leads back to Friday 29/12/2023.
int DiaUtilAnterior(int ADia) {
  while (!DiaUtil(ADia)) --ADia;
  return ADia;
}

}  // namespace demo

// Payroll routines: masks, the amount in words, hours texts, whole-interval differences, the
// vacation list and the working-schedule summariser.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include "../db/ClientDataSet.h"
#include "Connection.h"

// Formats AValue with a mask of this library (language documented in nFormatStr.md beside it).
NHOST_API std::string nFormatStr(std::string_view AMask, const Variant& AValue);

// The amount in Brazilian Portuguese words, money style: "mil quatrocentos e noventa e dois reais".
NHOST_API std::string ValorPorExtenso(double AValue, std::string_view ACurrencySingular,
                                      std::string_view ACurrencyPlural);

// Minutes as an hours text. AFormat: "%hh" hours (at least two digits), "%mm" minutes (two digits),
// other characters literal. AZeroEmpty: 0 minutes gives the empty text. ASignal: negatives get "-"
// (otherwise the magnitude is written).
NHOST_API std::string ConverteMinutoEmHoraStr(int AMinutes, bool AZeroEmpty, std::string_view AFormat, bool ASignal);

// Whole intervals from AFrom to ATo. AInterval: 0 milliseconds, 1 seconds, 2 minutes, 3 hours,
// 4 days, 5 weeks, 6 months, 7 quarters, 8 years (calendar: an anniversary not yet reached does not
// count). Negative when ATo is earlier.
NHOST_API std::int64_t TimeStampDiff(int AInterval, TDateTime AFrom, TDateTime ATo);

// The vacation entries of a contract from the vacation tables, earliest first; only the last two
// when ALastTwo. Fields: DataInicial, DataFinal, DataInicialFerias, DataFinalFerias (date-time),
// DiasFerias, DiasAbono, TipoFerias, DiasFaltas, DiasAfast, DiasLicRem, DiasLicMatern, DiasServMilit.
// The dataset belongs to the caller (DestruirSQL).
NHOST_API TnClientDataSet* ListarFerias(int ACompanyCode, int AContractCode, bool ALastTwo,
                                        TConnection* AConnection = nullptr);

// Summary texts of a working schedule, built from the schedule tables (texts documented in
// HorarioResumido.md). Each schedule is read once and kept.
class NHOST_API TnHorarioResumido : public TObject {
 public:
  explicit TnHorarioResumido(TConnection* AConnection = nullptr);
  ~TnHorarioResumido() override;
  // Working days: "Segunda a Sexta: 08:00 às 12:00 e 13:00 às 17:00"; AAbbreviate shortens day names.
  std::string DiasUteis(int AScheduleCode, bool AAbbreviate);
  // Every day group of the schedule, at most AMaxGroups groups ("; " between them).
  std::string Escalas(int AScheduleCode, int AMaxGroups, bool AAbbreviate);
  // One weekday (1 Sunday .. 7 Saturday) of a weekly schedule as its groups write it ("08:00 às
  // 12:00", "Folga", "Compensado"...); empty for a cycle of another length or a day without rows.
  std::string DiaSemana(int AScheduleCode, int AWeekday);
  // The days given as weekly rest (DSR), labelled as the groups are: "Domingo", "Sábado e
  // Domingo", "Dia 2"; empty when the schedule has none.
  std::string DiasRepouso(int AScheduleCode, bool AAbbreviate);

 private:
  struct TDay;
  TConnection* FConnection;
  std::map<int, std::map<int, std::string>> FCache;  // schedule -> weekday -> hours text
  const std::map<int, std::string>& Load(int AScheduleCode);
};

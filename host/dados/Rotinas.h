// Payroll routines: masks, the amount in words, hours texts, whole-interval differences, the
// vacation list and the working-schedule summariser.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include "../db/ClientDataSet.h"
#include "Conexao.h"

// Formats AValor with a mask of this library (language documented in nFormatStr.md beside it).
NHOST_API std::string nFormatStr(std::string_view AMascara, const Variant& AValor);

// The amount in Brazilian Portuguese words, money style: "mil quatrocentos e noventa e dois reais".
NHOST_API std::string ValorPorExtenso(double AValor, std::string_view AMoedaSingular, std::string_view AMoedaPlural);

// Minutes as an hours text. AFormato: "%hh" hours (at least two digits), "%mm" minutes (two digits),
// other characters literal. AZeroVazio: 0 minutes gives the empty text. ASinal: negatives get "-"
// (otherwise the magnitude is written).
NHOST_API std::string ConverteMinutoEmHoraStr(int AMinutos, bool AZeroVazio, std::string_view AFormato, bool ASinal);

// Whole intervals from ADe to AAte. AIntervalo: 0 milliseconds, 1 seconds, 2 minutes, 3 hours,
// 4 days, 5 weeks, 6 months, 7 quarters, 8 years (calendar: an anniversary not yet reached does not
// count). Negative when AAte is earlier.
NHOST_API std::int64_t TimeStampDiff(int AIntervalo, TDateTime ADe, TDateTime AAte);

// The vacation entries of a contract from the vacation tables, earliest first; only the last two
// when AUltimosDois. Fields: DataInicial, DataFinal, DataInicialFerias, DataFinalFerias (date-time),
// DiasFerias, DiasAbono, TipoFerias, DiasFaltas, DiasAfast, DiasLicRem, DiasLicMatern, DiasServMilit.
// The dataset belongs to the caller (DestruirSQL).
NHOST_API TnClientDataSet* ListarFerias(int ACodigoEmpresa, int ACodigoFuncContr, bool AUltimosDois,
                                        TConexao* AConexao = nullptr);

// Summary texts of a working schedule, built from the schedule tables (texts documented in
// HorarioResumido.md). Each schedule is read once and kept.
class NHOST_API TnHorarioResumido : public TObject {
 public:
  explicit TnHorarioResumido(TConexao* AConexao = nullptr);
  ~TnHorarioResumido() override;
  // Working days: "Segunda a Sexta: 08:00 às 12:00 e 13:00 às 17:00"; AAbreviar shortens day names.
  std::string DiasUteis(int ACodigoEscala, bool AAbreviar);
  // Every day group of the schedule, at most AMaxGrupos groups ("; " between them).
  std::string Escalas(int ACodigoEscala, int AMaxGrupos, bool AAbreviar);

 private:
  struct TDia;
  TConexao* FConexao;
  std::map<int, std::map<int, std::string>> FCache;  // schedule -> weekday -> hours text
  const std::map<int, std::string>& Carregar(int ACodigoEscala);
};

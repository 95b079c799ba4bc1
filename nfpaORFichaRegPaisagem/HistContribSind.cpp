// Union contribution history: the query in its three variants (built once per run), the block and
// the line printer that puts the amounts of one competence and union side by side.
#include "Contexto.h"
#include "nfpaORFichaRegPaisagem.h"

namespace {
const char* const SelectContribSind =
    "SELECT PC.COMPET PCCOMPET, GC.CODIGOSIND SCODIGOSIND, S.NOMESIND SNOMESIND, GC.TIPOGRCS GCTIPOGRCS, "
    "Cast(SUM(VALORCONTRIB) as Numeric(18,2)) SUMVALORCONTRIB FROM GRCS GC JOIN PERIODOCALCULO PC ON "
    "PC.CODIGOEMPRESA = GC.CODIGOEMPRESA AND PC.CODIGOPERCALCULO = GC.CODIGOPERCALCULO LEFT JOIN SINDICATO S "
    "ON GC.CODIGOSIND = S.CODIGOSIND WHERE GC.CODIGOEMPRESA = :CODIGOEMPRESA AND GC.CODIGOFUNCCONTR = "
    ":CODIGOFUNCCONTR ";

const char* const AgruparContribSind =
    "GROUP BY PC.COMPET, "
    "GC.TIPOGRCS, "
    "GC.CODIGOSIND, "
    "S.NOMESIND "
    "ORDER BY 1 ";

// The types chosen for the run, as a condition on one column (its own leading AND included).
std::string FiltroTipos(const std::string& ACampo, const std::string& ATipos) {
  return FilterInterval({ACampo}, ATipos, {1}, true, 3);
}

// The latest-two text keeps the layout of its lines: each padded with blanks to 94 characters.
std::string L94(std::string_view ALinha) {
  std::string S(ALinha);
  if (S.size() < 94) S.append(94 - S.size(), ' ');
  return S;
}
}  // namespace

std::string TnfpaORFichaRegPaisagem::MontarSQLContribSind(const std::string& ATipos) {
  switch (FListarHistoricoSindical) {
    case 0: return SQLContribSindUltima(ATipos);
    case 1: return SQLContribSindUltimasDuas(ATipos);
    default: return SQLContribSindTodas(ATipos);
  }
}

std::string TnfpaORFichaRegPaisagem::SQLContribSindTodas(const std::string& ATipos) {
  return SelectContribSind + FiltroTipos("GC.TIPOGRCS", ATipos) + AgruparContribSind;
}

std::string TnfpaORFichaRegPaisagem::SQLContribSindUltima(const std::string& ATipos) {
  return SelectContribSind + FiltroTipos("GC.TIPOGRCS", ATipos) +
         "AND PC.COMPET = (SELECT MAX(PCM.COMPET) FROM GRCS GCM "
         "INNER JOIN PERIODOCALCULO PCM "
         "ON PCM.CODIGOEMPRESA = GCM.CODIGOEMPRESA "
         "AND PCM.CODIGOPERCALCULO = GCM.CODIGOPERCALCULO "
         "LEFT JOIN SINDICATO SM "
         "ON GCM.CODIGOSIND = SM.CODIGOSIND "
         "WHERE GCM.CODIGOEMPRESA = :CODIGOEMPRESA "
         "AND GCM.CODIGOFUNCCONTR = :CODIGOFUNCCONTR " +
         FiltroTipos("GCM.TIPOGRCS", ATipos) + ") " + AgruparContribSind;
}

std::string TnfpaORFichaRegPaisagem::SQLContribSindUltimasDuas(const std::string& ATipos) {
  std::string S;
  S += L94("SELECT PC.COMPET PCCOMPET,");
  S += L94("       GC.CODIGOSIND SCODIGOSIND,");
  S += L94("       S.NOMESIND SNOMESIND,");
  S += L94("       GC.TIPOGRCS GCTIPOGRCS,");
  S += L94("       Cast(SUM(VALORCONTRIB) as Numeric(18,2)) SUMVALORCONTRIB");
  S += L94("  FROM GRCS GC");
  S += L94("  JOIN PERIODOCALCULO PC");
  S += L94("    ON PC.CODIGOEMPRESA = GC.CODIGOEMPRESA");
  S += L94("   AND PC.CODIGOPERCALCULO = GC.CODIGOPERCALCULO");
  S += L94("  JOIN SINDICATO S");
  S += L94("    ON GC.CODIGOSIND = S.CODIGOSIND");
  S += L94(" WHERE GC.CODIGOEMPRESA = :CODIGOEMPRESA");
  S += L94("   AND GC.CODIGOFUNCCONTR = :CODIGOFUNCCONTR");
  S += FiltroTipos("GC.TIPOGRCS", ATipos);
  S += L94("   AND (PC.COMPET = (SELECT MAX(PCM.COMPET)");
  S += L94("                       FROM GRCS GCM");
  S += L94("                       JOIN PERIODOCALCULO PCM");
  S += L94("                         ON PCM.CODIGOEMPRESA = GCM.CODIGOEMPRESA");
  S += L94("                        AND PCM.CODIGOPERCALCULO = GCM.CODIGOPERCALCULO");
  S += L94("                       JOIN SINDICATO SM");
  S += L94("                         ON GCM.CODIGOSIND = SM.CODIGOSIND");
  S += L94("                      WHERE GCM.CODIGOEMPRESA = :CODIGOEMPRESA");
  S += L94("                        AND GCM.CODIGOFUNCCONTR = :CODIGOFUNCCONTR");
  S += FiltroTipos("GCM.TIPOGRCS", ATipos);
  S += L94("                        )");
  S += L94("    OR PC.COMPET = (SELECT MAX(PCS.COMPET)");
  S += L94("                      FROM GRCS GCS");
  S += L94("                      JOIN PERIODOCALCULO PCS");
  S += L94("                        ON PCS.CODIGOEMPRESA = GCS.CODIGOEMPRESA");
  S += L94("                       AND PCS.CODIGOPERCALCULO = GCS.CODIGOPERCALCULO");
  S += L94("                      JOIN SINDICATO SS");
  S += L94("                        ON GCS.CODIGOSIND = SS.CODIGOSIND");
  S += L94("                     WHERE GCS.CODIGOEMPRESA = :CODIGOEMPRESA");
  S += L94("                       AND GCS.CODIGOFUNCCONTR = :CODIGOFUNCCONTR");
  S += FiltroTipos("GCS.TIPOGRCS", ATipos);
  S += L94("                       AND PCS.COMPET < (SELECT MAX(PCSS.COMPET)");
  S += L94("                                           FROM GRCS GCSS");
  S += L94("                                           JOIN PERIODOCALCULO PCSS");
  S += L94("                                             ON PCSS.CODIGOEMPRESA = GCSS.CODIGOEMPRESA");
  S += L94("                                            AND PCSS.CODIGOPERCALCULO = GCSS.CODIGOPERCALCULO");
  S += L94("                                      LEFT JOIN SINDICATO SSS");
  S += L94("                                             ON GCSS.CODIGOSIND = SSS.CODIGOSIND");
  S += L94("                                          WHERE GCSS.CODIGOEMPRESA = :CODIGOEMPRESA");
  S += L94("                                            AND GCSS.CODIGOFUNCCONTR = :CODIGOFUNCCONTR");
  S += FiltroTipos("GCSS.TIPOGRCS", ATipos);
  S += L94("                                            )))");
  S += L94(" GROUP BY PC.COMPET,");
  S += L94("          GC.TIPOGRCS,");
  S += L94("          GC.CODIGOSIND,");
  S += L94("          S.NOMESIND");
  S += " ORDER BY 1 ";
  return S;
}

void TnfpaORFichaRegPaisagem::LimparCamposC() {
  TnpqPowerParam& P = FReport->GetParams();
  for (int n = 0; n <= 9; ++n) {
    const std::string LNome = "C" + IntToStr(n);
    // Layouts need not define every number; the missing ones are skipped.
    if (P.ParamUnCheck(LNome) != nullptr) P.Param(LNome).SetAsString("");
  }
}

void TnfpaORFichaRegPaisagem::HistoricoContribSind(TContexto& C) {
  TDataSet*& LSlot = C.DataSetsBloco.at(static_cast<std::size_t>(C.CodigoBloco));
  if (LSlot == nullptr)
    LSlot = ExecutarSQL(C.SQLContribSind, C.ParamsFuncionario, true, true, -1, "", nullptr, true);
  else
    RefreshSQL(LSlot, C.ParamsFuncionario, true);
  // The query orders by competence only, and the database hands the rows of one competence out by
  // type first: the lines would then mix the amounts of different unions under the last one's
  // name. Keeping each union's rows together lets a line be one competence and one union. The key
  // order survives the re-runs for later employees.
  if (CDS(LSlot)->IndexFieldNames().empty()) CDS(LSlot)->SetIndexFieldNames("pcCompet;sCodigoSind");
  if (!LSlot->IsEmpty()) {
    PaginaCabe(C, 17);
    FReport->RepPrintSection(17);
  }
  ImprimirLinhasContribSind(C, LSlot);
  // The supplement of contributions from the termination (script "GRCS02") is left out: nothing in
  // the run ever enables it, so it could add no line to the record.
}

void TnfpaORFichaRegPaisagem::ImprimirLinhasContribSind(TContexto& C, TDataSet* ADataSet) {
  TDataSet* D = ADataSet;
  D->First();
  C.UltimaCompetencia.clear();
  C.ContinuaLinha = false;
  // Whether any row of the line being built wrote an amount: a line whose last row is of a type
  // without a column would otherwise be dropped with the amounts of its earlier rows.
  bool LLinhaComValor = false;
  while (!D->Eof()) {
    const int T = D->FieldByName("gcTipoGRCS").AsInteger();
    C.TemValor = false;
    const std::string LValor = FormatFloat("##,###,###,##0.00", D->FieldByName("sumValorContrib").AsFloat());
    TField& LCompet = D->FieldByName("pcCompet");
    if (C.ContinuaLinha) {
      SetP("C1", nFormatStr(C.MascaraMesAno, Variant::FromDateTime(LCompet.AsDateTime())));
      C.ContinuaLinha = false;
    } else {
      LimparCamposC();
      LLinhaComValor = false;
      if (LCompet.AsString() != C.UltimaCompetencia) {
        SetP("C1", nFormatStr(C.MascaraMesAno, Variant::FromDateTime(LCompet.AsDateTime())));
        C.UltimaCompetencia = LCompet.AsString();
      } else {
        SetP("C1", " ");
      }
    }
    for (int n = 1; n <= 5; ++n) {
      if (T == n && BitLigado(C.ListaTipoGRCS, n)) {
        C.TemValor = true;
        SetP("C" + IntToStr(n + 1), LValor);
      }
    }
    LLinhaComValor = LLinhaComValor || C.TemValor;
    TField& LSind = D->FieldByName("sCodigoSind");
    const bool LSemSind = LSind.IsNull();
    const double LCodSind = LSemSind ? 0 : LSind.AsFloat();
    if (LSemSind)
      SetP("C7", "(Sindicato não informado)");
    else
      SetP("C7", FormatFloat("0000", LCodSind) + " - " + D->FieldByName("sNomeSind").AsString());
    D->Next();
    // Past the last row the comparison would be of that row with itself, which never continues.
    // A row of another union never continues the line: C7 names a single union for all its amounts.
    C.ContinuaLinha = !D->Eof() && D->FieldByName("pcCompet").AsString() == C.UltimaCompetencia &&
                      D->FieldByName("gcTipoGRCS").AsInteger() != T &&
                      D->FieldByName("sCodigoSind").IsNull() == LSemSind &&
                      (LSemSind || D->FieldByName("sCodigoSind").AsFloat() == LCodSind);
    if (LLinhaComValor && !C.ContinuaLinha) FReport->RepPrintSection(18);
  }
}

// The parameter form handlers: the observations option follows the annotations history in the
// history editor, and nothing else on the form moves.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "nfpaORFichaRegPaisagem/nfpaORFichaRegPaisagem.h"

namespace {

struct TEstadoParam {
  std::string Nome, Valor, Texto;
  bool Habilitado;
  bool operator==(const TEstadoParam&) const = default;
};

void PrintTo(const TEstadoParam& E, std::ostream* O) {
  *O << E.Nome << "=" << E.Valor << " [" << E.Texto << "]" << (E.Habilitado ? " on" : " off");
}

TParamDef Def(const std::string& ANome, const char* ATipo, const char* AEditor) {
  TParamDef D;
  D.Name = ANome;
  D.Type = ATipo;
  D.Editor = AEditor;
  return D;
}

// A form with the history choice, the observations option and one unrelated option. The values
// differ from the editor texts on purpose: the handler must read the editor and write no value.
class TFormulario {
 public:
  TFormulario(const std::string& ANomeTipoCons, const std::string& ATextoTipoCons, bool AObservHabilitado) {
    auto& P = FRelatorio.GetParams();
    P.Add(Def(ANomeTipoCons, "list", "checklist")).SetAsString("1");
    P.Add(Def("pImprimeObserv", "boolean", "check")).SetAsString("1");
    P.Add(Def("pListarHistorico", "boolean", "check")).SetAsString("0");
    P.Param(ANomeTipoCons).Editor().SetAsString(ATextoTipoCons);
    P.Param("pImprimeObserv").Editor().SetAsString("Sim");
    P.Param("pImprimeObserv").Editor().SetEnabled(AObservHabilitado);
    FFicha = std::make_unique<TnfpaORFichaRegPaisagem>(&FRelatorio);
  }

  std::vector<TEstadoParam> Estado() {
    std::vector<TEstadoParam> R;
    auto& P = FRelatorio.GetParams();
    for (int I = 0; I < P.Count(); ++I) {
      TnpqParamItem& Item = P.Items(I);
      R.push_back({Item.Name(), Item.GetAsString(), Item.Editor().GetAsString(), Item.Editor().Enabled()});
    }
    return R;
  }
  TnpqParamItem* Item(const std::string& ANome) { return &FRelatorio.GetParams().Param(ANome); }
  // Through the base class, as the host calls it.
  TnrwBaseDll& Classe() { return *FFicha; }

 private:
  TnrwReport FRelatorio;
  std::unique_ptr<TnfpaORFichaRegPaisagem> FFicha;
};

struct TCasoMudanca {
  const char* Nome;
  const char* NomeTipoCons;  // as the report defines the history choice
  const char* TextoTipoCons;
  const char* Alterado;      // the parameter whose change is notified
  bool ObservAntes;
  bool ObservDepois;
};

class TDialogoMudanca : public ::testing::TestWithParam<TCasoMudanca> {};

TEST_P(TDialogoMudanca, OnlyTheObservationsEditorFollowsCode9) {
  const TCasoMudanca& C = GetParam();
  TFormulario F(C.NomeTipoCons, C.TextoTipoCons, C.ObservAntes);
  std::vector<TEstadoParam> Esperado = F.Estado();
  Esperado[1].Habilitado = C.ObservDepois;
  F.Classe().DoParamChange(nullptr, F.Item(C.Alterado));
  EXPECT_EQ(F.Estado(), Esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, TDialogoMudanca,
    ::testing::Values(
        TCasoMudanca{"ListsNineEnables", "pTipoCons", "1;9;14", "pTipoCons", false, true},
        TCasoMudanca{"OnlyNine", "pTipoCons", "9", "pTipoCons", false, true},
        TCasoMudanca{"RangeCoveringNine", "pTipoCons", "8-10", "pTipoCons", false, true},
        TCasoMudanca{"NoNineDisables", "pTipoCons", "1;2;3", "pTipoCons", true, false},
        TCasoMudanca{"NineInsideOtherCodesIsNotNine", "pTipoCons", "19;90", "pTipoCons", true, false},
        TCasoMudanca{"EmptyChoiceDisables", "pTipoCons", "", "pTipoCons", true, false},
        TCasoMudanca{"UpperCaseName", "PTIPOCONS", "9", "PTIPOCONS", false, true},
        TCasoMudanca{"LowerCaseName", "ptipocons", "1;2", "ptipocons", true, false},
        TCasoMudanca{"OtherParameterKeepsDisabled", "pTipoCons", "9", "pListarHistorico", false, false},
        TCasoMudanca{"OtherParameterKeepsEnabled", "pTipoCons", "1", "pListarHistorico", true, true},
        TCasoMudanca{"ObservationsItselfChangesNothing", "pTipoCons", "9", "pImprimeObserv", false, false}),
    [](const auto& I) { return std::string(I.param.Nome); });

TEST(TDialogoEntradaSaida, EnteringOrLeavingAnyEditorChangesNothing) {
  for (bool Habilitado : {false, true}) {
    TFormulario F("pTipoCons", Habilitado ? "1" : "9", Habilitado);
    const std::vector<TEstadoParam> Antes = F.Estado();
    for (const char* Nome : {"pTipoCons", "pImprimeObserv", "pListarHistorico"}) {
      F.Classe().DoParamEnter(nullptr, F.Item(Nome));
      F.Classe().DoParamExit(nullptr, F.Item(Nome));
    }
    EXPECT_EQ(F.Estado(), Antes);
  }
}

}  // namespace

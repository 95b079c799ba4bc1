// The parameter form handlers: the observations option follows the annotations history in the
// history editor, and nothing else on the form moves.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "nfpaORFichaRegPaisagem/nfpaORFichaRegPaisagem.h"

namespace {

// Snapshot of one parameter: its stored value, the text in its editor and whether that editor is
// enabled. Value and text are kept apart because the handler may read one but must not write the
// other.
struct TParamState {
  std::string Nome, Valor, Text;
  bool IsEnabled;
  bool operator==(const TParamState&) const = default;
};

// Prints the stored value outside the brackets and the editor text inside, so a failure shows
// which of the two moved.
void PrintTo(const TParamState& E, std::ostream* O) {
  *O << E.Nome << "=" << E.Valor << " [" << E.Text << "]" << (E.IsEnabled ? " on" : " off");
}

// Sets only the three fields the form needs; the rest of the definition keeps its defaults.
TParamDef Def(const std::string& AName, const char* AType, const char* AEditor) {
  TParamDef D;
  D.Name = AName;
  D.Type = AType;
  D.Editor = AEditor;
  return D;
}

// A form with the history choice, the observations option and one unrelated option. The values
// differ from the editor texts on purpose: the handler must read the editor and write no value.
class TForm {
 public:
  // The order of the Add calls fixes the positions in Estado: 0 is the history choice, 1 the
  // observations option and 2 the unrelated one. TChangeDialog relies on index 1.
  TForm(const std::string& AQueryTypeName, const std::string& AQueryTypeText, bool ANoteEnabled) {
    auto& P = FReport.GetParams();
    P.Add(Def(AQueryTypeName, "list", "checklist")).SetAsString("1");
    P.Add(Def("pImprimeObserv", "boolean", "check")).SetAsString("1");
    P.Add(Def("pListarHistorico", "boolean", "check")).SetAsString("0");
    // Only the editor gets the text under test, while the stored value stays "1". A handler that
    // read the stored value would never see code 9.
    P.Param(AQueryTypeName).Editor().SetAsString(AQueryTypeText);
    P.Param("pImprimeObserv").Editor().SetAsString("Sim");
    P.Param("pImprimeObserv").Editor().SetEnabled(ANoteEnabled);
    FRecord = std::make_unique<TnfpaORFichaRegPaisagem>(&FReport);
  }

  // Copies everything by value, in parameter order, so a snapshot taken before a call is not
  // altered by it.
  std::vector<TParamState> Estado() {
    std::vector<TParamState> R;
    auto& P = FReport.GetParams();
    for (int I = 0; I < P.Count(); ++I) {
      TnpqParamItem& Item = P.Items(I);
      R.push_back({Item.Name(), Item.GetAsString(), Item.Editor().GetAsString(), Item.Editor().Enabled()});
    }
    return R;
  }
  TnpqParamItem* Item(const std::string& AName) { return &FReport.GetParams().Param(AName); }
  // Through the base class, as the host calls it.
  TnrwBaseDll& Class() { return *FRecord; }

 private:
  TnrwReport FReport;
  std::unique_ptr<TnfpaORFichaRegPaisagem> FRecord;
};

// NoteBefore is the state the form starts in and NoteAfter the state expected once the change of
// Changed has been notified.
struct TChangeCase {
  const char* Nome;
  const char* QueryTypeName;  // as the report defines the history choice
  const char* QueryTypeText;
  const char* Changed;  // the parameter whose change is notified
  bool NoteBefore;
  bool NoteAfter;
};

class TChangeDialog : public ::testing::TestWithParam<TChangeCase> {};

// The text is a list of codes and ranges, not a string to search: "8-10" covers 9 and enables the
// option, while "19;90" contains the digit but not the code and disables it.
TEST_P(TChangeDialog, OnlyTheObservationsEditorFollowsCode9) {
  const TChangeCase& C = GetParam();
  TForm F(C.QueryTypeName, C.QueryTypeText, C.NoteBefore);
  std::vector<TParamState> Expected = F.Estado();
  // The only field allowed to differ. Everything else in the snapshot must come back as it was, so
  // the comparison also catches side effects on the other parameters.
  Expected[1].IsEnabled = C.NoteAfter;
  F.Class().DoParamChange(nullptr, F.Item(C.Changed));
  EXPECT_EQ(F.Estado(), Expected);
}

// Cases that should switch the option start from the opposite state, so a handler that did nothing
// would fail. Cases that notify another parameter start from a state that contradicts the text,
// such as "9" with the option off, so a handler that recalculated on every change would fail too.
INSTANTIATE_TEST_SUITE_P(
    Cases, TChangeDialog,
    ::testing::Values(TChangeCase{"ListsNineEnables", "pTipoCons", "1;9;14", "pTipoCons", false, true},
                      TChangeCase{"OnlyNine", "pTipoCons", "9", "pTipoCons", false, true},
                      TChangeCase{"RangeCoveringNine", "pTipoCons", "8-10", "pTipoCons", false, true},
                      TChangeCase{"NoNineDisables", "pTipoCons", "1;2;3", "pTipoCons", true, false},
                      TChangeCase{"NineInsideOtherCodesIsNotNine", "pTipoCons", "19;90", "pTipoCons", true, false},
                      TChangeCase{"EmptyChoiceDisables", "pTipoCons", "", "pTipoCons", true, false},
                      TChangeCase{"UpperCaseName", "PTIPOCONS", "9", "PTIPOCONS", false, true},
                      TChangeCase{"LowerCaseName", "ptipocons", "1;2", "ptipocons", true, false},
                      TChangeCase{"OtherParameterKeepsDisabled", "pTipoCons", "9", "pListarHistorico", false, false},
                      TChangeCase{"OtherParameterKeepsEnabled", "pTipoCons", "1", "pListarHistorico", true, true},
                      TChangeCase{"ObservationsItselfChangesNothing", "pTipoCons", "9", "pImprimeObserv", false,
                                  false}),
    [](const auto& I) { return std::string(I.param.Nome); });

TEST(TInputOutputDialog, EnteringOrLeavingAnyEditorChangesNothing) {
  for (bool IsEnabled : {false, true}) {
    // The enabled state contradicts the text in both rounds: on with "1", off with "9". If
    // entering or leaving an editor recalculated the option, it would flip and the comparison
    // would fail.
    TForm F("pTipoCons", IsEnabled ? "1" : "9", IsEnabled);
    const std::vector<TParamState> Before = F.Estado();
    for (const char* Nome : {"pTipoCons", "pImprimeObserv", "pListarHistorico"}) {
      F.Class().DoParamEnter(nullptr, F.Item(Nome));
      F.Class().DoParamExit(nullptr, F.Item(Nome));
    }
    EXPECT_EQ(F.Estado(), Before);
  }
}

}  // namespace

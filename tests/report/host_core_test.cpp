// The report-host core without a page engine: the parameter collection and its form model, the
// report's calls and the trace they leave, the simple page model, the host hooks and the plug-in
// base class.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include "host/db/ClientDataSet.h"
#include "host/report/BaseDll.h"
#include "host/report/PowerParam.h"
#include "host/report/Report.h"
#include "host/trace/Trace.h"
#include "support/SimplePageEngine.h"

namespace {

using nlohmann::json;
using ::testing::HasSubstr;

// Only the name and default are set; other fields of TParamDef keep what the type gives them. With
// no second argument the default is the empty text.
TParamDef Def(std::string AName, std::string ADefault = {}) {
  TParamDef D;
  D.Name = std::move(AName);
  D.Default = std::move(ADefault);
  return D;
}

// Works on a piece rather than a char so that a multi-byte character such as "ç" can be repeated,
// which the string fill constructor can't do.
std::string Repeat(const std::string& APiece, int ACount) {
  std::string R;
  for (int I = 0; I < ACount; ++I) R += APiece;
  return R;
}

// Exposes what the base class keeps for the plug-in.
class TSonda : public TnrwBaseDll {
 public:
  using TnrwBaseDll::TnrwBaseDll;
  // Hands out the pointer the base class holds, so a test can compare it with the address it
  // passed in.
  TnrwReport* Report() const { return FReport; }
  TDataSet* Data() const { return FDataSet; }
};

// Records what the report hands to an engine and answers the fit question as told.
class TFakeEngine : public TPageEngine {
 public:
  // Keeps the report's address as well as the section number. Each print overwrites it, so it
  // names only the last report that printed.
  void PrintSection(int ASection, const TnrwReport& AReport) override {
    Calls.push_back("print " + std::to_string(ASection));
    Report = &AReport;
  }
  // Logs just the first section of the list: {13, 1} leaves "fit 13". An empty list would throw
  // from at(0).
  bool CanPrintSection(const std::vector<int>& ASections) override {
    Calls.push_back("fit " + std::to_string(ASections.at(0)));
    return Fits;
  }
  void SetPageEnd() override { Calls.push_back("pageend"); }
  std::vector<std::string> Calls;
  const TnrwReport* Report = nullptr;
  bool Fits = true;
};

// Lookups split in two groups: those in the table raise ENotFound for an unknown name, while
// ParamUnCheck and EdFindFieldControl answer with a null pointer.
TEST(PowerParamTest, UndefinedNameRaisesNotFoundNamingIt) {
  TnpqPowerParam P;
  P.Add(Def("pDefinido", "1"));
  // Each call is wrapped in a function so one loop can check them all. ADD_FAILURE lets the loop
  // go on to the next entry, where FAIL would leave the test at once.
  const std::vector<std::pair<const char*, std::function<void()>>> Cases = {
      {"GetValues", [&] { P.GetValues("pIndefinido"); }},
      {"Param", [&] { P.Param("pIndefinido"); }},
      {"SetValues", [&] { P.SetValues("pIndefinido", "x"); }},
      {"EdEnabledField", [&] { P.EdEnabledField("pIndefinido", false); }},
  };
  for (const auto& [Nome, Call] : Cases) {
    try {
      Call();
      ADD_FAILURE() << Nome << " accepted an undefined parameter";
    } catch (const ENotFound& E) {
      EXPECT_THAT(E.Message(), HasSubstr("pIndefinido")) << Nome;
    }
  }
  // A failed write must not leave a parameter behind.
  EXPECT_EQ(P.Count(), 1);
  EXPECT_EQ(P.ParamUnCheck("pIndefinido"), nullptr);
  // as_const selects the const overload, which has to give the same null answer as the mutable one
  // above.
  EXPECT_EQ(std::as_const(P).ParamUnCheck("pIndefinido"), nullptr);
  EXPECT_EQ(P.EdFindFieldControl("pIndefinido"), nullptr);
}

TEST(PowerParamTest, NamesCompareWithoutCase) {
  TnpqPowerParam P;
  // The reference is taken before a second parameter is added and compared by address afterwards,
  // so Add must not move the items already in the collection.
  TnpqParamItem& Item = P.Add(Def("pTipoCons", "1;9"));
  P.Add(Def("pOutro"));
  for (const char* Nome : {"pTipoCons", "PTIPOCONS", "ptipocons", "PtIpOcOnS"}) {
    EXPECT_EQ(&P.Param(Nome), &Item) << Nome;
    EXPECT_EQ(P.ParamUnCheck(Nome), &Item) << Nome;
    EXPECT_EQ(P.EdFindFieldControl(Nome), &Item.Editor()) << Nome;
    EXPECT_EQ(P.GetValues(Nome), "1;9") << Nome;
  }
  // Writing under another spelling has to reach the same item and leave its neighbour pOutro at
  // its empty default.
  P.SetValues("PTIPOCONS", "2");
  EXPECT_EQ(P.GetValues("pTipoCons"), "2");
  EXPECT_EQ(P.GetValues("pOutro"), "");
  EXPECT_EQ(Item.Name(), "pTipoCons");  // the name keeps the case it was defined with
}

TEST(PowerParamTest, AddRefusesBadNamesAndKeepsTheCollection) {
  struct Case {
    std::string Nome;
    bool Accepts;
  };
  // The length limit counts characters, not bytes: 128 are accepted and 129 refused, for the
  // one-byte "a" and the two-byte "ç" alike. A name that differs from an existing one only by case
  // is a duplicate.
  const std::vector<Case> Cases = {
      {"", false},           {Repeat("a", 129), false}, {Repeat("ç", 129), false}, {"pExistente", false},
      {"PEXISTENTE", false}, {Repeat("a", 128), true},  {Repeat("ç", 128), true},  // 256 bytes, 128 characters
      {"pNovo", true},
  };
  for (const Case& C : Cases) {
    // A new collection for each row keeps the counts fixed: 2 after an accepted name, 1 after a
    // refused one, whatever the earlier rows did.
    TnpqPowerParam P;
    P.Add(Def("pExistente", "v"));
    if (C.Accepts) {
      EXPECT_EQ(P.Add(Def(C.Nome, "d")).GetAsString(), "d") << C.Nome;
      EXPECT_EQ(P.Count(), 2) << C.Nome;
      // Items counts from zero in the order of addition, so the parameter added second sits at
      // index 1.
      EXPECT_EQ(P.Items(1).Name(), C.Nome);
    } else {
      EXPECT_THROW(P.Add(Def(C.Nome)), EConvertError) << C.Nome;
      EXPECT_EQ(P.Count(), 1) << C.Nome;
      EXPECT_EQ(P.GetValues("pExistente"), "v") << C.Nome;
    }
  }
  TnpqPowerParam P;
  P.Add(Def("pExistente"));
  try {
    // The error must quote the spelling that was refused, not the stored one. HasSubstr is
    // case-sensitive, so a message with "pExistente" alone would not match.
    P.Add(Def("PExistente"));
    FAIL();
  } catch (const EConvertError& E) {
    EXPECT_THAT(E.Message(), HasSubstr("PExistente"));
  }
}

TEST(PowerParamTest, GetAsInteger) {
  // Blanks around the number and a leading plus are accepted. 2147483647 is the largest 32-bit
  // signed value; the list of refused texts below starts one past it and one past the lowest.
  const std::vector<std::pair<std::string, int>> ValidCases = {{"42", 42}, {" 42 ", 42}, {"-7", -7},
                                                               {"+3", 3},  {"0", 0},     {"2147483647", 2147483647}};
  for (const auto& [Text, Expected] : ValidCases) {
    TnpqParamItem Item(Def("pNumero", Text));
    EXPECT_EQ(Item.GetAsInteger(), Expected) << Text;
  }
  for (const char* Text : {"", " ", "abc", "4.5", "4,5", "12a", "2147483648", "-2147483649"}) {
    TnpqParamItem Item(Def("pNumero"));
    // Storing the text is outside the try block, since a parameter takes any text and complains
    // only when it is read as an integer. The error then names the parameter, so the user can tell
    // which field is wrong.
    Item.SetAsString(Text);
    try {
      (void)Item.GetAsInteger();
      ADD_FAILURE() << "'" << Text << "' read as an integer";
    } catch (const EConvertError& E) {
      EXPECT_THAT(E.Message(), HasSubstr("pNumero")) << Text;
    }
  }
}

// An editor and its parameter hold separate state: typing in the editor or disabling it leaves the
// parameter's value as it was.
TEST(PowerParamTest, FormModel) {
  TnpqPowerParam P;
  P.Add(Def("pTipoCons", "1;9"));
  P.Add(Def("pImprimeObserv", "Sim"));
  TnFraControle* Editor = P.EdFindFieldControl("pTipoCons");
  ASSERT_NE(Editor, nullptr);
  EXPECT_EQ(Editor->GetAsString(), "1;9");  // the editor starts showing the default
  EXPECT_TRUE(Editor->Enabled());

  // The editor's text is what the user typed; the value changes only when the host commits it.
  Editor->SetAsString("1;2");
  // Looks the editor up again under another spelling to show that the typed text lives in the
  // collection's own editor and not in a copy.
  EXPECT_EQ(P.EdFindFieldControl("PTIPOCONS")->GetAsString(), "1;2");
  EXPECT_EQ(P.GetValues("pTipoCons"), "1;9");

  P.EdEnabledField("pimprimeobserv", false);
  EXPECT_FALSE(P.EdFindFieldControl("pImprimeObserv")->Enabled());
  EXPECT_TRUE(P.EdFindFieldControl("pTipoCons")->Enabled());
  EXPECT_EQ(P.GetValues("pImprimeObserv"), "Sim");
  P.EdEnabledField("pImprimeObserv", true);
  EXPECT_TRUE(P.Param("pImprimeObserv").Editor().Enabled());
}

// RepParam returns the text it was given whether or not the layout defines the name, and it adds
// no parameter for an unknown one. A plug-in can therefore fill values that a layout leaves out,
// while the direct SetValues stays strict.
TEST(ReportTest, RepParamIgnoresUndefinedNamesWhileSetValuesRaises) {
  TnrwReport R;
  R.GetParams().Add(Def("pNomePai", " "));
  TSonda B(&R);
  EXPECT_EQ(B.RepParam("pNaoHaNoLayout", "texto"), "texto");
  EXPECT_EQ(R.GetParams().Count(), 1);
  EXPECT_EQ(R.GetParams().ParamUnCheck("pNaoHaNoLayout"), nullptr);
  EXPECT_EQ(B.RepParam("PNOMEPAI", "José"), "José");
  EXPECT_EQ(R.GetParams().GetValues("pNomePai"), "José");
  EXPECT_THROW(R.GetParams().SetValues("pNaoHaNoLayout", "x"), ENotFound);
}

TEST(ReportTest, IsLive) {
  auto Alive = std::make_unique<TnrwReport>();
  // Kept as a plain address so that it can still be asked about after the report is destroyed;
  // IsLive has to answer from the address alone.
  const void* Endereco = Alive.get();
  EXPECT_TRUE(TnrwReport::IsLive(Endereco));
  {
    TnrwReport OnTheStack;
    EXPECT_TRUE(TnrwReport::IsLive(&OnTheStack));
    // A second live report must not displace the first, so both addresses are known at the same
    // time.
    EXPECT_TRUE(TnrwReport::IsLive(Endereco));
  }
  TnClientDataSet Other;
  int Numero = 0;
  EXPECT_FALSE(TnrwReport::IsLive(&Other));
  EXPECT_FALSE(TnrwReport::IsLive(&Numero));
  EXPECT_FALSE(TnrwReport::IsLive(nullptr));
  // Only the exact start address counts; one byte into a live report is not a report.
  EXPECT_FALSE(TnrwReport::IsLive(static_cast<const char*>(Endereco) + 1));
  Alive.reset();
  EXPECT_FALSE(TnrwReport::IsLive(Endereco));
}

// Defining a parameter or changing its value leaves no event of its own. The change shows in the
// parameters recorded with the next section.
TEST(ReportTest, EveryCallIsATraceEventInCallOrder) {
  std::ostringstream Output;
  TTrace T(&Output, true);
  TnrwReport R;
  R.SetTrace(&T);
  R.GetParams().Add(Def("pNomePai", " "));
  R.GetParams().Add(Def("C1"));
  TSonda B(&R);

  // The same operation is traced with "via" set to "base" when it comes through the plug-in class
  // and to "report" when it is called on the report itself.
  B.RepPrintSection(8);
  R.GetParams().SetValues("C1", "Ação");
  R.RepPrintSection(11);
  // With neither a hook nor an engine set the answer is yes, and the trace records that answer
  // beside the sections asked about.
  EXPECT_TRUE(R.CanPrintSection({11, 1}));
  R.SetCSLIsPageEnd(true);
  R.OnProgress = [](int, int) { return true; };
  EXPECT_TRUE(R.CSLShowProgress(1, 3));
  EXPECT_EQ(B.RepObjCaption("Etiqueta41", "Carga Horária"), "Carga Horária");
  EXPECT_EQ(B.RepObjProperty("ECarDia", "Alignment", "npqaCenter"), "npqaCenter");

  // Comparing the whole list checks number, order and contents at once. The parameters are a
  // snapshot of the moment of each call: C1 is empty in the first section and "Ação" in the
  // second.
  const std::vector<json> Expected = {
      {{"ev", "section"}, {"n", 8}, {"via", "base"}, {"params", {{"pNomePai", " "}, {"C1", ""}}}},
      {{"ev", "section"}, {"n", 11}, {"via", "report"}, {"params", {{"pNomePai", " "}, {"C1", "Ação"}}}},
      {{"ev", "fit"}, {"sections", {11, 1}}, {"answer", true}},
      {{"ev", "pageend"}},
      {{"ev", "progress"}, {"done", 1}, {"total", 3}, {"answer", true}},
      {{"ev", "caption"}, {"object", "Etiqueta41"}, {"text", "Carga Horária"}},
      {{"ev", "property"}, {"object", "ECarDia"}, {"name", "Alignment"}, {"value", "npqaCenter"}},
  };
  EXPECT_EQ(T.Events(), Expected);

  // The stream gets the same events, one JSON object a line.
  std::istringstream Lines(Output.str());
  std::vector<json> ReadOnes;
  for (std::string L; std::getline(Lines, L);) ReadOnes.push_back(json::parse(L));
  EXPECT_EQ(ReadOnes, Expected);

  // What the plug-in set is what the engine reads back, without regard to case.
  EXPECT_EQ(R.ObjCaption("ETIQUETA41"), "Carga Horária");
  EXPECT_EQ(R.ObjProperty("ecardia", "ALIGNMENT"), "npqaCenter");
  // Captions and properties are kept apart: ECarDia was given only a property and Etiqueta41 only
  // a caption, so each crossed lookup comes back empty.
  EXPECT_EQ(R.ObjCaption("ECarDia"), std::nullopt);
  EXPECT_EQ(R.ObjProperty("Etiqueta41", "Alignment"), std::nullopt);
  EXPECT_EQ(R.ObjCaption("Ninguem"), std::nullopt);

  T.Clear();
  EXPECT_TRUE(T.Events().empty());
}

TEST(ReportTest, TraceKeepsNothingInMemoryUnlessAsked) {
  std::ostringstream Output;
  // Without the second argument the trace only writes to its stream. The two outputs are
  // independent: a null stream with the flag set, as further down, keeps events in memory and
  // writes nowhere.
  TTrace T(&Output);
  T.Emit({{"ev", "pageend"}});
  EXPECT_TRUE(T.Events().empty());
  EXPECT_EQ(Output.str(), "{\"ev\":\"pageend\"}\n");
  TTrace WithoutOutput(nullptr, true);
  WithoutOutput.Emit({{"ev", "pageend"}});
  EXPECT_EQ(WithoutOutput.Events().size(), 1U);
}

// In this model each of the bands used here takes one line, and a fit question adds up the bands
// in its list. A page end is only noted and takes effect when the next band is printed.
TEST(ReportTest, SimplePageModel) {
  constexpr int Cap = TSimplePageEngine::Capacity;
  TSimplePageEngine P;
  TnrwReport R;
  R.SetEngine(&P);
  // Leaves two lines free, just enough for the pair {11, 1}. After one more band a single line is
  // left, so the pair no longer fits but {11} alone does.
  for (int I = 0; I < Cap - 2; ++I) R.RepPrintSection(12);
  EXPECT_TRUE(R.CanPrintSection({11, 1}));  // heading and one line fill the page exactly
  R.RepPrintSection(12);
  EXPECT_FALSE(R.CanPrintSection({11, 1}));
  EXPECT_TRUE(R.CanPrintSection({11}));
  // Passing false is no page end: the pair still doesn't fit. Passing true makes room for it,
  // though the page count stays at 1 until section 11 is printed.
  R.SetCSLIsPageEnd(false);
  EXPECT_FALSE(R.CanPrintSection({11, 1}));
  R.SetCSLIsPageEnd(true);
  EXPECT_EQ(P.PageCount(), 1);  // the page ends only when the next band comes
  EXPECT_TRUE(R.CanPrintSection({11, 1}));
  R.RepPrintSection(11);
  EXPECT_EQ(P.PageCount(), 2);
  R.RepPrintSection(12);
  EXPECT_EQ(P.PageCount(), 2);

  // A full page moves on by itself.
  TSimplePageEngine PC;
  TnrwReport Full;
  Full.SetEngine(&PC);
  // Exactly Capacity bands stay on the first page; the band after them opens the second.
  for (int I = 0; I < Cap; ++I) Full.RepPrintSection(12);
  EXPECT_EQ(PC.PageCount(), 1);
  Full.RepPrintSection(12);
  EXPECT_EQ(PC.PageCount(), 2);

  // A page end on an empty page leaves no blank page behind.
  TSimplePageEngine PV;
  TnrwReport Empty;
  Empty.SetEngine(&PV);
  Empty.SetCSLIsPageEnd(true);
  Empty.RepPrintSection(8);
  EXPECT_EQ(PV.PageCount(), 1);
  // Two page ends in a row count as one, so the next band lands on page 2 and not on page 3.
  Empty.SetCSLIsPageEnd(true);
  Empty.SetCSLIsPageEnd(true);
  Empty.RepPrintSection(8);
  EXPECT_EQ(PV.PageCount(), 2);
}

TEST(ReportTest, WithoutAnEngineEveryBandFits) {
  TTrace T(nullptr, true);
  TnrwReport R;
  R.SetTrace(&T);
  for (int I = 0; I < 100; ++I) R.RepPrintSection(12);
  EXPECT_TRUE(R.CanPrintSection({11, 5}));
  R.SetCSLIsPageEnd(true);
  // 100 sections, one fit question and one page end make 102 events, which puts the fit question
  // at index 100.
  ASSERT_EQ(T.Events().size(), 102U);
  EXPECT_EQ(T.Events()[100]["answer"], true);
}

TEST(ReportTest, OnCanPrintOverridesModelAndEngine) {
  TTrace T(nullptr, true);
  TnrwReport R;
  R.SetTrace(&T);
  // The return type is spelled out because the lambda returns both a bool and nullopt. An empty
  // answer passes the question on to the engine, or to the default yes if there is none.
  R.OnCanPrint = [](const std::vector<int>& S) -> std::optional<bool> {
    if (S.at(0) == 11) return false;
    return std::nullopt;
  };
  EXPECT_FALSE(R.CanPrintSection({11, 1}));  // an empty page, yet the override answers
  EXPECT_TRUE(R.CanPrintSection({12, 1}));   // no answer and no engine: it fits
  TFakeEngine Engine;
  Engine.Fits = false;
  R.SetEngine(&Engine);
  EXPECT_FALSE(R.CanPrintSection({11, 1}));
  EXPECT_FALSE(R.CanPrintSection({12, 1}));
  // The hook settled the question for section 11 before the engine was asked, so the engine saw
  // only the one for section 12. All four questions are traced, whoever answered.
  EXPECT_EQ(Engine.Calls, std::vector<std::string>{"fit 12"});
  ASSERT_EQ(T.Events().size(), 4U);
  EXPECT_EQ(T.Events()[0]["answer"], false);
  EXPECT_EQ(T.Events()[1]["answer"], true);
  EXPECT_EQ(T.Events()[3]["answer"], false);
}

TEST(ReportTest, EngineReceivesTheCalls) {
  TFakeEngine Engine;
  TnrwReport R;
  R.SetEngine(&Engine);
  TSonda B(&R);
  B.RepPrintSection(8);
  R.RepPrintSection(11);
  // False is not passed on: the two calls leave a single "pageend" in the engine's list.
  R.SetCSLIsPageEnd(false);
  R.SetCSLIsPageEnd(true);
  EXPECT_TRUE(R.CanPrintSection({13, 1}));
  EXPECT_EQ(Engine.Calls, (std::vector<std::string>{"print 8", "print 11", "pageend", "fit 13"}));
  EXPECT_EQ(Engine.Report, &R);
}

TEST(ReportTest, OnProgressAnswersTheStopQuestion) {
  TTrace T(nullptr, true);
  TnrwReport R;
  R.SetTrace(&T);
  // Even without a hook the call is traced, with the answer false. This makes three events in the
  // end although the hook sees only two calls.
  EXPECT_FALSE(R.CSLShowProgress(0, 3));  // no hook: never stops
  std::vector<std::pair<int, int>> SeenCalls;
  R.OnProgress = [&](int ADone, int ATotal) {
    SeenCalls.emplace_back(ADone, ATotal);
    // True from the hook means stop, and the report returns it to the caller unchanged.
    return ADone == 2;
  };
  EXPECT_FALSE(R.CSLShowProgress(1, 3));
  EXPECT_TRUE(R.CSLShowProgress(2, 3));
  EXPECT_EQ(SeenCalls, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}}));
  ASSERT_EQ(T.Events().size(), 3U);
  EXPECT_EQ(T.Events()[0], (json{{"ev", "progress"}, {"done", 0}, {"total", 3}, {"answer", false}}));
  EXPECT_EQ(T.Events()[2], (json{{"ev", "progress"}, {"done", 2}, {"total", 3}, {"answer", true}}));
}

// The plug-in base takes its dataset from the report it is built with. A report without data and a
// null report both leave it null.
TEST(BaseDllTest, DefaultsAndTheReportsDataset) {
  TnClientDataSet Employees;
  TnrwReport R;
  R.SetDataSet(&Employees);
  TSonda B(&R);
  EXPECT_EQ(B.Versao(), "");
  EXPECT_EQ(B.Report(), &R);
  EXPECT_EQ(B.Data(), &Employees);

  TnrwReport WithoutData;
  EXPECT_EQ(TSonda(&WithoutData).Data(), nullptr);
  EXPECT_EQ(TSonda(nullptr).Data(), nullptr);

  // The class object creates the plug-in by way of its base type, and the caller owns the result.
  // The cast confirms that a real TSonda came out, bound to the same report.
  const TnrwBaseDllClassOf<TSonda> Class("TSonda");
  std::unique_ptr<TnrwBaseDll> Created(Class.Create(&R));
  auto* Probe = dynamic_cast<TSonda*>(Created.get());
  ASSERT_NE(Probe, nullptr);
  EXPECT_EQ(Probe->Data(), &Employees);
  EXPECT_EQ(Class.ClassName(), "TSonda");
}

}  // namespace

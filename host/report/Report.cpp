// The live report: the plug-in's calls, traced, handed to the page engine or a simple page model.
#include "Report.h"
#include <mutex>
#include <set>
#include "../db/DB.h"
#include "../trace/Trace.h"

namespace {
// The live report objects; the entry point's type check asks here instead of reading memory.
std::mutex& MutexAlive() {
  // Built on first use, so a report created during static initialisation already finds it ready.
  static std::mutex M;
  return M;
}
// Use it only with MutexAlive held.
std::set<const void*>& AliveOnes() {
  static std::set<const void*> S;
  return S;
}
}  // namespace

TPageEngine::~TPageEngine() = default;

TnrwReport::TnrwReport() {
  std::lock_guard<std::mutex> L(MutexAlive());
  // The address is stored as that of the TnrwReport part, so IsLive must be given a pointer of
  // that same value.
  AliveOnes().insert(static_cast<const void*>(this));
}

TnrwReport::~TnrwReport() {
  std::lock_guard<std::mutex> L(MutexAlive());
  AliveOnes().erase(static_cast<const void*>(this));
}

// Compares the address and never reads through it, so a pointer to a destroyed object can be asked
// about. A new report at the same address counts as live, and the answer holds only as long as
// nobody destroys the object.
bool TnrwReport::IsLive(const void* APointer) {
  std::lock_guard<std::mutex> L(MutexAlive());
  return AliveOnes().count(APointer) != 0;
}

void TnrwReport::EmitSection(int ASection, const char* AVia) {
  if (FTrace == nullptr) return;
  nlohmann::json Params = nlohmann::json::object();
  const TnpqPowerParam& P = GetParams();
  // Takes the values as they stand at this call, so the trace shows what the section was printed
  // with even if they change later.
  for (int I = 0; I < P.Count(); ++I) Params[P.Items(I).Name()] = P.Items(I).GetAsString();
  FTrace->Emit({{"ev", "section"}, {"n", ASection}, {"via", AVia}, {"params", std::move(Params)}});
}

void TnrwReport::PrintSectionVia(int ASection, const char* AVia) {
  // Traced before the engine runs, so the event comes ahead of whatever printing the section sets
  // off.
  EmitSection(ASection, AVia);
  if (FEngine != nullptr) FEngine->PrintSection(ASection, *this);
}

void TnrwReport::RepPrintSection(int ASection) { PrintSectionVia(ASection, "report"); }

bool TnrwReport::CanPrintSection(const std::vector<int>& ASections) {
  bool Response;
  std::optional<bool> Forced;
  // The handler may decline by returning no value; only then is the engine asked. A forced answer
  // skips the engine, and the trace records the final answer either way.
  if (OnCanPrint) Forced = OnCanPrint(ASections);
  if (Forced.has_value()) {
    Response = *Forced;
  } else {
    // Without an engine nothing is placed, so everything fits.
    Response = FEngine == nullptr || FEngine->CanPrintSection(ASections);
  }
  if (FTrace != nullptr) FTrace->Emit({{"ev", "fit"}, {"sections", ASections}, {"answer", Response}});
  return Response;
}

void TnrwReport::SetCSLIsPageEnd(bool AValue) {
  if (FTrace != nullptr) FTrace->Emit({{"ev", "pageend"}});
  // False is traced too but does nothing: it does not undo an earlier page end.
  if (AValue && FEngine != nullptr) FEngine->SetPageEnd();
}

bool TnrwReport::CSLShowProgress(int ADone, int ATotal) {
  // True asks the caller to stop; with no handler the answer is false and the run goes on.
  const bool Stop = OnProgress ? OnProgress(ADone, ATotal) : false;
  if (FTrace != nullptr) FTrace->Emit({{"ev", "progress"}, {"done", ADone}, {"total", ATotal}, {"answer", Stop}});
  return Stop;
}

void TnrwReport::SetObjCaption(const std::string& AObject, const std::string& ACaption) {
  if (FTrace != nullptr) FTrace->Emit({{"ev", "caption"}, {"object", AObject}, {"text", ACaption}});
  // The same key that SetObjProperty uses for "Caption" in any case, so the later of the two calls
  // wins.
  FObjProps[UpperCase(AObject)]["CAPTION"] = ACaption;
}

void TnrwReport::SetObjProperty(const std::string& AObject, const std::string& AProperty, const std::string& AValue) {
  if (FTrace != nullptr)
    FTrace->Emit({{"ev", "property"}, {"object", AObject}, {"name", AProperty}, {"value", AValue}});
  FObjProps[UpperCase(AObject)][UpperCase(AProperty)] = AValue;
}

void TnrwReport::SetFieldText(const std::string& AName, const std::string& AText) {
  // A name the report does not define is ignored here, whereas SetValues throws for it.
  if (TnpqParamItem* Item = GetParams().ParamUnCheck(AName)) Item->SetAsString(AText);
}

std::optional<std::string> TnrwReport::ObjCaption(const std::string& AObject) const {
  return ObjProperty(AObject, "Caption");
}

// No value means the property was never set; one set to empty text comes back as an empty string.
// Both names are matched in capitals, as the setters store them.
std::optional<std::string> TnrwReport::ObjProperty(const std::string& AObject, const std::string& AProperty) const {
  auto O = FObjProps.find(UpperCase(AObject));
  if (O == FObjProps.end()) return std::nullopt;
  auto P = O->second.find(UpperCase(AProperty));
  if (P == O->second.end()) return std::nullopt;
  return P->second;
}

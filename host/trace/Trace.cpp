// The event trace: a JSON line per event on the stream, and in memory when asked.
#include "Trace.h"
#include <ostream>

TTrace::TTrace(std::ostream* AOut, bool ARecord) : FOut(AOut), FRecord(ARecord) {}

void TTrace::Emit(const nlohmann::json& AEvent) {
  if (FOut != nullptr) *FOut << AEvent.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  if (FRecord) FEvents.push_back(AEvent);
}

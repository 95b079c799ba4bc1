// The event trace: one JSON object per call the plug-in makes into the report or the data
// services, in call order. Written to a stream (one line each) and/or kept in memory for tests.
#pragma once
#include <iosfwd>
#include <vector>
#include <nlohmann/json.hpp>
#include "../rtl/nhost_export.h"

class NHOST_API TTrace {
 public:
  // AOut may be null; ARecord keeps the events in memory (tests).
  explicit TTrace(std::ostream* AOut = nullptr, bool ARecord = false);
  void Emit(const nlohmann::json& AEvent);
  const std::vector<nlohmann::json>& Events() const { return FEvents; }
  void Clear() { FEvents.clear(); }

 private:
  std::ostream* FOut;
  bool FRecord;
  std::vector<nlohmann::json> FEvents;
};

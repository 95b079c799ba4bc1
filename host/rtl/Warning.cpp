// The warning sink, with the warnings said so far so that each is said once.
#include "Warning.h"

#include <set>
#include <utility>

namespace {
struct TSink {
  std::function<void(const std::string&)> Sink;
  std::set<std::string> Said;
};
TSink& Sink() {
  static TSink GSink;
  return GSink;
}
}  // namespace

void SetWarningSink(std::function<void(const std::string&)> ASink) {
  Sink().Sink = std::move(ASink);
  Sink().Said.clear();
}

void Warn(const std::string& AWarning) {
  TSink& S = Sink();
  if (S.Sink && S.Said.insert(AWarning).second) S.Sink(AWarning);
}

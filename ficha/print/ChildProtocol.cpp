// The split run's child messages as JSON lines: keys short and stable, values exactly as sent.
#include "ficha/print/ChildProtocol.h"
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {
// Serialises one message for the builders below. An indent of -1 keeps the object on one line and
// JSON escapes newlines inside texts, so the appended "\n" is the sole line break. With the
// replace handler, bytes that are not valid UTF-8 become U+FFFD; the default handler would throw
// instead.
std::string Line(const json& AMessage) { return AMessage.dump(-1, ' ', false, json::error_handler_t::replace) + "\n"; }
}  // namespace

std::string ProgressMessage(int ADone, int ATotal) {
  return Line({{"ev", "progress"}, {"done", ADone}, {"total", ATotal}});
}
std::string SliceEndMessage(int APrinted) { return Line({{"ev", "end"}, {"printed", APrinted}}); }
std::string WarningMessage(const std::string& AText) { return Line({{"ev", "warning"}, {"text", AText}}); }
std::string ErrorMessage(const std::string& AText) { return Line({{"ev", "error"}, {"text", AText}}); }
std::string StatisticsMessage(int ARecords, int APages, long APrepared, long AExecuted, long APeakKb) {
  return Line({{"ev", "statistics"},
               {"records", ARecords},
               {"pages", APages},
               {"prepared", APrepared},
               {"executed", AExecuted},
               {"peak_kb", APeakKb}});
}

// An empty AEntries gives "list":[] because both arrays start as json::array(); a default json
// would be written as null. Each name travels as a two-item array, which keeps the order and any
// repeated name that a JSON object would lose.
std::string RecordsMessage(const std::vector<TRecordEntry>& AEntries) {
  json List = json::array();
  for (const TRecordEntry& E : AEntries) {
    json Names = json::array();
    for (const auto& [N, V] : E.Names) Names.push_back({N, V});
    List.push_back({{"page", E.FirstPage}, {"names", Names}, {"company", E.Company}});
  }
  return Line({{"ev", "records"}, {"list", List}});
}

TChildMessage ReadChildMessage(const std::string& ALine) {
  TChildMessage M;
  const json J = json::parse(ALine, nullptr, false);
  // With exceptions off, a failed parse gives a discarded value, which is not an object and so
  // leaves here as Unknown. The contains test must come before J["ev"], since operator[] on a
  // const json is undefined for an absent key.
  if (!J.is_object() || !J.contains("ev") || !J["ev"].is_string()) return M;
  const std::string Event = J["ev"];
  try {
    if (Event == "progress") {
      M.Done = J.at("done").get<int>();
      M.Total = J.at("total").get<int>();
      M.Kind = TChildMessage::TKind::Progress;
    } else if (Event == "end") {
      M.Done = J.at("printed").get<int>();
      M.Kind = TChildMessage::TKind::SliceEnd;
    } else if (Event == "warning" || Event == "error") {
      M.Text = J.at("text").get<std::string>();
      M.Kind = Event == "warning" ? TChildMessage::TKind::Warning : TChildMessage::TKind::Error;
    } else if (Event == "statistics") {
      M.Records = J.at("records").get<int>();
      M.Pages = J.at("pages").get<int>();
      M.Prepared = J.at("prepared").get<long>();
      M.Executed = J.at("executed").get<long>();
      M.PeakKb = J.at("peak_kb").get<long>();
      M.Kind = TChildMessage::TKind::Statistics;
    } else if (Event == "records") {
      for (const json& E : J.at("list")) {
        TRecordEntry R;
        R.FirstPage = E.at("page").get<int>();
        R.Company = E.at("company").get<std::string>();
        for (const json& N : E.at("names"))
          R.Names.emplace_back(N.at(0).get<std::string>(), N.at(1).get<std::string>());
        M.Entries.push_back(std::move(R));
      }
      M.Kind = TChildMessage::TKind::Records;
    }
  } catch (const json::exception&) {
    // Drops the fields read before the failure: statistics without "pages" would otherwise come
    // back with Records already filled.
    return TChildMessage{};
  }
  return M;
}

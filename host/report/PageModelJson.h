// The page model as JSON Lines: one line per page, written as soon as the page is finished, with
// its bands and each placed text with its position and the box of the field it belongs to, for
// tools and tests (the ficha program's --format json). Nothing of a written page stays in memory,
// so a run of any length costs the same; a reader takes the file a line, that is a page, at a time.
#pragma once
#include <iosfwd>
#include <memory>
#include <string>
#include <nlohmann/json.hpp>
#include "PageEngine.h"

class NHOST_API TPageModelJson : public TPageSink {
 public:
  // Each page: {"unit":"mm","number","width","height","record","sheet","sheets","bands":[{"kind",
  //   "section","y","height","texts":[{"object","text","line","x","y","w","h","cut","size","bold",
  //   "field":{"x","y","w","h"}}],"lines":[[x1,y1,x2,y2]],"boxes":[[x,y,w,h]]}]}
  // AOut is not owned and must outlive the sink; it receives a line at every EndPage.
  explicit TPageModelJson(std::ostream& AOut);
  ~TPageModelJson() override;

  // Flushes the stream; Exception when anything could not be written.
  void Flush();
  int PagesWritten() const { return FPages; }

  void BeginPage(int ANumber, double AWidth, double AHeight) override;
  void BeginBand(const char* AKind, int ASection, double AY, double AHeight) override;
  void Text(const std::string& AObject, const TTextRequest& ARequest, const std::vector<TFittedLine>& ALines) override;
  void Line(double AX1, double AY1, double AX2, double AY2, double AWidth) override;
  void Box(double AX, double AY, double AW, double AH, double AWidth, double AFill) override;
  void EndPage() override;
  void PageRecord(int ARecord, int ASheet, int ASheets) override;
  TTextFitter& Fitter() override { return *FFitter; }

 private:
  nlohmann::json& CurrentBand();
  std::ostream& FOut;
  nlohmann::json FPage;  // the page being placed
  int FPages = 0;
  std::unique_ptr<TTextFitter> FFitter;
};

// Reads a page model back a page at a time.
class NHOST_API TPageModelReader {
 public:
  explicit TPageModelReader(std::istream& AIn) : FIn(AIn) {}
  // The next page into APage; false at the end. Exception naming the line when it is not a page.
  bool Next(nlohmann::json& APage);

 private:
  std::istream& FIn;
  int FLine = 0;
};

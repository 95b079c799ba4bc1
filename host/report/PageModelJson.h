// The page model as JSON: pages, their bands and each placed text with its position and the box
// of the field it belongs to, for tools and tests (the ficha program's --format json).
#pragma once
#include <memory>
#include <string>
#include <nlohmann/json.hpp>
#include "PageEngine.h"

class NHOST_API TPageModelJson : public TPageSink {
 public:
  TPageModelJson();
  ~TPageModelJson() override;

  // {"unit":"mm","pages":[{"number","width","height","record","sheet","sheets","bands":[{"kind","section","y","height",
  //   "texts":[{"object","text","line","x","y","w","h","cut","size","bold","field":{"x","y","w","h"}}],
  //   "lines":[[x1,y1,x2,y2]],"boxes":[[x,y,w,h]]}]}]}
  const nlohmann::json& Model() const { return FModel; }
  // Writes the model to APath through a temporary file renamed into place; Exception on failure.
  void Save(const std::string& APath) const;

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
  nlohmann::json FModel;
  std::unique_ptr<TTextFitter> FFitter;
};

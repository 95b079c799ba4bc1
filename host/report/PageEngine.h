// The page engine behind TnrwReport: places the layout's bands at a cursor with the values the
// report holds at that moment, starts pages lazily with the page header, closes them with the
// footer, and answers the page-fit question from the space left. Output goes to a page sink.
#pragma once
#include <string>
#include <vector>
#include "../rtl/DateUtils.h"
#include "Layout.h"
#include "Report.h"
#include "TextFitter.h"

// Receives the pages in order. Positions in millimetres from the page's top-left corner.
class NHOST_API TPageSink {
 public:
  virtual ~TPageSink();
  virtual void BeginPage(int ANumber, double AWidth, double AHeight) = 0;
  // AKind: "pageHeader", "section" or "pageFooter"; ASection 0 for header and footer.
  virtual void BeginBand(const char* AKind, int ASection, double AY, double AHeight) = 0;
  // A field's or label's text, already fitted (ALines empty when nothing is shown).
  virtual void Text(const std::string& AObject, const TTextRequest& ARequest, const std::vector<TFittedLine>& ALines) = 0;
  virtual void Line(double AX1, double AY1, double AX2, double AY2, double AWidth) = 0;
  virtual void Box(double AX, double AY, double AW, double AH, double AWidth, double AFill) = 0;
  virtual void EndPage() = 0;
  // The fitter whose measures match the sink's output.
  virtual TTextFitter& Fitter() = 0;
};

class NHOST_API TLayoutPageEngine : public TPageEngine {
 public:
  // Neither the layout nor the sink is owned; both must outlive the engine.
  TLayoutPageEngine(const TLayout& ALayout, TPageSink& ASink);
  ~TLayoutPageEngine() override;

  void SetPrintDate(TDateTime ADate) { FPrintDate = ADate; }

  void PrintSection(int ASection, const TnrwReport& AReport) override;
  // [h] or [h, k]: band h and k bands of the one that follows it (its "next", else h + 1).
  bool CanPrintSection(const std::vector<int>& ASections) override;
  void SetPageEnd() override;

  // Closes the last page. A run that placed nothing still gets one page with header and footer,
  // so the document is never empty. AReport gives the header its values (may be null).
  void Finish(const TnrwReport* AReport = nullptr);

  int PageCount() const { return FPageNumber; }
  int BandsOnPage() const { return FBandsOnPage; }
  double SpaceLeft() const;  // millimetres left on the current page (a whole body when none is open)

 private:
  void StartPage(const TnrwReport* AReport);
  void FinishPage();
  void PlaceBand(const TLayoutBand& ABand, const char* AKind, double AY, const TnrwReport* AReport);
  std::string FieldText(const TLayoutElement& AElement, const TnrwReport* AReport) const;

  const TLayout& FLayout;
  TPageSink& FSink;
  TDateTime FPrintDate;
  int FPageNumber = 0;
  bool FPageOpen = false;
  bool FPageEndPending = false;
  int FBandsOnPage = 0;
  double FCursor = 0;  // top of the next band, from the top of the page
  const TnrwReport* FReport = nullptr;  // the report of the last band placed
};

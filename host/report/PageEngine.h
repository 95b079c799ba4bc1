// The page engine behind TnrwReport: places the layout's bands at a cursor with the values the
// report holds at that moment, starts pages lazily with the page header, closes them with the
// footer, and answers the page-fit question from the space left. Output goes to a page sink.
#pragma once
#include <string>
#include <vector>
#include "../rtl/DateUtils.h"
#include <memory>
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
  virtual void Text(const std::string& AObject, const TTextRequest& ARequest,
                    const std::vector<TFittedLine>& ALines) = 0;
  // The same, from a caller that has no more use for the lines: a sink that keeps them takes
  // them over instead of copying them.
  virtual void TakeText(const std::string& AObject, const TTextRequest& ARequest, std::vector<TFittedLine>&& ALines);
  virtual void Line(double AX1, double AY1, double AX2, double AY2, double AWidth) = 0;
  virtual void Box(double AX, double AY, double AW, double AH, double AWidth, double AFill) = 0;
  virtual void EndPage() = 0;
  // Said after BeginPage when the layout has records: the page is sheet ASheet of ASheets of
  // record ARecord (counted from 1 in the run). Sinks that do not show it ignore it.
  virtual void PageRecord(int ARecord, int ASheet, int ASheets);
  // The fitter whose measures match the sink's output.
  virtual TTextFitter& Fitter() = 0;
};

class TRecordHold;

class NHOST_API TLayoutPageEngine : public TPageEngine {
 public:
  // Neither the layout nor the sink is owned; both must outlive the engine. When the layout has a
  // record section, the sink receives a record's pages when the record ends (see RecordHold.h).
  TLayoutPageEngine(const TLayout& ALayout, TPageSink& ASink);
  ~TLayoutPageEngine() override;

  void SetPrintDate(TDateTime ADate) { FPrintDate = ADate; }

  void PrintSection(int ASection, const TnrwReport& AReport) override;
  // [h] or [h, k]: band h and k bands of the one that follows it (its "next", else h + 1). Band h
  // counts with the height its texts give it now; the k details with their layout height.
  bool CanPrintSection(const std::vector<int>& ASections) override;
  void SetPageEnd() override;

  // Closes the last page. A run that placed nothing still gets one page with header and footer,
  // so the document is never empty. AReport gives the header its values (may be null).
  void Finish(const TnrwReport* AReport = nullptr);

  int PageCount() const { return FPageNumber; }
  double SpaceLeft() const;  // millimetres left on the current page (a whole body when none is open)
  // The height band ASection takes with the values AReport holds now.
  double BandHeight(int ASection, const TnrwReport* AReport);

  // A band resolved and measured, ready to be drawn at any height of any page.
  struct TPlaced {
    const TLayoutBand* Band = nullptr;
    std::vector<std::string> Texts;      // per element: the text to show (lines and boxes: empty)
    std::vector<TAlignment> Alignments;  // per element
    std::vector<double> Y, H;            // per element, after growth, relative to the band
    double Height = 0;
  };

 private:
  void StartPage(const TnrwReport* AReport);
  void FinishPage();
  void Resolve(const TLayoutBand& ABand, const TnrwReport* AReport, TPlaced& AOut);
  void Grow(TPlaced& APlaced);
  int GrowLines(const TFontDef& AFont);
  void Draw(const TPlaced& APlaced, const char* AKind, double AY, bool AContinued);
  void PlaceBand(const TLayoutBand& ABand, const char* AKind, double AY, const TnrwReport* AReport);
  std::string FieldText(const TLayoutElement& AElement, const TnrwReport* AReport) const;
  bool Shows(const TLayoutElement& AElement) const;
  bool StartsGroup(const TLayoutBand& ABand, const TnrwReport& AReport) const;

  const TLayout& FLayout;
  // Every page passes through the hold: a record's pages stay there until the record ends (a page
  // alone when the layout has no records), so bands can still move between sheets.
  std::unique_ptr<TRecordHold> FHold;
  TDateTime FPrintDate;
  int FPageNumber = 0;
  bool FPageOpen = false;
  bool FPageEndPending = false;
  int FBandsOnPage = 0;
  double FCursor = 0;                   // top of the next band, from the top of the page
  const TnrwReport* FReport = nullptr;  // the report of the last band placed

  // Records: the one being printed and the sheet of it that is open (1: the sheet it opened).
  int FRecord = 0;
  int FSheet = 0;

  // Bands of the open page, so a group can move on to the next sheet with its heading.
  struct TMark {
    int Section = 0;
    std::size_t Op = 0;
    double Y = 0;
    bool Repeat = false;  // a heading placed again at the top of the sheet
  };
  std::vector<TMark> FMarks;
  int FGroupStart = -1;    // index in FMarks of the first band of the open group
  int FHeading = 0;        // the heading whose details are being placed (0: none)
  TPlaced FHeadingPlaced;  // its texts as they were when it was placed
  TPlaced FScratch;        // reused for every band
  TPlaced FFixed;          // page header and footer
  struct TEdge {
    double At, By;  // a growing row's bottom edge and how far it moves down
  };
  std::vector<TEdge> FEdges;
  TTextRequest FMeasure, FDraw;
};

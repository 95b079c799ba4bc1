// Holds the pages of the record being printed and hands them to the real sink once the record
// ends, when its sheet count is known: texts that show that count are fitted only then. Memory
// is bounded by the longest record, never by the run.
#pragma once
#include <cstddef>
#include <memory>
#include <utility>
#include <string>
#include <vector>
#include "PageEngine.h"

class NHOST_API TRecordHold : public TPageSink {
 public:
  // Stands in a deferred text for the record's sheet count.
  static constexpr const char* SheetsMark = "\x01";

  explicit TRecordHold(TPageSink& AOut) : FOut(AOut) {}  // not owned; must outlive the hold

  // Sheet ASheet of record ARecord (1-based) starts with the next BeginPage.
  void SetPageRecord(int ARecord, int ASheet) {
    FNextRecord = ARecord;
    FNextSheet = ASheet;
  }
  // The engine's way in for AElement's text: its name and font stay where the layout keeps them (it
  // outlives the hold) and the fitted lines are taken over, so holding a text copies next to nothing.
  void PlacedText(const TLayoutElement& AElement, const TTextRequest& ARequest, std::vector<TFittedLine>&& ALines);
  // A text whose SheetsMark becomes the record's sheet count when the pages are released.
  void DeferredText(const TLayoutElement& AElement, const TTextRequest& ARequest);
  // Everything held goes to the real sink, in order; each page is told its record and sheets.
  void Release();
  std::size_t PagesHeld() const { return FPages.size(); }

  // Marks and moves on the open page, for bands that must go on with the next sheet.
  std::size_t Mark() const;
  struct TOp;
  std::vector<TOp> TakeFrom(std::size_t AMark);
  // Adds the ops to the open page again, moved down by ADy millimetres.
  void PutBack(std::vector<TOp>&& AOps, double ADy);

  void BeginPage(int ANumber, double AWidth, double AHeight) override;
  void BeginBand(const char* AKind, int ASection, double AY, double AHeight) override;
  void Text(const std::string& AObject, const TTextRequest& ARequest, const std::vector<TFittedLine>& ALines) override;
  void Line(double AX1, double AY1, double AX2, double AY2, double AWidth) override;
  void Box(double AX, double AY, double AW, double AH, double AWidth, double AFill) override;
  void EndPage() override;
  TTextFitter& Fitter() override { return FOut.Fitter(); }

  enum class TOpKind : std::uint8_t { Band, Text, Deferred, Line, Box };
  struct TOp {
    TOpKind Kind = TOpKind::Line;
    const char* BandKind = nullptr;  // the engine's literals
    int Section = 0;
    // Band: y, height; line and box: their numbers; texts: the field's box.
    double A = 0, B = 0, C = 0, D = 0, E = 0, F = 0;
    const std::string* Object = nullptr;
    const TFontDef* Font = nullptr;
    TAlignment Alignment = TAlignment::Left;
    int MaxLines = 1;
    bool Grow = false;
    bool Label = false;
    int GrowLines = 0;
    std::string Text;
    std::vector<TFittedLine> Lines;
  };

 private:
  struct TPage {
    int Number = 0, Record = 0, Sheet = 0;
    double Width = 0, Height = 0;
    std::vector<TOp> Ops;
  };
  TPage& Open() { return FPages.back(); }
  void Hold(const std::string& AObject, const TFontDef& AFont, const TTextRequest& ARequest, TOp& AOp);
  TPageSink& FOut;
  std::vector<TPage> FPages;
  // Names and fonts of texts that came through the sink interface, kept until released.
  std::vector<std::unique_ptr<std::pair<std::string, TFontDef>>> FOwned;
  std::vector<std::vector<TOp>> FSpare;  // op lists of released pages, reused
  TTextRequest FRequest;                 // rebuilt for each text replayed
  int FNextRecord = 0, FNextSheet = 0;
};

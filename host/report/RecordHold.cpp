// The record hold. Ops keep what each sink call carried; a page is replayed call for call, so the
// real sink cannot tell a held page from one drawn at once.
#include "RecordHold.h"
#include <utility>

// Records drawing calls as ops on the last page of FPages and sends them to FOut when Release
// runs. BeginPage stamps each page with the record and sheet last given to SetPageRecord, so that
// call has to come first. The drawing methods write to the last page and need one to exist.
// TakeFrom and PutBack carry ops over to a later page. Release counts the pages of a record before
// replaying them, which is what lets deferred texts show the total.
void TRecordHold::BeginPage(int ANumber, double AWidth, double AHeight) {
  TPage Page;
  Page.Number = ANumber;
  Page.Record = FNextRecord;
  Page.Sheet = FNextSheet;
  Page.Width = AWidth;
  Page.Height = AHeight;
  // A spare list is empty but keeps its capacity, so a reused one seldom has to grow.
  if (!FSpare.empty()) {
    Page.Ops = std::move(FSpare.back());
    FSpare.pop_back();
  } else {
    Page.Ops.reserve(512);
  }
  FPages.push_back(std::move(Page));
}

void TRecordHold::BeginBand(const char* AKind, int ASection, double AY, double AHeight) {
  TOp& Op = Open().Ops.emplace_back();
  Op.Kind = TOpKind::Band;
  // Only the pointer is kept, so the string must stay valid until Release.
  Op.BandKind = AKind;
  Op.Section = ASection;
  Op.A = AY;
  Op.B = AHeight;
}

// Stores the addresses of the name and font, so both must outlive the op; the request's text is
// copied.
void TRecordHold::Hold(const std::string& AObject, const TFontDef& AFont, const TTextRequest& ARequest, TOp& AOp) {
  AOp.Object = &AObject;
  AOp.Font = &AFont;
  AOp.A = ARequest.X;
  AOp.B = ARequest.Y;
  AOp.C = ARequest.W;
  AOp.D = ARequest.H;
  AOp.Alignment = ARequest.Alignment;
  AOp.MaxLines = ARequest.MaxLines;
  AOp.Grow = ARequest.Grow;
  AOp.GrowLines = ARequest.GrowLines;
  AOp.Label = ARequest.Label;
  AOp.Text = ARequest.Text;
}

void TRecordHold::PlacedText(const TLayoutElement& AElement, const TTextRequest& ARequest,
                             std::vector<TFittedLine>&& ALines) {
  TOp& Op = Open().Ops.emplace_back();
  Op.Kind = TOpKind::Text;
  Hold(AElement.Name, AElement.Font, ARequest, Op);
  Op.Lines = std::move(ALines);
}

void TRecordHold::Text(const std::string& AObject, const TTextRequest& ARequest,
                       const std::vector<TFittedLine>& ALines) {
  // From outside the engine nothing says how long the name and the font live: keep copies.
  FOwned.push_back(std::make_unique<std::pair<std::string, TFontDef>>(AObject, ARequest.Font));
  TOp& Op = Open().Ops.emplace_back();
  Op.Kind = TOpKind::Text;
  // Each pair has its own allocation, so growth of FOwned leaves these addresses valid.
  Hold(FOwned.back()->first, FOwned.back()->second, ARequest, Op);
  Op.Lines = ALines;
}

void TRecordHold::DeferredText(const TLayoutElement& AElement, const TTextRequest& ARequest) {
  TOp& Op = Open().Ops.emplace_back();
  Op.Kind = TOpKind::Deferred;
  Hold(AElement.Name, AElement.Font, ARequest, Op);
}

void TRecordHold::Line(double AX1, double AY1, double AX2, double AY2, double AWidth) {
  TOp& Op = Open().Ops.emplace_back();
  Op.Kind = TOpKind::Line;
  Op.A = AX1;
  Op.B = AY1;
  Op.C = AX2;
  Op.D = AY2;
  Op.E = AWidth;
}

void TRecordHold::Box(double AX, double AY, double AW, double AH, double AWidth, double AFill) {
  TOp& Op = Open().Ops.emplace_back();
  Op.Kind = TOpKind::Box;
  Op.A = AX;
  Op.B = AY;
  Op.C = AW;
  Op.D = AH;
  Op.E = AWidth;
  Op.F = AFill;
}

// The page stays the last one, so its ops can still be taken or added to until the next BeginPage.
void TRecordHold::EndPage() {}

std::size_t TRecordHold::Mark() const { return FPages.empty() ? 0 : FPages.back().Ops.size(); }

// Needs an open page and a mark no larger than its op count: with 10 ops and mark 7, the last
// three move out. Put them back before Release, which frees the names and fonts that ops from Text
// point to.
std::vector<TRecordHold::TOp> TRecordHold::TakeFrom(std::size_t AMark) {
  std::vector<TOp>& Ops = FPages.back().Ops;
  std::vector<TOp> Taken(std::make_move_iterator(Ops.begin() + static_cast<std::ptrdiff_t>(AMark)),
                         std::make_move_iterator(Ops.end()));
  Ops.resize(AMark);
  return Taken;
}

void TRecordHold::PutBack(std::vector<TOp>&& AOps, double ADy) {
  std::vector<TOp>& Ops = FPages.back().Ops;
  for (TOp& Op : AOps) {
    switch (Op.Kind) {
      case TOpKind::Band: Op.A += ADy; break;
      case TOpKind::Text:
      case TOpKind::Deferred:
        Op.B += ADy;
        // Fitted lines hold page positions of their own, so they shift with the field; a deferred
        // text has none yet.
        for (TFittedLine& L : Op.Lines) L.Y += ADy;
        break;
      case TOpKind::Line:
        Op.B += ADy;
        Op.D += ADy;
        break;
      case TOpKind::Box: Op.B += ADy; break;
    }
    Ops.push_back(std::move(Op));
  }
}

void TRecordHold::Release() {
  // Records are consecutive, so the sheets of one record are a run of pages here.
  std::size_t First = 0;
  // Most texts come in the font of the one before: the request keeps it, with no copy of its name.
  const TFontDef* Font = nullptr;
  while (First < FPages.size()) {
    // Pages of records 4, 4, 5 give a run of two sheets, then a run of one.
    std::size_t End = First;
    while (End < FPages.size() && FPages[End].Record == FPages[First].Record) ++End;
    const int Sheets = static_cast<int>(End - First);
    const std::string Count = std::to_string(Sheets);
    for (std::size_t P = First; P < End; ++P) {
      TPage& Page = FPages[P];
      FOut.BeginPage(Page.Number, Page.Width, Page.Height);
      if (Page.Record > 0) FOut.PageRecord(Page.Record, Page.Sheet, Sheets);
      for (TOp& Op : Page.Ops) {
        switch (Op.Kind) {
          case TOpKind::Band: FOut.BeginBand(Op.BandKind, Op.Section, Op.A, Op.B); break;
          case TOpKind::Text:
          case TOpKind::Deferred: {
            TTextRequest& R = FRequest;
            R.Text.swap(Op.Text);
            R.X = Op.A;
            R.Y = Op.B;
            R.W = Op.C;
            R.H = Op.D;
            // Compares addresses, not contents; Font starts null in each Release because earlier
            // owned fonts are gone.
            if (Op.Font != Font) {
              R.Font = *Op.Font;
              Font = Op.Font;
            }
            R.Alignment = Op.Alignment;
            R.MaxLines = Op.MaxLines;
            R.Grow = Op.Grow;
            R.GrowLines = Op.GrowLines;
            R.Label = Op.Label;
            if (Op.Kind == TOpKind::Text) {
              FOut.TakeText(*Op.Object, R, std::move(Op.Lines));
            } else {
              // Count holds only digits, so no replacement adds a new mark and the loop ends.
              for (std::size_t At; (At = R.Text.find(SheetsMark)) != std::string::npos;) R.Text.replace(At, 1, Count);
              FOut.TakeText(*Op.Object, R, FOut.Fitter().Fit(R));
            }
            break;
          }
          case TOpKind::Line: FOut.Line(Op.A, Op.B, Op.C, Op.D, Op.E); break;
          case TOpKind::Box: FOut.Box(Op.A, Op.B, Op.C, Op.D, Op.E, Op.F); break;
        }
      }
      FOut.EndPage();
      // Drawn: the page's ops go now, not with the record; a few lists are kept for the next pages.
      Page.Ops.clear();
      if (FSpare.size() < 4) FSpare.push_back(std::move(Page.Ops));
      // Frees the storage of a list that was not kept as a spare.
      std::vector<TOp>().swap(Page.Ops);
    }
    First = End;
  }
  // Ops point into FOwned, so it is emptied only after the last replay.
  FPages.clear();
  FOwned.clear();
}

// The record hold. Ops keep what each sink call carried; a page is replayed call for call, so the
// real sink cannot tell a held page from one drawn at once.
#include "RecordHold.h"
#include <utility>

namespace {
void Shift(TTextRequest& ARequest, std::vector<TFittedLine>& ALines, double ADy) {
  ARequest.Y += ADy;
  for (TFittedLine& L : ALines) L.Y += ADy;
}
}  // namespace

void TRecordHold::BeginPage(int ANumber, double AWidth, double AHeight) {
  TPage Page;
  Page.Number = ANumber;
  Page.Record = FNextRecord;
  Page.Sheet = FNextSheet;
  Page.Width = AWidth;
  Page.Height = AHeight;
  Page.Ops.reserve(512);
  FPages.push_back(std::move(Page));
}

void TRecordHold::BeginBand(const char* AKind, int ASection, double AY, double AHeight) {
  TOp Op;
  Op.Kind = TOpKind::Band;
  Op.BandKind = AKind;
  Op.Section = ASection;
  Op.A = AY;
  Op.B = AHeight;
  FPages.back().Ops.push_back(std::move(Op));
}

void TRecordHold::Text(const std::string& AObject, const TTextRequest& ARequest, const std::vector<TFittedLine>& ALines) {
  TOp Op;
  Op.Kind = TOpKind::Text;
  Op.Object = AObject;
  Op.Request = ARequest;
  Op.Lines = ALines;
  FPages.back().Ops.push_back(std::move(Op));
}

void TRecordHold::DeferredText(const std::string& AObject, const TTextRequest& ARequest) {
  TOp Op;
  Op.Kind = TOpKind::Deferred;
  Op.Object = AObject;
  Op.Request = ARequest;
  FPages.back().Ops.push_back(std::move(Op));
}

void TRecordHold::Line(double AX1, double AY1, double AX2, double AY2, double AWidth) {
  TOp Op;
  Op.Kind = TOpKind::Line;
  Op.A = AX1;
  Op.B = AY1;
  Op.C = AX2;
  Op.D = AY2;
  Op.E = AWidth;
  FPages.back().Ops.push_back(std::move(Op));
}

void TRecordHold::Box(double AX, double AY, double AW, double AH, double AWidth, double AFill) {
  TOp Op;
  Op.Kind = TOpKind::Box;
  Op.A = AX;
  Op.B = AY;
  Op.C = AW;
  Op.D = AH;
  Op.E = AWidth;
  Op.F = AFill;
  FPages.back().Ops.push_back(std::move(Op));
}

void TRecordHold::EndPage() {}

std::size_t TRecordHold::Mark() const { return FPages.empty() ? 0 : FPages.back().Ops.size(); }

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
      case TOpKind::Deferred: Shift(Op.Request, Op.Lines, ADy); break;
      case TOpKind::Line: Op.B += ADy; Op.D += ADy; break;
      case TOpKind::Box: Op.B += ADy; break;
    }
    Ops.push_back(std::move(Op));
  }
}

void TRecordHold::Release() {
  // Records are consecutive, so the sheets of one record are a run of pages here.
  std::size_t First = 0;
  while (First < FPages.size()) {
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
          case TOpKind::Text: FOut.Text(Op.Object, Op.Request, Op.Lines); break;
          case TOpKind::Deferred: {
            for (std::size_t At; (At = Op.Request.Text.find(SheetsMark)) != std::string::npos;) {
              Op.Request.Text.replace(At, 1, Count);
            }
            FOut.Text(Op.Object, Op.Request, FOut.Fitter().Fit(Op.Request));
            break;
          }
          case TOpKind::Line: FOut.Line(Op.A, Op.B, Op.C, Op.D, Op.E); break;
          case TOpKind::Box: FOut.Box(Op.A, Op.B, Op.C, Op.D, Op.E, Op.F); break;
        }
      }
      FOut.EndPage();
      // Drawn: its memory goes now, not with the record.
      std::vector<TOp>().swap(Page.Ops);
    }
    First = End;
  }
  FPages.clear();
}

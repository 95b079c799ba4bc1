// Pagination. A page is opened only when a band is about to be placed on it, so a page end after
// the last band of a run, or two page ends in a row, never leave an empty page, and the header
// shows the row that is current when the page's first band is placed. A band is resolved and
// measured before it is placed: its height, grown by its wrapped texts, decides where it goes.
#include "PageEngine.h"
#include <algorithm>
#include <cmath>
#include "../db/DB.h"
#include "RecordHold.h"
#include "../rtl/Warning.h"

TPageSink::~TPageSink() = default;
void TPageSink::PageRecord(int, int, int) {}
void TPageSink::TakeText(const std::string& AObject, const TTextRequest& ARequest, std::vector<TFittedLine>&& ALines) {
  Text(AObject, ARequest, ALines);
}

namespace {
// Heights add up in floating point; layout coordinates are given to a tenth of a millimetre.
constexpr double Tolerance = 1e-6;
constexpr double EdgeTolerance = 0.01;

bool Blank(const std::string& AText) { return AText.find_first_not_of(" \t") == std::string::npos; }

// An amount, a date or a code: digits and what separates them. Cut to fit, such a text reads as
// another value ("1.000.000…" for a billion), where words cut with the ellipsis still read as
// what they are.
bool NumberText(const std::string& AText) {
  bool Digit = false;
  for (const char C : AText) {
    if (C >= '0' && C <= '9') {
      Digit = true;
    } else if (std::string_view(" .,-+/:%$R()").find(C) == std::string_view::npos) {
      return false;
    }
  }
  return Digit;
}
}  // namespace

TLayoutPageEngine::TLayoutPageEngine(const TLayout& ALayout, TPageSink& ASink)
    : FLayout(ALayout), FHold(std::make_unique<TRecordHold>(ASink)), FPrintDate(Date()) {}

TLayoutPageEngine::~TLayoutPageEngine() = default;

double TLayoutPageEngine::SpaceLeft() const {
  if (!FPageOpen || (FPageEndPending && FBandsOnPage > 0)) return FLayout.BodyHeight();
  return FLayout.BodyBottom() - FCursor;
}

double TLayoutPageEngine::BandHeight(int ASection, const TnrwReport* AReport) {
  const TLayoutBand* Band = FLayout.FindSection(ASection);
  if (Band == nullptr) {
    throw Exception("A seção " + std::to_string(ASection) + " não existe no layout \"" + FLayout.Name + "\"");
  }
  if (!Band->HasWrap || AReport == nullptr) return Band->Height;
  Resolve(*Band, AReport, FScratch);
  Grow(FScratch);
  return FScratch.Height;
}

bool TLayoutPageEngine::CanPrintSection(const std::vector<int>& ASections) {
  if (ASections.empty()) return true;
  double Need = BandHeight(ASections[0], FReport);
  if (ASections.size() > 1 && ASections[1] > 0) {
    const TLayoutBand* Detail = FLayout.NextOf(ASections[0]);
    if (Detail != nullptr) Need += Detail->Height * ASections[1];
  }
  return Need <= SpaceLeft() + Tolerance;
}

void TLayoutPageEngine::SetPageEnd() { FPageEndPending = true; }

bool TLayoutPageEngine::StartsGroup(const TLayoutBand& ABand, const TnrwReport& AReport) const {
  const TnpqParamItem* Item = AReport.GetParams().ParamUnCheck(ABand.GroupBy);
  return Item == nullptr || !Blank(Item->GetAsString());
}

void TLayoutPageEngine::PrintSection(int ASection, const TnrwReport& AReport) {
  const TLayoutBand* Band = FLayout.FindSection(ASection);
  if (Band == nullptr) {
    throw Exception("A seção " + std::to_string(ASection) + " não existe no layout \"" + FLayout.Name + "\"");
  }
  const bool OpensRecord = FLayout.RecordSection != 0 && ASection == FLayout.RecordSection;
  // A record starts a sheet of its own, so no sheet ever carries two employees' identities.
  if (FPageOpen && FBandsOnPage > 0 && (FPageEndPending || OpensRecord)) FinishPage();
  FPageEndPending = false;
  if (OpensRecord) {
    ++FRecord;
    FSheet = 0;
    FHeading = 0;
  }
  FReport = &AReport;
  TPlaced& Placed = FScratch;
  Resolve(*Band, &AReport, Placed);
  Grow(Placed);

  const bool IsDetail = FHeading != 0 && FLayout.NextOf(FHeading) == Band;
  const bool InGroup = !Band->GroupBy.empty() && FGroupStart >= 0 && FMarks[FGroupStart].Section == ASection &&
                       !StartsGroup(*Band, AReport);
  // A band taller than a whole page body is placed anyway, on a page of its own.
  if (FPageOpen && FBandsOnPage > 0 && FCursor + Placed.Height > FLayout.BodyBottom() + Tolerance) {
    std::vector<TRecordHold::TOp> Moved;
    std::vector<TMark> MovedMarks;
    double MovedHeight = 0;
    bool HeadingMoved = false;
    // What goes on to the next sheet with the band: the rest of its group, with the heading when
    // the heading stands right above the group; or a heading left alone at the foot of the sheet.
    // Nothing moves when nothing else stands before it here (it would fit on no sheet then).
    int From = -1;
    if (InGroup) {
      From = FGroupStart;
    } else if (IsDetail && !FMarks.empty() && FMarks.back().Section == FHeading && !FMarks.back().Repeat) {
      From = static_cast<int>(FMarks.size());
    }
    if (From >= 0) {
      if (From > 0 && FMarks[From - 1].Section == FHeading && !FMarks[From - 1].Repeat) --From;
      bool OthersBefore = false;
      for (int I = 0; I < From; ++I) OthersBefore = OthersBefore || !FMarks[I].Repeat;
      if (OthersBefore) {
        HeadingMoved = InGroup ? From < FGroupStart : true;
        Moved = FHold->TakeFrom(FMarks[From].Op);
        MovedMarks.assign(FMarks.begin() + From, FMarks.end());
        MovedHeight = FCursor - FMarks[From].Y;
        FMarks.resize(static_cast<std::size_t>(From));
        FBandsOnPage = From;
      }
    }
    FinishPage();
    StartPage(&AReport);
    if (IsDetail && !HeadingMoved) {
      FMarks.push_back({FHeading, FHold->Mark(), FCursor, true});
      Draw(FHeadingPlaced, "section", FCursor, true);
      FCursor += FHeadingPlaced.Height;
      ++FBandsOnPage;
    }
    if (!MovedMarks.empty()) {
      const double Dy = FCursor - MovedMarks.front().Y;
      const std::size_t OpBase = FHold->Mark();
      const std::size_t OldBase = MovedMarks.front().Op;
      FHold->PutBack(std::move(Moved), Dy);
      for (TMark M : MovedMarks) {
        M.Op = M.Op - OldBase + OpBase;
        M.Y += Dy;
        FMarks.push_back(M);
        ++FBandsOnPage;
      }
      if (InGroup) FGroupStart = static_cast<int>(FMarks.size() - (MovedMarks.size() - (HeadingMoved ? 1 : 0)));
      FCursor += MovedHeight;
    }
  }
  if (!FPageOpen) StartPage(&AReport);

  if (!InGroup) FGroupStart = Band->GroupBy.empty() ? -1 : static_cast<int>(FMarks.size());
  FMarks.push_back({ASection, FHold->Mark(), FCursor, false});
  Draw(Placed, "section", FCursor, false);
  FCursor += Placed.Height;
  ++FBandsOnPage;

  if (Band->Next != 0) {
    FHeading = ASection;
    std::swap(FHeadingPlaced, FScratch);
  } else if (!IsDetail) {
    FHeading = 0;
  }
}

void TLayoutPageEngine::Finish(const TnrwReport* AReport) {
  if (AReport != nullptr) FReport = AReport;
  if (FPageNumber == 0 && !FPageOpen) StartPage(AReport);
  if (FPageOpen) FinishPage();
  FPageEndPending = false;
  FHold->Release();
}

void TLayoutPageEngine::StartPage(const TnrwReport* AReport) {
  // The sheets held so far belong to a record that has ended (or, without records, to no record).
  if (FLayout.RecordSection == 0 || (FSheet == 0 && FHold->PagesHeld() > 0)) FHold->Release();
  ++FPageNumber;
  ++FSheet;
  FPageOpen = true;
  FBandsOnPage = 0;
  FMarks.clear();
  FGroupStart = -1;
  if (AReport != nullptr) FReport = AReport;
  FHold->SetPageRecord(FLayout.RecordSection != 0 ? FRecord : 0, FSheet);
  FHold->BeginPage(FPageNumber, FLayout.PageWidth, FLayout.PageHeight);
  PlaceBand(FLayout.PageHeader, "pageHeader", FLayout.MarginTop, AReport);
  FCursor = FLayout.BodyTop();
}

void TLayoutPageEngine::FinishPage() {
  // The footer shows the values of the moment the page is closed.
  PlaceBand(FLayout.PageFooter, "pageFooter", FLayout.BodyBottom(), FReport);
  FHold->EndPage();
  FPageOpen = false;
  FBandsOnPage = 0;
  FMarks.clear();
  FGroupStart = -1;
}

bool TLayoutPageEngine::Shows(const TLayoutElement& AElement) const {
  switch (AElement.ShowOn) {
    case TShowOn::Always: return true;
    // The sheet that opens a record is its first; pages before any record count as first too.
    case TShowOn::First: return FSheet <= 1;
    case TShowOn::Continuation: return FSheet > 1;
  }
  return true;
}

std::string TLayoutPageEngine::FieldText(const TLayoutElement& AElement, const TnrwReport* AReport) const {
  std::string Text;
  switch (AElement.Source) {
    case TFieldSource::None: break;
    case TFieldSource::PageNumber: Text = std::to_string(FPageNumber); break;
    case TFieldSource::PrintDate: Text = FormatDateTime("dd/mm/yyyy", FPrintDate); break;
    case TFieldSource::RecordSheet:
      // Without records there is no count to give: the sheet of the run.
      Text = FLayout.RecordSection != 0 ? std::to_string(FSheet) + " de " + TRecordHold::SheetsMark
                                        : std::to_string(FPageNumber);
      break;
    case TFieldSource::Param:
      if (AReport != nullptr) {
        if (const TnpqParamItem* Item = AReport->GetParams().ParamUnCheck(AElement.SourceName))
          Text = Item->GetAsString();
      }
      break;
    case TFieldSource::DataField: {
      TDataSet* Data = AReport != nullptr ? AReport->DataSet() : nullptr;
      if (Data != nullptr && Data->Active() && !Data->Eof()) {
        TField& Field = Data->FieldByName(AElement.SourceName);
        if (!AElement.Format.empty() && !Field.IsNull() &&
            (Field.DataType() == TFieldType::ftFloat || Field.DataType() == TFieldType::ftInteger)) {
          Text = FormatFloat(AElement.Format, Field.AsFloat());
        } else if (!AElement.Format.empty() && Field.IsDateTimeField() && !Field.IsNull()) {
          Text = FormatDateTime(AElement.Format, Field.AsDateTime());
        } else {
          Text = Field.AsString();
        }
      }
      break;
    }
  }
  if (!Text.empty()) Text = AElement.Caption + Text + AElement.Suffix;
  return Text;
}

void TLayoutPageEngine::Resolve(const TLayoutBand& ABand, const TnrwReport* AReport, TPlaced& AOut) {
  const std::size_t N = ABand.Elements.size();
  AOut.Band = &ABand;
  AOut.Texts.resize(N);
  AOut.Alignments.resize(N);
  AOut.Y.resize(N);
  AOut.H.resize(N);
  AOut.Height = ABand.Height;
  for (std::size_t I = 0; I < N; ++I) {
    const TLayoutElement& E = ABand.Elements[I];
    AOut.Y[I] = E.Y;
    AOut.H[I] = E.H;
    std::string& Text = AOut.Texts[I];
    Text.clear();
    if (E.Kind != TElementKind::Label && E.Kind != TElementKind::Field) continue;
    AOut.Alignments[I] = E.Alignment;
    if (!Shows(E)) continue;
    if (E.Kind == TElementKind::Label) {
      Text = E.Caption;
      if (AReport != nullptr && !E.Name.empty()) {
        if (auto Caption = AReport->ObjCaption(E.Name)) Text = *Caption;
      }
    } else {
      Text = FieldText(E, AReport);
    }
    if (AReport != nullptr && !E.Name.empty()) {
      if (auto Align = AReport->ObjProperty(E.Name, "Alignment")) {
        // An alignment the layout does not know leaves the layout's own: a cosmetic property
        // must not stop a print run.
        TryParseAlignment(*Align, AOut.Alignments[I]);
      }
    }
  }
}

int TLayoutPageEngine::GrowLines(const TFontDef& AFont) {
  const double LineH = FHold->Fitter().LineHeight(AFont);
  return LineH > 0 ? std::max(1, static_cast<int>(FLayout.BodyHeight() / LineH)) : 1;
}

void TLayoutPageEngine::Grow(TPlaced& APlaced) {
  const TLayoutBand& Band = *APlaced.Band;
  if (!Band.HasWrap) return;
  // Each wrapped text that needs more than its field pushes down what starts at or below the
  // field's bottom edge and stretches what spans that edge; fields sharing an edge (one row of the
  // grid) push by the most any of them needs.
  std::vector<TEdge>& Edges = FEdges;
  Edges.clear();
  TTextFitter& Fitter = FHold->Fitter();
  TTextRequest& Request = FMeasure;
  for (std::size_t I = 0; I < Band.Elements.size(); ++I) {
    const TLayoutElement& E = Band.Elements[I];
    if (!E.Wrap || APlaced.Texts[I].empty()) continue;
    Request.Text = APlaced.Texts[I];
    Request.W = E.W;
    Request.H = E.H;
    Request.Font = E.Font;
    Request.Grow = true;
    Request.GrowLines = GrowLines(E.Font);
    std::size_t Pieces = 0;
    Fitter.Fit(Request, &Pieces);
    const double Need = static_cast<double>(Pieces) * Fitter.LineHeight(E.Font);
    if (Need <= E.H + Tolerance) continue;
    APlaced.H[I] = Need;
    const double Bottom = E.Y + E.H;
    auto Same = std::find_if(Edges.begin(), Edges.end(),
                             [&](const TEdge& X) { return std::fabs(X.At - Bottom) < EdgeTolerance; });
    if (Same == Edges.end()) {
      Edges.push_back({Bottom, Need - E.H});
    } else {
      Same->By = std::max(Same->By, Need - E.H);
    }
  }
  if (Edges.empty()) return;
  auto Shift = [&](double AY) {
    double By = 0;
    for (const TEdge& X : Edges) {
      if (X.At <= AY + EdgeTolerance) By += X.By;
    }
    return By;
  };
  for (std::size_t I = 0; I < Band.Elements.size(); ++I) {
    const TLayoutElement& E = Band.Elements[I];
    const double Top = E.Y + Shift(E.Y);
    switch (E.Kind) {
      case TElementKind::Box:
      case TElementKind::Line: {
        // A line's H is its vertical extent, which may point up.
        const double Y2 = E.Y + E.H;
        APlaced.Y[I] = Top;
        APlaced.H[I] = Y2 + Shift(Y2) - Top;
        break;
      }
      case TElementKind::Label:
      case TElementKind::Field:
        // Only a wrapped text takes a grown height (its own): its neighbours keep their place in the row.
        APlaced.Y[I] = Top;
        break;
    }
  }
  APlaced.Height = Band.Height + Shift(Band.Height);
}

void TLayoutPageEngine::Draw(const TPlaced& APlaced, const char* AKind, double AY, bool AContinued) {
  const TLayoutBand& Band = *APlaced.Band;
  FHold->BeginBand(AKind, Band.Section, AY, APlaced.Height);
  const double Left = FLayout.MarginLeft;
  TTextFitter& Fitter = FHold->Fitter();
  TTextRequest& Request = FDraw;
  for (std::size_t I = 0; I < Band.Elements.size(); ++I) {
    const TLayoutElement& E = Band.Elements[I];
    const double Y = AY + APlaced.Y[I];
    switch (E.Kind) {
      case TElementKind::Line:
        if (Shows(E)) FHold->Line(Left + E.X, Y, Left + E.X + E.W, Y + APlaced.H[I], E.LineWidth);
        break;
      case TElementKind::Box: FHold->Box(Left + E.X, Y, E.W, APlaced.H[I], E.LineWidth, E.Fill); break;
      case TElementKind::Label:
      case TElementKind::Field: {
        Request.X = Left + E.X;
        Request.Y = Y;
        Request.W = E.W;
        Request.H = APlaced.H[I];
        Request.Font = E.Font;
        Request.Alignment = APlaced.Alignments[I];
        Request.MaxLines = E.MaxLines;
        Request.Grow = E.Wrap;
        Request.GrowLines = GrowLines(E.Font);
        Request.Label = E.Kind == TElementKind::Label;
        Request.Text.assign(APlaced.Texts[I]);
        if (AContinued && !E.ContinuedSuffix.empty()) Request.Text += E.ContinuedSuffix;
        if (E.Source == TFieldSource::RecordSheet && FLayout.RecordSection != 0) {
          FHold->DeferredText(E, Request);
        } else {
          std::vector<TFittedLine> Lines = Fitter.Fit(Request);
          if (E.Kind == TElementKind::Field && !Lines.empty() && Lines.back().Cut && NumberText(Request.Text)) {
            Warn("valor cortado para caber no campo " + (E.SourceName.empty() ? E.Name : E.SourceName) + " (seção " +
                 std::to_string(Band.Section) + ", ficha " + std::to_string(FRecord) +
                 "): " + QuoteIdent(Request.Text) + " impresso como " + QuoteIdent(Lines.back().Text));
          }
          FHold->PlacedText(E, Request, std::move(Lines));
        }
        break;
      }
    }
  }
}

void TLayoutPageEngine::PlaceBand(const TLayoutBand& ABand, const char* AKind, double AY, const TnrwReport* AReport) {
  Resolve(ABand, AReport, FFixed);
  Grow(FFixed);
  Draw(FFixed, AKind, AY, false);
}

// Pagination. A page is opened only when a band is about to be placed on it, so a page end after
// the last band of a run, or two page ends in a row, never leave an empty page, and the header
// shows the row that is current when the page's first band is placed.
#include "PageEngine.h"
#include "../db/DB.h"

TPageSink::~TPageSink() = default;

TLayoutPageEngine::TLayoutPageEngine(const TLayout& ALayout, TPageSink& ASink)
    : FLayout(ALayout), FSink(ASink), FPrintDate(Date()) {}

TLayoutPageEngine::~TLayoutPageEngine() = default;

double TLayoutPageEngine::SpaceLeft() const {
  if (!FPageOpen || (FPageEndPending && FBandsOnPage > 0)) return FLayout.BodyHeight();
  return FLayout.BodyBottom() - FCursor;
}

bool TLayoutPageEngine::CanPrintSection(const std::vector<int>& ASections) {
  if (ASections.empty()) return true;
  const TLayoutBand* Heading = FLayout.FindSection(ASections[0]);
  if (Heading == nullptr) {
    throw Exception("A seção " + std::to_string(ASections[0]) + " não existe no layout \"" + FLayout.Name + "\"");
  }
  double Need = Heading->Height;
  if (ASections.size() > 1 && ASections[1] > 0) {
    const TLayoutBand* Detail = FLayout.NextOf(ASections[0]);
    if (Detail != nullptr) Need += Detail->Height * ASections[1];
  }
  // A tiny tolerance: heights add up in floating point.
  return Need <= SpaceLeft() + 1e-6;
}

void TLayoutPageEngine::SetPageEnd() { FPageEndPending = true; }

void TLayoutPageEngine::PrintSection(int ASection, const TnrwReport& AReport) {
  const TLayoutBand* Band = FLayout.FindSection(ASection);
  if (Band == nullptr) {
    throw Exception("A seção " + std::to_string(ASection) + " não existe no layout \"" + FLayout.Name + "\"");
  }
  if (FPageOpen && FPageEndPending && FBandsOnPage > 0) FinishPage();
  FPageEndPending = false;
  // A band taller than a whole page body is placed anyway, on a page of its own.
  if (FPageOpen && FBandsOnPage > 0 && FCursor + Band->Height > FLayout.BodyBottom() + 1e-6) FinishPage();
  if (!FPageOpen) StartPage(&AReport);
  FReport = &AReport;
  PlaceBand(*Band, "section", FCursor, &AReport);
  FCursor += Band->Height;
  ++FBandsOnPage;
}

void TLayoutPageEngine::Finish(const TnrwReport* AReport) {
  if (AReport != nullptr) FReport = AReport;
  if (FPageNumber == 0 && !FPageOpen) StartPage(AReport);
  if (FPageOpen) FinishPage();
  FPageEndPending = false;
}

void TLayoutPageEngine::StartPage(const TnrwReport* AReport) {
  ++FPageNumber;
  FPageOpen = true;
  FBandsOnPage = 0;
  if (AReport != nullptr) FReport = AReport;
  FSink.BeginPage(FPageNumber, FLayout.PageWidth, FLayout.PageHeight);
  PlaceBand(FLayout.PageHeader, "pageHeader", FLayout.MarginTop, AReport);
  FCursor = FLayout.BodyTop();
}

void TLayoutPageEngine::FinishPage() {
  // The footer shows the values of the moment the page is closed.
  PlaceBand(FLayout.PageFooter, "pageFooter", FLayout.BodyBottom(), FReport);
  FSink.EndPage();
  FPageOpen = false;
  FBandsOnPage = 0;
}

std::string TLayoutPageEngine::FieldText(const TLayoutElement& AElement, const TnrwReport* AReport) const {
  std::string Text;
  switch (AElement.Source) {
    case TFieldSource::None: break;
    case TFieldSource::PageNumber: Text = std::to_string(FPageNumber); break;
    case TFieldSource::PrintDate: Text = FormatDateTime("dd/mm/yyyy", FPrintDate); break;
    case TFieldSource::Param:
      if (AReport != nullptr) {
        if (const TnpqParamItem* Item = AReport->GetParams().ParamUnCheck(AElement.SourceName)) Text = Item->GetAsString();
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

void TLayoutPageEngine::PlaceBand(const TLayoutBand& ABand, const char* AKind, double AY, const TnrwReport* AReport) {
  FSink.BeginBand(AKind, ABand.Section, AY, ABand.Height);
  const double Left = FLayout.MarginLeft;
  for (const TLayoutElement& E : ABand.Elements) {
    switch (E.Kind) {
      case TElementKind::Line:
        FSink.Line(Left + E.X, AY + E.Y, Left + E.X + E.W, AY + E.Y + E.H, E.LineWidth);
        break;
      case TElementKind::Box:
        FSink.Box(Left + E.X, AY + E.Y, E.W, E.H, E.LineWidth, E.Fill);
        break;
      case TElementKind::Label:
      case TElementKind::Field: {
        TTextRequest Request;
        Request.X = Left + E.X;
        Request.Y = AY + E.Y;
        Request.W = E.W;
        Request.H = E.H;
        Request.Font = E.Font;
        Request.Alignment = E.Alignment;
        Request.MaxLines = E.MaxLines;
        if (E.Kind == TElementKind::Label) {
          Request.Text = E.Caption;
          if (AReport != nullptr && !E.Name.empty()) {
            if (auto Caption = AReport->ObjCaption(E.Name)) Request.Text = *Caption;
          }
        } else {
          Request.Text = FieldText(E, AReport);
        }
        if (AReport != nullptr && !E.Name.empty()) {
          if (auto Align = AReport->ObjProperty(E.Name, "Alignment")) {
            // An alignment the layout does not know leaves the layout's own: a cosmetic property
            // must not stop a print run.
            TryParseAlignment(*Align, Request.Alignment);
          }
        }
        FSink.Text(E.Name, Request, FSink.Fitter().Fit(Request));
        break;
      }
    }
  }
}

// A page model for behaviour tests: a page holds a fixed number of bands, whatever they are, so
// a test can fill a page to the band and watch the record's page-fit questions and page ends
// without the layout's geometry.
#pragma once
#include <vector>
#include "host/report/Report.h"

class TSimplePageEngine : public TPageEngine {
 public:
  static constexpr int Capacity = 40;

  void PrintSection(int, const TnrwReport&) override {
    if (FPageEndPending || FBandsOnPage >= Capacity) {
      if (FBandsOnPage > 0) ++FPage;
      FBandsOnPage = 0;
      FPageEndPending = false;
    }
    ++FBandsOnPage;
  }
  // The heading and the bands after it must fit in what is left of the page.
  bool CanPrintSection(const std::vector<int>& ASections) override {
    int Bands = 1;
    if (ASections.size() > 1) Bands += ASections[1];
    return FPageEndPending || FBandsOnPage + Bands <= Capacity;
  }
  void SetPageEnd() override { FPageEndPending = true; }

  int PageCount() const { return FPage; }

 private:
  int FPage = 1;
  int FBandsOnPage = 0;
  bool FPageEndPending = false;
};

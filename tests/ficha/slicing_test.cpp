// How a split run cuts its selection: the slices' sizes, a cut never inside a key, the runs that
// stay in one process, never more processes than records, and the records a stop left out.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "ficha/split/Slicing.h"

namespace {

// N records, each its own key (1 to N).
std::vector<TKey> Distinct(int AN) {
  std::vector<TKey> Keys;
  for (int I = 1; I <= AN; ++I) Keys.push_back({Variant(I)});
  return Keys;
}

std::vector<int> Sizes(const std::vector<int>& ABounds) {
  std::vector<int> S;
  for (std::size_t I = 1; I < ABounds.size(); ++I) S.push_back(ABounds[I] - ABounds[I - 1]);
  return S;
}

TEST(Slicing, EachSliceIsA2KthOfTheRestButNoLessThanASixteenthOfAnEqualShare) {
  struct TCase {
    int Records, Processes, Least;
    std::vector<int> Sizes;
  };
  const TCase Cases[] = {
      // A 4th of the rest until a 32nd of the whole (4 records) is more.
      {100, 2, 1, {25, 19, 14, 11, 8, 6, 5, 4, 4, 4}},
      // An 8th of 10 is 2, then a single record at a time.
      {10, 4, 1, {2, 1, 1, 1, 1, 1, 1, 1, 1}},
      // 1,600 on two: the share's sixteenth is 50, the tail's slices that and no less.
      {1600, 2, 1, {400, 300, 225, 169, 127, 95, 71, 54, 50, 50, 50, 9}},
      // A default run's least slice: 1,000 records in 5 of 200.
      {1000, 4, 200, {200, 200, 200, 200, 200}},
      // A tail shorter than the least goes with the slice before it.
      {500, 2, 200, {200, 300}},
      {300, 4, 200, {300}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::to_string(C.Records) + " fichas, " + std::to_string(C.Processes) + " processos");
    const std::vector<int> Bounds = Cuts(Distinct(C.Records), C.Processes, C.Least);
    EXPECT_EQ(Bounds.front(), 0);
    EXPECT_EQ(Bounds.back(), C.Records);
    EXPECT_EQ(Sizes(Bounds), C.Sizes);
  }
}

TEST(Slicing, ACutNeverFallsBetweenRowsOfOneKey) {
  std::vector<TKey> Keys;
  for (int K : {1, 1, 1, 2, 2, 3}) Keys.push_back({Variant(K), Variant("x")});
  EXPECT_EQ(Cuts(Keys, 2, 1), (std::vector<int>{0, 3, 5, 6}));
  // Keys differ in their last column or by kind, not by text alone.
  const std::vector<TKey> Mixed{{Variant(1), Variant("a")}, {Variant(1), Variant("b")}, {Variant("1"), Variant("b")}};
  EXPECT_EQ(Cuts(Mixed, 2, 1), (std::vector<int>{0, 1, 2, 3}));
  const std::vector<TKey> One(100, TKey{Variant(7)});
  EXPECT_EQ(Cuts(One, 4, 1), (std::vector<int>{0, 100}));
}

TEST(Slicing, ARunIsSplitOnlyWhereItPaysAndNeverOverMoreProcessesThanRecords) {
  struct TCase {
    const char* Why;
    int Records;
    bool Divisible;
    int Requested, Wanted;
    int Slices, Processes;  // 0 slices: one process
  };
  const TCase Cases[] = {
      {"default below the break-even", KBreakEven - 1, true, 0, 8, 0, 0},
      {"default, no slice under 200 records", 399, true, 0, 8, 0, 0},
      {"default, two slices of 200", 400, true, 0, 8, 2, 2},
      {"default, 1,000 records in 5 slices", 1000, true, 0, 4, 5, 4},
      {"default, fewer slices than cores", 1000, true, 0, 16, 5, 5},
      {"--processos below the break-even", 10, true, 3, 3, 8, 3},
      {"--processos over the records", 3, true, 8, 8, 3, 3},
      {"two records", 2, true, 4, 4, 2, 2},
      {"one record", 1, true, 4, 4, 0, 0},
      {"no records", 0, true, 4, 4, 0, 0},
      {"an order that cannot be cut", 1000, false, 4, 4, 0, 0},
      {"one process wanted", 1000, true, 1, 1, 0, 0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Why);
    const std::vector<int> Bounds = SliceBounds(Distinct(C.Records), C.Divisible, C.Requested, C.Wanted);
    const int Slices = Bounds.empty() ? 0 : static_cast<int>(Bounds.size()) - 1;
    EXPECT_EQ(Slices, C.Slices);
    if (Slices == 0) continue;
    EXPECT_EQ(Bounds.back(), C.Records);
    EXPECT_EQ(ProcessCount(C.Wanted, static_cast<std::size_t>(Slices)), C.Processes);
    EXPECT_LE(C.Processes, C.Records);
    if (C.Requested == 0) {
      for (int Size : Sizes(Bounds)) EXPECT_GE(Size, KLeastSlice);
    }
  }
  // Rows of one key cannot be cut: one process.
  EXPECT_TRUE(SliceBounds(std::vector<TKey>(500, TKey{Variant(7)}), true, 4, 4).empty());
}

TEST(Slicing, AStopNamesTheRecordsLeftOutByTheirPlaceAndKey) {
  std::vector<TKey> Keys;
  for (int I = 1; I <= 10; ++I) Keys.push_back({Variant(I), Variant("F" + std::to_string(I))});
  struct TCase {
    std::vector<TSliceDone> Slices;
    std::string Missing;
  };
  const TCase Cases[] = {
      {{{0, 4, 4}, {4, 7, 1}, {7, 10, 0}}, "6 a 10 (6, F6) a (10, F10)"},
      {{{0, 3, 1}, {3, 6, 3}, {6, 9, 3}, {9, 10, 0}}, "2 a 3 (2, F2) a (3, F3); 10 (10, F10)"},
      {{{0, 5, 0}, {5, 10, 5}}, "1 a 5 (1, F1) a (5, F5)"},
      {{{0, 5, 5}, {5, 10, 5}}, ""},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Missing);
    EXPECT_EQ(MissingRecords(Keys, C.Slices), C.Missing);
  }
}

}  // namespace

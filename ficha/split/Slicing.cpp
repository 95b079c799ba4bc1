#include "ficha/split/Slicing.h"
#include <algorithm>

std::string KeyText(const TKey& AKey) {
  std::string S = "(";
  for (std::size_t I = 0; I < AKey.size(); ++I) S += (I ? ", " : "") + AKey[I].AsString();
  return S + ")";
}

bool SameKey(const TKey& A, const TKey& B) {
  for (std::size_t I = 0; I < A.size(); ++I)
    if (A[I].Kind() != B[I].Kind() || A[I].AsString() != B[I].AsString()) return false;
  return true;
}

// More slices than processes, and a free process takes the next one. The first slices are short
// enough that a process on a slow core still ends its first one in time, the last ones short
// enough that the processes end close together and the last part the join copies is small, and
// there are few enough (about 6 K) that what each one pays on its own (its statements, and
// reading past the set-up rows of the records before it) costs little. Equal pages per slice would
// not do it: the demo's slices of equal records came within 6% of equal pages, while their times,
// on cores of one machine, differed by up to 1.8x. A cut never falls between two rows of the same
// key, which the range of a slice could not tell apart.
std::vector<int> Cuts(const std::vector<TKey>& AKeys, int AProcesses, int ALeast) {
  const int N = static_cast<int>(AKeys.size());
  const int Share = 2 * AProcesses;
  const int Least = std::max((N + 8 * Share - 1) / (8 * Share), ALeast);
  std::vector<int> C{0};
  while (C.back() < N) {
    const int Left = N - C.back();
    int CutAt = C.back() + std::max((Left + Share - 1) / Share, Least);
    while (CutAt < N && SameKey(AKeys[static_cast<std::size_t>(CutAt)], AKeys[static_cast<std::size_t>(CutAt - 1)]))
      ++CutAt;
    // A tail shorter than the least slice goes with the slice before it.
    if (ALeast > 1 && N - CutAt < ALeast) CutAt = N;
    C.push_back(std::min(CutAt, N));
  }
  return C;
}

std::vector<int> SliceBounds(const std::vector<TKey>& AKeys, bool ADivisible, int ARequested, int AWanted) {
  const int Total = static_cast<int>(AKeys.size());
  // Below the break-even the processes' start costs more than they save.
  if (AWanted <= 1 || !ADivisible || Total <= 1 || (ARequested == 0 && Total < KBreakEven)) return {};
  // Each slice's part carries font subsets and drawings of its own, about 120 kB, the size of some
  // 14 records: a default run cuts no slice shorter than KLeastSlice, so its file stays within a
  // tenth of one process's (the demo's 200 records print in one process, 1,000 in 5 slices, not 90).
  std::vector<int> C = Cuts(AKeys, std::min(AWanted, Total), ARequested == 0 ? KLeastSlice : 1);
  if (C.size() <= 2) return {};
  return C;
}

int ProcessCount(int AWanted, std::size_t ASlices) { return std::min<int>(AWanted, static_cast<int>(ASlices)); }

std::string MissingRecords(const std::vector<TKey>& AKeys, const std::vector<TSliceDone>& ASlices) {
  std::string Missing;
  int MissingStart = -1;
  auto CloseGap = [&](int AEnd) {
    if (MissingStart < 0) return;
    const std::string From = KeyText(AKeys[static_cast<std::size_t>(MissingStart)]);
    Missing += std::string(Missing.empty() ? "" : "; ") +
               (MissingStart + 1 == AEnd ? std::to_string(AEnd) + " " + From
                                         : std::to_string(MissingStart + 1) + " a " + std::to_string(AEnd) + " " +
                                               From + " a " + KeyText(AKeys[static_cast<std::size_t>(AEnd - 1)]));
    MissingStart = -1;
  };
  for (const TSliceDone& S : ASlices) {
    if (S.Done > 0) CloseGap(S.Start);
    if (S.Done < S.End - S.Start && MissingStart < 0) MissingStart = S.Start + S.Done;
  }
  CloseGap(static_cast<int>(AKeys.size()));
  return Missing;
}

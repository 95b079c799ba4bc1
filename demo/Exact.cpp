#include "Exact.h"

#include <cmath>
#include <stdexcept>

namespace demo {

double ExactRatio(std::int64_t ANumerator, std::int64_t ADenominator) {
  if (ADenominator < 1 || ADenominator > 1000) throw std::invalid_argument("ExactRatio: denominator out of range");
  if (ANumerator == 0) return 0.0;
  const bool LNegative = ANumerator < 0;
  const std::uint64_t LNum =
      LNegative ? 0 - static_cast<std::uint64_t>(ANumerator) : static_cast<std::uint64_t>(ANumerator);
  const std::uint64_t LDen = static_cast<std::uint64_t>(ADenominator);
  const std::uint64_t LLow = std::uint64_t(1) << 52;
  if (LNum / LDen >= LLow * 2) throw std::invalid_argument("ExactRatio: quotient too large");
  // Scale by a power of two until the quotient has the 53 bits of a double's significand: that
  // power is then exact, and so is the quotient's conversion, so only the rounding below decides.
  std::uint64_t LScaled = LNum;
  int LShift = 0;
  while (LScaled < LDen * LLow) LScaled <<= 1, ++LShift;
  std::uint64_t LQuotient = LScaled / LDen;
  const std::uint64_t LRest = LScaled % LDen;
  if (2 * LRest > LDen || (2 * LRest == LDen && (LQuotient & 1) != 0)) ++LQuotient;
  const double L = std::ldexp(static_cast<double>(LQuotient), -LShift);
  return LNegative ? -L : L;
}

}  // namespace demo

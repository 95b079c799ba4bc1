// Decimal amounts (centavos, minutes) as the doubles a database stores, made with whole numbers
// only: the 32-bit Windows build computes in the x87 unit's wider registers, where a plain division
// may round twice and end a bit away from the Linux build's value.
#pragma once
#include <cstdint>

namespace demo {

// The double nearest to ANumerator / ADenominator (ties to the even one), the same on every
// platform. ADenominator from 1 to 1000; the quotient below 2^53.
double ExactRatio(std::int64_t ANumerator, std::int64_t ADenominator);

}  // namespace demo

#pragma once

#include <limits>

// All intermediate arithmetic runs in 80-bit extended precision; every value that is
// stored as a double is rounded with an explicit static_cast<double>.
using Extended = long double;

static_assert(std::numeric_limits<Extended>::digits == 64,
              "Extended must have a 64-bit significand (x86 80-bit long double)");

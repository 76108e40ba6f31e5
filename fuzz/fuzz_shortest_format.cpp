// SPDX-License-Identifier: MIT
// The shortest number texts of pelk-batch's CSV columns: each reads back (with the C
// library's strtod, and strtold for the extended discrepancy where that is long double)
// to exactly the value written, and a text in scientific notation has at most 17
// significant digits for a double, 21 for an extended value.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/csv/BatchCsv.h"
#include "tests/util/X87Extended.h"

namespace {

double DoubleAt(const std::uint8_t* data)
{
    double value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

std::size_t SignificantDigits(const std::string& text)
{
    const std::size_t exponent = text.find_first_of("eE");
    const std::string mantissa = text.substr(0, exponent);
    const std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string::npos)
        return 0;
    std::size_t digits = 0;
    for (std::size_t i = first; i < mantissa.size(); ++i)
        digits += mantissa[i] >= '0' && mantissa[i] <= '9';
    return digits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size != 8 * 8)
        return 0;
    ComputedReport computed;
    ScoreResults& results = computed.Results;
    double* doubles[] = {&results.ScaledScore, &results.TrueScore, &results.LowerLimit,
                         &results.UpperLimit, &results.PremorbidEstimate, &results.Probability};
    for (int i = 0; i < 6; ++i)
        *doubles[i] = DoubleAt(data + 8 * i);
    // An extended value with more significant bits than a double: the sum of two doubles.
    results.Discrepancy = static_cast<Extended>(DoubleAt(data + 48)) + static_cast<Extended>(DoubleAt(data + 56));

    std::string line;
    AppendResultColumns(line, computed, true);
    std::vector<std::string> cells(1);
    for (const char c : line) {
        if (c == ',')
            cells.emplace_back();
        else
            cells.back() += c;
    }
    if (cells.size() != 8 || !cells[7].empty())
        std::abort();

    const double values[] = {results.ScaledScore, results.TrueScore, results.LowerLimit,
                             results.UpperLimit, results.PremorbidEstimate, results.Probability};
    const std::string texts[] = {cells[0], cells[1], cells[2], cells[3], cells[4], cells[6]};
    for (int i = 0; i < 6; ++i) {
        if (!std::isfinite(values[i]))
            continue;
        const double read = std::strtod(texts[i].c_str(), nullptr);
        if (std::memcmp(&read, &values[i], sizeof read) != 0)
            std::abort();
        if (texts[i].find_first_of("eE") != std::string::npos && SignificantDigits(texts[i]) > 17)
            std::abort();
    }
#if PELK_HAVE_X87
    if (IsFinite(results.Discrepancy)) {
        const long double read = std::strtold(cells[5].c_str(), nullptr);
        const long double written = ToLongDouble(results.Discrepancy.Bits());
        if (read != written || std::signbit(read) != std::signbit(written))
            std::abort();
        if (cells[5].find_first_of("eE") != std::string::npos && SignificantDigits(cells[5]) > 21)
            std::abort();
    }
#endif
    return 0;
}

// SPDX-License-Identifier: MIT
// Runs one case of the arithmetic benchmark a given number of times inside Measured(), for
// counting instructions with callgrind (bench/count-instructions.sh):
//   arithmetic_instructions rows|typical|worst|exp integer|x87|expl COUNT
// Instruction counts are steady on a shared machine where CPU times are not.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/ArithmeticCases.h"
#include "core/arithmetic/ExtendedExp.h"
#include "core/csv/BatchCsv.h"
#include "core/scoring/FieldReader.h"
#include "core/scoring/ScoreConversion.h"

namespace {

using namespace arithmetic_cases;

struct Case {
    std::string name, path;
    std::vector<std::pair<double, double>> rows;
    std::vector<Extended> arguments;
    double worstRaw = 0;
};

volatile double sink;
volatile double typicalRaw = 25.0, typicalNart = 20.0, worstNart = 0.0;

void WriteRow(const ScoreResults& results)
{
    static WorksheetOutcome outcome = ComputedReport{};
    static std::string line;
    std::get<ComputedReport>(outcome).Results = results;
    line.clear();
    AppendResultColumns(line, outcome, true);
    sink = static_cast<double>(line.size());
}

// One unit of the case: a row (conversion and columns), a conversion, or an exp call.
__attribute__((noinline)) void Measured(const Case& c, int count)
{
    const bool x87 = c.path != "integer";
    for (int n = 0; n < count; ++n) {
        if (c.name == "rows") {
            for (const auto& [raw, nart] : c.rows) {
#if PELK_HAVE_X87
                if (x87) {
                    WriteRow(FromX87(x87_conversion::ConvertScores(raw, nart, ScaledScoreFor(raw)), raw));
                    continue;
                }
#endif
                WriteRow(ConvertScores(raw, nart, true));
            }
        } else if (c.name == "typical" || c.name == "worst") {
            // Read through volatiles, so that the compiler cannot fold the inline x87 code.
            const double raw = c.name == "typical" ? typicalRaw : c.worstRaw;
            const double nart = c.name == "typical" ? typicalNart : worstNart;
#if PELK_HAVE_X87
            if (x87) {
                sink = x87_conversion::ConvertScores(raw, nart, ScaledScoreFor(raw)).Probability;
                continue;
            }
#endif
            sink = ConvertScores(raw, nart, true).Probability;
        } else {
            for (const Extended& argument : c.arguments) {
#if PELK_HAVE_X87
                if (x87) {
                    sink = static_cast<double>(std::exp(ToLongDouble(argument.Bits())));
                    continue;
                }
#endif
                sink = static_cast<double>(Exp(argument));
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: arithmetic_instructions rows|typical|worst|exp integer|x87|expl COUNT\n");
        return 2;
    }
    Case c;
    c.name = argv[1];
    c.path = argv[2];
    c.rows = TypicalRows();
    c.arguments = DensityArguments();
    c.worstRaw = ReadNumericField("30.1", 0).Value;
#if !PELK_HAVE_X87
    if (c.path != "integer") {
        std::fprintf(stderr, "no x87 here\n");
        return 2;
    }
#endif
    Measured(c, std::atoi(argv[3]));
    return 0;
}

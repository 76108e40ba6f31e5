// SPDX-License-Identifier: MIT
// The integer arithmetic against the x87 (bench/X87Conversion.h: the same conversion on the
// x87's long double) on what pelk-batch computes for each row (the conversion and the
// result columns) over typical rows, one typical row (raw 25, NART 20) and the worst case
// (raw 30.1, NART 0: 524,289 density calls) beside a bare loop of as many density calls;
// one exp call against the C library's expl; and the field reader on a 1 MB cell. After the
// runs it prints each goal's ratio of CPU times (medians when run with
// --benchmark_repetitions) beside the goal.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/ArithmeticCases.h"
#include "core/arithmetic/ExtendedExp.h"
#include "core/csv/BatchCsv.h"
#include "core/scoring/FieldReader.h"
#include "core/scoring/NormalDistribution.h"
#include "core/scoring/ScoreConversion.h"

namespace {

using namespace arithmetic_cases;

void BM_ExpInteger(benchmark::State& state)
{
    const std::vector<Extended> arguments = DensityArguments();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Exp(arguments[i]));
        i = (i + 1) & 4095;
    }
}
BENCHMARK(BM_ExpInteger);

void BM_RowsInteger(benchmark::State& state)
{
    const auto rows = TypicalRows();
    WorksheetOutcome outcome = ComputedReport{};
    std::string line;
    for (auto _ : state) {
        for (const auto& [raw, nart] : rows) {
            std::get<ComputedReport>(outcome).Results = ConvertScores(raw, nart, true);
            line.clear();
            AppendResultColumns(line, outcome, true);
            benchmark::DoNotOptimize(line.data());
        }
    }
}
BENCHMARK(BM_RowsInteger)->Unit(benchmark::kMillisecond);

void BM_TypicalRowInteger(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ConvertScores(25.0, 20.0, true));
}
BENCHMARK(BM_TypicalRowInteger);

void BM_WorstCaseInteger(benchmark::State& state)
{
    const double raw = ReadNumericField("30.1", 0).Value;
    for (auto _ : state)
        benchmark::DoNotOptimize(ConvertScores(raw, 0.0, true));
}
BENCHMARK(BM_WorstCaseInteger)->Unit(benchmark::kMillisecond);

// The worst case's floor: its density evaluations alone, at its points.
void BM_NormalDensityFloor(benchmark::State& state)
{
    for (auto _ : state) {
        // With z = 0 every point of the worst case is 0; reading it through a volatile keeps
        // each call in the loop.
        volatile double point = 0.0;
        double sum = 0.0;
        for (int i = 0; i < 524289; ++i)
            sum += NormalDensity(point);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_NormalDensityFloor)->Unit(benchmark::kMillisecond);

#if PELK_HAVE_X87
volatile double typicalRaw = 25.0, typicalNart = 20.0, worstRaw = 0.0, worstNart = 0.0;

void BM_ExpCLibraryExpl(benchmark::State& state)
{
    std::vector<long double> arguments;
    for (Extended argument : DensityArguments())
        arguments.push_back(ToLongDouble(argument.Bits()));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::exp(arguments[i]));
        i = (i + 1) & 4095;
    }
}
BENCHMARK(BM_ExpCLibraryExpl);


void BM_RowsX87(benchmark::State& state)
{
    const auto rows = TypicalRows();
    WorksheetOutcome outcome = ComputedReport{};
    std::string line;
    for (auto _ : state) {
        for (const auto& [raw, nart] : rows) {
            std::get<ComputedReport>(outcome).Results =
                FromX87(x87_conversion::ConvertScores(raw, nart, ScaledScoreFor(raw)), raw);
            line.clear();
            AppendResultColumns(line, outcome, true);
            benchmark::DoNotOptimize(line.data());
        }
    }
}
BENCHMARK(BM_RowsX87)->Unit(benchmark::kMillisecond);

void BM_TypicalRowX87(benchmark::State& state)
{
    for (auto _ : state) {
        // Read through volatiles, so that the compiler cannot fold the inline x87 code.
        const double raw = typicalRaw, nart = typicalNart;
        benchmark::DoNotOptimize(x87_conversion::ConvertScores(raw, nart, ScaledScoreFor(raw)).Probability);
    }
}
BENCHMARK(BM_TypicalRowX87);

void BM_WorstCaseX87(benchmark::State& state)
{
    worstRaw = ReadNumericField("30.1", 0).Value;
    for (auto _ : state) {
        const double raw = worstRaw, nart = worstNart;
        benchmark::DoNotOptimize(x87_conversion::ConvertScores(raw, nart, ScaledScoreFor(raw)).Probability);
    }
}
BENCHMARK(BM_WorstCaseX87)->Unit(benchmark::kMillisecond);
#endif

void BM_ReadMegabyteField(benchmark::State& state)
{
    std::string text = "0.";
    std::mt19937 random(2);
    while (text.size() < (1u << 20))
        text += static_cast<char>('0' + random() % 10);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadNumericField(text, 0));
}
BENCHMARK(BM_ReadMegabyteField)->Unit(benchmark::kMillisecond);

// The console output, and each benchmark's CPU time per iteration: the median when there
// are repetitions, the single run otherwise.
class GoalReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[name] = run.GetAdjustedCPUTime();
            else if (run.run_type == Run::RT_Iteration && !medians.count(name))
                singles[name] = run.GetAdjustedCPUTime();
        }
    }
    double Time(const std::string& name) const
    {
        if (auto found = medians.find(name); found != medians.end())
            return found->second;
        auto found = singles.find(name);
        return found == singles.end() ? 0.0 : found->second;
    }

private:
    std::map<std::string, double> medians, singles;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const struct {
        const char* goal;
        const char* integer;
        const char* reference;
        double limit;
    } goals[] = {
        {"rows (conversion and columns), integer vs x87", "BM_RowsInteger", "BM_RowsX87", 1.3},
        {"typical row (25, 20), integer vs x87", "BM_TypicalRowInteger", "BM_TypicalRowX87", 1.3},
        {"worst case (30.1, 0), integer vs x87", "BM_WorstCaseInteger", "BM_WorstCaseX87", 1.5},
        {"one exp call, ours vs the C library's expl", "BM_ExpInteger", "BM_ExpCLibraryExpl", 1.3},
    };
    std::printf("\n%-48s %8s %8s\n", "goal (CPU time)", "ratio", "at most");
    for (const auto& goal : goals) {
        const double integer = reporter.Time(goal.integer), reference = reporter.Time(goal.reference);
        if (integer > 0 && reference > 0)
            std::printf("%-48s %7.2fx %7.1fx %s\n", goal.goal, integer / reference, goal.limit,
                        integer / reference <= goal.limit ? "met" : "NOT MET");
        else
            std::printf("%-48s %8s %7.1fx (not run here)\n", goal.goal, "-", goal.limit);
    }
    return 0;
}

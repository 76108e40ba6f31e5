// SPDX-License-Identifier: MIT
// The program's own arithmetic against the native path it replaced (the x87 long double
// and the C library's expl, copied in TodaysNativePath.h): one exp call, a typical row and
// the worst case (raw 30.1, NART 0: 524,289 density calls) beside a bare loop of our exp
// over the same points; and the field reader on a 1 MB cell.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/arithmetic/Extended.h"
#include "core/scoring/FieldReader.h"
#include "core/scoring/NormalDistribution.h"
#include "core/scoring/ScoreConversion.h"
#if PELK_NATIVE_EXTENDED
#include "bench/TodaysNativePath.h"
#endif

namespace {

// Arguments as the density forms them, (-0.5 x) x for x in [0, 9.5].
std::vector<Extended> DensityArguments()
{
    std::mt19937_64 random(1);
    std::uniform_real_distribution<double> points(0.0, 9.5);
    std::vector<Extended> arguments;
    for (int i = 0; i < 4096; ++i) {
        const double x = points(random);
        arguments.push_back((Extended(-0x1p-1) * x) * x);
    }
    return arguments;
}

void BM_ExpOurs(benchmark::State& state)
{
    const std::vector<Extended> arguments = DensityArguments();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Exp(arguments[i]));
        i = (i + 1) & 4095;
    }
}
BENCHMARK(BM_ExpOurs);

#if PELK_NATIVE_EXTENDED
void BM_ExpCLibraryExpl(benchmark::State& state)
{
    std::vector<long double> arguments;
    for (Extended argument : DensityArguments())
        arguments.push_back(argument.Native());
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::exp(arguments[i]));
        i = (i + 1) & 4095;
    }
}
BENCHMARK(BM_ExpCLibraryExpl);
#endif

void BM_TypicalRowOurs(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ConvertScores(25.0, 20.0, true));
}
BENCHMARK(BM_TypicalRowOurs);

#if PELK_NATIVE_EXTENDED
void BM_TypicalRowToday(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(todays_native_path::ConvertScores(25.0, 20.0, ScaledScoreFor(25.0)));
}
BENCHMARK(BM_TypicalRowToday);
#endif

void BM_WorstCaseOurs(benchmark::State& state)
{
    const double raw = ReadNumericField("30.1", 0).Value;
    for (auto _ : state)
        benchmark::DoNotOptimize(ConvertScores(raw, 0.0, true));
}
BENCHMARK(BM_WorstCaseOurs)->Unit(benchmark::kMillisecond);

#if PELK_NATIVE_EXTENDED
void BM_WorstCaseToday(benchmark::State& state)
{
    const double raw = ReadNumericField("30.1", 0).Value;
    for (auto _ : state)
        benchmark::DoNotOptimize(todays_native_path::ConvertScores(raw, 0.0, ScaledScoreFor(raw)));
}
BENCHMARK(BM_WorstCaseToday)->Unit(benchmark::kMillisecond);
#endif

// The worst case's 524,289 points are all 0: our exp of (-0.5 * 0) * 0, and nothing else.
void BM_WorstCaseBareExpLoop(benchmark::State& state)
{
    for (auto _ : state) {
        volatile double point = 0.0;
        Extended sum = 0;
        for (int i = 0; i < 524289; ++i) {
            const double x = point;
            sum += Exp((Extended(-0x1p-1) * x) * x);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_WorstCaseBareExpLoop)->Unit(benchmark::kMillisecond);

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

}  // namespace

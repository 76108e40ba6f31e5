// SPDX-License-Identifier: MIT
// Decimal text of the numbers that pelk-batch and the report write: the results of every
// typical row (raw 10-40, NART 5-40). The shortest texts of its six double columns and of
// its extended discrepancy, by the fast method, by the exact method it falls back on (what
// every number cost before), and by the C++ library's to_chars where it has one (as a
// yardstick; its digits are not used); the report's fixed formats by the fast and the
// exact method. Each case counts the heap allocations per number (allocs_per_number).

#include <benchmark/benchmark.h>

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "core/arithmetic/DecimalText.h"
#include "core/scoring/NumberFormat.h"
#include "core/scoring/ScoreConversion.h"

namespace {
std::atomic<long> allocationCount{0};
}  // namespace

// Counting replacements of the global allocation functions (GCC takes the free of what
// this operator new returned for a mismatch).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size)
{
    ++allocationCount;
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

struct Columns {
    std::vector<double> Doubles;
    std::vector<ExtendedBits> Extended;
};

const Columns& TypicalColumns()
{
    static const Columns columns = [] {
        Columns made;
        for (int raw = 10; raw <= 40; ++raw) {
            for (int nart = 5; nart <= 40; ++nart) {
                const ScoreResults r = ConvertScores(raw, nart, true);
                made.Doubles.insert(made.Doubles.end(), {r.ScaledScore, r.TrueScore, r.LowerLimit, r.UpperLimit,
                                                         r.PremorbidEstimate, r.Probability});
                made.Extended.push_back(r.Discrepancy.Bits());
            }
        }
        return made;
    }();
    return columns;
}

// Runs write over every value per iteration; reports numbers per second and the heap
// allocations per number (counted in a pass of its own, outside the timed loop).
template <typename Value, typename Write>
void RunOver(benchmark::State& state, const std::vector<Value>& values, Write write)
{
    const long before = allocationCount;
    for (const Value& value : values)
        write(value);
    const long allocations = allocationCount - before;
    for (auto _ : state) {
        for (const Value& value : values)
            write(value);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
    state.counters["allocs_per_number"] = static_cast<double>(allocations) / static_cast<double>(values.size());
}

void BM_ShortestDoubleFast(benchmark::State& state)
{
    RunOver(state, TypicalColumns().Doubles, [](double value) {
        char text[ShortestTextCapacity];
        benchmark::DoNotOptimize(WriteShortestText(value, text));
        benchmark::ClobberMemory();
    });
}
BENCHMARK(BM_ShortestDoubleFast);

void BM_ShortestDoubleExact(benchmark::State& state)
{
    RunOver(state, TypicalColumns().Doubles,
            [](double value) { benchmark::DoNotOptimize(decimal_text_detail::ShortestTextExact(value)); });
}
BENCHMARK(BM_ShortestDoubleExact);

void BM_ShortestExtendedFast(benchmark::State& state)
{
    RunOver(state, TypicalColumns().Extended, [](ExtendedBits value) {
        char text[ShortestTextCapacity];
        benchmark::DoNotOptimize(WriteShortestText(value, text));
        benchmark::ClobberMemory();
    });
}
BENCHMARK(BM_ShortestExtendedFast);

void BM_ShortestExtendedExact(benchmark::State& state)
{
    RunOver(state, TypicalColumns().Extended,
            [](ExtendedBits value) { benchmark::DoNotOptimize(decimal_text_detail::ShortestTextExact(value)); });
}
BENCHMARK(BM_ShortestExtendedExact);

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
void BM_ShortestDoubleLibrary(benchmark::State& state)
{
    RunOver(state, TypicalColumns().Doubles, [](double value) {
        char text[ShortestTextCapacity];
        benchmark::DoNotOptimize(std::to_chars(text, text + sizeof text, value).ptr);
        benchmark::ClobberMemory();
    });
}
BENCHMARK(BM_ShortestDoubleLibrary);

#if PELK_NATIVE_EXTENDED
void BM_ShortestExtendedLibrary(benchmark::State& state)
{
    RunOver(state, TypicalColumns().Extended, [](ExtendedBits value) {
        char text[ShortestTextCapacity];
        benchmark::DoNotOptimize(std::to_chars(text, text + sizeof text, NativeExtended::FromBits(value).Native()).ptr);
        benchmark::ClobberMemory();
    });
}
BENCHMARK(BM_ShortestExtendedLibrary);
#endif
#endif

// The report's formats: %2.0f for the scores, %2.1f for the estimate and the discrepancy,
// %1.3f for the probability.
struct ReportNumber {
    ExtendedBits Value;
    int Decimals;
};

const std::vector<ReportNumber>& ReportNumbers()
{
    static const std::vector<ReportNumber> numbers = [] {
        std::vector<ReportNumber> made;
        const Columns& columns = TypicalColumns();
        for (std::size_t row = 0; row < columns.Extended.size(); ++row) {
            const double* d = &columns.Doubles[6 * row];
            for (int i = 0; i < 4; ++i)
                made.push_back({Extended(d[i]).Bits(), 0});
            made.push_back({Extended(d[4]).Bits(), 1});
            made.push_back({columns.Extended[row], 1});
            made.push_back({Extended(d[5]).Bits(), 3});
        }
        return made;
    }();
    return numbers;
}

void BM_FixedReportFast(benchmark::State& state)
{
    RunOver(state, ReportNumbers(), [](const ReportNumber& number) {
        benchmark::DoNotOptimize(FixedDigits(number.Value, number.Decimals, "."));
    });
}
BENCHMARK(BM_FixedReportFast);

void BM_FixedReportExact(benchmark::State& state)
{
    RunOver(state, ReportNumbers(), [](const ReportNumber& number) {
        benchmark::DoNotOptimize(decimal_text_detail::FixedDigitsExact(number.Value, number.Decimals, "."));
    });
}
BENCHMARK(BM_FixedReportExact);

}  // namespace

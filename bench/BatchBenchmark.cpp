// SPDX-License-Identifier: MIT
// pelk-batch over 1,000,000 generated rows of typical scores, beside ConvertScores alone
// over the same rows. The tool's time is the CPU time of its process (it runs on one
// core); its peak memory is the maximum resident set size that /usr/bin/time reports.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/scoring/ScoreConversion.h"

namespace {

constexpr int RowCount = 1000000;

// Typical whole-number scores, the same every run.
std::vector<std::pair<int, int>> Rows()
{
    std::mt19937 generator(20240601);
    std::uniform_int_distribution<int> raw(10, 40);
    std::uniform_int_distribution<int> nart(5, 40);
    std::vector<std::pair<int, int>> rows(RowCount);
    for (auto& row : rows)
        row = {raw(generator), nart(generator)};
    return rows;
}

// The rows as a CSV file, removed again when it goes out of scope.
class InputFile {
public:
    InputFile()
        : path(std::filesystem::temp_directory_path() /
               ("pelk-batch-bench-" + std::to_string(getpid()) + ".csv"))
    {
        std::FILE* out = std::fopen(path.c_str(), "w");
        std::fputs("id,raw,nart\n", out);
        int id = 0;
        for (const auto& [raw, nart] : Rows())
            std::fprintf(out, "%d,%d,%d\n", ++id, raw, nart);
        std::fclose(out);
    }
    ~InputFile()
    {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    const std::filesystem::path path;
};

void BM_ConvertScoresAlone(benchmark::State& state)
{
    const auto rows = Rows();
    for (auto _ : state) {
        for (const auto& [raw, nart] : rows)
            benchmark::DoNotOptimize(ConvertScores(raw, nart, true));
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_ConvertScoresAlone)->Unit(benchmark::kMillisecond);

void BM_WholeTool(benchmark::State& state, const char* format)
{
    const InputFile inputFile;
    const std::string input = inputFile.path;
    // The peak comes from /usr/bin/time: a child's own maximum resident set size counts the
    // benchmark's memory too, which the child shares until exec.
    const std::string peakFile = input + ".peak";
    long peakKilobytes = 0;
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        const char* argv[] = {"/usr/bin/time", "-f", "%M", "-o", peakFile.c_str(),
                              PELK_BATCH_PATH, "--format", format, input.c_str(), nullptr};
        pid_t child = 0;
        const int spawned = posix_spawn(&child, argv[0], &actions, nullptr,
                                        const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            state.SkipWithError("cannot start /usr/bin/time");
            break;
        }
        int status = 0;
        rusage usage {};  // the tool's CPU time is included: time waits for it
        wait4(child, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("pelk-batch failed");
            break;
        }
        const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
        state.SetIterationTime(seconds(usage.ru_utime) + seconds(usage.ru_stime));
        std::ifstream peak(peakFile);
        long kilobytes = 0;
        peak >> kilobytes;
        peakKilobytes = std::max(peakKilobytes, kilobytes);
    }
    std::filesystem::remove(peakFile);
    state.SetItemsProcessed(state.iterations() * RowCount);
    state.counters["peak_MB"] = peakKilobytes / 1024.0;
}
BENCHMARK_CAPTURE(BM_WholeTool, csv, "csv")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeTool, report, "report")->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

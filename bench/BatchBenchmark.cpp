// pelk-batch over 1,000,000 generated rows of typical scores, beside ConvertScores alone
// over the same rows. The tool's time is the CPU time of its process (it runs on one
// core); its peak memory is the process's maximum resident set size.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ScoreConversion.h"

namespace {

constexpr int RowCount = 1000000;

// Typical whole-number scores, the same every run.
const std::vector<std::pair<int, int>>& Rows()
{
    static const std::vector<std::pair<int, int>> rows = [] {
        std::mt19937 generator(20240601);
        std::uniform_int_distribution<int> raw(10, 40);
        std::uniform_int_distribution<int> nart(5, 40);
        std::vector<std::pair<int, int>> generated(RowCount);
        for (auto& row : generated)
            row = {raw(generator), nart(generator)};
        return generated;
    }();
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
    for (auto _ : state) {
        for (const auto& [raw, nart] : Rows())
            benchmark::DoNotOptimize(ConvertScores(raw, nart, true));
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_ConvertScoresAlone)->Unit(benchmark::kMillisecond);

void BM_WholeTool(benchmark::State& state, const char* format)
{
    const InputFile inputFile;
    const std::string input = inputFile.path;
    long peakKilobytes = 0;
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        char* argv[] = {const_cast<char*>(PELK_BATCH_PATH), const_cast<char*>("--format"),
                        const_cast<char*>(format), const_cast<char*>(input.c_str()), nullptr};
        pid_t child = 0;
        if (posix_spawn(&child, PELK_BATCH_PATH, &actions, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start pelk-batch");
            break;
        }
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        rusage usage {};
        wait4(child, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("pelk-batch failed");
            break;
        }
        const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
        state.SetIterationTime(seconds(usage.ru_utime) + seconds(usage.ru_stime));
        peakKilobytes = std::max(peakKilobytes, usage.ru_maxrss);
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
    state.counters["peak_MB"] = peakKilobytes / 1024.0;
}
BENCHMARK_CAPTURE(BM_WholeTool, csv, "csv")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeTool, report, "report")->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

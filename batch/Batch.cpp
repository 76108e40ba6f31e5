// SPDX-License-Identifier: MIT
#include "batch/Batch.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "batch/Output.h"
#include "core/csv/BatchError.h"

namespace {

// The progress line first appears at row 100000, so smaller inputs never show it.
constexpr long ProgressInterval = 100000;
constexpr std::size_t ReadSize = 1 << 16;

// The run's output goes to the output file; its messages go to stderr, each on a line of its
// own below the progress line, which is shown (when asked for) once the input turns out large.
class ToolSink : public BatchSink {
public:
    ToolSink(Output& output, std::FILE* diagnostics, bool showProgress)
        : output(output), file(diagnostics), showProgress(showProgress)
    {
    }

    std::string& Pending() override { return output.Pending(); }
    void Wrote() override { output.Wrote(); }

    void Message(const std::string& where, const std::string& text) override
    {
        // While the progress line is shown, the cursor stays at its end; the leading line break
        // keeps the message from being appended to it.
        std::fprintf(file, "%s%s: %s\n", progressOnScreen ? "\n" : "", where.c_str(), text.c_str());
        progressOnScreen = false;
    }

    void RowDone() override
    {
        // Rows are counted only when progress is asked for, because the && stops before the
        // increment.
        if (showProgress && ++rows % ProgressInterval == 0) {
            // The carriage return brings the cursor back, so each count overwrites the last.
            std::fprintf(file, "\rpelk-batch: %ld rows", rows);
            std::fflush(file);
            progressOnScreen = true;
        }
    }

    void Finish()
    {
        // For example, with 250000 rows the screen last showed 200000; this writes 250000 and ends
        // the line.
        if (progressOnScreen)
            std::fprintf(file, "\rpelk-batch: %ld rows\n", rows);
    }

private:
    Output& output;
    std::FILE* file;
    bool showProgress;
    long rows = 0;
    bool progressOnScreen = false;
};

}  // namespace

int RunBatch(std::FILE* input, const std::string& inputName, Output& output, const BatchOptions& options,
             std::FILE* diagnostics)
{
    ToolSink sink(output, diagnostics, options.ShowProgress);
    BatchRun run(inputName, options, sink);
    std::vector<char> buffer(ReadSize);
    for (;;) {
        const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), input);
        // fread gives 0 both at the end and on an error; ferror tells them apart.
        if (count == 0) {
            if (std::ferror(input))
                throw BatchError(inputName + ": cannot read: " + std::strerror(errno));
            break;
        }
        // Each chunk goes on as it was read, wherever its boundary falls.
        run.Feed(std::string_view(buffer.data(), count));
    }
    // The sink finishes after the run, so the final count comes after the run's last messages.
    const int status = run.Finish();
    sink.Finish();
    return status;
}

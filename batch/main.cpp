// SPDX-License-Identifier: MIT
// pelk-batch: scores a whole sample from a CSV file with the worksheet's own routines.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <variant>

#include <unistd.h>

#include <CLI/CLI.hpp>

#include "batch/Batch.h"
#include "batch/BatchError.h"
#include "batch/LocaleSeparator.h"
#include "batch/Output.h"
#include "core/text/DecimalSeparator.h"
#include "core/files/FileWriter.h"
#include "core/text/Version.h"

namespace {

// What the command line asks for.
struct Request {
    bool NoNart = false;
    std::string Format = "csv";
    std::string OutputPath;  // empty or "-": standard output
    std::string InputPath;   // empty or "-": standard input
};

// A run as far as it went: the output once it is opened, and the status of the scoring.
struct RunState {
    std::unique_ptr<Output> Out;
    int Status = 2;
};

// The command line, or the status the program ends with at once (--help, --version: 0; a
// wrong option or an empty file name: 2, its message written).
std::variant<Request, int> Parse(int argc, char** argv)
{
    CLI::App app{"Scores the PELK raw scores (and NART error scores) of a CSV file, one row per "
                 "person, exactly as the worksheet does.",
                 "pelk-batch"};
    Request request;
    app.add_flag("--no-nart", request.NoNart, "Scaled and true scores only; no \"nart\" column is needed");
    app.add_option("--format", request.Format, "csv (the input columns and the results) or report "
                                               "(the worksheet's results text)")
        ->check(CLI::IsMember({"csv", "report"}));
    const CLI::Option* outputOption = app.add_option("-o,--output", request.OutputPath,
                                                     "Output file, replaced only when complete (default, "
                                                     "or -: standard output)");
    const CLI::Option* inputOption =
        app.add_option("INPUT", request.InputPath, "CSV file with a header row (default, or -: standard input)");
    app.set_version_flag("--version", VersionText("pelk-batch"));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int status = app.exit(error);
        return status == 0 ? 0 : 2;
    }
    // An empty name is no file: it must not quietly mean a standard stream.
    if (outputOption->count() > 0 && request.OutputPath.empty()) {
        std::fprintf(stderr, "pelk-batch: -o: the output file name is empty (- is standard output)\n");
        return 2;
    }
    if (inputOption->count() > 0 && request.InputPath.empty()) {
        std::fprintf(stderr, "pelk-batch: the input file name is empty (- is standard input)\n");
        return 2;
    }
    return request;
}

// Opens the input and the output, scores the file and puts the output in its place. A
// failure throws; run keeps what it needs to be reported and cleaned up.
void Run(const Request& request, RunState& run)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(nullptr, std::fclose);
    std::FILE* input = stdin;
    std::string inputName = "<stdin>";
    if (!request.InputPath.empty() && request.InputPath != "-") {
        file.reset(std::fopen(request.InputPath.c_str(), "rb"));
        if (!file)
            throw BatchError(request.InputPath + ": cannot open: " + std::strerror(errno));
        input = file.get();
        inputName = request.InputPath;
    }
    const bool onTerminal = isatty(STDERR_FILENO) != 0;
    const bool standardOutput = request.OutputPath.empty() || request.OutputPath == "-";
    // Closed when the program started, it now leads to the null device.
    if (standardOutput && StandardDescriptorWasClosed(STDOUT_FILENO))
        throw BatchError("<stdout>: cannot write: standard output is closed");
    run.Out = standardOutput ? std::make_unique<Output>() : std::make_unique<Output>(request.OutputPath, onTerminal);
    // Results written into the file being read would be read again and mixed into it.
    if (run.Out->WritesStraightInto(fileno(input)))
        throw BatchError(inputName + ": input file is output file");

    BatchOptions options;
    options.NartOption = !request.NoNart;
    options.Format = request.Format == "report" ? OutputFormat::Report : OutputFormat::Csv;
    options.ShowProgress = onTerminal;
    options.DecimalSeparator = ReportDecimalSeparator(EnvironmentDecimalSeparator());
    run.Status = RunBatch(input, inputName, *run.Out, options, stderr);
    run.Out->Commit();
}

// After a failure: the temporary file is gone, or the user is told where it stays.
void AbandonOutput(RunState& run)
{
    if (!run.Out)
        return;
    try {
        const std::string left = run.Out->Abandon();
        if (!left.empty())
            std::fprintf(stderr, "pelk-batch: %s\n", left.c_str());
    } catch (const std::bad_alloc&) {
    }
}

// A failure of the run told to the user, and the status the program ends with. A failure
// of any other kind goes on, as it would have without this.
int Report(const std::exception_ptr& failure, RunState& run)
{
    try {
        std::rethrow_exception(failure);
    } catch (const TemporaryFileLeft& left) {
        // The results are complete; only the temporary file stayed behind.
        std::fprintf(stderr, "pelk-batch: %s: written, but its temporary file %s could not be removed: %s\n",
                     left.Path().c_str(), left.TemporaryPath().c_str(), left.Reason().c_str());
        return run.Status;
    } catch (const BatchError& error) {
        std::fprintf(stderr, "pelk-batch: %s\n", error.what());
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "pelk-batch: %s\n", OutOfMemoryText);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pelk-batch: %s\n", error.what());
    }
    AbandonOutput(run);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    OpenStandardDescriptors();
    // A size limit (ulimit -f) ends the run with a message and status 2, not silently.
    IgnoreFileSizeLimitSignal();
    RemoveTemporaryFileOnSignals();
    const std::variant<Request, int> parsed = Parse(argc, argv);
    if (const int* status = std::get_if<int>(&parsed))
        return *status;
    RunState run;
    try {
        Run(std::get<Request>(parsed), run);
        return run.Status;
    } catch (...) {
        return Report(std::current_exception(), run);
    }
}

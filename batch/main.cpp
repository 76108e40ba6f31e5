// SPDX-License-Identifier: MIT
// pelk-batch: scores a whole sample from a CSV file with the worksheet's own routines.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>

#include <unistd.h>

#include <CLI/CLI.hpp>

#include "batch/Batch.h"
#include "batch/BatchError.h"
#include "batch/LocaleSeparator.h"
#include "batch/Output.h"
#include "core/text/DecimalSeparator.h"
#include "core/files/FileWriter.h"
#include "core/text/Version.h"

int main(int argc, char** argv)
{
    OpenStandardDescriptors();
    // A size limit (ulimit -f) ends the run with a message and status 2, not silently.
    IgnoreFileSizeLimitSignal();
    RemoveTemporaryFileOnSignals();
    CLI::App app{"Scores the PELK raw scores (and NART error scores) of a CSV file, one row per "
                 "person, exactly as the worksheet does.",
                 "pelk-batch"};
    bool noNart = false;
    std::string format = "csv";
    std::string outputPath;
    std::string inputPath;
    app.add_flag("--no-nart", noNart, "Scaled and true scores only; no \"nart\" column is needed");
    app.add_option("--format", format, "csv (the input columns and the results) or report "
                                       "(the worksheet's results text)")
        ->check(CLI::IsMember({"csv", "report"}));
    const CLI::Option* outputOption = app.add_option("-o,--output", outputPath,
                                                     "Output file, replaced only when complete (default, "
                                                     "or -: standard output)");
    const CLI::Option* inputOption =
        app.add_option("INPUT", inputPath, "CSV file with a header row (default, or -: standard input)");
    app.set_version_flag("--version", VersionText("pelk-batch"));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int status = app.exit(error);
        return status == 0 ? 0 : 2;
    }
    // An empty name is no file: it must not quietly mean a standard stream.
    if (outputOption->count() > 0 && outputPath.empty()) {
        std::fprintf(stderr, "pelk-batch: -o: the output file name is empty (- is standard output)\n");
        return 2;
    }
    if (inputOption->count() > 0 && inputPath.empty()) {
        std::fprintf(stderr, "pelk-batch: the input file name is empty (- is standard input)\n");
        return 2;
    }

    std::unique_ptr<Output> output;
    int status = 2;
    // After a failure: the temporary file is gone, or the user is told where it stays.
    const auto abandonOutput = [&] {
        if (!output)
            return;
        try {
            const std::string left = output->Abandon();
            if (!left.empty())
                std::fprintf(stderr, "pelk-batch: %s\n", left.c_str());
        } catch (const std::bad_alloc&) {
        }
    };
    try {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(nullptr, std::fclose);
        std::FILE* input = stdin;
        std::string inputName = "<stdin>";
        if (!inputPath.empty() && inputPath != "-") {
            file.reset(std::fopen(inputPath.c_str(), "rb"));
            if (!file)
                throw BatchError(inputPath + ": cannot open: " + std::strerror(errno));
            input = file.get();
            inputName = inputPath;
        }
        const bool onTerminal = isatty(STDERR_FILENO) != 0;
        const bool standardOutput = outputPath.empty() || outputPath == "-";
        // Closed when the program started, it now leads to the null device.
        if (standardOutput && StandardDescriptorWasClosed(STDOUT_FILENO))
            throw BatchError("<stdout>: cannot write: standard output is closed");
        output = standardOutput ? std::make_unique<Output>() : std::make_unique<Output>(outputPath, onTerminal);
        // Results written into the file being read would be read again and mixed into it.
        if (output->WritesStraightInto(fileno(input)))
            throw BatchError(inputName + ": input file is output file");

        BatchOptions options;
        options.NartOption = !noNart;
        options.Format = format == "report" ? OutputFormat::Report : OutputFormat::Csv;
        options.ShowProgress = onTerminal;
        options.DecimalSeparator = ReportDecimalSeparator(EnvironmentDecimalSeparator());
        status = RunBatch(input, inputName, *output, options, stderr);
        output->Commit();
        return status;
    } catch (const TemporaryFileLeft& left) {
        // The results are complete; only the temporary file stayed behind.
        std::fprintf(stderr, "pelk-batch: %s: written, but its temporary file %s could not be removed: %s\n",
                     left.Path().c_str(), left.TemporaryPath().c_str(), left.Reason().c_str());
        return status;
    } catch (const BatchError& error) {
        std::fprintf(stderr, "pelk-batch: %s\n", error.what());
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "pelk-batch: %s\n", OutOfMemoryText);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pelk-batch: %s\n", error.what());
    }
    abandonOutput();
    return 2;
}

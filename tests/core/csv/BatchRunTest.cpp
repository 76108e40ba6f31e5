// SPDX-License-Identifier: MIT
// The road of a whole file as the page drives it: pieces of any size in, the same bytes,
// messages and counts out; a long cell leaves in pieces rather than as a second copy.
// (tests/batch holds pelk-batch's bytes and messages to fixtures through the same road.)

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/csv/BatchError.h"
#include "core/csv/BatchRun.h"

namespace {

class RecordingSink : public BatchSink {
public:
    std::string& Pending() override { return pending; }
    void Wrote() override
    {
        largestPending = std::max(largestPending, pending.size());
        output += pending;
        pending.clear();
    }
    void Message(const std::string& where, const std::string& text) override { messages.push_back(where + ": " + text); }
    void RowDone() override { ++rowsDone; }

    std::string pending;
    std::string output;
    std::vector<std::string> messages;
    std::size_t largestPending = 0;
    long rowsDone = 0;
};

struct Outcome {
    std::string output;
    std::vector<std::string> messages;
    std::string status;  // the exit status, or the failure's message
    long rowsRead = 0;
    long rowsWithNote = 0;
    bool operator==(const Outcome&) const = default;
};

Outcome RunPieces(const std::string& input, std::size_t pieceSize, BatchRunOptions options = {})
{
    RecordingSink sink;
    BatchRun run("t.csv", options, sink);
    Outcome outcome;
    try {
        for (std::size_t at = 0; at < input.size(); at += pieceSize)
            run.Feed(std::string(input, at, pieceSize));
        outcome.status = std::to_string(run.Finish());
    } catch (const BatchError& error) {
        outcome.status = error.what();
    }
    EXPECT_EQ(sink.pending, "") << "every byte written is handed on";
    EXPECT_EQ(sink.rowsDone, run.RowsRead());
    outcome.output = sink.output;
    outcome.messages = sink.messages;
    outcome.rowsRead = run.RowsRead();
    outcome.rowsWithNote = run.RowsWithNote();
    return outcome;
}

TEST(BatchRun, GivesTheSameOutputHoweverTheInputArrives)
{
    const std::string input = "\r\n\xEF\xBB\xBF id ,RAW,Nart,\"com,ment\"\r\n"
                              "P1,25,20,\"said \"\"fine\"\"\r\nthen left\"\r\n"
                              "P2,4x,20,\r\n"
                              "\r\n"
                              "P3,30.1,0,\r\n"
                              "P4,12,35,last";
    for (const OutputFormat format : {OutputFormat::Csv, OutputFormat::Report}) {
        BatchRunOptions options;
        options.Format = format;
        options.DecimalSeparator = ",";
        const Outcome whole = RunPieces(input, input.size(), options);
        EXPECT_EQ(whole.status, "1");
        EXPECT_EQ(whole.rowsRead, 4);
        EXPECT_EQ(whole.rowsWithNote, 2) << "the refused row and the one with too many steps";
        EXPECT_EQ(whole.messages.front(), "t.csv:5: INPUT ERROR (  Raw score on the PELK:  4x  )  Enter numeric data only.");
        for (const std::size_t pieceSize : {1, 2, 3, 7, 64})
            EXPECT_EQ(RunPieces(input, pieceSize, options), whole) << "pieces of " << pieceSize;
    }
}

TEST(BatchRun, FailsAlikeHoweverTheInputArrives)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"raw,nart\n25,20\n25,\"20\n", "t.csv:3: malformed CSV: a quoted cell is never closed"},
        {"raw,nart\n25,20,\n", "t.csv:2: 3 cells where the header has 2"},
        {"\r\n\n", "t.csv: no header row"},
        {"id,raw\n", "t.csv:1: no column named \"nart\" (use --no-nart to score without it)"},
    };
    for (const auto& [input, message] : cases) {
        for (const std::size_t pieceSize : {1, 4, 100})
            EXPECT_EQ(RunPieces(input, pieceSize).status, message) << input << " in pieces of " << pieceSize;
    }
}

// A cell of megabytes is written in pieces, each handed on before the next is made.
TEST(BatchRun, WritesALongCellInPieces)
{
    std::string cell;
    for (int i = 0; i < 300000; ++i)
        cell += i % 7 == 0 ? "\"\"" : "abcde";
    const std::string input = "note,raw\n\"" + cell + "\",25\n";
    RecordingSink sink;
    BatchRunOptions options;
    options.NartOption = false;
    BatchRun run("t.csv", options, sink);
    run.Feed(input);
    EXPECT_EQ(run.Finish(), 0);
    const std::size_t header = sink.output.find("\r\n") + 2;
    EXPECT_EQ(sink.output.substr(header), "\"" + cell + "\",25,11,10.82,8.774348,12.865652,,,,\r\n");
    EXPECT_LT(sink.largestPending, cell.size() / 4);
}

// A cell too long to be written at once is quoted exactly when a short one would be: a CR
// alone, like a LF, a comma or a quote, must keep the row together for the next reader.
TEST(BatchRun, QuotesALongCellAsAShortOne)
{
    const std::string filler(100000, 'a');
    const std::vector<std::pair<std::string, bool>> cases = {
        {filler + "\r" + filler, true},
        {filler + "\n" + filler, true},
        {filler + "\r\n" + filler, true},
        {filler + "," + filler, true},
        {filler + "\"" + filler, true},
        {" " + filler, false},
        {filler, false},
    };
    BatchRunOptions options;
    options.NartOption = false;
    for (const auto& [cell, quoted] : cases) {
        std::string quotedCell;
        for (char c : cell)
            quotedCell += c == '"' ? std::string("\"\"") : std::string(1, c);
        const std::string input = "note,raw\n\"" + quotedCell + "\",25\n";
        const Outcome outcome = RunPieces(input, input.size(), options);
        const std::size_t header = outcome.output.find("\r\n") + 2;
        const std::string expected =
            (quoted ? "\"" + quotedCell + "\"" : cell) + ",25,11,10.82,8.774348,12.865652,,,,\r\n";
        // Compared whole, shown by their start: the cells are too long to print.
        EXPECT_TRUE(outcome.output.substr(header) == expected)
            << "the cell around " << testing::PrintToString(cell.substr(filler.size() - 1, 3)) << " written as "
            << testing::PrintToString(outcome.output.substr(header, 3) + "...");
    }
}

}  // namespace

// SPDX-License-Identifier: MIT
// The CSV reader: records, their cells and the line each starts on, or the message for a
// malformed input, the same however the input is cut into pieces. (fuzz/fuzz_csv_reader
// holds it to libcsv, which pelk-batch read with before, on any bytes.)

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/csv/BatchError.h"
#include "core/csv/CsvReader.h"

namespace {

struct Record {
    std::vector<std::string> cells;
    long line;
    bool operator==(const Record&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Record& record)
{
    out << "line " << record.line << ":";
    for (const std::string& cell : record.cells)
        out << " [" << testing::PrintToString(cell) << "]";
    return out;
}

struct Reading {
    std::vector<Record> records;
    std::string error;  // empty when the input was read to its end
    bool operator==(const Reading&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Reading& reading)
{
    for (const Record& record : reading.records)
        out << record << "\n";
    return out << "error: " << reading.error;
}

// The input fed in the given pieces (each a copy, gone once read); every cell held.
Reading Read(const std::vector<std::string>& pieces)
{
    Reading reading;
    CsvReader reader("t.csv");
    CsvRecord record;
    const auto take = [&] {
        while (reader.Next(record)) {
            EXPECT_EQ(record.HeldCount(), record.CellCount());
            Record kept{{}, record.Line()};
            for (std::size_t i = 0; i < record.HeldCount(); ++i)
                kept.cells.emplace_back(record.Cell(i));
            reading.records.push_back(kept);
        }
    };
    try {
        for (const std::string& piece : pieces) {
            std::string copy = piece;
            reader.Feed(copy);
            take();
            copy.assign(copy.size(), '#');
        }
        reader.Finish();
        take();
    } catch (const BatchError& error) {
        reading.error = error.what();
    }
    return reading;
}

struct ReaderCase {
    std::string name;
    std::string input;
    Reading expected;
};

std::ostream& operator<<(std::ostream& out, const ReaderCase& c) { return out << c.name; }

class CsvReaderTest : public testing::TestWithParam<ReaderCase> {};

// Whole, byte by byte, and cut in two at every place.
TEST_P(CsvReaderTest, ReadsTheSameHoweverTheInputIsCut)
{
    const ReaderCase& c = GetParam();
    EXPECT_EQ(Read({c.input}), c.expected);
    std::vector<std::string> bytes;
    for (char byte : c.input)
        bytes.emplace_back(1, byte);
    EXPECT_EQ(Read(bytes), c.expected) << "byte by byte";
    for (std::size_t cut = 0; cut <= c.input.size(); ++cut)
        EXPECT_EQ(Read({c.input.substr(0, cut), c.input.substr(cut)}), c.expected) << "cut at " << cut;
}

const std::string Stray = ": malformed CSV: a quote inside an unquoted cell, or text after a closing quote";
const std::string NeverClosed = ": malformed CSV: a quoted cell is never closed";
const std::string Utf16 = "t.csv: UTF-16 text is not read: save the file as UTF-8 (\"CSV UTF-8\" in a spreadsheet's "
                          "Save As) or convert it, for instance with iconv -f UTF-16 -t UTF-8";

INSTANTIATE_TEST_SUITE_P(
    Csv, CsvReaderTest,
    testing::Values(
        ReaderCase{"LineFeeds", "a,b\nc,d\n", {{{{"a", "b"}, 1}, {{"c", "d"}, 2}}, ""}},
        ReaderCase{"NoFinalLineEnd", "a,b\nc", {{{{"a", "b"}, 1}, {{"c"}, 2}}, ""}},
        ReaderCase{"CrLfAndCrAlone", "a\r\nb\rc\r\n", {{{{"a"}, 1}, {{"b"}, 2}, {{"c"}, 3}}, ""}},
        // A blank line is a record without cells; CR, LF, CR LF each end one line, LF CR two.
        ReaderCase{"BlankLines", "a\n\n\r\n\rb\n\rc\r\r\nd",
                   {{{{"a"}, 1}, {{}, 2}, {{}, 3}, {{}, 4}, {{"b"}, 5}, {{}, 6}, {{"c"}, 7}, {{}, 8}, {{"d"}, 9}},
                    ""}},
        ReaderCase{"EmptyCells", ",\n,,\n\"\"\na,\n", {{{{"", ""}, 1}, {{"", "", ""}, 2}, {{""}, 3}, {{"a", ""}, 4}}, ""}},
        ReaderCase{"BlanksBelongToTheCell", " a , b \t\n", {{{{" a ", " b \t"}, 1}}, ""}},
        ReaderCase{"QuotedCells", "\"x,y\",\"say \"\"hi\"\"\",\"\"\"\"\n", {{{{"x,y", "say \"hi\"", "\""}, 1}}, ""}},
        // Line breaks inside a quoted cell are its text and count as lines.
        ReaderCase{"LineBreaksInAQuotedCell", "\"a\rb\nc\r\nd\",e\nf\n\"g\n\"",
                   {{{{"a\rb\nc\r\nd", "e"}, 1}, {{"f"}, 5}, {{"g\n"}, 6}}, ""}},
        ReaderCase{"ClosingQuoteAtTheEnd", "\"a\"", {{{{"a"}, 1}}, ""}},
        ReaderCase{"NulAndHighBytes", std::string("a\0b,\xff\x80\x1A\n", 8), {{{{std::string("a\0b", 3), "\xff\x80\x1A"}, 1}}, ""}},
        ReaderCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBFraw\n\xEF\xBB\xBF", {{{{"raw"}, 1}, {{"\xEF\xBB\xBF"}, 2}}, ""}},
        ReaderCase{"ByteOrderMarkAlone", "\xEF\xBB\xBF", {{}, ""}},
        ReaderCase{"PartOfAByteOrderMark", "\xEF\xBB", {{{{"\xEF\xBB"}, 1}}, ""}},
        ReaderCase{"QuoteInAnUnquotedCell", "ab\ncd\"e\n", {{{{"ab"}, 1}}, "t.csv:2" + Stray}},
        ReaderCase{"TextAfterAClosingQuote", "a\n\"x\ny\"z", {{{{"a"}, 1}}, "t.csv:3" + Stray}},
        ReaderCase{"BlankAfterAClosingQuote", "\"a\" ,b", {{}, "t.csv:1" + Stray}},
        ReaderCase{"QuoteNeverClosed", "a\r\n\"b\r\nc,d\r\n", {{{{"a"}, 1}}, "t.csv:2" + NeverClosed}},
        ReaderCase{"Utf16LittleEndian", std::string("\xFF\xFEr\0a\0w\0\n\0", 10), {{}, Utf16}},
        ReaderCase{"Utf16BigEndian", std::string("\xFE\xFF\0r", 4), {{}, Utf16}},
        ReaderCase{"Utf16MarkAlone", "\xFF\xFE", {{}, Utf16}},
        // A Ctrl-Z alone on the last line is the end; anywhere else it is text.
        ReaderCase{"ControlZEnds", "a\n\x1A", {{{{"a"}, 1}}, ""}},
        ReaderCase{"ControlZAfterCrLfEnds", "a,b\r\n\x1A", {{{{"a", "b"}, 1}}, ""}},
        ReaderCase{"ControlZAloneIsEmpty", "\xEF\xBB\xBF\x1A", {{}, ""}},
        ReaderCase{"ControlZOnALineOfItsOwn", "a\n\x1A\n", {{{{"a"}, 1}, {{"\x1A"}, 2}}, ""}},
        ReaderCase{"ControlZBeginsALine", "a\r\x1A\x1A", {{{{"a"}, 1}, {{"\x1A\x1A"}, 2}}, ""}},
        ReaderCase{"ControlZEndsACell", "a\x1A", {{{{"a\x1A"}, 1}}, ""}},
        ReaderCase{"ControlZBeforeAQuote", "a\n\x1A\"b\"\n", {{{{"a"}, 1}}, "t.csv:2" + Stray}},
        ReaderCase{"ControlZInAQuotedCell", "\"a\n\x1A", {{}, "t.csv:1" + NeverClosed}}),
    [](const testing::TestParamInfo<ReaderCase>& info) { return info.param.name; });

// Once told, the reader holds the first cells of a record only and counts the rest: a row
// far wider than the header costs no memory for its cells.
TEST(CsvReader, HoldsAtMostTheCellsItIsToldAndCountsTheRest)
{
    CsvReader reader("t.csv");
    CsvRecord record;
    const std::string input = "h1,h2\n" + std::string(100000, ',') + "\n\"x\",\"y\",\"z\"\nlast,row\n";
    reader.Feed(input);
    ASSERT_TRUE(reader.Next(record));
    EXPECT_EQ(record.CellCount(), 2u);
    reader.HoldAtMost(2);
    ASSERT_TRUE(reader.Next(record));
    EXPECT_EQ(record.CellCount(), 100001u);
    EXPECT_EQ(record.HeldCount(), 2u);
    EXPECT_EQ(record.Line(), 2);
    ASSERT_TRUE(reader.Next(record));
    EXPECT_EQ(record.CellCount(), 3u);
    ASSERT_EQ(record.HeldCount(), 2u);
    EXPECT_EQ(std::string(record.Cell(0)) + std::string(record.Cell(1)), "xy");
    ASSERT_TRUE(reader.Next(record));
    ASSERT_EQ(record.HeldCount(), 2u);
    EXPECT_EQ(record.Cell(1), "row");
    EXPECT_EQ(record.Line(), 4);
}

}  // namespace

// SPDX-License-Identifier: MIT
#pragma once

// Reads the records of a CSV text as it arrives, piece by piece, and hands them out one by
// one with the line on which each starts, so memory is bounded by the longest record
// whatever the number of rows. pelk-batch feeds it a file's reads; the browser page feeds it
// a file's stream.
//
// The format (RFC 4180, read strictly): a cell whose first byte is a quote is quoted, and a
// quote inside it is doubled; a quote inside an unquoted cell, or anything but a comma or a
// line end after a closing quote, is malformed, as is a quoted cell still open at the end.
// Blanks belong to the cell. CR, LF and CR LF each end one line, also inside a quoted cell.
// An empty line is a record with no cells. A UTF-8 byte-order mark at the start is skipped;
// a UTF-16 one is refused with a message saying how to convert the file. A Ctrl-Z (0x1A)
// alone on the last line, as old editors write one, ends the input.

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

class CsvRecord {
public:
    // The record's cells, held or not (see CsvReader::HoldAtMost).
    std::size_t CellCount() const { return cellCount; }
    // The cells whose text the record holds: the first HeldCount() of them.
    std::size_t HeldCount() const { return ends.size(); }
    std::string_view Cell(std::size_t index) const
    {
        const std::size_t begin = index == 0 ? 0 : ends[index - 1];
        return std::string_view(text).substr(begin, ends[index] - begin);
    }
    // The line on which the record starts (1 for the first line).
    long Line() const { return line; }

private:
    friend class CsvReader;
    void Clear();

    std::string text;               // the held cells one after the other
    std::vector<std::size_t> ends;  // where each held cell ends in text
    std::size_t cellCount = 0;
    long line = 0;
};

class CsvReader {
public:
    // name is what messages call the input ("data.csv", "<stdin>").
    explicit CsvReader(std::string name);

    const std::string& Name() const { return name; }

    // From the next record on, a record holds the text of its first `limit` cells only and
    // counts the others: a row wider than the header is refused without holding it.
    void HoldAtMost(std::size_t limit) { holdLimit = limit; }

    // The next bytes of the input. They are read in place: they must stay as they are until
    // Next has returned false. Call only once Next has returned false.
    void Feed(std::string_view bytes);
    // The input has ended.
    void Finish();

    // The next record, or false when the bytes fed so far complete no further record (and,
    // after Finish, at the end of the input). Throws BatchError on malformed CSV, naming the
    // line.
    bool Next(CsvRecord& record);

private:
    enum class State { RowNotBegun, CellNotBegun, Unquoted, Quoted, AfterQuote };

    bool Start();
    bool Parse(std::string_view& input);
    bool End();
    void Append(const char* begin, const char* end);
    void EndCell();
    void EndLine(char lineBreak);
    [[noreturn]] void ThrowMalformed() const;

    std::string name;
    std::size_t holdLimit = std::numeric_limits<std::size_t>::max();
    std::string head;  // the first bytes, until they tell whether a byte-order mark starts the input
    std::string_view headRest;
    std::string_view input;
    bool started = false;
    bool finished = false;
    bool ended = false;

    State state = State::RowNotBegun;
    long line = 1;                     // the line of the next byte
    bool afterCarriageReturn = false;  // the last byte was a CR that ended a line
    bool heldControlZ = false;         // a Ctrl-Z began a line; it counts only if more follows
    CsvRecord current;
};

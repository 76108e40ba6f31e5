// SPDX-License-Identifier: MIT
#include "core/csv/CsvReader.h"

#include <utility>

#include "core/csv/BatchError.h"

namespace {

// A record buffer larger than this is given back once its record is done, rather than kept
// for the next one: one huge cell must not hold its memory for the rest of the run.
constexpr std::size_t KeptCapacity = 1 << 20;

constexpr char ControlZ = '\x1A';

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// The bytes that end a run of an unquoted cell's text.
bool EndsUnquotedRun(char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; }

}  // namespace

void CsvRecord::Clear()
{
    if (text.capacity() > KeptCapacity)
        std::string().swap(text);
    else
        text.clear();
    if (ends.capacity() > KeptCapacity / sizeof(std::size_t))
        std::vector<std::size_t>().swap(ends);
    else
        ends.clear();
    cellCount = 0;
    line = 0;
}

CsvReader::CsvReader(std::string name) : name(std::move(name)) {}

void CsvReader::Feed(std::string_view bytes)
{
    if (!started) {
        const std::size_t take = std::min(bytes.size(), 3 - head.size());
        head.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
    }
    input = bytes;
}

void CsvReader::Finish() { finished = true; }

// Once the first three bytes are in (or the input ended before): a UTF-8 byte-order mark is
// skipped; a UTF-16 one refuses the input, which would otherwise be read as text with a NUL
// after every character and end in a puzzling "no column" message.
bool CsvReader::Start()
{
    if (head.size() < 3 && !finished)
        return false;
    started = true;
    const std::string_view bytes = head;
    if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") {
        throw BatchError(name + ": UTF-16 text is not read: save the file as UTF-8 (\"CSV UTF-8\" in a "
                                "spreadsheet's Save As) or convert it, for instance with "
                                "iconv -f UTF-16 -t UTF-8");
    }
    headRest = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? bytes.substr(3) : bytes;
    return true;
}

bool CsvReader::Next(CsvRecord& record)
{
    if (!started && !Start())
        return false;
    if (!Parse(headRest) && !Parse(input) && !(finished && End()))
        return false;
    // A swap hands the caller's old buffers back for the next record.
    std::swap(record, current);
    current.Clear();
    return true;
}

void CsvReader::Append(const char* begin, const char* end)
{
    if (current.cellCount < holdLimit)
        current.text.append(begin, end);
}

void CsvReader::EndCell()
{
    if (current.cellCount < holdLimit)
        current.ends.push_back(current.text.size());
    ++current.cellCount;
}

void CsvReader::EndLine(char lineBreak)
{
    ++line;
    afterCarriageReturn = lineBreak == '\r';
    state = State::RowNotBegun;
}

void CsvReader::ThrowMalformed() const
{
    throw BatchError(name + ":" + std::to_string(line) +
                     ": malformed CSV: a quote inside an unquoted cell, or text after a closing quote");
}

// Reads from input up to the end of the next record (true) or to the end of input (false).
bool CsvReader::Parse(std::string_view& bytes)
{
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    bool recordDone = false;
    while (p != end && !recordDone) {
        switch (state) {
        case State::RowNotBegun:
            // The LF of a CR LF pair ends no further line.
            if (afterCarriageReturn && *p == '\n') {
                afterCarriageReturn = false;
                ++p;
                break;
            }
            afterCarriageReturn = false;
            current.line = line;
            if (heldControlZ) {
                // More follows: the Ctrl-Z was text after all.
                heldControlZ = false;
                static const char controlZ = ControlZ;
                Append(&controlZ, &controlZ + 1);
                state = State::Unquoted;
                break;
            }
            if (*p == ControlZ) {
                heldControlZ = true;
                ++p;
            } else if (IsLineBreak(*p)) {
                EndLine(*p++);  // an empty line: a record without cells
                recordDone = true;
            } else {
                state = State::CellNotBegun;
            }
            break;
        case State::CellNotBegun:
            if (*p == '"') {
                ++p;
                state = State::Quoted;
            } else if (*p == ',') {
                ++p;
                EndCell();
            } else if (IsLineBreak(*p)) {
                EndCell();
                EndLine(*p++);
                recordDone = true;
            } else {
                state = State::Unquoted;
            }
            break;
        case State::Unquoted: {
            const char* run = p;
            while (p != end && !EndsUnquotedRun(*p))
                ++p;
            Append(run, p);
            if (p == end)
                break;
            if (*p == '"')
                ThrowMalformed();
            EndCell();
            if (*p == ',') {
                ++p;
                state = State::CellNotBegun;
            } else {
                EndLine(*p++);
                recordDone = true;
            }
            break;
        }
        case State::Quoted: {
            const char* run = p;
            while (p != end && *p != '"' && !IsLineBreak(*p))
                ++p;
            if (p != run) {
                Append(run, p);
                afterCarriageReturn = false;
            }
            if (p == end)
                break;
            if (*p == '"') {
                ++p;
                afterCarriageReturn = false;
                state = State::AfterQuote;
            } else {
                // A line break inside the cell is the cell's text, and ends a line all the same.
                if (*p == '\r' || !afterCarriageReturn)
                    ++line;
                afterCarriageReturn = *p == '\r';
                Append(p, p + 1);
                ++p;
            }
            break;
        }
        case State::AfterQuote:
            if (*p == '"') {
                Append(p, p + 1);  // a doubled quote
                ++p;
                state = State::Quoted;
            } else if (*p == ',') {
                ++p;
                EndCell();
                state = State::CellNotBegun;
            } else if (IsLineBreak(*p)) {
                EndCell();
                EndLine(*p++);
                recordDone = true;
            } else {
                ThrowMalformed();
            }
            break;
        }
    }
    bytes = std::string_view(p, static_cast<std::size_t>(end - p));
    return recordDone;
}

// The end of the input: the record in progress, if any, is complete.
bool CsvReader::End()
{
    if (ended)
        return false;
    ended = true;
    switch (state) {
    case State::RowNotBegun:
        return false;  // and a Ctrl-Z held there is the end of the text, not text
    case State::Quoted:
        throw BatchError(name + ":" + std::to_string(current.line) + ": malformed CSV: a quoted cell is never closed");
    case State::CellNotBegun:
    case State::Unquoted:
    case State::AfterQuote:
        EndCell();
        state = State::RowNotBegun;
        return true;
    }
    return false;
}

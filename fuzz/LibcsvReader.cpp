// SPDX-License-Identifier: MIT
#include "fuzz/LibcsvReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "core/csv/BatchError.h"

namespace {

constexpr std::size_t ChunkSize = 1 << 16;

// Blanks are part of a cell: " -3" must reach the field reader as typed, and pass-through
// columns must come out unchanged, so libcsv may not trim anything.
int NothingIsSpace(unsigned char) { return 0; }

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

}  // namespace

LibcsvReader::LibcsvReader(std::FILE* input, std::string name)
    : input(input), name(std::move(name)), buffer(ChunkSize)
{
    // Strict: a stray quote is an error rather than a guess; an unterminated quote at the
    // end is reported. Every unquoted line end is reported so that blank lines are seen.
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL) != 0)
        throw BatchError(this->name + ": out of memory");
    csv_set_space_func(&parser, NothingIsSpace);
}

LibcsvReader::~LibcsvReader() { csv_free(&parser); }

// libcsv calls these from its C frames, which no C++ exception may cross: a failure (out of
// memory, in practice) is kept, the rest of the parse call is ignored, and the exception is
// thrown again once libcsv has returned.
void LibcsvReader::OnField(void* data, std::size_t length, void* self)
{
    LibcsvReader& reader = *static_cast<LibcsvReader*>(self);
    if (reader.callbackFailure)
        return;
    try {
        LibcsvRecord& record = reader.current;
        if (record.FieldCount == record.Fields.size())
            record.Fields.emplace_back();
        std::string& field = record.Fields[record.FieldCount++];
        if (length == 0)
            field.clear();
        else
            field.assign(static_cast<const char*>(data), length);
    } catch (...) {
        reader.callbackFailure = std::current_exception();
    }
}

void LibcsvReader::OnRecordEnd(int terminator, void* self)
{
    LibcsvReader& reader = *static_cast<LibcsvReader*>(self);
    if (reader.callbackFailure)
        return;
    const int previous = std::exchange(reader.lastTerminator, terminator);
    // libcsv reports the LF of a CR LF pair as an empty record of its own.
    if (reader.current.FieldCount == 0 && terminator == '\n' && previous == '\r')
        return;
    try {
        if (reader.readyCount == reader.ready.size())
            reader.ready.emplace_back();
    } catch (...) {
        reader.callbackFailure = std::current_exception();
        return;
    }
    reader.current.Line = reader.recordStart != 0 ? reader.recordStart : reader.line;
    reader.recordStart = 0;
    std::swap(reader.ready[reader.readyCount++], reader.current);
    reader.current.FieldCount = 0;
}

void LibcsvReader::RethrowCallbackFailure()
{
    if (callbackFailure)
        std::rethrow_exception(std::exchange(callbackFailure, nullptr));
}

void LibcsvReader::ThrowParseError() const
{
    throw BatchError(name + ":" + std::to_string(line) +
                     ": malformed CSV: a quote inside an unquoted cell, or text after a closing quote");
}

// Feeds libcsv the buffered bytes up to and including the next line break (CR or LF), or
// all of them when there is none, reading a new chunk when the buffer is used up. CR, LF
// and CR LF each end one line, also inside a quoted cell.
void LibcsvReader::FeedNextLine()
{
    if (bufferStart == bufferEnd) {
        bufferStart = 0;
        bufferEnd = std::fread(buffer.data(), 1, buffer.size(), input);
        if (bufferEnd == 0) {
            if (std::ferror(input))
                throw BatchError(name + ": cannot read: " + std::strerror(errno));
            const int status = csv_fini(&parser, OnField, OnRecordEnd, this);
            RethrowCallbackFailure();
            if (status != 0) {
                throw BatchError(name + ":" + std::to_string(recordStart != 0 ? recordStart : line) +
                                 ": malformed CSV: a quoted cell is never closed");
            }
            finished = true;
            return;
        }
        if (atStart && bufferEnd >= 3 && std::memcmp(buffer.data(), "\xEF\xBB\xBF", 3) == 0)
            bufferStart = 3;
        atStart = false;
    }

    const char* begin = buffer.data() + bufferStart;
    const char* end = buffer.data() + bufferEnd;
    const char* lineBreak = std::find_if(begin, end, IsLineBreak);
    const char* stop = lineBreak != end ? lineBreak + 1 : end;
    const std::size_t length = stop - begin;

    if (recordStart == 0 && begin != lineBreak)
        recordStart = line;
    const std::size_t parsed = csv_parse(&parser, begin, length, OnField, OnRecordEnd, this);
    RethrowCallbackFailure();
    if (parsed != length) {
        if (csv_error(&parser) == CSV_EPARSE)
            ThrowParseError();
        throw BatchError(name + ": " + csv_strerror(csv_error(&parser)));
    }
    bufferStart += length;
    if (lineBreak != end) {
        // The LF of a CR LF pair ends no further line; a CR at the end of one chunk pairs
        // with an LF at the start of the next.
        if (*lineBreak == '\r' || !(afterCarriageReturn && lineBreak == begin))
            ++line;
        afterCarriageReturn = *lineBreak == '\r';
    } else if (length != 0) {
        afterCarriageReturn = false;
    }
}

bool LibcsvReader::Next(LibcsvRecord& record)
{
    while (readyNext == readyCount) {
        readyNext = readyCount = 0;
        if (finished)
            return false;
        FeedNextLine();
    }
    // A swap hands the caller's old buffers back for reuse.
    std::swap(record, ready[readyNext++]);
    return true;
}

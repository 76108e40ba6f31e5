#include "batch/CsvReader.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "batch/BatchError.h"

namespace {

constexpr std::size_t ChunkSize = 1 << 16;

// Blanks are part of a cell: " -3" must reach the field reader as typed, and pass-through
// columns must come out unchanged, so libcsv may not trim anything.
int NothingIsSpace(unsigned char) { return 0; }

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

}  // namespace

CsvReader::CsvReader(std::FILE* input, std::string name)
    : input(input), name(std::move(name)), buffer(ChunkSize)
{
    // Strict: a stray quote is an error rather than a guess; an unterminated quote at the
    // end is reported. Every unquoted line end is reported so that blank lines are seen.
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL) != 0)
        throw BatchError(this->name + ": out of memory");
    csv_set_space_func(&parser, NothingIsSpace);
}

CsvReader::~CsvReader() { csv_free(&parser); }

void CsvReader::OnField(void* data, std::size_t length, void* self)
{
    CsvRecord& record = static_cast<CsvReader*>(self)->current;
    if (record.FieldCount == record.Fields.size())
        record.Fields.emplace_back();
    std::string& field = record.Fields[record.FieldCount++];
    if (length == 0)
        field.clear();
    else
        field.assign(static_cast<const char*>(data), length);
}

void CsvReader::OnRecordEnd(int terminator, void* self)
{
    CsvReader& reader = *static_cast<CsvReader*>(self);
    const int previous = std::exchange(reader.lastTerminator, terminator);
    // libcsv reports the LF of a CR LF pair as an empty record of its own.
    if (reader.current.FieldCount == 0 && terminator == '\n' && previous == '\r')
        return;
    reader.current.Line = reader.recordStart != 0 ? reader.recordStart : reader.line;
    reader.recordStart = 0;
    if (reader.readyCount == reader.ready.size())
        reader.ready.emplace_back();
    std::swap(reader.ready[reader.readyCount++], reader.current);
    reader.current.FieldCount = 0;
}

void CsvReader::ThrowParseError() const
{
    throw BatchError(name + ":" + std::to_string(line) +
                     ": malformed CSV: a quote inside an unquoted cell, or text after a closing quote");
}

// Feeds libcsv the buffered bytes up to and including the next line feed (or all of them
// when there is none), reading a new chunk when the buffer is used up.
void CsvReader::FeedNextLine()
{
    if (bufferStart == bufferEnd) {
        bufferStart = 0;
        bufferEnd = std::fread(buffer.data(), 1, buffer.size(), input);
        if (bufferEnd == 0) {
            if (std::ferror(input))
                throw BatchError(name + ": cannot read: " + std::strerror(errno));
            if (csv_fini(&parser, OnField, OnRecordEnd, this) != 0) {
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
    const char* lineFeed = static_cast<const char*>(std::memchr(begin, '\n', end - begin));
    const char* stop = lineFeed != nullptr ? lineFeed + 1 : end;
    const std::size_t length = stop - begin;

    if (recordStart == 0) {
        for (const char* c = begin; c != stop; ++c) {
            if (!IsLineBreak(*c)) {
                recordStart = line;
                break;
            }
        }
    }
    if (csv_parse(&parser, begin, length, OnField, OnRecordEnd, this) != length) {
        if (csv_error(&parser) == CSV_EPARSE)
            ThrowParseError();
        throw BatchError(name + ": " + csv_strerror(csv_error(&parser)));
    }
    bufferStart += length;
    if (lineFeed != nullptr)
        ++line;
}

bool CsvReader::Next(CsvRecord& record)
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

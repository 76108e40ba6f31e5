/*
 * Writes the eight input fields as one space-separated text and reads such a text back one number
 * at a time. RealNumberReader owns its content and advances a position through it. Each ReadReal
 * call returns the next whitespace-separated token as a double, and throws IoError naming the
 * token and the file when the token is not a decimal number.
 */
#include "PreviousData.h"

#include <cctype>

#include "IoError.h"

// Each field is followed by one space, so {"12", "30", …} starts "12 30 ", and an empty field adds
// only its space.
std::string FormatPreviousData(const std::array<std::string, 8>& fieldTexts)
{
    std::string bytes;
    for (const std::string& text : fieldTexts) {
        bytes += text;
        bytes += ' ';
    }
    return bytes;
}

RealNumberReader::RealNumberReader(std::string content, std::string fileName)
    : content(std::move(content)), fileName(std::move(fileName))
{
}

namespace {

bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= 32; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Optional sign, digits, optional point with more digits, optional exponent.
bool IsDecimalNumber(const std::string& token)
{
    std::size_t i = 0;
    if (i < token.size() && (token[i] == '+' || token[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < token.size() && IsDigit(token[i])) {
        ++i;
        ++digits;
    }
    if (i < token.size() && token[i] == '.') {
        ++i;
        while (i < token.size() && IsDigit(token[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-'))
            ++i;
        std::size_t exponentDigits = 0;
        while (i < token.size() && IsDigit(token[i])) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }
    return i == token.size();
}

}  // namespace

double RealNumberReader::ReadReal()
{
    while (position < content.size() && IsSeparator(content[position]))
        ++position;
    // Running out of content yields 0.0 rather than an error, so reads past the last token return
    // zeros.
    if (position >= content.size())
        return 0.0;
    std::string token;
    // A token stops at 64 bytes, so a longer run of non-separators is checked in 64-byte pieces,
    // each one a token of its own.
    while (position < content.size() && !IsSeparator(content[position]) && token.size() < 64)
        token += content[position++];
    if (!IsDecimalNumber(token))
        throw IoError("Invalid numeric input (\"" + token + "\") in file " + fileName + ".");
    return std::stod(token);
}

// SPDX-License-Identifier: MIT
#include "core/files/PreviousData.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>

#include "core/files/IoError.h"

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
    if (position >= content.size())
        return 0.0;
    std::string token;
    while (position < content.size() && !IsSeparator(content[position]) && token.size() < 64)
        token += content[position++];
    const auto invalid = [&] {
        return IoError("Invalid numeric input (\"" + token + "\") in file " + fileName + ".");
    };
    if (!IsDecimalNumber(token))
        throw invalid();
    // from_chars, not stod: the C locale may have a comma as its decimal point (Qt sets
    // LC_NUMERIC from the environment), and a value beyond the double's range must end as
    // the file error, not as std::out_of_range. from_chars takes no leading plus.
    const char* first = token.data();
    const char* last = token.data() + token.size();
    if (*first == '+')
        ++first;
    double value = 0.0;
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
    // This libc++ (emscripten's) has no floating-point from_chars: strtod, with the point
    // written as the C locale's decimal point, reports a range error only for a result
    // that ends as 0 or infinity, as from_chars does.
    std::string text;
    for (const char* c = first; c != last; ++c) {
        if (*c == '.')
            text += std::localeconv()->decimal_point;
        else
            text += *c;
    }
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() ||
        (errno == ERANGE && (value == 0.0 || std::isinf(value))))
        throw invalid();
#else
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last)
        throw invalid();
#endif
    return value;
}

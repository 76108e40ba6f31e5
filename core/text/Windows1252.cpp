// SPDX-License-Identifier: MIT
#include "core/text/Windows1252.h"

#include <cstdint>

namespace {

// Code points of bytes 0x80 to 0x9F; 0 where the code page leaves the byte undefined.
const char32_t HighControlRange[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char EncodeCodePoint(char32_t codePoint)
{
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<char>(codePoint);
    for (int i = 0; i < 32; ++i) {
        if (HighControlRange[i] != 0 && HighControlRange[i] == codePoint)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The length of the well-formed UTF-8 sequence at the start of bytes (its code point in
// codePoint), or 0 when none starts there. The second byte's range depends on the lead so
// that overlong forms, surrogates and code points past U+10FFFF are all refused; a lead
// that is cut short by the end of the text or by a byte outside its range is refused too.
std::size_t WellFormedSequence(std::string_view bytes, char32_t& codePoint)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    std::size_t length = 0;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        if (lead == 0xE0)
            secondLow = 0xA0;  // below: an overlong form
        else if (lead == 0xED)
            secondHigh = 0x9F;  // above: a surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        if (lead == 0xF0)
            secondLow = 0x90;  // below: an overlong form
        else if (lead == 0xF4)
            secondHigh = 0x8F;  // above: past U+10FFFF
    } else {
        return 0;  // a continuation byte, C0 or C1 (always overlong), or F5 to FF
    }
    if (bytes.size() < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char low = k == 1 ? secondLow : 0x80;
        const unsigned char high = k == 1 ? secondHigh : 0xBF;
        if (byte(k) < low || byte(k) > high)
            return 0;
        codePoint = (codePoint << 6) | (byte(k) & 0x3F);
    }
    return length;
}

}  // namespace

std::string Utf8ToWindows1252(std::string_view utf8)
{
    // ASCII is the same bytes in both: the leading run of it (the whole of a typical score
    // cell) is copied at once.
    std::size_t i = 0;
    while (i < utf8.size() && static_cast<unsigned char>(utf8[i]) < 0x80)
        ++i;
    if (i == utf8.size())
        return std::string(utf8);
    // Room for the whole text at once: a cell may be hundreds of megabytes.
    std::string out;
    out.reserve(utf8.size());
    out.append(utf8.substr(0, i));
    while (i < utf8.size()) {
        char32_t codePoint = 0;
        const std::size_t length = WellFormedSequence(utf8.substr(i), codePoint);
        if (length == 0) {
            out += '?';  // a byte that starts no well-formed sequence
            ++i;
            continue;
        }
        out += EncodeCodePoint(codePoint);
        i += length;
    }
    return out;
}

std::string Windows1252ToUtf8(std::string_view windows1252)
{
    std::string out;
    out.reserve(windows1252.size());
    for (char byte : windows1252) {
        const auto code = static_cast<unsigned char>(byte);
        char32_t codePoint = code;
        if (code >= 0x80 && code <= 0x9F && HighControlRange[code - 0x80] != 0)
            codePoint = HighControlRange[code - 0x80];
        AppendUtf8(out, codePoint);
    }
    return out;
}

/*
 * Converts text between UTF-8 and the Windows-1252 single-byte code page. Utf8ToWindows1252
 * decodes each UTF-8 sequence into a code point and maps it to one byte with EncodeCodePoint,
 * writing '?' for malformed input or code points that have no byte. Windows1252ToUtf8 maps each
 * byte to a code point and writes it with AppendUtf8. Both directions read the same read-only
 * 32-entry table for bytes 0x80 to 0x9F.
 */
#include "core/Windows1252.h"

#include <cstdint>

namespace {

// Code points of bytes 0x80 to 0x9F; 0 where the code page leaves the byte undefined.
const char32_t HighControlRange[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Code points below 0x80 and from 0xA0 to 0xFF equal their byte and pass straight through. Any
// other code point is looked up by a linear search of the table, where index i gives byte 0x80 +
// i. Code points 0x80 to 0x9F themselves, and anything not in the table, become '?'.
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

// Picks the 1- to 4-byte form by range; for example, 0xE9 gives 0xC3 then 0xA9.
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

}  // namespace

std::string Utf8ToWindows1252(std::string_view utf8)
{
    std::string out;
    // Each loop pass consumes at least one input byte and appends exactly one output byte, so the
    // input size bounds the output size.
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        int length = 0;
        char32_t codePoint = 0;
        if (lead < 0x80) {
            length = 1;
            codePoint = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            codePoint = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            codePoint = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            codePoint = lead & 0x07;
        } else {
            out += '?';  // a stray continuation byte or an invalid lead byte
            ++i;
            continue;
        }
        bool wellFormed = i + length <= utf8.size();
        for (int k = 1; wellFormed && k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80)
                wellFormed = false;
            else
                codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // A truncated or broken sequence yields one '?' and skips only its lead byte, so the
        // following bytes are examined again as leads: a C3 byte followed by 'A' gives "?A".
        if (!wellFormed) {
            out += '?';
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
        // Bytes the table leaves undefined keep their own value as the code point, so 0x81 becomes
        // U+0081.
        if (code >= 0x80 && code <= 0x9F && HighControlRange[code - 0x80] != 0)
            codePoint = HighControlRange[code - 0x80];
        AppendUtf8(out, codePoint);
    }
    return out;
}

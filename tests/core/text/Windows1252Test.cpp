// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/text/Windows1252.h"
#include "tests/util/CaseNames.h"

namespace {

struct CodePageCase {
    std::string utf8;
    std::string windows1252;
};

void PrintTo(const CodePageCase& c, std::ostream* os) { *os << Quoted(c.windows1252); }

class RoundTrip : public testing::TestWithParam<CodePageCase> {};

TEST_P(RoundTrip, BothWays)
{
    EXPECT_EQ(Utf8ToWindows1252(GetParam().utf8), GetParam().windows1252);
    EXPECT_EQ(Windows1252ToUtf8(GetParam().windows1252), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, RoundTrip,
    testing::Values(CodePageCase{"individual\u2019s", "individual\x92s"},  // typographic apostrophe
                    CodePageCase{"\u20ac 5", "\x80 5"},                    // euro sign
                    CodePageCase{"\u201cx\u201d \u2013 \u2026 \u0160\u0178", "\x93x\x94 \x96 \x85 \x8a\x9f"},
                    CodePageCase{"\u00e9\u00c4\u00df\u00ff\u00a0\u00a3", "\xe9\xc4\xdf\xff\xa0\xa3"},
                    CodePageCase{"Raw score 25\r\n", "Raw score 25\r\n"},
                    CodePageCase{"", ""}));

struct OutsideCase {
    std::string utf8;
    std::string windows1252;
};

void PrintTo(const OutsideCase& c, std::ostream* os) { *os << Quoted(c.utf8); }

// A character the code page cannot hold is one '?', and so is each byte that belongs to no
// well-formed sequence, so a number cell holding one can never read as digits.
class ToCodePage : public testing::TestWithParam<OutsideCase> {};

TEST_P(ToCodePage, GivesAQuestionMarkForEachUnwritableCharacterOrBadByte)
{
    EXPECT_EQ(Utf8ToWindows1252(GetParam().utf8), GetParam().windows1252);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ToCodePage,
    testing::Values(OutsideCase{"a\u4e2db", "a?b"},            // CJK, three bytes
                    OutsideCase{"a\U0001F600b", "a?b"},        // emoji, four bytes
                    OutsideCase{"\u0100\u2018\u0394", "?\x91?"},  // neighbours of mapped ones
                    OutsideCase{"a\xe4\xb8" "b", "a??b"},       // truncated sequence
                    OutsideCase{"\x80x", "?x"},                 // stray continuation byte
                    OutsideCase{"2\xc0\xb5", "2??"},            // overlong '5'
                    OutsideCase{"\xc0\x80", "??"},               // overlong NUL
                    OutsideCase{"\xc1\xbf", "??"},               // overlong, C1 lead
                    OutsideCase{"\xe0\x80\xaf", "???"},         // overlong, three bytes
                    OutsideCase{"\xe0\x9f\xbf", "???"},         // overlong U+07FF
                    OutsideCase{"\xf0\x80\x80\xaf", "????"},   // overlong, four bytes
                    OutsideCase{"\xf0\x8f\xbf\xbf", "????"},   // overlong U+FFFF
                    OutsideCase{"\xed\xa0\x80", "???"},         // surrogate D800
                    OutsideCase{"\xed\xbf\xbf", "???"},         // surrogate DFFF
                    OutsideCase{"\xf4\x90\x80\x80", "????"},   // U+110000
                    OutsideCase{"\xf5\x80\x80\x80", "????"},   // lead past F4
                    OutsideCase{"\xf8\x88\x80\x80\x80", "?????"},  // old five-byte form
                    OutsideCase{"\xfe\xff", "??"},
                    OutsideCase{"1\xe2\x82", "1??"},             // cut short by the end
                    OutsideCase{"\xf0\x9f\x98" "5", "???5"},    // cut short by a digit
                    OutsideCase{"\xc3\xa9\xa9", "\xe9?"},      // one continuation too many
                    // The edges that are still well formed.
                    OutsideCase{"\xc2\x80\xc2\xa0", "?\xa0"},       // U+0080 is no Windows-1252 character
                    OutsideCase{"\xdf\xbf\xe0\xa0\x80", "??"},     // U+07FF, U+0800
                    OutsideCase{"\xed\x9f\xbf\xee\x80\x80", "??"}, // U+D7FF, U+E000
                    OutsideCase{"\xf0\x90\x80\x80\xf4\x8f\xbf\xbf", "??"}));  // U+10000, U+10FFFF

// ---------------------------------------------------------------- the whole code page

// Bytes 0x80 to 0x9F of Windows-1252 as the code page's published mapping lists them; every
// other byte is the code point of the same number. Written out here, not taken from the
// program, so that a wrong entry in the program's own table cannot pass.
constexpr char32_t Undefined = 0;
struct PublishedEntry {
    unsigned char byte;
    char32_t codePoint;
};
constexpr PublishedEntry PublishedHighControlRange[32] = {
    {0x80, 0x20AC},     // EURO SIGN
    {0x81, Undefined},  // (undefined)
    {0x82, 0x201A},     // SINGLE LOW-9 QUOTATION MARK
    {0x83, 0x0192},     // LATIN SMALL LETTER F WITH HOOK
    {0x84, 0x201E},     // DOUBLE LOW-9 QUOTATION MARK
    {0x85, 0x2026},     // HORIZONTAL ELLIPSIS
    {0x86, 0x2020},     // DAGGER
    {0x87, 0x2021},     // DOUBLE DAGGER
    {0x88, 0x02C6},     // MODIFIER LETTER CIRCUMFLEX ACCENT
    {0x89, 0x2030},     // PER MILLE SIGN
    {0x8A, 0x0160},     // LATIN CAPITAL LETTER S WITH CARON
    {0x8B, 0x2039},     // SINGLE LEFT-POINTING ANGLE QUOTATION MARK
    {0x8C, 0x0152},     // LATIN CAPITAL LIGATURE OE
    {0x8D, Undefined},  // (undefined)
    {0x8E, 0x017D},     // LATIN CAPITAL LETTER Z WITH CARON
    {0x8F, Undefined},  // (undefined)
    {0x90, Undefined},  // (undefined)
    {0x91, 0x2018},     // LEFT SINGLE QUOTATION MARK
    {0x92, 0x2019},     // RIGHT SINGLE QUOTATION MARK
    {0x93, 0x201C},     // LEFT DOUBLE QUOTATION MARK
    {0x94, 0x201D},     // RIGHT DOUBLE QUOTATION MARK
    {0x95, 0x2022},     // BULLET
    {0x96, 0x2013},     // EN DASH
    {0x97, 0x2014},     // EM DASH
    {0x98, 0x02DC},     // SMALL TILDE
    {0x99, 0x2122},     // TRADE MARK SIGN
    {0x9A, 0x0161},     // LATIN SMALL LETTER S WITH CARON
    {0x9B, 0x203A},     // SINGLE RIGHT-POINTING ANGLE QUOTATION MARK
    {0x9C, 0x0153},     // LATIN SMALL LIGATURE OE
    {0x9D, Undefined},  // (undefined)
    {0x9E, 0x017E},     // LATIN SMALL LETTER Z WITH CARON
    {0x9F, 0x0178},     // LATIN CAPITAL LETTER Y WITH DIAERESIS
};

// The code point of a byte; a byte the code page leaves undefined is kept as the control
// character of the same number, so that reading a file never loses a byte silently.
char32_t PublishedCodePoint(unsigned char byte)
{
    if (byte < 0x80 || byte > 0x9F)
        return byte;
    const PublishedEntry& entry = PublishedHighControlRange[byte - 0x80];
    EXPECT_EQ(entry.byte, byte) << "the table above is out of order";
    return entry.codePoint == Undefined ? byte : entry.codePoint;
}

std::string Utf8(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string Hex(char32_t c)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

TEST(WholeCodePage, EveryByteReadsAsPublished)
{
    for (int byte = 0; byte <= 0xFF; ++byte) {
        const char32_t expected = PublishedCodePoint(static_cast<unsigned char>(byte));
        EXPECT_EQ(Windows1252ToUtf8(std::string(1, static_cast<char>(byte))), Utf8(expected))
            << "byte " << Quoted(std::string(1, static_cast<char>(byte))) << " should read as " << Hex(expected);
    }
}

// Every character of the Basic Multilingual Plane: the byte the published mapping gives it, or
// '?' (the undefined bytes' control characters included: they are no Windows-1252 characters).
TEST(WholeCodePage, EveryCodePointUpToFFFFWritesAsPublished)
{
    std::string expected(0x10000, '?');
    for (int byte = 0; byte <= 0xFF; ++byte) {
        if (byte < 0x80 || byte > 0x9F || PublishedHighControlRange[byte - 0x80].codePoint != Undefined)
            expected[PublishedCodePoint(static_cast<unsigned char>(byte))] = static_cast<char>(byte);
    }
    int failures = 0;
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;  // surrogates have no well-formed UTF-8 form (see the table above)
        const std::string written = Utf8ToWindows1252(Utf8(c));
        if (written != std::string(1, expected[c]) && ++failures <= 10)
            ADD_FAILURE() << Hex(c) << " gives " << Quoted(written) << ", not " << Quoted(std::string(1, expected[c]));
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace

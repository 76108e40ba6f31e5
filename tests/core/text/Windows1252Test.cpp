// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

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

class OutsideTheCodePage : public testing::TestWithParam<OutsideCase> {};

TEST_P(OutsideTheCodePage, BecomesQuestionMark)
{
    EXPECT_EQ(Utf8ToWindows1252(GetParam().utf8), GetParam().windows1252);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, OutsideTheCodePage,
    testing::Values(OutsideCase{"a\u4e2db", "a?b"},            // CJK, three bytes
                    OutsideCase{"a\U0001F600b", "a?b"},        // emoji, four bytes
                    OutsideCase{"\u0100\u2018\u0394", "?\x91?"},  // neighbours of mapped ones
                    OutsideCase{"a\xe4\xb8" "b", "a??b"},       // truncated sequence
                    OutsideCase{"\x80x", "?x"}));             // stray continuation byte

// Each byte that belongs to no well-formed sequence is one '?', so a number cell holding
// one can never read as digits.
class MalformedUtf8 : public testing::TestWithParam<OutsideCase> {};

TEST_P(MalformedUtf8, EveryBadByteIsAQuestionMark)
{
    EXPECT_EQ(Utf8ToWindows1252(GetParam().utf8), GetParam().windows1252);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, MalformedUtf8,
    testing::Values(OutsideCase{"2\xc0\xb5", "2??"},                 // overlong '5'
                    OutsideCase{"\xc0\x80", "??"},                    // overlong NUL
                    OutsideCase{"\xc1\xbf", "??"},                    // overlong, C1 lead
                    OutsideCase{"\xe0\x80\xaf", "???"},              // overlong, three bytes
                    OutsideCase{"\xe0\x9f\xbf", "???"},              // overlong U+07FF
                    OutsideCase{"\xf0\x80\x80\xaf", "????"},        // overlong, four bytes
                    OutsideCase{"\xf0\x8f\xbf\xbf", "????"},        // overlong U+FFFF
                    OutsideCase{"\xed\xa0\x80", "???"},              // surrogate D800
                    OutsideCase{"\xed\xbf\xbf", "???"},              // surrogate DFFF
                    OutsideCase{"\xf4\x90\x80\x80", "????"},        // U+110000
                    OutsideCase{"\xf5\x80\x80\x80", "????"},        // lead past F4
                    OutsideCase{"\xf8\x88\x80\x80\x80", "?????"},  // old five-byte form
                    OutsideCase{"\xfe\xff", "??"},
                    OutsideCase{"1\xe2\x82", "1??"},                  // cut short by the end
                    OutsideCase{"\xf0\x9f\x98" "5", "???5"},         // cut short by a digit
                    OutsideCase{"\xc3\xa9\xa9", "\xe9?"},           // one continuation too many
                    // The edges that are still well formed.
                    OutsideCase{"\xc2\x80\xc2\xa0", "?\xa0"},       // U+0080 is no Windows-1252 character
                    OutsideCase{"\xdf\xbf\xe0\xa0\x80", "??"},     // U+07FF, U+0800
                    OutsideCase{"\xed\x9f\xbf\xee\x80\x80", "??"}, // U+D7FF, U+E000
                    OutsideCase{"\xf0\x90\x80\x80\xf4\x8f\xbf\xbf", "??"}));  // U+10000, U+10FFFF

}  // namespace

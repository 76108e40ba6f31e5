/*
 * Checks conversion between UTF-8 and the Windows-1252 code page. Characters the page holds, such
 * as curly quotes, the euro sign, dashes, the ellipsis and Latin-1 letters, must convert both ways
 * byte for byte, and line breaks and empty text must pass through unchanged. Characters the page
 * lacks, and malformed UTF-8, turn into '?' going to the code page.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Windows1252.h"
#include "tests/core/CaseNames.h"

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
    // The same pair is converted back, so a mapping present in only one direction fails here.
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

// A whole unmapped character gives one '?', however many bytes it takes. A truncated three-byte
// sequence gives two, and a stray continuation byte gives one. U+0100 and U+0394 lie just outside
// mapped ranges, while U+2018 between them is itself mapped, to 0x91.
INSTANTIATE_TEST_SUITE_P(
    Characters, OutsideTheCodePage,
    testing::Values(OutsideCase{"a\u4e2db", "a?b"},            // CJK, three bytes
                    OutsideCase{"a\U0001F600b", "a?b"},        // emoji, four bytes
                    OutsideCase{"\u0100\u2018\u0394", "?\x91?"},  // neighbours of mapped ones
                    OutsideCase{"a\xe4\xb8" "b", "a??b"},       // truncated sequence
                    OutsideCase{"\x80x", "?x"}));             // stray continuation byte

}  // namespace

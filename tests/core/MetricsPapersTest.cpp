/*
 * Checks the numeric entry helpers from MetricsPapers.h: reading a typed field into a number, the
 * exact warning texts, the bounds of both score checks, fixed-point formatting, the echoed input
 * line, the keystroke filter, the six-character limit and the program-folder lookup. Most groups
 * are value-parameterised suites. Each case struct carries the input with its expected output, and
 * a PrintTo overload names the case in failure output. The warnings break lines with a lone \r, so
 * every expected string must keep those characters exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "MetricsPapers.h"
#include "CaseNames.h"

namespace {

// Both captions are echoed inside the warning texts, so the expected warnings below are built from
// them; renaming either changes every expected message.
const std::string RawCaption = "Raw score on the PELK:";
const std::string NartCaption = "NART error score:";

// ---------------------------------------------------------------- field reader

struct ReadingCase {
    std::string text;
    // When true, Value is not compared and the non-numeric warning is expected instead.
    bool fieldError;
    double value;  // checked only when fieldError is false
};

// gtest finds this overload by argument-dependent lookup and prints the case with it, so a failing
// row is named by its text.
void PrintTo(const ReadingCase& c, std::ostream* os) { *os << Quoted(c.text); }

class FieldReader : public testing::TestWithParam<ReadingCase> {};

TEST_P(FieldReader, ReadsTextAsTyped)
{
    const ReadingCase& c = GetParam();
    const FieldReading reading = ReadNumericField(c.text, RawCaption);
    EXPECT_EQ(reading.FieldError, c.fieldError) << '"' << c.text << '"';
    if (c.fieldError) {
        // The refused text is echoed between the caption and the closing parenthesis, with two
        // spaces on each side.
        EXPECT_EQ(reading.Warning, "INPUT ERROR\r(  " + RawCaption + "  " + c.text + "  )\r\r"
                                   "Enter numeric data only.");
    } else {
        EXPECT_EQ(reading.Value, c.value) << '"' << c.text << '"';
        EXPECT_TRUE(reading.Warning.empty());
    }
}

// The rows fix the reading rules. Spaces are skipped wherever they stand, and a minus counts only
// as the very first character, so " -3" fails while "- 3" reads -3. Only one point is allowed. A
// blank or a lone "." reads 0 without error. Comma, plus, exponent, tab and letters are refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, FieldReader,
    testing::Values(
        ReadingCase{"12.5", false, 12.5}, ReadingCase{"  12.5", false, 12.5},
        ReadingCase{"1 2 . 5", false, 12.5}, ReadingCase{"12.5   ", false, 12.5},
        ReadingCase{"12 .5", false, 12.5}, ReadingCase{"-3", false, -3.0},
        ReadingCase{"- 3", false, -3.0}, ReadingCase{"-  3 ", false, -3.0},
        ReadingCase{".5", false, 0.5}, ReadingCase{"7.", false, 7.0},
        ReadingCase{"025", false, 25.0}, ReadingCase{".", false, 0.0},
        ReadingCase{"   ", false, 0.0},
        ReadingCase{" -3", true, 0}, ReadingCase{"3-", true, 0}, ReadingCase{"--3", true, 0},
        ReadingCase{"1.2.3", true, 0}, ReadingCase{"1,5", true, 0}, ReadingCase{"+3", true, 0},
        ReadingCase{"1e2", true, 0}, ReadingCase{"1\t2", true, 0}, ReadingCase{"\t", true, 0},
        ReadingCase{"4x", true, 0}));

TEST(FieldReaderEdges, LoneMinusReadsNegativeZeroWithoutError)
{
    const FieldReading reading = ReadNumericField("-", RawCaption);
    EXPECT_FALSE(reading.FieldError);
    EXPECT_EQ(reading.Value, 0.0);
    // EXPECT_EQ cannot tell -0.0 from 0.0, so the sign bit is checked on its own.
    EXPECT_TRUE(std::signbit(reading.Value));
    // and the range check lets that negative zero through
    EXPECT_TRUE(CheckRawScoreRange(RawCaption, reading.Value).Passed);
}

TEST(FieldReaderEdges, PastedTextReadsEveryFractionDigit)
{
    // Far beyond what the six-character limit lets one type.
    EXPECT_NEAR(ReadNumericField("12.3456789012", RawCaption).Value, 12.3456789012, 1e-12);
    // Thirty threes must land within 1e-15 of one third, so the reader has to use every fraction
    // digit it is given.
    EXPECT_NEAR(ReadNumericField("0." + std::string(30, '3'), RawCaption).Value, 1.0 / 3.0, 1e-15);

    // Places beyond the double's range add nothing and must not turn the value into NaN.
    const FieldReading deep = ReadNumericField("1.5" + std::string(400, '0') + "7", RawCaption);
    EXPECT_FALSE(deep.FieldError);
    // The trailing 7 lies about 401 places down, far below the double's precision at 1.5, so the
    // value must come out exactly 1.5.
    EXPECT_EQ(deep.Value, 1.5);
}

TEST(FieldReaderEdges, PowerOfTenIsFloatingPoint)
{
    // Per these rows, an exponent of zero or below gives 1.0.
    EXPECT_EQ(RaiseInt(10.0, 0), 1.0);
    EXPECT_EQ(RaiseInt(10.0, -2), 1.0);
    EXPECT_EQ(RaiseInt(10.0, 3), 1000.0);
    EXPECT_DOUBLE_EQ(RaiseInt(10.0, 25), 1e25);  // would wrap around as an integer
}

// ---------------------------------------------------------------- the four messages

TEST(Messages, MissingValue)
{
    // An empty field has its own message: no echoed text, and a doubled \r before the caption,
    // unlike the non-numeric message below.
    const FieldReading reading = ReadNumericField("", NartCaption);
    EXPECT_TRUE(reading.FieldError);
    EXPECT_EQ(reading.Warning,
              "INPUT ERROR\r\r(  NART error score:  )\r\rData has not been entered in this field.");
}

TEST(Messages, NonNumeric)
{
    const FieldReading reading = ReadNumericField("4x", RawCaption);
    EXPECT_TRUE(reading.FieldError);
    EXPECT_EQ(reading.Warning,
              "INPUT ERROR\r(  Raw score on the PELK:  4x  )\r\rEnter numeric data only.");
}

// nart picks which check runs; separator is handed to that check and appears inside the quoted
// value.
struct RangeMessageCase {
    bool nart;
    double value;
    std::string separator;
    std::string warning;
};

void PrintTo(const RangeMessageCase& c, std::ostream* os)
{
    *os << (c.nart ? "NART " : "raw ") << c.value << ' ' << Quoted(c.separator);
}

class RangeMessages : public testing::TestWithParam<RangeMessageCase> {};

TEST_P(RangeMessages, QuoteTheValueRead)
{
    const RangeMessageCase& c = GetParam();
    // The value is quoted with three decimals and the given separator: 50.5 with "," becomes
    // 50,500.
    const RangeCheck check = c.nart ? CheckNartScoreRange(NartCaption, c.value, c.separator)
                                    : CheckRawScoreRange(RawCaption, c.value, c.separator);
    EXPECT_FALSE(check.Passed);
    EXPECT_EQ(check.Warning, c.warning);
}

// Each range message ends with a space after 50, which the expected strings must keep.
INSTANTIATE_TEST_SUITE_P(
    Values, RangeMessages,
    testing::Values(
        RangeMessageCase{false, 50.5, ".",
                         "INPUT ERROR\r(  Raw score on the PELK:  50.500  )\r"
                         "Raw PELK scores cannot be negative and cannot exceed 50 "},
        RangeMessageCase{false, -1.0, ".",
                         "INPUT ERROR\r(  Raw score on the PELK:  -1.000  )\r"
                         "Raw PELK scores cannot be negative and cannot exceed 50 "},
        RangeMessageCase{false, 50.5, ",",
                         "INPUT ERROR\r(  Raw score on the PELK:  50,500  )\r"
                         "Raw PELK scores cannot be negative and cannot exceed 50 "},
        RangeMessageCase{true, 55.0, ".",
                         "INPUT ERROR\r(  NART error score:  55.000  )\r"
                         "NART error scores cannot be negative and cannot exceed 50 "}));

// ---------------------------------------------------------------- range bounds

struct BoundCase {
    double value;
    bool passes;
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.value; }

class RangeBounds : public testing::TestWithParam<BoundCase> {};

// Both checks accept the closed range from 0 to 50: 0, -0.0, 25.5 and 50 pass, while 50.001,
// -0.001 and -5 fail. A warning appears exactly when a check fails.
TEST_P(RangeBounds, BothChecksIncludeBothBounds)
{
    const BoundCase& c = GetParam();
    const RangeCheck raw = CheckRawScoreRange(RawCaption, c.value);
    const RangeCheck nart = CheckNartScoreRange(NartCaption, c.value);
    EXPECT_EQ(raw.Passed, c.passes) << c.value;
    EXPECT_EQ(nart.Passed, c.passes) << c.value;
    EXPECT_EQ(raw.Warning.empty(), c.passes);
    EXPECT_EQ(nart.Warning.empty(), c.passes);
}

INSTANTIATE_TEST_SUITE_P(Values, RangeBounds,
                         testing::Values(BoundCase{0.0, true}, BoundCase{-0.0, true},
                                         BoundCase{50.0, true}, BoundCase{25.5, true},
                                         BoundCase{50.001, false}, BoundCase{-0.001, false},
                                         BoundCase{-5.0, false}));

// ---------------------------------------------------------------- number formats

struct FixedCase {
    long double value;
    int width;
    int decimals;
    std::string separator;
    std::string expected;
};

void PrintTo(const FixedCase& c, std::ostream* os) { *os << Quoted(c.expected); }

class FixedFormat : public testing::TestWithParam<FixedCase> {};

TEST_P(FixedFormat, RoundsAndPads)
{
    const FixedCase& c = GetParam();
    EXPECT_EQ(FormatFixed(c.value, c.width, c.decimals, c.separator), c.expected);
}

// Width is a minimum filled with leading spaces: 3 at width 2 gives " 3", and 123 keeps all three
// characters. 5.03e-10 rounds to zero with its decimals kept. 1e130 has 131 integer digits, and
// std::to_string writes them in fixed notation ahead of its six decimals, so the first 131
// characters plus ".000" form the expected text.
INSTANTIATE_TEST_SUITE_P(
    Cases, FixedFormat,
    testing::Values(FixedCase{3.0L, 2, 0, ".", " 3"}, FixedCase{10.82L, 2, 0, ".", "11"},
                    FixedCase{8.774L, 2, 0, ".", " 9"}, FixedCase{123.0L, 2, 0, ".", "123"},
                    FixedCase{-1.26L, 2, 1, ".", "-1.3"}, FixedCase{23.74L, 2, 1, ",", "23,7"},
                    FixedCase{0.3736L, 1, 3, ".", "0.374"}, FixedCase{0.0L, 1, 3, ".", "0.000"},
                    FixedCase{-2.0L, 3, 3, ".", "-2.000"}, FixedCase{1234567.0L, 1, 3, ".", "1234567.000"},
                    // exact ties round away from zero; a hair below a tie rounds down
                    FixedCase{-0.25L, 2, 1, ".", "-0.3"}, FixedCase{2.5L, 2, 0, ".", " 3"},
                    FixedCase{0.125L, 1, 3, ".", "0.125"}, FixedCase{0.125L, 1, 2, ".", "0.13"},
                    FixedCase{9.95L, 2, 1, ".", "9.9"}, FixedCase{99.5L, 2, 0, ".", "100"},
                    FixedCase{5.03e-10L, 1, 3, ".", "0.000"},
                    // a pasted huge score is written out in full in the range message
                    FixedCase{1e130L, 3, 3, ".", std::to_string(1e130L).substr(0, 131) + ".000"}));

// ---------------------------------------------------------------- input line

struct InputLineCase {
    std::string label;
    std::string text;
    std::string expected;
};

void PrintTo(const InputLineCase& c, std::ostream* os)
{
    *os << Quoted(c.label) << ' ' << Quoted(c.text);
}

class InputLine : public testing::TestWithParam<InputLineCase> {};

TEST_P(InputLine, EchoesLabelAndText)
{
    const InputLineCase& c = GetParam();
    EXPECT_EQ(FormatInputLine(c.label, c.text), c.expected);
}

// When the label has a colon, surrounding whitespace and everything from its last colon onward are
// dropped, and " label= text" is written with the text as typed. For example, "a:b:c" becomes "
// a:b= 1". A label without a colon is kept untouched, spaces and all, after " Unnamed input X = ",
// and the text follows it with no space.
INSTANTIATE_TEST_SUITE_P(
    Labels, InputLine,
    testing::Values(
        InputLineCase{"Raw score on the PELK:", "25", " Raw score on the PELK= 25"},
        InputLineCase{"NART error score:", "20", " NART error score= 20"},
        InputLineCase{"Input 6 :", "7", " Input 6 = 7"},
        InputLineCase{"Input 5", "7", " Unnamed input X = Input 57"},
        InputLineCase{"  Input 5 ", "7", " Unnamed input X =   Input 5 7"},
        InputLineCase{"  \tScore:\r\n ", "1", " Score= 1"},
        InputLineCase{"a:b:c", "1", " a:b= 1"},
        InputLineCase{"Score: ", " 025 ", " Score=  025 "},
        InputLineCase{":", "x", " = x"}));

// ---------------------------------------------------------------- keystroke filter

class AcceptedKey : public testing::TestWithParam<int> {};

TEST_P(AcceptedKey, PassesUnchanged)
{
    const char typed = static_cast<char>(GetParam());
    const KeyFilterResult result = FilterNumericKey(typed);
    EXPECT_EQ(result.Character, typed);
    EXPECT_FALSE(result.Warning.has_value());
}

// The accepted codes are backspace, tab, carriage return, minus, point and the ten digits.
INSTANTIATE_TEST_SUITE_P(Codes, AcceptedKey,
                         testing::Values(8, 9, 13, 45, 46, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57));

class RefusedKey : public testing::TestWithParam<int> {};

TEST_P(RefusedKey, IsDroppedWithWarning)
{
    const KeyFilterResult result = FilterNumericKey(static_cast<char>(GetParam()));
    EXPECT_EQ(result.Character, '\0');
    ASSERT_TRUE(result.Warning.has_value());
    EXPECT_EQ(*result.Warning, "INPUT ERROR\r\rEnter numeric data only.");
}

// Refused samples include exponent letters, space, comma, plus, control codes, line feed, DEL and
// bytes above 127. Where char is signed, the static_cast turns those high bytes into negative
// values.
INSTANTIATE_TEST_SUITE_P(Codes, RefusedKey,
                         testing::Values('a', 'Z', 'e', 'E', ' ', ',', '+', '/', ':', 3, 22, 24,
                                         10, 127, 0x80, 0xB7, 0xFF));

// ---------------------------------------------------------------- length limit

TEST(LengthLimit, CutsToSixWithWarning)
{
    const LengthLimitResult result = LimitInputLength("1234567");
    EXPECT_EQ(result.Text, "123456");
    ASSERT_TRUE(result.Warning.has_value());
    EXPECT_EQ(*result.Warning, "Maximum length of input is 6 characters.");

    // Only the length is cut; the first six characters are kept whatever they are, even if they
    // are not a valid number.
    EXPECT_EQ(LimitInputLength("--..12345").Text, "--..12");
}

TEST(LengthLimit, EmptyTextGivesNoWarning)
{
    const LengthLimitResult result = LimitInputLength("");
    EXPECT_EQ(result.Text, "");
    EXPECT_FALSE(result.Warning.has_value());
}

// ---------------------------------------------------------------- program folder

struct FolderCase {
    std::string path;
    std::string folder;
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << Quoted(c.path); }

class ProgramFolder : public testing::TestWithParam<FolderCase> {};

TEST_P(ProgramFolder, EndsBeforeTheFirstExe)
{
    EXPECT_EQ(GetProgramFolder(GetParam().path), GetParam().folder) << GetParam().path;
}

// The folder is the text up to the backslash before the first ".exe" in any letter case, even when
// it sits inside a longer name such as "Tools.Exe" or "My.Executables". With no ".exe", or no
// backslash before it, the result is empty.
INSTANTIATE_TEST_SUITE_P(
    Paths, ProgramFolder,
    testing::Values(FolderCase{"C:\\Tests\\pelk.exe", "C:\\Tests"},
                    FolderCase{"C:\\pelk.exe", "C:"},
                    FolderCase{"C:\\A\\B\\PELK.EXE", "C:\\A\\B"},
                    FolderCase{"D:\\Tools.Exe\\pelk.exe", "D:"},
                    FolderCase{"D:\\My.Executables\\pelk.exe", "D:"},
                    FolderCase{"C:\\Tests\\pelk", ""},
                    FolderCase{"pelk.exe", ""},
                    FolderCase{"C:\\Tests\\pelk.ex", ""},
                    FolderCase{"", ""}));

}  // namespace

// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "core/scoring/FieldReader.h"
#include "core/scoring/RangeChecks.h"
#include "tests/util/CaseNames.h"

namespace {

// ---------------------------------------------------------------- field reader

struct ReadingCase {
    std::string text;
    double value;         // checked when the text is accepted
    std::string warning;  // the whole box text; empty when the text is accepted
    int row = 0;          // the field: 0 the raw score, 1 the NART error score
};

void PrintTo(const ReadingCase& c, std::ostream* os)
{
    *os << Quoted(c.text);
    if (c.row != 0)
        *os << " row " << c.row;
}

class FieldReader : public testing::TestWithParam<ReadingCase> {};

TEST_P(FieldReader, ReadsTextAsTyped)
{
    const ReadingCase& c = GetParam();
    const FieldReading reading = ReadNumericField(c.text, c.row);
    ASSERT_EQ(reading.FieldError.has_value(), !c.warning.empty());
    if (reading.FieldError) {
        EXPECT_EQ(reading.FieldError->Row, c.row);
        EXPECT_EQ(reading.FieldError->Kind, c.text.empty() ? RefusalKind::Empty : RefusalKind::NonNumeric);
        EXPECT_EQ(reading.FieldError->FieldText, c.text);
        EXPECT_EQ(RefusalBoxText(*reading.FieldError), c.warning);
    } else {
        EXPECT_EQ(reading.Value, c.value);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FieldReader,
    testing::Values(
        ReadingCase{"12.5", 12.5, ""}, ReadingCase{"  12.5", 12.5, ""}, ReadingCase{"1 2 . 5", 12.5, ""},
        ReadingCase{"12.5   ", 12.5, ""}, ReadingCase{"12 .5", 12.5, ""}, ReadingCase{"-3", -3.0, ""},
        ReadingCase{"- 3", -3.0, ""}, ReadingCase{"-  3 ", -3.0, ""}, ReadingCase{".5", 0.5, ""},
        ReadingCase{"7.", 7.0, ""}, ReadingCase{"025", 25.0, ""}, ReadingCase{".", 0.0, ""},
        ReadingCase{"   ", 0.0, ""},
        // The reader's two messages: nothing typed, and a text that is not a number.
        ReadingCase{"", 0, "INPUT ERROR\r\r(  NART error score:  )\r\rData has not been entered in this field.", 1},
        ReadingCase{"", 0, "INPUT ERROR\r\r(  Raw score on the PELK:  )\r\rData has not been entered in this field."},
        ReadingCase{"4x", 0, "INPUT ERROR\r(  Raw score on the PELK:  4x  )\r\rEnter numeric data only."},
        ReadingCase{"4x", 0, "INPUT ERROR\r(  NART error score:  4x  )\r\rEnter numeric data only.", 1},
        ReadingCase{" -3", 0, "INPUT ERROR\r(  Raw score on the PELK:   -3  )\r\rEnter numeric data only."},
        ReadingCase{"3-", 0, "INPUT ERROR\r(  Raw score on the PELK:  3-  )\r\rEnter numeric data only."},
        ReadingCase{"--3", 0, "INPUT ERROR\r(  Raw score on the PELK:  --3  )\r\rEnter numeric data only."},
        ReadingCase{"1.2.3", 0, "INPUT ERROR\r(  Raw score on the PELK:  1.2.3  )\r\rEnter numeric data only."},
        ReadingCase{"1,5", 0, "INPUT ERROR\r(  Raw score on the PELK:  1,5  )\r\rEnter numeric data only."},
        ReadingCase{"+3", 0, "INPUT ERROR\r(  Raw score on the PELK:  +3  )\r\rEnter numeric data only."},
        ReadingCase{"1e2", 0, "INPUT ERROR\r(  Raw score on the PELK:  1e2  )\r\rEnter numeric data only."},
        ReadingCase{"1\t2", 0, "INPUT ERROR\r(  Raw score on the PELK:  1\t2  )\r\rEnter numeric data only."},
        ReadingCase{"\t", 0, "INPUT ERROR\r(  Raw score on the PELK:  \t  )\r\rEnter numeric data only."}));

TEST(FieldReaderEdges, LoneMinusReadsNegativeZeroWithoutError)
{
    const FieldReading reading = ReadNumericField("-", 0);
    EXPECT_FALSE(reading.FieldError);
    EXPECT_EQ(reading.Value, 0.0);
    EXPECT_TRUE(std::signbit(reading.Value));
    // and the range check lets that negative zero through
    EXPECT_FALSE(CheckRawScoreRange(0, reading.Value));
}

TEST(FieldReaderEdges, PastedTextReadsEveryFractionDigit)
{
    // Far beyond what the six-character limit lets one type.
    EXPECT_NEAR(ReadNumericField("12.3456789012", 0).Value, 12.3456789012, 1e-12);
    EXPECT_NEAR(ReadNumericField("0." + std::string(30, '3'), 0).Value, 1.0 / 3.0, 1e-15);

    // Places beyond the double's range add nothing and must not turn the value into NaN.
    const FieldReading deep = ReadNumericField("1.5" + std::string(400, '0') + "7", 0);
    EXPECT_FALSE(deep.FieldError);
    EXPECT_EQ(deep.Value, 1.5);
}

// The reader carries the power of ten from digit to digit; it must give the very bits of
// dividing each digit by RaiseInt(10, place) afresh. This pins the reader to that earlier
// formula, the one it was written from, step for step: it proves the two equivalent, not that
// either reads a text correctly (the table above does that, and the field reader's fuzzer holds
// every value within a few rounding steps of the correctly rounded value of its digits).
double ReadDividingByFreshPowers(const std::string& text)
{
    double value = 0.0;
    bool integerPart = true;
    int place = 0;
    for (char c : text) {
        if (c == '.') {
            integerPart = false;
            place = 1;
        } else if (integerPart) {
            value = static_cast<double>(Extended(value) * 10 + (c - '0'));
        } else {
            value = static_cast<double>(Extended(value) + Extended(c - '0') / RaiseInt(10.0, place++));
        }
    }
    return value;
}

TEST(FieldReaderEdges, CarriedPowersGiveTheSameBits)
{
    std::mt19937 random(12);
    for (int i = 0; i < 5000; ++i) {
        std::string text = std::to_string(random() % 60) + ".";
        const int places = static_cast<int>(random() % (i % 10 == 0 ? 400 : 25));
        for (int k = 0; k < places; ++k)
            text += static_cast<char>('0' + random() % 10);
        const double expected = ReadDividingByFreshPowers(text);
        const double actual = ReadNumericField(text, 0).Value;
        ASSERT_EQ(std::memcmp(&expected, &actual, sizeof expected), 0) << text;
    }
}

TEST(FieldReaderEdges, PowerOfTenIsFloatingPoint)
{
    EXPECT_EQ(RaiseInt(10.0, 0), 1.0);
    EXPECT_EQ(RaiseInt(10.0, -2), 1.0);
    EXPECT_EQ(RaiseInt(10.0, 3), 1000.0);
    EXPECT_DOUBLE_EQ(RaiseInt(10.0, 25), 1e25);  // would wrap around as an integer
}

}  // namespace

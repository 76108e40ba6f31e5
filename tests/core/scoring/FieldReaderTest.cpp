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
    bool fieldError;
    double value;  // checked only when fieldError is false
};

void PrintTo(const ReadingCase& c, std::ostream* os) { *os << Quoted(c.text); }

class FieldReader : public testing::TestWithParam<ReadingCase> {};

TEST_P(FieldReader, ReadsTextAsTyped)
{
    const ReadingCase& c = GetParam();
    const FieldReading reading = ReadNumericField(c.text, 0);
    ASSERT_EQ(reading.FieldError.has_value(), c.fieldError) << '"' << c.text << '"';
    if (c.fieldError) {
        EXPECT_EQ(reading.FieldError->Kind, RefusalKind::NonNumeric);
        EXPECT_EQ(reading.FieldError->FieldText, c.text);
        EXPECT_EQ(RefusalBoxText(*reading.FieldError),
                  "INPUT ERROR\r(  Raw score on the PELK:  " + c.text + "  )\r\rEnter numeric data only.");
    } else {
        EXPECT_EQ(reading.Value, c.value) << '"' << c.text << '"';
    }
}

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
// dividing each digit by RaiseInt(10, place) afresh.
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

// ---------------------------------------------------------------- the reader's two messages

TEST(Messages, MissingValue)
{
    const FieldReading reading = ReadNumericField("", 1);
    ASSERT_TRUE(reading.FieldError);
    EXPECT_EQ(reading.FieldError->Row, 1);
    EXPECT_EQ(reading.FieldError->Kind, RefusalKind::Empty);
    EXPECT_EQ(RefusalBoxText(*reading.FieldError),
              "INPUT ERROR\r\r(  NART error score:  )\r\rData has not been entered in this field.");
}

TEST(Messages, NonNumeric)
{
    const FieldReading reading = ReadNumericField("4x", 0);
    ASSERT_TRUE(reading.FieldError);
    EXPECT_EQ(reading.FieldError->Row, 0);
    EXPECT_EQ(RefusalBoxText(*reading.FieldError),
              "INPUT ERROR\r(  Raw score on the PELK:  4x  )\r\rEnter numeric data only.");
}

}  // namespace

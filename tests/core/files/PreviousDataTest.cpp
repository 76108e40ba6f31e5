// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <string>

#include "core/files/IoError.h"
#include "core/scoring/NumberFormat.h"
#include "core/files/PreviousData.h"
#include "core/text/ProgramTexts.h"
#include "tests/util/CaseNames.h"

namespace {

// Builds the eight texts that FormatPreviousData takes: raw and nart first, the other six empty.
std::array<std::string, 8> Fields(const std::string& raw, const std::string& nart)
{
    return {raw, nart, "", "", "", "", "", ""};
}

// ---------------------------------------------------------------- writing

struct FileCase {
    std::string raw;
    std::string nart;
    std::string bytes;
};

void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << Quoted(c.raw) << ' ' << Quoted(c.nart);
}

class PreviousDataBytes : public testing::TestWithParam<FileCase> {};

TEST_P(PreviousDataBytes, StoreEachTextAsTypedFollowedByABlank)
{
    EXPECT_EQ(FormatPreviousData(Fields(GetParam().raw, GetParam().nart)), GetParam().bytes);
}

// Each text is written as typed and followed by one blank. For example, "25","10" gives "25 " +
// "10 " + six blanks for the empty texts, which is twelve bytes. Two empty texts give eight
// blanks, and "025" and "7.50" keep their leading and trailing zeros.
INSTANTIATE_TEST_SUITE_P(
    Fields, PreviousDataBytes,
    testing::Values(FileCase{"25", "10", "25 10       "},  // twelve bytes: a blank after each of the eight texts
                    FileCase{"25", "", "25        "},
                    FileCase{"025", "7.50", "025 7.50       "}, FileCase{"", "", "        "},
                    FileCase{"- 3", "abc", "- 3 abc       "}));

// All eight positions are written, not only the first two.
TEST(PreviousDataWriting, HiddenFieldsAreWrittenToo)
{
    EXPECT_EQ(FormatPreviousData({"1", "2", "3", "4", "5", "6", "7", "8"}), "1 2 3 4 5 6 7 8 ");
}

// ---------------------------------------------------------------- reading

TEST(RealNumberReading, BlankSeparatedValuesThenZeroAtTheEnd)
{
    // Once the values run out, every further read returns 0.
    RealNumberReader reader(FormatPreviousData(Fields("25", "10")), DataFileName);
    EXPECT_EQ(reader.ReadReal(), 25.0);
    EXPECT_EQ(reader.ReadReal(), 10.0);
    EXPECT_EQ(reader.ReadReal(), 0.0);
    EXPECT_EQ(reader.ReadReal(), 0.0);
}

TEST(RealNumberReading, ControlCharactersSeparate)
{
    // Tab, CR, LF, \x01 and \x1f all separate values. The literal is split after "\x1f" so that
    // the "4" is not taken into the hex escape.
    RealNumberReader reader("1\t2\r\n3\x01\x1f" "4", DataFileName);
    EXPECT_EQ(reader.ReadReal(), 1.0);
    EXPECT_EQ(reader.ReadReal(), 2.0);
    EXPECT_EQ(reader.ReadReal(), 3.0);
    EXPECT_EQ(reader.ReadReal(), 4.0);
    EXPECT_EQ(reader.ReadReal(), 0.0);
}

TEST(RealNumberReading, EmptyFileGivesZero)
{
    RealNumberReader reader("", DataFileName);
    EXPECT_EQ(reader.ReadReal(), 0.0);
}

TEST(RealNumberReading, EmptyStoredTextShiftsLaterValues)
{
    // An empty text leaves only its blank, so its position is lost: the 10 becomes the first value
    // read.
    RealNumberReader reader(FormatPreviousData(Fields("", "10")), DataFileName);
    EXPECT_EQ(reader.ReadReal(), 10.0);
    EXPECT_EQ(reader.ReadReal(), 0.0);
}

TEST(RealNumberReading, TokenIsCutAtSixtyFourCharacters)
{
    // The first 64 characters, "1" and 63 zeros, are read as 1e63. The 65th character, "5", starts
    // the next value.
    RealNumberReader reader("1" + std::string(63, '0') + "5", DataFileName);
    EXPECT_EQ(reader.ReadReal(), 1e63);
    EXPECT_EQ(reader.ReadReal(), 5.0);
}

struct NumberCase {
    std::string token;
    double value;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << Quoted(c.token); }

class NumberForms : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberForms, ReadAsDecimalNumbers)
{
    RealNumberReader reader(GetParam().token, DataFileName);
    EXPECT_EQ(reader.ReadReal(), GetParam().value) << GetParam().token;
}

INSTANTIATE_TEST_SUITE_P(Tokens, NumberForms,
                         testing::Values(NumberCase{"1e2", 100.0}, NumberCase{"-1.5E-1", -0.15},
                                         NumberCase{"+3", 3.0}, NumberCase{"025", 25.0},
                                         NumberCase{"7.50", 7.5}, NumberCase{"2.5e+1", 25.0}));

class UnreadableToken : public testing::TestWithParam<std::string> {};

TEST_P(UnreadableToken, ThrowsTheFileError)
{
    // The bad token sits between valid ones. The first read still succeeds and the second throws.
    RealNumberReader reader("12 " + GetParam() + " 3", DataFileName);
    EXPECT_EQ(reader.ReadReal(), 12.0);
    EXPECT_THROW(reader.ReadReal(), IoError) << GetParam();
}

// Each of these must throw, including an exponent beyond the range of double and a decimal comma.
INSTANTIATE_TEST_SUITE_P(Tokens, UnreadableToken,
                         testing::Values("abc", "1.2.3", "1e", "-", ".", "1,5", "1e999",
                                         "--3"));

TEST(RealNumberReading, MessageNamesTheFile)
{
    // The file name given to the reader must appear in the error message.
    RealNumberReader reader("abc", "/data/quorvale.txt");
    try {
        reader.ReadReal();
        FAIL() << "no IoError";
    } catch (const IoError& error) {
        EXPECT_NE(std::string(error.what()).find("/data/quorvale.txt"), std::string::npos);
    }
}

// Qt takes LC_NUMERIC from the environment; a comma locale must not change what is read.
TEST(RealNumberReading, IgnoresTheCLocale)
{
    // The result is copied into a std::string because the pointer setlocale returns may be
    // overwritten by the next setlocale call.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    const char* commaLocale = nullptr;
    // Several names are tried because installed locale names differ between systems.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name)) {
            commaLocale = name;
            break;
        }
    }
    if (!commaLocale)
        GTEST_SKIP() << "no locale with a decimal comma installed";
    RealNumberReader reader("1.5 2.25e1", DataFileName);
    const double first = reader.ReadReal();
    const double second = reader.ReadReal();
    // Formatting is also checked while the comma locale is active.
    const std::string formatted = FormatFixed(1.5, 1, 1);
    // The locale is restored before any check, so the comma locale cannot leak into later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(first, 1.5) << commaLocale;
    EXPECT_EQ(second, 22.5) << commaLocale;
    EXPECT_EQ(formatted, "1.5") << commaLocale;
}

}  // namespace

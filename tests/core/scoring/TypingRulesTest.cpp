// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "core/scoring/TypingRules.h"

namespace {

// ---------------------------------------------------------------- keystroke filter

class AcceptedKey : public testing::TestWithParam<int> {};

// Each accepted code must come back as the same character with no warning: backspace (8), tab (9),
// carriage return (13), minus (45), point (46) and the digits 48 to 57.
TEST_P(AcceptedKey, PassesUnchanged)
{
    const char typed = static_cast<char>(GetParam());
    const KeyFilterResult result = FilterNumericKey(typed);
    EXPECT_EQ(result.Character, typed);
    EXPECT_FALSE(result.Warning.has_value());
}

INSTANTIATE_TEST_SUITE_P(Codes, AcceptedKey,
                         testing::Values(8, 9, 13, 45, 46, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57));

class RefusedKey : public testing::TestWithParam<int> {};

// A refused key comes back as the NUL character, which drops it, together with the input-error
// text.
TEST_P(RefusedKey, IsDroppedWithWarning)
{
    const KeyFilterResult result = FilterNumericKey(static_cast<char>(GetParam()));
    EXPECT_EQ(result.Character, '\0');
    ASSERT_TRUE(result.Warning.has_value());
    EXPECT_EQ(*result.Warning, "INPUT ERROR\r\rEnter numeric data only.");
}

// The refused list includes 'e' and 'E', so no exponent can be typed. It also covers space, comma
// and plus, control codes including line feed (10) and DEL (127), and bytes 0x80 and up, which
// reach the filter through the char cast.
INSTANTIATE_TEST_SUITE_P(Codes, RefusedKey,
                         testing::Values('a', 'Z', 'e', 'E', ' ', ',', '+', '/', ':', 3, 22, 24,
                                         10, 127, 0x80, 0xB7, 0xFF));

// ---------------------------------------------------------------- text typed at once

struct TypedText {
    const char* typed;
    const char* kept;
    bool warned;
};

class TypedAtOnce : public testing::TestWithParam<TypedText> {};

// Each character is judged on its own and kept in order, but there is at most one warning however
// many are refused: "a2b." keeps "2." and warns once.
TEST_P(TypedAtOnce, EachCharacterJudgedOneWarning)
{
    const TypedTextResult result = FilterTypedText(GetParam().typed);
    EXPECT_EQ(result.Kept, GetParam().kept);
    if (GetParam().warned) {
        ASSERT_TRUE(result.Warning.has_value());
        EXPECT_EQ(*result.Warning, "INPUT ERROR\r\rEnter numeric data only.");
    } else {
        EXPECT_FALSE(result.Warning.has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, TypedAtOnce,
                         testing::Values(TypedText{"12", "12", false}, TypedText{"1a", "1", true},
                                         TypedText{"a", "", true}, TypedText{"a2b.", "2.", true},
                                         TypedText{"", "", false}));

// ---------------------------------------------------------------- length limit

TEST(LengthLimit, CutsToSixWithWarning)
{
    // The cut keeps the first six characters whatever they are, so signs and points count too, as
    // in "--..12345" giving "--..12".
    const LengthLimitResult result = LimitInputLength("1234567");
    EXPECT_EQ(result.Text, "123456");
    ASSERT_TRUE(result.Warning.has_value());
    EXPECT_EQ(*result.Warning, "Maximum length of input is 6 characters.");

    EXPECT_EQ(LimitInputLength("--..12345").Text, "--..12");
}

// An empty text is within the limit, so it comes back unchanged and silent.
TEST(LengthLimit, EmptyTextGivesNoWarning)
{
    const LengthLimitResult result = LimitInputLength("");
    EXPECT_EQ(result.Text, "");
    EXPECT_FALSE(result.Warning.has_value());
}

}  // namespace

// SPDX-License-Identifier: MIT
// A long text is quoted by its head and its length, a short one whole.

#include <gtest/gtest.h>

#include <string>

#include "core/text/TextHead.h"

namespace {

TEST(TextHead, QuotesLongTextsByTheirHeadAndLength)
{
    struct Case {
        std::string Text;
        std::string Expected;
    };
    const Case cases[] = {
        {"", ""},
        {"4x", "4x"},
        {std::string(64, 'x'), std::string(64, 'x')},
        {std::string(64, 'x') + "y", std::string(64, 'x') + "... (65 characters)"},
        {std::string(1u << 20, '7'), std::string(64, '7') + "... (1048576 characters)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextHead(c.Text), c.Expected) << c.Text.size();
}

}  // namespace

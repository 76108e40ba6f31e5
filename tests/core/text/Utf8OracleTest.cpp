// SPDX-License-Identifier: MIT
// The UTF-8 decoder against an independent, well-kept validator (utfcpp).

#include <gtest/gtest.h>

#include <string>

#include <utf8.h>

#include "core/text/Windows1252.h"
#include "tests/util/CaseNames.h"

namespace {

// Whether a sequence of high bytes is well formed, against an independent validator: all
// two- and three-byte sequences, and four-byte ones with every lead and second byte.
TEST(Utf8Decoder, AgreesWithAnIndependentValidator)
{
    auto check = [&](const std::string& bytes) {
        const std::string converted = Utf8ToWindows1252(bytes);
        // Every byte is 0x80 or above, so a valid text is exactly one character.
        const bool valid = utf8::is_valid(bytes.begin(), bytes.end());
        if ((converted.size() == 1) != valid) {
            ADD_FAILURE() << Quoted(bytes) << " gives " << Quoted(converted);
            return false;
        }
        if (valid && converted != "?" && Windows1252ToUtf8(converted) != bytes) {
            ADD_FAILURE() << Quoted(bytes) << " decodes to the wrong character " << Quoted(converted);
            return false;
        }
        return true;
    };
    for (int a = 0x80; a <= 0xFF; ++a) {
        for (int b = 0x80; b <= 0xFF; ++b) {
            const std::string two{static_cast<char>(a), static_cast<char>(b)};
            if (!check(two))
                return;
            for (int c = 0x80; c <= 0xFF; ++c) {
                if (!check(two + static_cast<char>(c)))
                    return;
            }
            for (const char c : {'\x80', '\xbf', '\xc0'}) {
                for (const char d : {'\x80', '\xbf', '\xc0'}) {
                    if (!check(two + c + d))
                        return;
                }
            }
        }
    }
}

}  // namespace

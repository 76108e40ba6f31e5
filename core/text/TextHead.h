// SPDX-License-Identifier: MIT
#pragma once

// The head of a text that may be long, for quoting it in a message: a refused cell of
// hundreds of megabytes must not make a message of the same size.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/text/ProgramTexts.h"

// Texts of up to this many characters are quoted whole.
inline constexpr std::size_t QuotedTextLimit = 64;

// The text itself when it has at most `limit` characters (bytes, as in Windows-1252), else
// its first `limit` characters followed by the note of its length (TruncatedTextNote).
inline std::string TextHead(std::string_view text, std::size_t limit = QuotedTextLimit)
{
    if (text.size() <= limit)
        return std::string(text);
    return std::string(text.substr(0, limit)) + TruncatedTextNote(text.size());
}

// SPDX-License-Identifier: MIT
#pragma once

// Readable parameter values in test names and failure messages: a text in single quotes,
// with control characters, quotes, backslashes and bytes above 0x7E written as <XX>.

#include <cstdio>
#include <string>

inline std::string Quoted(const std::string& text)
{
    std::string out = "'";
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x20 || code > 0x7E || c == '\'' || c == '"' || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "<%02X>", code);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "'";
}

// SPDX-License-Identifier: MIT
#pragma once

// A-Z as a-z, every other byte unchanged: independent of the C locale, for names and
// file endings that are plain ASCII.
constexpr char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

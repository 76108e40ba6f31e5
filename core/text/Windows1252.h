// SPDX-License-Identifier: MIT
#pragma once

// Conversion between UTF-8 and the Windows-1252 code page the program keeps its texts in.
// A character Windows-1252 cannot hold becomes '?', and so does every byte that is not
// part of a well-formed UTF-8 sequence (overlong forms, surrogates, code points past
// U+10FFFF, cut-short sequences, stray continuation bytes): one '?' per such byte.

#include <string>
#include <string_view>

std::string Utf8ToWindows1252(std::string_view utf8);
std::string Windows1252ToUtf8(std::string_view windows1252);

// SPDX-License-Identifier: MIT
#include "core/text/DecimalSeparator.h"

#include "core/text/Windows1252.h"

std::string ReportDecimalSeparator(std::string_view localeSeparator)
{
    // A character the code page lacks would be written as '?' in the middle of a number.
    const std::string converted = Utf8ToWindows1252(localeSeparator);
    if (converted.empty() || Windows1252ToUtf8(converted) != localeSeparator)
        return ".";
    return converted;
}

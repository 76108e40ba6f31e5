// SPDX-License-Identifier: MIT
#include "batch/LocaleSeparator.h"

#include <cstdlib>

#include <unicode/uloc.h>
#include <unicode/unum.h>
#include <unicode/ustring.h>

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// ICU's form of the language, script and territory that a POSIX locale name begins with:
// "de_DE" for "de_DE.UTF-8" or "de_DE@euro"; the code set and the modifier say nothing of
// numbers. Empty when the name does not begin with a language code of two or three
// letters, as with "C" and "POSIX", whose numbers are the plain ones.
std::string IcuLocaleId(std::string_view name)
{
    name = name.substr(0, name.find_first_of(".@"));
    const std::size_t languageLength = name.find_first_of("_-");
    const std::string_view language = name.substr(0, languageLength);
    if (language.size() < 2 || language.size() > 3)
        return {};
    for (char c : language) {
        if (!IsAsciiLetter(c))
            return {};
    }
    std::string id(name);
    for (char& c : id) {
        if (c == '-')
            c = '_';
    }
    return id;
}

}  // namespace

std::string DecimalSeparatorOfLocale(std::string_view localeName)
{
    const std::string id = IcuLocaleId(localeName);
    if (id.empty())
        return ".";
    // A locale ICU has no data for falls back to ICU's default locale before the root
    // locale; that default comes from the environment, so it is pinned to the root here:
    // an unknown language gives the root's point, as it gives Qt's C locale.
    UErrorCode status = U_ZERO_ERROR;
    uloc_setDefault("root", &status);
    status = U_ZERO_ERROR;
    UNumberFormat* format = unum_open(UNUM_DECIMAL, nullptr, 0, id.c_str(), nullptr, &status);
    if (U_FAILURE(status))
        return ".";
    UChar symbol[8];
    const int32_t length = unum_getSymbol(format, UNUM_DECIMAL_SEPARATOR_SYMBOL, symbol, 8, &status);
    unum_close(format);
    char utf8[32];
    int32_t utf8Length = 0;
    if (U_SUCCESS(status))
        u_strToUTF8(utf8, sizeof utf8, &utf8Length, symbol, length, &status);
    if (U_FAILURE(status) || utf8Length == 0)
        return ".";
    return std::string(utf8, static_cast<std::size_t>(utf8Length));
}

std::string EnvironmentDecimalSeparator()
{
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            return DecimalSeparatorOfLocale(value);
    }
    return ".";
}

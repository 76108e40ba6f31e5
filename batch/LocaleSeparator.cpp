// SPDX-License-Identifier: MIT
#include "batch/LocaleSeparator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <langinfo.h>
#include <locale.h>

std::string EnvironmentDecimalSeparator()
{
    const char* name = nullptr;
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            name = value;
            break;
        }
    }
    if (name == nullptr)
        return ".";
    const locale_t locale = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr))
        return ".";
    std::string separator = nl_langinfo_l(RADIXCHAR, locale);
    const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
    freelocale(locale);
    // The bytes of a locale in another code set are taken only when they are plain ASCII.
    if (!utf8 && std::any_of(separator.begin(), separator.end(),
                             [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return ".";
    return separator;
}

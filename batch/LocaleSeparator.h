// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// The decimal separator (UTF-8) of the user's locale, named as the desktop program names
// it: LC_ALL, else LC_NUMERIC, else LANG, the first that is set and not empty. The point
// when none is set.
std::string EnvironmentDecimalSeparator();

// The decimal separator (UTF-8) of a locale name such as "de_DE.UTF-8", from ICU's locale
// data. The desktop program takes it from Qt's, which Qt carries with it, so neither needs
// the locale to be generated on the system. The point for "C", "POSIX" and a name that
// does not begin with a language code.
std::string DecimalSeparatorOfLocale(std::string_view localeName);

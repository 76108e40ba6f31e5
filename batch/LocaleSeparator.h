// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// The decimal separator (UTF-8) of the user's locale, found as the desktop program finds
// its locale: LC_ALL, else LC_NUMERIC, else LANG. The point when none is set or the locale
// is not installed. The program's own C locale is left as it is.
std::string EnvironmentDecimalSeparator();

#pragma once

// The windows hold QStrings; the program's texts and files are Windows-1252 bytes.

#include <QString>
#include <string>

QString ToQString(const std::string& windows1252);
std::string ToWindows1252(const QString& text);

// The decimal separator of reports and messages for the user's locale (Windows-1252).
std::string LocaleDecimalSeparator();

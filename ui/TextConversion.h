// SPDX-License-Identifier: MIT
#pragma once

// The windows hold QStrings; the program's texts and files are Windows-1252 bytes.

#include <QString>
#include <string>

QString ToQString(const std::string& windows1252);
std::string ToWindows1252(const QString& text);

// The decimal separator of reports and messages for the user's locale (Windows-1252).
std::string LocaleDecimalSeparator();

// CR LF and a lone CR as line feeds: message texts and pasted text break their lines with
// carriage returns, Qt's widgets with line feeds.
QString WithLineFeeds(QString text);

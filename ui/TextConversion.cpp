// SPDX-License-Identifier: MIT
#include "ui/TextConversion.h"

#include <QLocale>

#include "core/text/DecimalSeparator.h"
#include "core/text/Windows1252.h"

QString ToQString(const std::string& windows1252)
{
    // The bytes are turned into UTF-8 first, since that is what fromStdString reads.
    return QString::fromStdString(Windows1252ToUtf8(windows1252));
}

std::string ToWindows1252(const QString& text)
{
    return Utf8ToWindows1252(text.toStdString());
}

std::string LocaleDecimalSeparator()
{
    return ReportDecimalSeparator(QLocale::system().decimalPoint().toStdString());
}

QString WithLineFeeds(QString text)
{
    // CR LF pairs are turned into line feeds before any lone CR is, so "a\r\nb" becomes "a\nb";
    // the other order would give "a\n\nb", an extra empty line.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

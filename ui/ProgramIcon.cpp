// SPDX-License-Identifier: MIT
#include "ui/ProgramIcon.h"

// Asks the icon theme first; QIcon::fromTheme returns the built-in resource icon otherwise.
QIcon ProgramIcon()
{
    return QIcon::fromTheme(QStringLiteral("org.pelkcalculator.Pelk"),
                            QIcon(QStringLiteral(":/icons/org.pelkcalculator.Pelk.svg")));
}

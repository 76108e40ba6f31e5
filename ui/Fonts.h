// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>

// The windows' fonts. The layout's "System" and "MS Sans Serif" are Windows bitmap fonts;
// Arial (Liberation Sans through fontconfig) has close enough metrics for every caption to
// fit its width. "Courier New" resolves to Liberation Mono.

inline QFont WindowFont(int pixelSize = 13, bool bold = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// "Courier New" without a size: the printer sizes it in points.
inline QFont CourierNewFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

inline QFont CourierFont(int pixelSize)
{
    QFont font = CourierNewFont();
    font.setPixelSize(pixelSize);
    return font;
}

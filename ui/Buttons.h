// SPDX-License-Identifier: MIT
#pragma once

#include <QPushButton>

#include "ui/Fonts.h"

// A button of a window's bottom row, in the bold 13-pixel font. No button is a window's
// default button. enterPresses: Enter presses the button while it has the focus.
inline QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, bool enterPresses)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setFont(WindowFont(13, true));
    button->setAutoDefault(enterPresses);
    button->setDefault(false);
    return button;
}

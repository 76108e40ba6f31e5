// SPDX-License-Identifier: MIT
#pragma once

// Widgets made from their entry in the control table (core/text/WindowControls.h): its
// object name, caption and place.

#include <QFrame>
#include <QPushButton>

#include "core/text/WindowControls.h"
#include "ui/Fonts.h"
#include "ui/TextConversion.h"

inline QString CaptionOf(const WindowControl& control)
{
    return control.Caption ? ToQString(*control.Caption) : QString();
}

// Gives a menu or a menu item its object name.
template <typename Object>
Object* Named(Object* object, const WindowControl& control)
{
    object->setObjectName(QLatin1String(control.Name));
    return object;
}

// Names the widget and puts it in its place.
template <typename Widget>
Widget* Placed(Widget* widget, const WindowControl& control)
{
    const ControlPlace& place = control.Place;
    widget->setGeometry(place.Left, place.Top, place.Width, place.Height);
    return Named(widget, control);
}

inline QFrame* MakePanel(QWidget* parent, const WindowControl& control, QFrame::Shadow shadow)
{
    auto* panel = Placed(new QFrame(parent), control);
    panel->setFrameStyle(QFrame::Panel | shadow);
    panel->setLineWidth(1);
    return panel;
}

// A button of a window's bottom row, in the bold 13-pixel font. No button is a window's
// default button. enterPresses: Enter presses the button while it has the focus.
inline QPushButton* MakeButton(QWidget* parent, const WindowControl& control, bool enterPresses)
{
    auto* button = Placed(new QPushButton(CaptionOf(control), parent), control);
    button->setFont(WindowFont(13, true));
    button->setAutoDefault(enterPresses);
    button->setDefault(false);
    return button;
}

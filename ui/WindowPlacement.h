#pragma once

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

// Centres a window on its screen's available area. The program places its windows itself,
// so they open centred with or without a window manager.
inline void CentreOnScreen(QWidget& window)
{
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

// SPDX-License-Identifier: MIT
#pragma once

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QWidget>

namespace WindowPlacementDetail {

inline void MoveFrameToCentre(QWidget& window)
{
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

// A window manager adds its frame only once the window is first shown. Until then the
// frame is the client area, so the window was centred without it; as soon as the frame's
// size is known, the window is centred again with it, once.
class FrameCentring : public QObject {
public:
    explicit FrameCentring(QWidget& window) : QObject(&window), window(window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window && window.isVisible() && FrameEventType(event->type()) &&
            window.frameGeometry() != window.geometry()) {
            window.removeEventFilter(this);
            MoveFrameToCentre(window);
            deleteLater();
        }
        return false;
    }

private:
    static bool FrameEventType(QEvent::Type type)
    {
        return type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show ||
               type == QEvent::WindowActivate || type == QEvent::UpdateRequest || type == QEvent::Paint;
    }

    QWidget& window;
};

}  // namespace WindowPlacementDetail

// Centres a window on its screen's available area, frame included. The program places its
// windows itself, so they open centred with or without a window manager; without one the
// frame is the client area.
inline void CentreOnScreen(QWidget& window)
{
    WindowPlacementDetail::MoveFrameToCentre(window);
    new WindowPlacementDetail::FrameCentring(window);
}

// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class KeyReleaseJudge;
class ModalSeam;
class QEvent;
class QContextMenuEvent;
class QInputMethodEvent;
class QKeyEvent;
class QLineEdit;
class QWidget;

// The keystroke filter and the length limit of the worksheet's input fields, watching each
// field's key events and input methods' commits, and the program's input while a field's key
// release waits to run the length rule. Refused keystrokes and cut texts are answered with a
// beep and a warning box over the window.
class InputFieldFilter : public QObject {
public:
    InputFieldFilter(ModalSeam& seam, QWidget* window);

    void Watch(QLineEdit* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class InputWhileReleasePending;

    bool InputFieldKeyPress(QKeyEvent* event);
    bool InputFieldKeyUp(QLineEdit* field);
    bool InputFieldCommit(QLineEdit* field, QInputMethodEvent* event);
    void ShowContextMenu(QLineEdit* field, QContextMenuEvent* event);
    void KeyReleased(QLineEdit* field, const QKeyEvent& event);
    void ReleaseJudged(quint32 keycode, quint32 time, bool released);
    bool InputArrivedWhileReleasePending(QObject* receiver, QEvent* event);
    bool RunPendingKeyUp();

    ModalSeam& seam;
    QWidget* window;
    KeyReleaseJudge* judge;
    // The field that is being handed a judged commit, which passes this filter untouched.
    QPointer<QLineEdit> committingTo;

    // A release waits until it is known not to be one half of a key's repeat.
    struct PendingRelease {
        QPointer<QLineEdit> field;
        int key = 0;
        quint64 timestamp = 0;
        quint32 keycode = 0;  // the window system's code of the key, where it gives one
    };
    PendingRelease pendingRelease;
    // Runs a release that is not awaiting the X server's events once the events already
    // queued have been delivered: a zero-time timer, run when the event loop next turns.
    QTimer pendingReleaseTimer;
};

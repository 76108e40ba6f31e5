// SPDX-License-Identifier: MIT
#include "ui/InputFieldFilter.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScopedValueRollback>
#include <optional>
#include <string>

#include "core/scoring/TypingRules.h"
#include "ui/KeyReleaseJudge.h"
#include "ui/ModalSeam.h"
#include "ui/TextConversion.h"

namespace {

// The character a key press types, as the program's code page holds it, or nothing for a
// key that types none. X11 gives Delete the text "\x7f" and the arrows none, so the key
// decides as well as the text: of the keys outside the character range only Backspace,
// Tab, Enter and Escape type a character.
std::optional<std::string> TypedCharacter(const QKeyEvent& event)
{
    const QString text = event.text();
    if (text.isEmpty())
        return std::nullopt;
    const int key = event.key();
    const bool characterKey = key < Qt::Key_Escape || key == Qt::Key_unknown;
    const bool editingKey = key == Qt::Key_Backspace || key == Qt::Key_Tab || key == Qt::Key_Backtab ||
                            key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
    if (!characterKey && !editingKey)
        return std::nullopt;
    return ToWindows1252(text);
}

}  // namespace

// Sees the program's input before any widget does. While a release waits, a key, a click or
// a committed text would have met the length box had the release run at once: the release
// runs first, and what showed the box goes to the box, never to a field or a button.
class InputFieldFilter::InputWhileReleasePending : public QObject {
public:
    explicit InputWhileReleasePending(InputFieldFilter& owner) : QObject(&owner), owner(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return owner.InputArrivedWhileReleasePending(watched, event);
    }

private:
    InputFieldFilter& owner;
};

InputFieldFilter::InputFieldFilter(ModalSeam& seam, QWidget* window)
    : QObject(window), seam(seam), window(window), judge(new KeyReleaseJudge(this))
{
    pendingReleaseTimer.setObjectName(QStringLiteral("pendingKeyRelease"));
    pendingReleaseTimer.setParent(this);
    pendingReleaseTimer.setSingleShot(true);
    pendingReleaseTimer.setInterval(0);
    connect(&pendingReleaseTimer, &QTimer::timeout, this, &InputFieldFilter::RunPendingKeyUp);
    // Queued: the verdict may come while Qt reads the window system's events.
    connect(judge, &KeyReleaseJudge::Judged, this, &InputFieldFilter::ReleaseJudged, Qt::QueuedConnection);
    QCoreApplication::instance()->installEventFilter(new InputWhileReleasePending(*this));
}

void InputFieldFilter::Watch(QLineEdit* field)
{
    field->installEventFilter(this);
}

bool InputFieldFilter::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (field) {
        if (event->type() == QEvent::ContextMenu) {
            ShowContextMenu(field, static_cast<QContextMenuEvent*>(event));
            return true;
        }
        if (event->type() == QEvent::KeyPress)
            return InputFieldKeyPress(static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::InputMethod && field != committingTo)
            return InputFieldCommit(field, static_cast<QInputMethodEvent*>(event));
        if (event->type() == QEvent::KeyRelease)
            KeyReleased(field, *static_cast<QKeyEvent*>(event));
    }
    return QObject::eventFilter(watched, event);
}

// A held key repeats on X11 as pairs of a release and a press with one time stamp. Qt marks
// them as repeats only when it sees the press already queued behind the release, which it
// often does not. So a release counts only once it is known that no press of the same key
// with its time stamp follows it: the judge tells that from the X server's events. Elsewhere
// (and for events without a time stamp) a release counts once the events already queued
// behind it have been delivered. Only the key's real release runs the length rule.
void InputFieldFilter::KeyReleased(QLineEdit* field, const QKeyEvent& event)
{
    if (event.isAutoRepeat())
        return;
    const quint32 keycode = event.nativeScanCode();
    const auto time = static_cast<quint32>(event.timestamp());
    switch (judge->VerdictOf(keycode, time)) {
    case KeyReleaseJudge::Verdict::Repeat:
        return;  // the press of the pair has been seen; it follows
    case KeyReleaseJudge::Verdict::Awaiting:
        pendingRelease = {field, event.key(), event.timestamp(), keycode};
        pendingReleaseTimer.stop();
        return;  // ReleaseJudged runs it
    case KeyReleaseJudge::Verdict::Released:
    case KeyReleaseJudge::Verdict::NotSeen:
        pendingRelease = {field, event.key(), event.timestamp(), keycode};
        pendingReleaseTimer.start();
        return;
    }
}

void InputFieldFilter::ReleaseJudged(quint32 keycode, quint32 time, bool released)
{
    if (!pendingRelease.field || pendingRelease.keycode != keycode ||
        static_cast<quint32>(pendingRelease.timestamp) != time)
        return;
    if (released)
        RunPendingKeyUp();
    else
        pendingRelease = {};
}

// Returns true when the event went to the length box.
bool InputFieldFilter::InputArrivedWhileReleasePending(QObject* receiver, QEvent* event)
{
    if (!pendingRelease.field || !receiver->isWidgetType())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        break;
    default:
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* press = static_cast<const QKeyEvent*>(event);
        // A time stamp of 0 is none (synthetic events): no pair can be told by it.
        if (receiver == pendingRelease.field && press->key() == pendingRelease.key &&
            pendingRelease.timestamp != 0 && press->timestamp() == pendingRelease.timestamp) {
            // The other half of a repeat: the key is still held.
            pendingRelease = {};
            pendingReleaseTimer.stop();
            return false;
        }
    }
    return RunPendingKeyUp();
}

bool InputFieldFilter::RunPendingKeyUp()
{
    pendingReleaseTimer.stop();
    QPointer<QLineEdit> field = pendingRelease.field;
    pendingRelease = {};
    return field && InputFieldKeyUp(field);
}

// Returns true when the keystroke is dropped.
bool InputFieldFilter::InputFieldKeyPress(QKeyEvent* event)
{
    const std::optional<std::string> typed = TypedCharacter(*event);
    if (!typed)
        return false;
    // A composed or non-ASCII text is no character a number is typed with.
    const KeyFilterResult result = typed->size() == 1 ? FilterNumericKey((*typed)[0]) : FilterNumericKey('\0');
    if (!result.Warning)
        return false;
    seam.Beep();
    seam.ShowWarning(window, ToQString(*result.Warning));
    return true;
}

// Returns true when the text was cut, after its box.
bool InputFieldFilter::InputFieldKeyUp(QLineEdit* field)
{
    const std::string text = ToWindows1252(field->text());
    if (text.size() <= MaximumInputLength)
        return false;
    // The field still shows the long text while the box is open.
    const LengthLimitResult result = LimitInputLength(text);
    if (result.Warning) {
        seam.Beep();
        seam.ShowWarning(window, ToQString(*result.Warning));
    }
    field->setText(ToQString(result.Text));
    field->selectAll();
    return true;
}

// An input method's commit (an on-screen keyboard's or a composing input method's text) is
// typing: each character is judged as if typed alone, the field takes those let through, and
// a refused one brings the beep and the box once. Its keys need not reach the field, so the
// length rule runs when the commit is in, as at a key's release; after a refused character's
// box it waits for the next release, as it does after a refused keystroke. The composition
// shows as usual. Returns true when the commit was handed to the field here.
bool InputFieldFilter::InputFieldCommit(QLineEdit* field, QInputMethodEvent* event)
{
    if (event->commitString().isEmpty())
        return false;
    const TypedTextResult result = FilterTypedText(ToWindows1252(event->commitString()));
    event->setCommitString(ToQString(result.Kept), event->replacementStart(), event->replacementLength());
    {
        // The field shows what it took while the box is open.
        const QScopedValueRollback<QPointer<QLineEdit>> handing(committingTo, field);
        QCoreApplication::sendEvent(field, event);
    }
    if (result.Warning) {
        seam.Beep();
        seam.ShowWarning(window, ToQString(*result.Warning));
    } else {
        InputFieldKeyUp(field);
    }
    return true;
}

// The field's own menu without the shortcut texts: the filter refuses the control characters
// that Ctrl+Z, Ctrl+X, Ctrl+C, Ctrl+V and Ctrl+A type, so the menu would promise keys that
// do nothing. Its entries work with the pointer as before.
void InputFieldFilter::ShowContextMenu(QLineEdit* field, QContextMenuEvent* event)
{
    QMenu* menu = field->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (QAction* action : menu->actions()) {
        action->setShortcut(QKeySequence());
        action->setText(action->text().section(QLatin1Char('\t'), 0, 0));
    }
    menu->popup(event->globalPos());
}

// SPDX-License-Identifier: MIT
// Keystrokes into the input fields as X11 delivers them: the numeric filter on typed
// characters, keys that type none passing untouched, and the six-character limit; text that
// an input method commits, and text pasted or dropped.

#include <QAbstractEventDispatcher>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <xcb/xproto.h>

#include "core/text/ProgramTexts.h"
#include "tests/util/BusyCores.h"
#include "tests/util/DataHome.h"
#include "tests/util/ProgramFixture.h"

namespace {

struct Keystroke {
    Qt::Key key;
    QString text;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};
using Keystrokes = QList<Keystroke>;

// Plain typing: each character with the key that types it.
Keystrokes Typed(const QString& characters)
{
    Keystrokes keys;
    for (QChar c : characters)
        keys.append({static_cast<Qt::Key>(c.toUpper().unicode()), QString(c)});
    return keys;
}

Keystroke Key(Qt::Key key, const char* text = "", Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return {key, QString::fromLatin1(text), modifiers};
}

// A key's release counts once it is known not to be half of a repeat; until then the
// worksheet holds it back.
bool ReleaseSettled(QWidget* window)
{
    auto* pending = window->findChild<QTimer*>(QStringLiteral("pendingKeyRelease"));
    return pending && !pending->isActive();
}

void Send(QWidget* widget, const Keystrokes& keys)
{
    for (const Keystroke& k : keys)
        QTest::sendKeyEvent(QTest::Click, widget, k.key, k.text, k.modifiers);
    QTRY_VERIFY(ReleaseSettled(widget->window()));
}

// One step of a timed sequence: a key going down or up at a time stamp in milliseconds, a
// pause long enough for a release to count, or a click on Compute.
struct TimedStep {
    enum Kind { Press, Release, Pause, ClickCompute } kind;
    Qt::Key key = Qt::Key_unknown;
    QString text;
    quint64 time = 0;
};
using TimedSteps = QList<TimedStep>;

TimedStep Down(Qt::Key key, const char* text, quint64 time)
{
    return {TimedStep::Press, key, QString::fromLatin1(text), time};
}
TimedStep Up(Qt::Key key, const char* text, quint64 time)
{
    return {TimedStep::Release, key, QString::fromLatin1(text), time};
}
TimedStep Pause() { return {TimedStep::Pause, Qt::Key_unknown, QString(), 0}; }
TimedStep ClickCompute() { return {TimedStep::ClickCompute, Qt::Key_unknown, QString(), 0}; }

// A key event of the X server, seen by the program as Qt reads it, before Qt turns it into the
// key event that a widget receives.
void SendXKeyEvent(bool press, std::uint8_t keycode, std::uint32_t time)
{
    xcb_key_press_event_t event{};
    event.response_type = press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
    event.detail = keycode;
    event.time = time;
    qintptr result = 0;
    QAbstractEventDispatcher::instance()->filterNativeEvent(QByteArrayLiteral("xcb_generic_event_t"), &event, &result);
}

// Then the widget's event for it, with the X key code and the server's time.
void SendKeyEvent(QWidget* widget, bool press, Qt::Key key, const QString& text, std::uint8_t keycode, std::uint32_t time)
{
    QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier, keycode, 0, 0, text);
    event.setTimestamp(time);
    QApplication::sendEvent(widget, &event);
}

// How a text reaches a field without being typed.
enum class PointerEntry { None, Paste, Drop };

// Drags a text from elsewhere onto the middle of a field and drops it there; gives whether the
// field took the drag.
bool DropOnto(QLineEdit* field, const QString& text)
{
    QMimeData data;
    data.setText(text);
    const QPointF at = QRectF(field->rect()).center();
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &drop);
    return drop.isAccepted();
}

QString NumericOnly() { return QString::fromLatin1(NumericOnlyKeyWarning); }
QString MaximumLength() { return QString::fromLatin1(MaximumLengthWarning); }

}  // namespace

Q_DECLARE_METATYPE(Keystrokes)
Q_DECLARE_METATYPE(PointerEntry)
Q_DECLARE_METATYPE(TimedSteps)

class InputFieldFilterTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void keys_data();
    void keys();
    void lengthLimit_data();
    void lengthLimit();
    void inputMethodCommit_data();
    void inputMethodCommit();
    void heldKeyIsCutOnceAtItsRelease_data();
    void heldKeyIsCutOnceAtItsRelease();
    void heldKeyReadLateIsStillHeld();
    void inputWhileTheBoxIsDueGoesToTheBox_data();
    void inputWhileTheBoxIsDueGoesToTheBox();
    void enterDoesNotCompute();
    void contextMenuPromisesNoRefusedShortcut();
    void releaseDecidedBeforeItIsDeliveredCounts();

private:
    std::unique_ptr<DataHome> home;
    std::unique_ptr<BusyCores> busy;
};

// PELK_TEST_BUSY_CORES=1: the whole test runs while every core is kept busy.
void InputFieldFilterTest::initTestCase()
{
    if (qEnvironmentVariableIntValue("PELK_TEST_BUSY_CORES") != 0)
        busy = std::make_unique<BusyCores>();
}

void InputFieldFilterTest::cleanupTestCase()
{
    busy.reset();
}

void InputFieldFilterTest::init()
{
    home = std::make_unique<DataHome>();
    QApplication::clipboard()->setText(QStringLiteral("99"));
}

void InputFieldFilterTest::keys_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("before");
    QTest::addColumn<Keystrokes>("keystrokes");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("refused");

    QTest::newRow("letter after digits") << 0 << "" << Typed("12a") << "12" << 1;
    QTest::newRow("blank, comma and plus") << 1 << "" << Typed("1 ,+2") << "12" << 3;
    QTest::newRow("minus and point anywhere") << 0 << "" << Typed("--1..2") << "--1..2" << 0;
    QTest::newRow("non-ASCII letter") << 0 << "" << Typed(QStringLiteral("1\u00e9")) << "1" << 1;
    QTest::newRow("hidden row's field too") << 7 << "" << Typed("x5") << "5" << 1;
    QTest::newRow("Ctrl+V as a control character")
        << 0 << "12" << Keystrokes{Key(Qt::Key_V, "\x16", Qt::ControlModifier)} << "12" << 1;
    QTest::newRow("Ctrl+A then Ctrl+X as control characters")
        << 0 << "12"
        << Keystrokes{Key(Qt::Key_A, "\x01", Qt::ControlModifier), Key(Qt::Key_X, "\x18", Qt::ControlModifier)}
        << "12" << 2;
    QTest::newRow("Escape types a control character") << 0 << "12" << Keystrokes{Key(Qt::Key_Escape, "\x1b")}
                                                       << "12" << 1;
    // Delete carries the text "\x7f" on X11; it and the cursor keys type nothing.
    QTest::newRow("editing keys work")
        << 0 << "1234"
        << Keystrokes{Key(Qt::Key_Home), Key(Qt::Key_Delete, "\x7f"), Key(Qt::Key_End), Key(Qt::Key_Left),
                      Key(Qt::Key_Backspace, "\b"), Key(Qt::Key_Right)} +
               Typed("7")
        << "247" << 0;
    QTest::newRow("Enter passes") << 0 << "25" << Keystrokes{Key(Qt::Key_Return, "\r")} << "25" << 0;
}

void InputFieldFilterTest::keys()
{
    QFETCH(int, row);
    QFETCH(QString, before);
    QFETCH(Keystrokes, keystrokes);
    QFETCH(QString, after);
    QFETCH(int, refused);

    ProgramFixture program;
    QLineEdit* edit = program.Field(static_cast<std::size_t>(row));
    edit->setText(before);
    Send(edit, keystrokes);

    QCOMPARE(edit->text(), after);
    QCOMPARE(program.seam.warnings, QStringList(QList<QString>(refused, NumericOnly())));
    QCOMPARE(program.seam.beeps, refused);
}

void InputFieldFilterTest::lengthLimit_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<Keystrokes>("keystrokes");
    QTest::addColumn<PointerEntry>("entry");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("shownDuringWarning");

    const auto none = PointerEntry::None;
    QTest::newRow("seventh character") << "" << Typed("1234567") << none << "" << "123456" << "1234567";
    QTest::newRow("exactly six") << "" << Typed("123456") << none << "" << "123456" << "";
    QTest::newRow("seventh character is a point") << "12.456" << Typed(".") << none << "" << "12.456" << "12.456.";
    // Key events without a time stamp (0) can never be told apart as a repeat's pair: the
    // second 7 goes to the box that the first one's release opens.
    QTest::newRow("the same key twice, without time stamps")
        << "123456" << Typed("77") << none << "" << "123456" << "1234567";
    // A paste through the context menu types nothing; the next release of any key cuts.
    QTest::newRow("pasted text, then an arrow key")
        << "" << Keystrokes{Key(Qt::Key_Left)} << PointerEntry::Paste << "12345678" << "123456" << "12345678";
    // A drop is no typing either: like a paste it passes unfiltered, as in the browser page,
    // and the Compute command's field reader judges it.
    QTest::newRow("dropped text, then an arrow key")
        << "" << Keystrokes{Key(Qt::Key_Left)} << PointerEntry::Drop << "1a345678" << "1a3456" << "1a345678";
}

void InputFieldFilterTest::lengthLimit()
{
    QFETCH(QString, before);
    QFETCH(Keystrokes, keystrokes);
    QFETCH(PointerEntry, entry);
    QFETCH(QString, entered);
    QFETCH(QString, after);
    QFETCH(QString, shownDuringWarning);

    ProgramFixture program;
    QLineEdit* edit = program.Field(0);
    QString shown;
    program.seam.onWarning = [&](const QString&) { shown = edit->text(); };
    edit->setText(before);
    if (entry == PointerEntry::Paste) {
        QApplication::clipboard()->setText(entered);
        edit->paste();
    } else if (entry == PointerEntry::Drop) {
        QVERIFY(DropOnto(edit, entered));
    }
    QCOMPARE(edit->text(), before + entered);
    QVERIFY(program.seam.warnings.isEmpty());
    Send(edit, keystrokes);

    QCOMPARE(edit->text(), after);
    const bool cut = !shownDuringWarning.isEmpty();
    QCOMPARE(program.seam.warnings, cut ? QStringList{MaximumLength()} : QStringList{});
    QCOMPARE(program.seam.beeps, cut ? 1 : 0);
    QCOMPARE(shown, shownDuringWarning);
    if (cut)
        QCOMPARE(edit->selectedText(), after);
}

void InputFieldFilterTest::inputMethodCommit_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("committed");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("shownDuringWarning");

    QTest::newRow("two digits") << "" << "12" << "12" << "" << "";
    QTest::newRow("a digit and a letter") << "" << "1a" << "1" << NumericOnly() << "1";
    QTest::newRow("a letter") << "" << "a" << "" << NumericOnly() << "";
    QTest::newRow("letters among accepted characters, one warning")
        << "5" << "a2b." << "52." << NumericOnly() << "52.";
    QTest::newRow("full-width digits") << "-" << QStringLiteral("\uff11\uff12") << "-" << NumericOnly() << "-";
    // The length rule runs when the commit is in, as at a typed character's release.
    QTest::newRow("seven characters") << "" << "1234567" << "123456" << MaximumLength() << "1234567";
    QTest::newRow("the sixth and seventh") << "12345" << "67" << "123456" << MaximumLength() << "1234567";
    // One box for one commit: as after a refused keystroke, the next key release cuts.
    QTest::newRow("a refused character and too long") << "12345" << "6a7" << "1234567" << NumericOnly()
                                                       << "1234567";
}

// An input method shows its composition in the field and then commits the text; only the
// commit is judged, each character as if typed alone.
void InputFieldFilterTest::inputMethodCommit()
{
    QFETCH(QString, before);
    QFETCH(QString, committed);
    QFETCH(QString, after);
    QFETCH(QString, warning);
    QFETCH(QString, shownDuringWarning);

    ProgramFixture program;
    QLineEdit* edit = program.Field(0);
    edit->setFocus();
    edit->setText(before);
    QString shown;
    program.seam.onWarning = [&](const QString&) { shown = edit->text(); };
    for (qsizetype length = 1; length <= committed.size(); ++length) {
        QInputMethodEvent composing(committed.left(length), {});
        QApplication::sendEvent(edit, &composing);
    }
    QVERIFY(program.seam.warnings.isEmpty());
    QInputMethodEvent commit;
    commit.setCommitString(committed);
    QApplication::sendEvent(edit, &commit);

    QCOMPARE(edit->text(), after);
    QCOMPARE(program.seam.warnings, warning.isEmpty() ? QStringList{} : QStringList{warning});
    QCOMPARE(program.seam.beeps, warning.isEmpty() ? 0 : 1);
    QCOMPARE(shown, shownDuringWarning);
    QCOMPARE(edit->selectedText(), warning == MaximumLength() ? after : QString());
    QCOMPARE(QApplication::focusWidget(), edit);
}

void InputFieldFilterTest::heldKeyIsCutOnceAtItsRelease_data()
{
    QTest::addColumn<bool>("repeatsMarked");
    QTest::newRow("repeats marked as such") << true;
    // Xvfb: Qt marks none of the pairs, which share their time stamps.
    QTest::newRow("repeats unmarked") << false;
}

void InputFieldFilterTest::heldKeyIsCutOnceAtItsRelease()
{
    QFETCH(bool, repeatsMarked);
    ProgramFixture program;
    QLineEdit* edit = program.Field(0);
    // X11 repeats a held key as release and press pairs, each pair with one time stamp.
    auto send = [&](QEvent::Type type, bool repeat, quint64 timestamp) {
        QKeyEvent event(type, Qt::Key_4, Qt::NoModifier, QStringLiteral("4"), repeat);
        event.setTimestamp(timestamp);
        QApplication::sendEvent(edit, &event);
    };
    send(QEvent::KeyPress, false, 1000);
    for (int i = 0; i < 8; ++i) {
        const quint64 repeatTime = 1660 + 40 * i;
        send(QEvent::KeyRelease, repeatsMarked, repeatTime);
        send(QEvent::KeyPress, repeatsMarked && i > 0, repeatTime);
    }
    QCOMPARE(edit->text(), QStringLiteral("444444444"));
    QVERIFY(ReleaseSettled(program.worksheet.get()));
    QVERIFY(program.seam.warnings.isEmpty());
    send(QEvent::KeyRelease, false, 2100);

    QTRY_COMPARE(program.seam.warnings, QStringList{MaximumLength()});
    QCOMPARE(program.seam.beeps, 1);
    QCOMPARE(edit->text(), QStringLiteral("444444"));
    QCOMPARE(edit->selectedText(), QStringLiteral("444444"));
}

// A busy program reads the X server's events late: the press that makes a release one half of
// a repeat may come long after the release. The waits below stand for that lateness; nothing
// is decided by them, and the longer they are the surer the test.
void InputFieldFilterTest::heldKeyReadLateIsStillHeld()
{
    ProgramFixture program;
    QLineEdit* edit = program.Field(0);
    constexpr std::uint8_t Key4 = 13;  // the X key code of 4 on a US keyboard
    const QString four = QStringLiteral("4");
    auto send = [&](bool press, std::uint32_t time) {
        SendXKeyEvent(press, Key4, time);
        SendKeyEvent(edit, press, Qt::Key_4, four, Key4, time);
    };
    send(true, 1000);
    for (int i = 0; i < 8; ++i) {
        const std::uint32_t repeatTime = 1660 + 40 * i;
        send(false, repeatTime);
        QTest::qWait(120);
        send(true, repeatTime);
    }
    QCOMPARE(edit->text(), QStringLiteral("444444444"));
    QVERIFY(program.seam.warnings.isEmpty());

    // The key's release, read late too: it waits for what the server sent after it.
    send(false, 2100);
    QTest::qWait(120);
    QVERIFY(program.seam.warnings.isEmpty());
    // The next event from the server, another key's press, shows that no repeat followed.
    SendXKeyEvent(true, 23, 2600);
    QTRY_COMPARE(program.seam.warnings, QStringList{MaximumLength()});
    QCOMPARE(program.seam.beeps, 1);
    QCOMPARE(edit->text(), QStringLiteral("444444"));
    QCOMPARE(edit->selectedText(), QStringLiteral("444444"));
}

void InputFieldFilterTest::inputWhileTheBoxIsDueGoesToTheBox_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<TimedSteps>("steps");
    QTest::addColumn<QString>("shownDuringWarning");
    QTest::addColumn<QString>("after");

    // The seventh character goes down at 1000 and up at 1006; what follows arrives while its
    // release waits to be told from a repeat, or while the box is open.
    const TimedSteps seventh{Down(Qt::Key_7, "7", 1000), Up(Qt::Key_7, "7", 1006)};
    QTest::newRow("next key 12 ms after the release")
        << "123456" << seventh + TimedSteps{Down(Qt::Key_8, "8", 1012), Up(Qt::Key_8, "8", 1018)} << "1234567"
        << "123456";
    QTest::newRow("keys overlapping")
        << "123456"
        << TimedSteps{Down(Qt::Key_7, "7", 1000), Down(Qt::Key_8, "8", 1005), Up(Qt::Key_7, "7", 1010),
                      Up(Qt::Key_8, "8", 1015)}
        << "12345678" << "123456";
    QTest::newRow("next key 200 ms after the release, the box open")
        << "123456"
        << seventh + TimedSteps{Pause(), Down(Qt::Key_8, "8", 1200), Up(Qt::Key_8, "8", 1206)}
        << "1234567" << "123456";
    QTest::newRow("the same key again 12 ms after the release")
        << "123456" << seventh + TimedSteps{Down(Qt::Key_7, "7", 1012), Up(Qt::Key_7, "7", 1018)} << "1234567"
        << "123456";
    QTest::newRow("Backspace 12 ms after the release")
        << "123456" << seventh + TimedSteps{Down(Qt::Key_Backspace, "\b", 1012), Up(Qt::Key_Backspace, "\b", 1018)}
        << "1234567" << "123456";
    QTest::newRow("Delete 12 ms after the release")
        << "123456" << seventh + TimedSteps{Down(Qt::Key_Delete, "\x7f", 1012), Up(Qt::Key_Delete, "\x7f", 1018)}
        << "1234567" << "123456";
    // A refused character would bring the numeric warning on top of the length box.
    QTest::newRow("a letter 12 ms after the release")
        << "123456" << seventh + TimedSteps{Down(Qt::Key_A, "a", 1012), Up(Qt::Key_A, "a", 1018)} << "1234567"
        << "123456";
    // Compute must never read the seven characters the box is about to cut.
    QTest::newRow("Compute clicked 12 ms after the release")
        << "25.000" << seventh + TimedSteps{ClickCompute()} << "25.0007" << "25.000";
}

// Keys as X11 delivers them to the focused field. The box opens inside the step that makes it
// due; the steps that remain arrive while it is open, before its OK.
void InputFieldFilterTest::inputWhileTheBoxIsDueGoesToTheBox()
{
    QFETCH(QString, before);
    QFETCH(TimedSteps, steps);
    QFETCH(QString, shownDuringWarning);
    QFETCH(QString, after);

    ProgramFixture program;
    program.Field(1)->setText(QStringLiteral("20"));
    QLineEdit* edit = program.Field(0);
    edit->setFocus();
    edit->setText(before);
    int next = 0;
    auto sendNext = [&] {
        const TimedStep step = steps.at(next++);
        switch (step.kind) {
        case TimedStep::Press:
        case TimedStep::Release: {
            QKeyEvent event(step.kind == TimedStep::Press ? QEvent::KeyPress : QEvent::KeyRelease, step.key,
                            Qt::NoModifier, step.text);
            event.setTimestamp(step.time);
            QApplication::sendEvent(edit, &event);
            break;
        }
        case TimedStep::Pause:
            QTRY_VERIFY(ReleaseSettled(program.worksheet.get()));
            break;
        case TimedStep::ClickCompute:
            QTest::mouseClick(program.WorksheetButton(WorksheetControls.Compute), Qt::LeftButton);
            break;
        }
    };
    QString shown;
    program.seam.onWarning = [&](const QString&) {
        shown = edit->text();
        while (next < steps.size())
            sendNext();
    };
    while (next < steps.size())
        sendNext();
    QTRY_VERIFY(ReleaseSettled(program.worksheet.get()));

    QCOMPARE(program.seam.warnings, QStringList{MaximumLength()});
    QCOMPARE(program.seam.beeps, 1);
    QCOMPARE(shown, shownDuringWarning);
    QCOMPARE(edit->text(), after);
    QCOMPARE(edit->selectedText(), after);
    QVERIFY(program.worksheet->isVisible());
    QVERIFY(!program.results->isVisible());
    QVERIFY(!QFile::exists(home->DataFile()));
}

void InputFieldFilterTest::enterDoesNotCompute()
{
    ProgramFixture program;
    program.Field(0)->setText(QStringLiteral("25"));
    program.Field(1)->setText(QStringLiteral("20"));
    QTest::keyClick(program.Field(1), Qt::Key_Return);
    QTest::keyClick(program.Field(1), Qt::Key_Enter, Qt::KeypadModifier);

    QVERIFY(program.worksheet->isVisible());
    QVERIFY(!program.results->isVisible());
    QVERIFY(program.seam.warnings.isEmpty());
    QVERIFY(!QFile::exists(home->DataFile()));
}

// The filter refuses the control characters that Ctrl+V, Ctrl+C, Ctrl+X, Ctrl+Z and Ctrl+A
// type, so the field's menu names no shortcut; its entries still work with the pointer.
void InputFieldFilterTest::contextMenuPromisesNoRefusedShortcut()
{
    ProgramFixture program;
    QLineEdit* edit = program.Field(0);
    edit->setFocus();
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit, &request);
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());

    QAction* paste = nullptr;
    int entries = 0;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || action->menu())
            continue;
        ++entries;
        QVERIFY2(!action->text().contains(QLatin1Char('\t')), qPrintable(action->text()));
        QVERIFY2(action->shortcut().isEmpty(), qPrintable(action->text()));
        if (action->text().remove(QLatin1Char('&')) == QStringLiteral("Paste"))
            paste = action;
    }
    QVERIFY(entries >= 5);  // undo, redo, cut, copy, paste, delete, select all
    QVERIFY(paste);
    QVERIFY(paste->isEnabled());
    paste->trigger();
    menu->close();
    QCOMPARE(edit->text(), QStringLiteral("99"));
    QVERIFY(program.seam.warnings.isEmpty());
}

// The judge may decide a release before Qt delivers it (the server's next event was read in
// the same batch): the release is judged by its own time stamp, not by an earlier repeat of
// the same key.
void InputFieldFilterTest::releaseDecidedBeforeItIsDeliveredCounts()
{
    ProgramFixture program;
    QLineEdit* edit = program.Field(0);
    constexpr std::uint8_t Key4 = 13;  // the X key code of 4 on a US keyboard
    const QString four = QStringLiteral("4");
    auto send = [&](bool press, std::uint32_t time) { SendKeyEvent(edit, press, Qt::Key_4, four, Key4, time); };
    SendXKeyEvent(true, Key4, 1000);
    send(true, 1000);
    // Six repeats, each pair read whole before Qt delivers it.
    for (int i = 0; i < 6; ++i) {
        const std::uint32_t repeatTime = 1660 + 40 * i;
        SendXKeyEvent(false, Key4, repeatTime);
        SendXKeyEvent(true, Key4, repeatTime);
        send(false, repeatTime);
        send(true, repeatTime);
    }
    QCOMPARE(edit->text(), QStringLiteral("4444444"));
    QVERIFY(ReleaseSettled(program.worksheet.get()));
    QVERIFY(program.seam.warnings.isEmpty());
    // The key's release and another key's press, read together, then the release delivered.
    SendXKeyEvent(false, Key4, 2100);
    SendXKeyEvent(true, 23, 2600);
    send(false, 2100);
    QTRY_COMPARE(program.seam.warnings, QStringList{MaximumLength()});
    QCOMPARE(program.seam.beeps, 1);
    QCOMPARE(edit->text(), QStringLiteral("444444"));
}

QTEST_MAIN(InputFieldFilterTest)
#include "InputFieldFilterTest.moc"

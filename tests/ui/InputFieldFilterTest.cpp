// SPDX-License-Identifier: MIT
// Keystrokes into the input fields as X11 delivers them: the numeric filter on typed
// characters, keys that type none passing untouched, and the six-character limit.

#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>

#include "core/text/ProgramTexts.h"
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

QString NumericOnly() { return QString::fromLatin1(NumericOnlyKeyWarning); }
QString MaximumLength() { return QString::fromLatin1(MaximumLengthWarning); }

}  // namespace

Q_DECLARE_METATYPE(Keystrokes)

class KeystrokeFilterTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void keys_data();
    void keys();
    void lengthLimit_data();
    void lengthLimit();
    void heldKeyIsCutOnceAtItsRelease_data();
    void heldKeyIsCutOnceAtItsRelease();
    void enterDoesNotCompute();
    void contextMenuPromisesNoRefusedShortcut();

private:
    std::unique_ptr<DataHome> home;
};

void KeystrokeFilterTest::init()
{
    home = std::make_unique<DataHome>();
    QApplication::clipboard()->setText(QStringLiteral("99"));
}

void KeystrokeFilterTest::keys_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("before");
    QTest::addColumn<Keystrokes>("keystrokes");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("refused");

    QTest::newRow("letter after digits") << "txtInput1" << "" << Typed("12a") << "12" << 1;
    QTest::newRow("blank, comma and plus") << "txtInput2" << "" << Typed("1 ,+2") << "12" << 3;
    QTest::newRow("minus and point anywhere") << "txtInput1" << "" << Typed("--1..2") << "--1..2" << 0;
    QTest::newRow("non-ASCII letter") << "txtInput1" << "" << Typed(QStringLiteral("1\u00e9")) << "1" << 1;
    QTest::newRow("hidden row's field too") << "txtinput8" << "" << Typed("x5") << "5" << 1;
    QTest::newRow("Ctrl+V as a control character")
        << "txtInput1" << "12" << Keystrokes{Key(Qt::Key_V, "\x16", Qt::ControlModifier)} << "12" << 1;
    QTest::newRow("Ctrl+A then Ctrl+X as control characters")
        << "txtInput1" << "12"
        << Keystrokes{Key(Qt::Key_A, "\x01", Qt::ControlModifier), Key(Qt::Key_X, "\x18", Qt::ControlModifier)}
        << "12" << 2;
    QTest::newRow("Escape types a control character") << "txtInput1" << "12" << Keystrokes{Key(Qt::Key_Escape, "\x1b")}
                                                       << "12" << 1;
    // Delete carries the text "\x7f" on X11; it and the cursor keys type nothing.
    QTest::newRow("editing keys work")
        << "txtInput1" << "1234"
        << Keystrokes{Key(Qt::Key_Home), Key(Qt::Key_Delete, "\x7f"), Key(Qt::Key_End), Key(Qt::Key_Left),
                      Key(Qt::Key_Backspace, "\b"), Key(Qt::Key_Right)} +
               Typed("7")
        << "247" << 0;
    QTest::newRow("Enter passes") << "txtInput1" << "25" << Keystrokes{Key(Qt::Key_Return, "\r")} << "25" << 0;
}

void KeystrokeFilterTest::keys()
{
    QFETCH(QString, field);
    QFETCH(QString, before);
    QFETCH(Keystrokes, keystrokes);
    QFETCH(QString, after);
    QFETCH(int, refused);

    ProgramFixture program;
    QLineEdit* edit = program.Field(qPrintable(field));
    edit->setText(before);
    Send(edit, keystrokes);

    QCOMPARE(edit->text(), after);
    QCOMPARE(program.seam.warnings, QStringList(QList<QString>(refused, NumericOnly())));
    QCOMPARE(program.seam.beeps, refused);
}

void KeystrokeFilterTest::lengthLimit_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<Keystrokes>("keystrokes");
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("shownDuringWarning");

    QTest::newRow("seventh character") << "" << Typed("1234567") << false << "123456" << "1234567";
    QTest::newRow("exactly six") << "" << Typed("123456") << false << "123456" << "";
    QTest::newRow("seventh character is a point") << "12.456" << Typed(".") << false << "12.456" << "12.456.";
    // A paste through the context menu types nothing; the next release of any key cuts.
    QTest::newRow("pasted text, then an arrow key") << "" << Keystrokes{Key(Qt::Key_Left)} << true << "123456"
                                                    << "12345678";
}

void KeystrokeFilterTest::lengthLimit()
{
    QFETCH(QString, before);
    QFETCH(Keystrokes, keystrokes);
    QFETCH(bool, paste);
    QFETCH(QString, after);
    QFETCH(QString, shownDuringWarning);

    ProgramFixture program;
    QLineEdit* edit = program.Field("txtInput1");
    QString shown;
    program.seam.onWarning = [&](const QString&) { shown = edit->text(); };
    edit->setText(before);
    if (paste) {
        QApplication::clipboard()->setText(QStringLiteral("12345678"));
        edit->paste();
        QCOMPARE(edit->text(), QStringLiteral("12345678"));
        QVERIFY(program.seam.warnings.isEmpty());
    }
    Send(edit, keystrokes);

    QCOMPARE(edit->text(), after);
    const bool cut = !shownDuringWarning.isEmpty();
    QCOMPARE(program.seam.warnings, cut ? QStringList{MaximumLength()} : QStringList{});
    QCOMPARE(program.seam.beeps, cut ? 1 : 0);
    QCOMPARE(shown, shownDuringWarning);
    if (cut)
        QCOMPARE(edit->selectedText(), after);
}

void KeystrokeFilterTest::heldKeyIsCutOnceAtItsRelease_data()
{
    QTest::addColumn<bool>("repeatsMarked");
    QTest::newRow("repeats marked as such") << true;
    // Xvfb: Qt marks none of the pairs, which share their time stamps.
    QTest::newRow("repeats unmarked") << false;
}

void KeystrokeFilterTest::heldKeyIsCutOnceAtItsRelease()
{
    QFETCH(bool, repeatsMarked);
    ProgramFixture program;
    QLineEdit* edit = program.Field("txtInput1");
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

void KeystrokeFilterTest::enterDoesNotCompute()
{
    ProgramFixture program;
    program.Field("txtInput1")->setText(QStringLiteral("25"));
    program.Field("txtInput2")->setText(QStringLiteral("20"));
    QTest::keyClick(program.Field("txtInput2"), Qt::Key_Return);
    QTest::keyClick(program.Field("txtInput2"), Qt::Key_Enter, Qt::KeypadModifier);

    QVERIFY(program.worksheet->isVisible());
    QVERIFY(!program.results->isVisible());
    QVERIFY(program.seam.warnings.isEmpty());
    QVERIFY(!QFile::exists(home->DataFile()));
}

// The filter refuses the control characters that Ctrl+V, Ctrl+C, Ctrl+X, Ctrl+Z and Ctrl+A
// type, so the field's menu names no shortcut; its entries still work with the pointer.
void KeystrokeFilterTest::contextMenuPromisesNoRefusedShortcut()
{
    ProgramFixture program;
    QLineEdit* edit = program.Field("txtInput1");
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

QTEST_MAIN(KeystrokeFilterTest)
#include "InputFieldFilterTest.moc"

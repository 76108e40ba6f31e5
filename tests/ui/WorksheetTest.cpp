// SPDX-License-Identifier: MIT
// The worksheet through its real widgets: start state, options, Clear Data, the notes
// memo, Tab order, Exit and the close box.

#include <QClipboard>
#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>

#include "tests/util/DataHome.h"
#include "tests/util/ProgramFixture.h"
#include "ui/ProgramIcon.h"

namespace {

// The worksheet's notes memo, looked up through its control table entry.
QPlainTextEdit* Notes(ProgramFixture& program)
{
    return program.InWorksheet<QPlainTextEdit>(WorksheetControls.Notes);
}

// The notes block of the last report: its lines, without the caption and the indent.
QStringList ReportedNotesLines(ProgramFixture& program)
{
    // The report is read as Latin-1, with CRLF line ends; the caption is 15 characters wide, so
    // each continuation line starts with 15 spaces. For " User's Notes: first", CRLF, 15 spaces,
    // "second", CRLF, " ", CRLF, " INPUTS:" this returns first and second.
    const QString text = QString::fromLatin1(program.ResultsBytes());
    const QString opening = QStringLiteral(" User's Notes: ");
    // The last caption is used, so only the latest report's notes are returned when the output
    // holds several.
    const qsizetype start = text.lastIndexOf(opening);
    const qsizetype end = text.indexOf(QStringLiteral("\r\n \r\n INPUTS:"), start);
    // With no caption, or no INPUTS heading after it, the result is an empty list.
    if (start < 0 || end < 0)
        return {};
    const QString block = text.mid(start + opening.size(), end - start - opening.size());
    // Splitting on the line break plus the indent removes both and leaves the note text as the
    // report wrapped it.
    return block.split(QStringLiteral("\r\n") + QString(15, QLatin1Char(' ')));
}

}  // namespace

class WorksheetTest : public QObject {
    Q_OBJECT

private slots:
    void startState_data();
    void startState();
    void optionsHideAndShowTheNartRow();
    void optionChosenWithTheKeyboard_data();
    void optionChosenWithTheKeyboard();
    void clearDataEmptiesFieldsAndKeepsOption();
    void tabOrder_data();
    void tabOrder();
    void notesHeightFollowsDisplayedLines();
    void notesTakeAtMost250Characters();
    void wrappedNoteIsTwoReportLines();
    void returnLeavesFocusWhereItWas();
    void exitAsksFirst_data();
    void exitAsksFirst();
    void closeBoxEndsWithoutQuestion();
    void programIconDrawsWithoutAnInstalledCopy();
};

void WorksheetTest::startState_data()
{
    // Startup must look the same whether or not a data file is already there.
    QTest::addColumn<bool>("dataFilePresent");
    QTest::newRow("no data file") << false;
    QTest::newRow("data file present") << true;
}

void WorksheetTest::startState()
{
    QFETCH(bool, dataFilePresent);
    DataHome home;
    // The same bytes are compared at the end, which shows that startup neither rewrites this file
    // nor writes one.
    if (dataFilePresent)
        QVERIFY(home.WriteDataFile("25 10       "));

    ProgramFixture program;
    TfrmTemplate* worksheet = program.worksheet.get();
    QCOMPARE(worksheet->size(), QSize(792, 573));
    // Eight input rows exist. Option 2 (index 1) is checked at start, so only the raw-score and
    // NART rows, indices 0 and 1, are shown.
    for (std::size_t k = 0; k < 8; ++k) {
        QLineEdit* field = program.Field(k);
        auto* label = program.InWorksheet<QLabel>(WorksheetControls.Labels[k]);
        QCOMPARE(field->isVisible(), k < 2);
        QCOMPARE(label->isVisible(), k < 2);
        QVERIFY(field->text().isEmpty());
        // Each field's accessible name is its label's text, so assistive tools announce the
        // caption that is shown.
        QCOMPARE(field->accessibleName(), label->text());
    }
    QVERIFY(program.Option(1)->isChecked());
    QVERIFY(!program.Option(0)->isChecked());
    // 25 pixels is the memo's one-line height.
    QCOMPARE(Notes(program)->height(), 25);
    QVERIFY(Notes(program)->toPlainText().isEmpty());

    auto* description = program.InWorksheet<QPlainTextEdit>(WorksheetControls.Description);
    // 585 characters, with the curly apostrophe (U+2019) counted as one and also checked on its
    // own.
    QCOMPARE(description->toPlainText().size(), 585);
    QVERIFY(description->toPlainText().contains(QStringLiteral("individual\u2019s")));
    QCOMPARE(description->toPlainText(),
             QStringLiteral(
                 "This program implements the methods of a published paper on PELK scaled scores, confidence "
                 "limits on estimated true scores, and NART estimates of premorbid PELK performance; method.md, "
                 "the documentation that accompanies this program, sets out the methods in full. "
                 "The program converts a raw score on the PELK to a scaled score and provides 95% confidence "
                 "limits on the (estimated true) score.  It also estimates an individual\u2019s premorbid "
                 "performance on the PELK from NART scores and analyses the discrepancy between the estimated "
                 "premorbid score and the PELK score obtained on testing."));
    // The text is longer than the box, so the scroll bar must show.
    QVERIFY(description->verticalScrollBar()->isVisible());
    QVERIFY(!description->accessibleName().isEmpty());

    QCOMPARE(QApplication::focusWidget(), program.Field(0));
    // The seam records the messages the program would show; none may come at startup.
    QVERIFY(program.seam.warnings.isEmpty());
    QVERIFY(program.seam.errors.isEmpty());
    QCOMPARE(home.DataFileBytes(), dataFilePresent ? QByteArray("25 10       ") : QByteArray());
}

void WorksheetTest::optionsHideAndShowTheNartRow()
{
    DataHome home;
    ProgramFixture program;
    QLineEdit* nart = program.Field(1);
    auto* nartLabel = program.InWorksheet<QLabel>(WorksheetControls.Labels[1]);
    // Text typed before the NART row is hidden must still be there when it shows again.
    nart->setText(QStringLiteral("17"));

    // Option 1 (index 0) hides the NART row and option 2 (index 1) shows it; either click puts the
    // focus back in the raw-score field.
    QTest::mouseClick(program.Option(0), Qt::LeftButton);
    QVERIFY(!nart->isVisible());
    QVERIFY(!nartLabel->isVisible());
    QCOMPARE(QApplication::focusWidget(), program.Field(0));

    QTest::mouseClick(program.Option(1), Qt::LeftButton);
    QVERIFY(nart->isVisible());
    QVERIFY(nartLabel->isVisible());
    QCOMPARE(nart->text(), QStringLiteral("17"));
    QCOMPARE(QApplication::focusWidget(), program.Field(0));
}

void WorksheetTest::optionChosenWithTheKeyboard_data()
{
    QTest::addColumn<int>("checkedAtFirst");  // 0 option 1, 1 option 2
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("nartOption");

    // Up and Left move from option 2 to option 1, Down and Right move from option 1 to option 2,
    // and Space keeps the checked option; nartOption is whether option 2 is checked after the key.
    QTest::newRow("Up from option 2") << 1 << int(Qt::Key_Up) << false;
    QTest::newRow("Left from option 2") << 1 << int(Qt::Key_Left) << false;
    QTest::newRow("Down from option 1") << 0 << int(Qt::Key_Down) << true;
    QTest::newRow("Right from option 1") << 0 << int(Qt::Key_Right) << true;
    QTest::newRow("Space on option 2") << 1 << int(Qt::Key_Space) << true;
    QTest::newRow("Space on option 1") << 0 << int(Qt::Key_Space) << false;
}

// Tab reaches the checked option; the key that chooses an option runs its handler, which
// shows or hides the NART row and leaves the focus in the raw-score field, ready for typing.
void WorksheetTest::optionChosenWithTheKeyboard()
{
    QFETCH(int, checkedAtFirst);
    QFETCH(int, key);
    QFETCH(bool, nartOption);

    DataHome home;
    ProgramFixture program;
    // The click sets the starting option. Index 0 hides the NART row, which decides the last
    // visible field below.
    QTest::mouseClick(program.Option(static_cast<std::size_t>(checkedAtFirst)), Qt::LeftButton);
    QLineEdit* raw = program.Field(0);
    QLineEdit* nart = program.Field(1);
    QWidget* lastField = nart->isVisible() ? nart : raw;
    lastField->setFocus();
    // Tab from the last visible field must reach the checked option, the one option button in the
    // Tab chain.
    QTest::keyClick(lastField, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), program.Option(static_cast<std::size_t>(checkedAtFirst)));

    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
    QCOMPARE(program.Option(1)->isChecked(), nartOption);
    QCOMPARE(program.Option(0)->isChecked(), !nartOption);
    QCOMPARE(nart->isVisible(), nartOption);
    QCOMPARE(QApplication::focusWidget(), raw);
    // Typing afterwards shows that keys really reach the raw-score field.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("31"));
    QCOMPARE(raw->text(), QStringLiteral("31"));
}

void WorksheetTest::clearDataEmptiesFieldsAndKeepsOption()
{
    DataHome home;
    ProgramFixture program;
    program.Field(0)->setText(QStringLiteral("25"));
    program.Field(1)->setText(QStringLiteral("10"));
    Notes(program)->setPlainText(QStringLiteral("first\nsecond"));
    QTest::mouseClick(program.Option(0), Qt::LeftButton);
    // The focus is moved to Exit, so the check below shows that Clear Data itself puts the focus
    // in the raw-score field.
    program.WorksheetButton(WorksheetControls.Exit)->setFocus();

    // click() runs the handler without moving the focus to the button.
    program.WorksheetButton(WorksheetControls.ClearData)->click();

    // Every input is checked, the hidden ones included.
    for (const WindowControl& field : WorksheetControls.Inputs)
        QVERIFY2(program.InWorksheet<QLineEdit>(field)->text().isEmpty(), field.Name);
    QVERIFY(Notes(program)->toPlainText().isEmpty());
    // The chosen option and the hidden NART row stay as they were.
    QVERIFY(program.Option(0)->isChecked());
    QVERIFY(!program.Field(1)->isVisible());
    QCOMPARE(QApplication::focusWidget(), program.Field(0));
    QVERIFY(program.seam.warnings.isEmpty());
    QVERIFY(program.seam.errors.isEmpty());
    QVERIFY(program.seam.questions.isEmpty());
}

void WorksheetTest::tabOrder_data()
{
    QTest::addColumn<bool>("nartOption");
    QTest::addColumn<QStringList>("stops");
    const WorksheetControlTable& w = WorksheetControls;
    // With the NART option there are 8 stops: raw, NART, option 2, notes, Compute, Clear Data,
    // Exit and back to raw. Without it the NART field drops out, option 1 takes option 2's place,
    // and there are 7.
    QTest::newRow("NART option") << true
                                 << QStringList{w.Inputs[0].Name, w.Inputs[1].Name, w.OptionButtons[1].Name,
                                                w.Notes.Name, w.Compute.Name, w.ClearData.Name, w.Exit.Name,
                                                w.Inputs[0].Name};
    QTest::newRow("scores only") << false
                                 << QStringList{w.Inputs[0].Name, w.OptionButtons[0].Name, w.Notes.Name,
                                                w.Compute.Name, w.ClearData.Name, w.Exit.Name, w.Inputs[0].Name};
}

void WorksheetTest::tabOrder()
{
    QFETCH(bool, nartOption);
    QFETCH(QStringList, stops);
    DataHome home;
    ProgramFixture program;
    if (!nartOption)  // the NART option is the one checked at start
        QTest::mouseClick(program.Option(0), Qt::LeftButton);
    // Text in the memo lets the final check show that Tab left the memo instead of being typed
    // into it.
    Notes(program)->setPlainText(QStringLiteral("note"));

    // The first stop is where the focus starts, so 8 stops take 7 Tab presses.
    QStringList visited{QApplication::focusWidget()->objectName()};
    for (int i = 1; i < stops.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, stops);
    QCOMPARE(Notes(program)->toPlainText(), QStringLiteral("note"));  // Tab typed nothing
    QVERIFY(program.seam.warnings.isEmpty());
}

void WorksheetTest::notesHeightFollowsDisplayedLines()
{
    DataHome home;
    ProgramFixture program;
    QPlainTextEdit* notes = Notes(program);
    notes->setFocus();
    // Three letters fit on one line, so the memo keeps its 25-pixel height.
    QTest::keyClicks(notes, QStringLiteral("abc"));
    QCOMPARE(notes->height(), 25);
    // 70 pixels is the two-line height.
    QTest::keyClick(notes, Qt::Key_Return);
    QCOMPARE(notes->height(), 70);  // at once, while the new last line is still empty

    // Leaving the memo shrinks it to 25 pixels whatever it holds; on return the empty line that
    // Return left does not count.
    program.Field(0)->setFocus();
    QCOMPARE(notes->height(), 25);
    notes->setFocus();
    QCOMPARE(notes->height(), 25);  // an empty last line is no line

    // With def on the second line there are two lines of text, so the focused memo grows to 70
    // again.
    QTest::keyClicks(notes, QStringLiteral("def"));
    program.Field(0)->setFocus();
    QCOMPARE(notes->height(), 25);
    notes->setFocus();
    QCOMPARE(notes->height(), 70);
    // The grown memo's top edge sits at 110.
    QCOMPARE(notes->y(), 110);

    // A single line grows the memo at the key release that makes it wrap.
    notes->clear();
    program.Field(0)->setFocus();
    notes->setFocus();
    int typed = 0;
    // Letters go in one at a time until the height changes. The cap is the memo's 250-character
    // limit, so the loop ends even if the text never wraps, and then the check below fails.
    while (notes->height() == 25 && typed < 250) {
        QTest::keyClick(notes, 'w');
        ++typed;
    }
    QCOMPARE(notes->height(), 70);
    // Still one paragraph, so the growth came from wrapping, not from a line break; the worksheet
    // counts two displayed lines.
    QCOMPARE(notes->blockCount(), 1);
    QCOMPARE(program.worksheet->DisplayedNotesLines().size(), std::size_t{2});
}

void WorksheetTest::notesTakeAtMost250Characters()
{
    DataHome home;
    ProgramFixture program;
    QPlainTextEdit* notes = Notes(program);
    notes->setFocus();
    // Of 260 typed characters, 250 stay: keys past the limit are dropped.
    QTest::keyClicks(notes, QString(260, QLatin1Char('a')));
    QCOMPARE(notes->toPlainText(), QString(250, QLatin1Char('a')));

    // A paste keeps what fits of the pasted text; one undo takes it back whole.
    notes->setPlainText(QString(100, QLatin1Char('a')));
    notes->moveCursor(QTextCursor::Start);
    // The memo holds 100 characters and leaves room for 150, so of the 200 pasted at the start the
    // first 150 go in, 100 b and 50 c, ahead of the old text.
    QApplication::clipboard()->setText(QString(100, QLatin1Char('b')) + QString(100, QLatin1Char('c')));
    notes->paste();
    QCOMPARE(notes->toPlainText(),
             QString(100, QLatin1Char('b')) + QString(50, QLatin1Char('c')) + QString(100, QLatin1Char('a')));
    // A single undo removes the whole trimmed paste.
    notes->undo();
    QCOMPARE(notes->toPlainText(), QString(100, QLatin1Char('a')));
}

void WorksheetTest::wrappedNoteIsTwoReportLines()
{
    DataHome home;
    ProgramFixture program;
    QPlainTextEdit* notes = Notes(program);
    // The note is longer than one memo line but is typed without a line break.
    const QString note = QStringLiteral("Tested in the afternoon after a long journey; reported poor sleep "
                                        "and was tired, but cooperative throughout.");
    notes->setFocus();
    QTest::keyClicks(notes, note);
    QCOMPARE(notes->blockCount(), 1);

    // The report wraps the paragraph onto two lines. Joining them with nothing between must give
    // back the note, so no character is lost or added at the break.
    program.Compute(QStringLiteral("25"), QStringLiteral("20"));
    const QStringList lines = ReportedNotesLines(program);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.join(QString()), note);
}

void WorksheetTest::returnLeavesFocusWhereItWas()
{
    DataHome home;
    ProgramFixture program;
    program.Field(0)->setText(QStringLiteral("25"));
    program.Field(1)->setText(QStringLiteral("20"));
    program.WorksheetButton(WorksheetControls.Compute)->setFocus();
    // Space on the focused Compute button presses it.
    QTest::keyClick(program.WorksheetButton(WorksheetControls.Compute), Qt::Key_Space);
    QVERIFY(program.results->isVisible());

    // The worksheet is made active so that its focus widget can be compared; the focus must still
    // be on Compute, and the field keeps its value.
    program.ReturnToWorksheet();
    QApplication::setActiveWindow(program.worksheet.get());
    QVERIFY(program.worksheet->isVisible());
    QCOMPARE(program.worksheet->focusWidget(), program.WorksheetButton(WorksheetControls.Compute));
    QCOMPARE(program.Field(0)->text(), QStringLiteral("25"));
}

void WorksheetTest::exitAsksFirst_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("No") << false;
    QTest::newRow("Yes") << true;
}

void WorksheetTest::exitAsksFirst()
{
    QFETCH(bool, answer);
    DataHome home;
    ProgramFixture program;
    program.Field(0)->setText(QStringLiteral("25"));
    // The seam gives this queued answer to the next yes/no question.
    program.seam.yesNoAnswers.push_back(answer);

    program.WorksheetButton(WorksheetControls.Exit)->click();

    // Exactly one question is asked, and the program ends only on Yes.
    QCOMPARE(program.seam.questions, QStringList{QStringLiteral("Exit from program?")});
    QCOMPARE(program.seam.endProgramCalls, answer ? 1 : 0);
    if (!answer)
        QVERIFY(program.worksheet->isVisible());
    // The value stays whatever the answer, and no data file is written.
    QCOMPARE(program.Field(0)->text(), QStringLiteral("25"));
    QVERIFY(!QFile::exists(home.DataFile()));  // nothing is saved on exit
}

void WorksheetTest::closeBoxEndsWithoutQuestion()
{
    DataHome home;
    ProgramFixture program;
    // Closing the window as its close box would ends the program once, with no question asked.
    program.worksheet->close();
    QVERIFY(program.seam.questions.isEmpty());
    QCOMPARE(program.seam.endProgramCalls, 1);
}

// Run from its build folder, the program finds no installed icon and draws the copy built
// into it; both are SVG, drawn by Qt's SVG icon engine (libqt6svg6).
void WorksheetTest::programIconDrawsWithoutAnInstalledCopy()
{
    // The search paths are saved and replaced by an empty folder, so no installed icon can be
    // found and the built-in copy is drawn.
    const QStringList searchPaths = QIcon::themeSearchPaths();
    QTemporaryDir noThemes;
    QIcon::setThemeSearchPaths({noThemes.path()});
    const QImage image = ProgramIcon().pixmap(QSize(48, 48)).toImage();
    // The paths are restored before any check, so a failing check still leaves them as they were.
    QIcon::setThemeSearchPaths(searchPaths);
    // A null image means the SVG could not be drawn at all.
    QVERIFY2(!image.isNull(), "the icon does not draw: is Qt's SVG icon engine (libqt6svg6) installed?");
    // The blue frame at the top edge; the rounded corner is transparent.
    QCOMPARE(image.pixelColor(24, 4).name(), QStringLiteral("#2f6aa3"));
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
}

QTEST_MAIN(WorksheetTest)
#include "WorksheetTest.moc"

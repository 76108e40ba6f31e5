// SPDX-License-Identifier: MIT
// The worksheet through its real widgets: start state, options, Clear Data, the notes
// memo, Tab order, Exit and the close box.

#include <QClipboard>
#include <QLabel>
#include <QScrollBar>

#include "tests/util/DataHome.h"
#include "tests/util/ProgramFixture.h"

namespace {

QPlainTextEdit* Notes(ProgramFixture& program)
{
    return program.Find<QPlainTextEdit>(program.worksheet.get(), "memoComments");
}

QRadioButton* Option(ProgramFixture& program, const char* name)
{
    return program.Find<QRadioButton>(program.worksheet.get(), name);
}

// The notes block of the last report: its lines, without the caption and the indent.
QStringList ReportedNotesLines(ProgramFixture& program)
{
    const QString text = QString::fromLatin1(program.ResultsBytes());
    const QString opening = QStringLiteral(" User's Notes: ");
    const qsizetype start = text.lastIndexOf(opening);
    const qsizetype end = text.indexOf(QStringLiteral("\r\n \r\n INPUTS:"), start);
    if (start < 0 || end < 0)
        return {};
    const QString block = text.mid(start + opening.size(), end - start - opening.size());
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
};

void WorksheetTest::startState_data()
{
    QTest::addColumn<bool>("dataFilePresent");
    QTest::newRow("no data file") << false;
    QTest::newRow("data file present") << true;
}

void WorksheetTest::startState()
{
    QFETCH(bool, dataFilePresent);
    DataHome home;
    if (dataFilePresent)
        QVERIFY(home.WriteDataFile("25 10       "));

    ProgramFixture program;
    TfrmTemplate* worksheet = program.worksheet.get();
    QCOMPARE(worksheet->size(), QSize(792, 573));
    for (int k = 0; k < 8; ++k) {
        QLineEdit* field = program.Field(InputFieldNames[k]);
        auto* label = program.Find<QLabel>(worksheet, qPrintable(QStringLiteral("Label%1").arg(k + 1)));
        QCOMPARE(field->isVisible(), k < 2);
        QCOMPARE(label->isVisible(), k < 2);
        QVERIFY(field->text().isEmpty());
        QCOMPARE(field->accessibleName(), label->text());
    }
    QVERIFY(Option(program, "RadioButton2")->isChecked());
    QVERIFY(!Option(program, "RadioButton1")->isChecked());
    QCOMPARE(Notes(program)->height(), 25);
    QVERIFY(Notes(program)->toPlainText().isEmpty());

    auto* description = program.Find<QPlainTextEdit>(worksheet, "DescripFld");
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
    QVERIFY(description->verticalScrollBar()->isVisible());
    QVERIFY(!description->accessibleName().isEmpty());

    QCOMPARE(QApplication::focusWidget(), program.Field("txtInput1"));
    QVERIFY(program.seam.warnings.isEmpty());
    QVERIFY(program.seam.errors.isEmpty());
    QCOMPARE(home.DataFileBytes(), dataFilePresent ? QByteArray("25 10       ") : QByteArray());
}

void WorksheetTest::optionsHideAndShowTheNartRow()
{
    DataHome home;
    ProgramFixture program;
    QLineEdit* nart = program.Field("txtInput2");
    auto* nartLabel = program.Find<QLabel>(program.worksheet.get(), "Label2");
    nart->setText(QStringLiteral("17"));

    QTest::mouseClick(Option(program, "RadioButton1"), Qt::LeftButton);
    QVERIFY(!nart->isVisible());
    QVERIFY(!nartLabel->isVisible());
    QCOMPARE(QApplication::focusWidget(), program.Field("txtInput1"));

    QTest::mouseClick(Option(program, "RadioButton2"), Qt::LeftButton);
    QVERIFY(nart->isVisible());
    QVERIFY(nartLabel->isVisible());
    QCOMPARE(nart->text(), QStringLiteral("17"));
    QCOMPARE(QApplication::focusWidget(), program.Field("txtInput1"));
}

void WorksheetTest::optionChosenWithTheKeyboard_data()
{
    QTest::addColumn<QString>("checkedAtFirst");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("nartOption");

    QTest::newRow("Up from option 2") << "RadioButton2" << int(Qt::Key_Up) << false;
    QTest::newRow("Left from option 2") << "RadioButton2" << int(Qt::Key_Left) << false;
    QTest::newRow("Down from option 1") << "RadioButton1" << int(Qt::Key_Down) << true;
    QTest::newRow("Right from option 1") << "RadioButton1" << int(Qt::Key_Right) << true;
    QTest::newRow("Space on option 2") << "RadioButton2" << int(Qt::Key_Space) << true;
    QTest::newRow("Space on option 1") << "RadioButton1" << int(Qt::Key_Space) << false;
}

// Tab reaches the checked option; the key that chooses an option runs its handler, which
// shows or hides the NART row and leaves the focus in the raw-score field, ready for typing.
void WorksheetTest::optionChosenWithTheKeyboard()
{
    QFETCH(QString, checkedAtFirst);
    QFETCH(int, key);
    QFETCH(bool, nartOption);

    DataHome home;
    ProgramFixture program;
    QTest::mouseClick(Option(program, qPrintable(checkedAtFirst)), Qt::LeftButton);
    QLineEdit* raw = program.Field("txtInput1");
    QLineEdit* nart = program.Field("txtInput2");
    QWidget* lastField = nart->isVisible() ? nart : raw;
    lastField->setFocus();
    QTest::keyClick(lastField, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Option(program, qPrintable(checkedAtFirst)));

    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
    QCOMPARE(Option(program, "RadioButton2")->isChecked(), nartOption);
    QCOMPARE(Option(program, "RadioButton1")->isChecked(), !nartOption);
    QCOMPARE(nart->isVisible(), nartOption);
    QCOMPARE(QApplication::focusWidget(), raw);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("31"));
    QCOMPARE(raw->text(), QStringLiteral("31"));
}

void WorksheetTest::clearDataEmptiesFieldsAndKeepsOption()
{
    DataHome home;
    ProgramFixture program;
    program.Field("txtInput1")->setText(QStringLiteral("25"));
    program.Field("txtInput2")->setText(QStringLiteral("10"));
    Notes(program)->setPlainText(QStringLiteral("first\nsecond"));
    QTest::mouseClick(Option(program, "RadioButton1"), Qt::LeftButton);
    program.WorksheetButton("ExitBtn")->setFocus();

    program.WorksheetButton("btnclearData")->click();

    for (const char* name : InputFieldNames)
        QVERIFY2(program.Field(name)->text().isEmpty(), name);
    QVERIFY(Notes(program)->toPlainText().isEmpty());
    QVERIFY(Option(program, "RadioButton1")->isChecked());
    QVERIFY(!program.Field("txtInput2")->isVisible());
    QCOMPARE(QApplication::focusWidget(), program.Field("txtInput1"));
    QVERIFY(program.seam.warnings.isEmpty());
    QVERIFY(program.seam.errors.isEmpty());
    QVERIFY(program.seam.questions.isEmpty());
}

void WorksheetTest::tabOrder_data()
{
    QTest::addColumn<bool>("nartOption");
    QTest::addColumn<QStringList>("stops");
    QTest::newRow("NART option") << true
                                 << QStringList{"txtInput1", "txtInput2", "RadioButton2", "memoComments",
                                                "cmdCompute", "btnclearData", "ExitBtn", "txtInput1"};
    QTest::newRow("scores only") << false
                                 << QStringList{"txtInput1", "RadioButton1", "memoComments", "cmdCompute",
                                                "btnclearData", "ExitBtn", "txtInput1"};
}

void WorksheetTest::tabOrder()
{
    QFETCH(bool, nartOption);
    QFETCH(QStringList, stops);
    DataHome home;
    ProgramFixture program;
    if (!nartOption)  // the NART option is the one checked at start
        QTest::mouseClick(Option(program, "RadioButton1"), Qt::LeftButton);
    Notes(program)->setPlainText(QStringLiteral("note"));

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
    QTest::keyClicks(notes, QStringLiteral("abc"));
    QCOMPARE(notes->height(), 25);
    QTest::keyClick(notes, Qt::Key_Return);
    QCOMPARE(notes->height(), 70);  // at once, while the new last line is still empty

    program.Field("txtInput1")->setFocus();
    QCOMPARE(notes->height(), 25);
    notes->setFocus();
    QCOMPARE(notes->height(), 25);  // an empty last line is no line

    QTest::keyClicks(notes, QStringLiteral("def"));
    program.Field("txtInput1")->setFocus();
    QCOMPARE(notes->height(), 25);
    notes->setFocus();
    QCOMPARE(notes->height(), 70);
    QCOMPARE(notes->y(), 110);

    // A single line grows the memo at the key release that makes it wrap.
    notes->clear();
    program.Field("txtInput1")->setFocus();
    notes->setFocus();
    int typed = 0;
    while (notes->height() == 25 && typed < 250) {
        QTest::keyClick(notes, 'w');
        ++typed;
    }
    QCOMPARE(notes->height(), 70);
    QCOMPARE(notes->blockCount(), 1);
    QCOMPARE(program.worksheet->DisplayedNotesLines().size(), std::size_t{2});
}

void WorksheetTest::notesTakeAtMost250Characters()
{
    DataHome home;
    ProgramFixture program;
    QPlainTextEdit* notes = Notes(program);
    notes->setFocus();
    QTest::keyClicks(notes, QString(260, QLatin1Char('a')));
    QCOMPARE(notes->toPlainText(), QString(250, QLatin1Char('a')));

    // A paste keeps what fits of the pasted text; one undo takes it back whole.
    notes->setPlainText(QString(100, QLatin1Char('a')));
    notes->moveCursor(QTextCursor::Start);
    QApplication::clipboard()->setText(QString(100, QLatin1Char('b')) + QString(100, QLatin1Char('c')));
    notes->paste();
    QCOMPARE(notes->toPlainText(),
             QString(100, QLatin1Char('b')) + QString(50, QLatin1Char('c')) + QString(100, QLatin1Char('a')));
    notes->undo();
    QCOMPARE(notes->toPlainText(), QString(100, QLatin1Char('a')));
}

void WorksheetTest::wrappedNoteIsTwoReportLines()
{
    DataHome home;
    ProgramFixture program;
    QPlainTextEdit* notes = Notes(program);
    const QString note = QStringLiteral("Tested in the afternoon after a long journey; reported poor sleep "
                                        "and was tired, but cooperative throughout.");
    notes->setFocus();
    QTest::keyClicks(notes, note);
    QCOMPARE(notes->blockCount(), 1);

    program.Compute(QStringLiteral("25"), QStringLiteral("20"));
    const QStringList lines = ReportedNotesLines(program);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.join(QString()), note);
}

void WorksheetTest::returnLeavesFocusWhereItWas()
{
    DataHome home;
    ProgramFixture program;
    program.Field("txtInput1")->setText(QStringLiteral("25"));
    program.Field("txtInput2")->setText(QStringLiteral("20"));
    program.WorksheetButton("cmdCompute")->setFocus();
    QTest::keyClick(program.WorksheetButton("cmdCompute"), Qt::Key_Space);
    QVERIFY(program.results->isVisible());

    program.ReturnToWorksheet();
    QApplication::setActiveWindow(program.worksheet.get());
    QVERIFY(program.worksheet->isVisible());
    QCOMPARE(program.worksheet->focusWidget(), program.WorksheetButton("cmdCompute"));
    QCOMPARE(program.Field("txtInput1")->text(), QStringLiteral("25"));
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
    program.Field("txtInput1")->setText(QStringLiteral("25"));
    program.seam.yesNoAnswers.push_back(answer);

    program.WorksheetButton("ExitBtn")->click();

    QCOMPARE(program.seam.questions, QStringList{QStringLiteral("Exit from program?")});
    QCOMPARE(program.seam.endProgramCalls, answer ? 1 : 0);
    if (!answer)
        QVERIFY(program.worksheet->isVisible());
    QCOMPARE(program.Field("txtInput1")->text(), QStringLiteral("25"));
    QVERIFY(!QFile::exists(home.DataFile()));  // nothing is saved on exit
}

void WorksheetTest::closeBoxEndsWithoutQuestion()
{
    DataHome home;
    ProgramFixture program;
    program.worksheet->close();
    QVERIFY(program.seam.questions.isEmpty());
    QCOMPARE(program.seam.endProgramCalls, 1);
}

QTEST_MAIN(WorksheetTest)
#include "WorksheetTest.moc"

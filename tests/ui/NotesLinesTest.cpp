// SPDX-License-Identifier: MIT
// The report's notes lines for notes typed into the worksheet's memo: the memo's lines as it
// displays them, at the width the core gives every face of the program. The expected lines are
// in fixtures/notes-lines.json, which the browser page's tests hold the page to as well.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextBlock>
#include <QTextLayout>

#include "tests/util/DataHome.h"
#include "tests/util/ProgramFixture.h"

Q_DECLARE_METATYPE(QStringList)

namespace {

// Types the text into the memo key by key, Enter between its lines.
void Type(QWidget* memo, const QString& text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(memo, Qt::Key_Return);
        for (const QChar character : lines[i]) {
            if (character.unicode() < 128)
                QTest::keyClick(memo, character.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, memo, Qt::Key_unknown, QString(character), Qt::NoModifier);
        }
    }
}

// The report's notes block: from its first line, " User's Notes: ...", to its closing blank.
QStringList NotesBlock(const QString& resultsText)
{
    const QStringList lines = resultsText.split(QStringLiteral("\r\n"));
    qsizetype first = 0;
    while (first < lines.size() && !lines[first].startsWith(QStringLiteral(" User's Notes: ")))
        ++first;
    if (first == lines.size())
        return {};
    const qsizetype last = lines.indexOf(QStringLiteral(" "), first);
    return last < 0 ? QStringList() : lines.mid(first, last - first + 1);
}

}  // namespace

class NotesLinesTest : public QObject {
    Q_OBJECT

private slots:
    void reportHasTheMemosLines_data();
    void reportHasTheMemosLines();
};

void NotesLinesTest::reportHasTheMemosLines_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("notesLines");

    QFile fixture(QStringLiteral(PELK_NOTES_LINES));
    QVERIFY2(fixture.open(QIODevice::ReadOnly), qPrintable(fixture.fileName()));
    const QJsonArray notes = QJsonDocument::fromJson(fixture.readAll()).array();
    QVERIFY(!notes.isEmpty());
    for (const QJsonValue& note : notes) {
        const QString typed = note[QLatin1String("typed")].toString();
        QStringList lines;
        for (const QJsonValue& line : note[QLatin1String("notesLines")].toArray())
            lines.append(line.toString());
        QTest::newRow(qPrintable(typed.left(40))) << typed << lines;
    }
}

void NotesLinesTest::reportHasTheMemosLines()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, notesLines);

    DataHome home;
    ProgramFixture program;
    auto* memo = program.InWorksheet<QPlainTextEdit>(WorksheetControls.Notes);
    memo->setFocus();
    Type(memo, typed);
    // The width the memo lays its lines out in is the one the core gives the browser page.
    const QTextLayout* layout = memo->document()->firstBlock().layout();
    QVERIFY(layout && layout->lineCount() > 0);
    QCOMPARE(layout->lineAt(0).width(), qreal(NotesLineWidth));

    program.Compute(QStringLiteral("25"), QStringLiteral("20"));
    QVERIFY(program.results->isVisible());
    QCOMPARE(NotesBlock(ToQString(program.results->ResultsText())), notesLines);
}

QTEST_MAIN(NotesLinesTest)
#include "NotesLinesTest.moc"

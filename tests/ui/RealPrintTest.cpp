// SPDX-License-Identifier: MIT
// Print All and Print Selection through the real printer code onto a real CUPS spooler: the
// document handed to CUPS stays in the spool folder, and poppler reads it back. A queue that
// rejects jobs, a stopped queue, a refused job and a stopped print service each give the
// error box with the service's reason, create no job and leave the reports as they were.
// Needs the private CUPS of scripts/private-cups.sh, reached through CUPS_SERVER, with its
// spool folder in PELK_TEST_CUPS_SPOOL (scripts/test.sh sets both); the machine's own CUPS
// is never printed on. Without that CUPS the test skips, unless PELK_TEST_REQUIRE_PRINTING is
// set, as scripts/test.sh sets it: there a test that printed nothing fails.

#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>
#include <QScopeGuard>
#include <algorithm>
#include <cmath>
#include <limits>
#include <pwd.h>
#include <unistd.h>

#include "tests/mock/RealPrinterSeam.h"
#include "tests/util/ProgramFixture.h"

namespace {

// Ends the test case when there is nothing to print on: a skip on its own, a failure in the
// test command.
#define NOTHING_TO_PRINT_ON(message)                                   \
    do {                                                               \
        if (qEnvironmentVariableIsSet("PELK_TEST_REQUIRE_PRINTING"))   \
            QFAIL(message);                                            \
        QSKIP(message);                                                \
    } while (false)

// The private scheduler's spool folder.
QString SpoolFolder;


QString Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("<%1 did not finish>").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The numbers of the jobs whose first document is in the spool folder.
QList<int> SpooledJobs()
{
    QList<int> jobs;
    static const QRegularExpression name(QStringLiteral("^d(\\d+)-001$"));
    for (const QString& file : QDir(SpoolFolder).entryList(QDir::Files)) {
        const QRegularExpressionMatch match = name.match(file);
        if (match.hasMatch())
            jobs << match.captured(1).toInt();
    }
    std::sort(jobs.begin(), jobs.end());
    return jobs;
}

// Runs a command; its exit status is 0 only when it ran and succeeded.
bool Succeeds(const QStringList& command)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(command.first(), command.mid(1));
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Every job the private scheduler knows of, whatever its state.
QStringList AllJobs(const QString& queue)
{
    return Run(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o"), queue})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The jobs still waiting or printing.
QStringList WaitingJobs(const QString& queue)
{
    return Run(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("not-completed"), QStringLiteral("-o"), queue})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList LinesOf(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
    }
    return lines;
}

void TrimEmptyLines(QStringList& lines)
{
    while (!lines.isEmpty() && lines.first().isEmpty())
        lines.removeFirst();
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
}

// The pages' lines as read back with a fixed pitch, without the page margin.
QList<QStringList> PrintedPages(const QString& extracted)
{
    QList<QStringList> pages;
    qsizetype margin = std::numeric_limits<qsizetype>::max();
    QStringList pieces = extracted.split(QLatin1Char('\f'));
    pieces.removeLast();  // after the last page's form feed
    for (const QString& piece : pieces) {
        QStringList lines = LinesOf(piece);
        TrimEmptyLines(lines);
        for (const QString& line : lines) {
            qsizetype indent = 0;
            while (indent < line.size() && line[indent] == QLatin1Char(' '))
                ++indent;
            if (indent < line.size())
                margin = std::min(margin, indent);
        }
        pages << lines;
    }
    for (QStringList& lines : pages) {
        for (QString& line : lines)
            line = line.mid(margin);
    }
    return pages;
}

// Blank lines at the top or the bottom of a page leave no trace on paper; every other
// line must be there, in order, character for character.
QString CompareWithText(const QList<QStringList>& pages, const QString& text)
{
    const QStringList expected = LinesOf(text);
    qsizetype position = 0;
    for (qsizetype page = 0; page < pages.size(); ++page) {
        while (position < expected.size() && expected[position].isEmpty() && !pages[page].isEmpty())
            ++position;
        const QStringList wanted = expected.mid(position, pages[page].size());
        if (wanted != pages[page])
            return QStringLiteral("page %1 holds\n%2\ninstead of\n%3")
                .arg(page + 1)
                .arg(pages[page].join(QLatin1Char('\n')), wanted.join(QLatin1Char('\n')));
        position += pages[page].size();
    }
    for (; position < expected.size(); ++position) {
        if (!expected[position].isEmpty())
            return QStringLiteral("not printed: ") + expected.mid(position).join(QLatin1Char('\n'));
    }
    return QString();
}

}  // namespace

class RealPrintTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void printedDocumentHoldsExactlyTheText_data();
    void printedDocumentHoldsExactlyTheText();
    void refusedPrintShowsTheReasonAndKeepsTheReports_data();
    void refusedPrintShowsTheReasonAndKeepsTheReports();

private:
    // Waits for the job after `previousJob` to be spooled and done; returns its document.
    QString WaitForNewJobDocument(int previousJob);

    QString queue;
};

void RealPrintTest::initTestCase()
{
    SpoolFolder = qEnvironmentVariable("PELK_TEST_CUPS_SPOOL");
    if (SpoolFolder.isEmpty() || qEnvironmentVariable("CUPS_SERVER").isEmpty())
        NOTHING_TO_PRINT_ON("No private CUPS (CUPS_SERVER and PELK_TEST_CUPS_SPOOL unset); scripts/test.sh starts one.");
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    QVERIFY2(!printer.isNull(), "The private CUPS has no default printer.");
    queue = printer.printerName();
    // Never send test pages to a real printer.
    const QString device = Run(QStringLiteral("lpstat"), {QStringLiteral("-v"), queue});
    if (!device.trimmed().endsWith(QLatin1String("/dev/null")))
        NOTHING_TO_PRINT_ON(qPrintable(QStringLiteral("The default printer %1 is not the private test queue (%2); not printing on it.")
                                           .arg(queue, device.trimmed())));
    QVERIFY2(QFileInfo(SpoolFolder).isReadable() && QFileInfo(SpoolFolder).isExecutable(),
             "The CUPS spool folder cannot be read; run this test as root.");
    for (const char* tool : {"pdftotext", "pdffonts"})
        QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(), "poppler-utils is missing");
}

QString RealPrintTest::WaitForNewJobDocument(int previousJob)
{
    QElapsedTimer timer;
    timer.start();
    int job = 0;
    while (timer.elapsed() < 300000) {
        const QList<int> jobs = SpooledJobs();
        if (!jobs.isEmpty() && jobs.last() > previousJob) {
            job = jobs.last();
            const QString pending = Run(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("not-completed"),
                                                                  QStringLiteral("-o"), queue});
            if (!pending.contains(QStringLiteral("%1-%2 ").arg(queue).arg(job)))
                return QStringLiteral("%1/d%2-001").arg(SpoolFolder).arg(job, 5, 10, QLatin1Char('0'));
        }
        QThread::msleep(200);
    }
    qWarning("job %d did not complete; queue: %s", job,
             qPrintable(Run(QStringLiteral("lpstat"), {QStringLiteral("-l"), QStringLiteral("-o"), queue})));
    return QString();
}

void RealPrintTest::printedDocumentHoldsExactlyTheText_data()
{
    QTest::addColumn<int>("reports");
    QTest::addColumn<bool>("selection");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("typed");           // typed into the memo after the reports
    QTest::addColumn<QString>("typedAsPrinted");  // and the lines it prints as

    QTest::newRow("Print All, six reports over two pages") << 6 << false << 2 << QString() << QString();
    QTest::newRow("Print Selection across lines") << 1 << true << 1 << QString() << QString();
    QTest::newRow("Print All, empty text") << 0 << false << 1 << QString() << QString();
    // A no-break space prints blank (read back as a space), a paragraph separator ends the line,
    // a tab goes on to the next eighth column.
    QTest::newRow("Print All, a no-break space, a paragraph separator and tabs typed")
        << 1 << false << 1 << QStringLiteral("x\u00A0y\u2029\tz\tend") << QStringLiteral("x y\r\n        z       end");
}

void RealPrintTest::printedDocumentHoldsExactlyTheText()
{
    QFETCH(int, reports);
    QFETCH(bool, selection);
    QFETCH(int, pages);
    QFETCH(QString, typed);
    QFETCH(QString, typedAsPrinted);

    ProgramFixtureWith<RealPrinterSeam> program;
    RealPrinterSeam& seam = program.seam;
    const char* raws[] = {"25", "12", "40", "7", "33", "48"};
    for (int i = 0; i < reports; ++i) {
        if (i > 0)
            program.ReturnToWorksheet();
        program.Compute(QLatin1String(raws[i]), QStringLiteral("20"));
    }
    QCOMPARE(seam.warnings, QStringList());

    // The text sent to the printer, and the text on paper.
    QString expected = ToQString(program.results->ResultsText()) + typedAsPrinted;
    auto* memo = program.InResults<QPlainTextEdit>(ResultsControls.Results);
    memo->moveCursor(QTextCursor::End);
    for (const QChar character : typed)
        QTest::sendKeyEvent(QTest::Click, memo, Qt::Key_unknown, QString(character), Qt::NoModifier);
    QString job = ToQString(program.results->ResultsText());
    if (selection) {
        const QString shown = memo->toPlainText();
        QTextCursor cursor = memo->textCursor();
        cursor.setPosition(shown.indexOf(QLatin1String("score on the PELK=")));
        cursor.setPosition(shown.indexOf(QLatin1String("Estimated true score")) + 9, QTextCursor::KeepAnchor);
        memo->setTextCursor(cursor);
        expected = QStringLiteral("score on the PELK= 25\r\n NART error score= 20\r\n\r\n OUTPUTS:\r\n"
                                  " Scaled score on PELK =  11\r\n Estimated");
        job = expected;
    }

    const QList<int> jobsBefore = SpooledJobs();
    program.InResults<QAction>(selection ? ResultsControls.PrintSelection : ResultsControls.PrintAll)->trigger();
    QCOMPARE(seam.errors, QStringList());
    QCOMPARE(seam.printJobs, QStringList{job});

    const QString document = WaitForNewJobDocument(jobsBefore.isEmpty() ? 0 : jobsBefore.last());
    QVERIFY2(!document.isEmpty(), "the print job did not reach CUPS or did not complete");
    QCOMPARE(SpooledJobs().size(), jobsBefore.size() + 1);  // one job per command

    // A fixed pitch of 4.8 points (Courier at 8 points) keeps every blank where it was.
    const QString printed = Run(QStringLiteral("pdftotext"),
                                {QStringLiteral("-fixed"), QStringLiteral("4.8"), document, QStringLiteral("-")});
    const QList<QStringList> printedPages = PrintedPages(printed);
    QCOMPARE(printedPages.size(), pages);
    // Exactly the text's lines: no title, header, page number or date.
    const QString difference = CompareWithText(printedPages, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    if (reports > 0) {
        const QStringList fonts =
            Run(QStringLiteral("pdffonts"), {document}).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
        QVERIFY(!fonts.isEmpty());
        static const QRegularExpression courierLike(QStringLiteral("LiberationMono|CourierNew|Courier|NimbusMono|Cousine"));
        for (const QString& font : fonts)
            QVERIFY2(courierLike.match(font).hasMatch(), qPrintable(font));

        // 8 points: the glyphs of a Courier-like font advance 0.6 em, 4.8 points.
        const QString boxes = Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), document, QStringLiteral("-")});
        static const QRegularExpression word(
            QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>([^<]{4,})</word>"));
        const QRegularExpressionMatch match = word.match(boxes);
        QVERIFY2(match.hasMatch(), qPrintable(boxes.left(2000)));
        const double pitch = (match.captured(2).toDouble() - match.captured(1).toDouble()) / match.captured(3).size();
        QVERIFY2(std::abs(pitch - 4.8) < 0.1, qPrintable(QString::number(pitch)));
    }
}

void RealPrintTest::refusedPrintShowsTheReasonAndKeepsTheReports_data()
{
    QTest::addColumn<QStringList>("refuse");   // the command that makes the service refuse
    QTest::addColumn<QStringList>("restore");  // and the one that undoes it
    QTest::addColumn<bool>("selection");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("jobMade");  // made, then withdrawn; else never made

    const QString script = QStringLiteral(PELK_PRIVATE_CUPS_SCRIPT);
    const QString folder = QFileInfo(qEnvironmentVariable("PELK_TEST_CUPS_SPOOL")).path();
    const QString user = QString::fromLocal8Bit(getpwuid(geteuid())->pw_name);
    const QString printer = "Printing failed: the printer \"" + queue + "\" ";
    QTest::newRow("queue rejecting jobs")
        << QStringList{"cupsreject", "-r", "out of paper", queue} << QStringList{"cupsaccept", queue} << false
        << printer + "is not accepting jobs (out of paper)." << false;
    // A job sent there would wait unseen until someone starts the queue.
    QTest::newRow("queue stopped")
        << QStringList{"cupsdisable", "-r", "paper jam", queue} << QStringList{"cupsenable", queue} << true
        << printer + "is stopped (paper jam); nothing was sent to it." << false;
    QTest::newRow("job refused")
        << QStringList{"lpadmin", "-p", queue, "-u", "deny:" + user} << QStringList{"lpadmin", "-p", queue, "-u", "allow:all"}
        << false << printer + "refused the job (Not allowed to print)." << false;
    // The document refused once the job is made (a request larger than the service takes):
    // the job is withdrawn, so that nothing waits in the queue for a document.
    const QString limitRequests = QStringLiteral("printf 'MaxRequestSize 2048\\n' >> \"$2/etc/cupsd.conf\" && "
                                                 "bash \"$1\" \"$3\" \"$2\" && bash \"$1\" resume \"$2\"");
    const QString unlimitRequests = QStringLiteral("sed -i '/^MaxRequestSize/d' \"$2/etc/cupsd.conf\" && "
                                                   "bash \"$1\" \"$3\" \"$2\" && bash \"$1\" resume \"$2\"");
    QTest::newRow("document refused")
        << QStringList{"bash", "-c", limitRequests, "bash", script, folder, "halt"}
        << QStringList{"bash", "-c", unlimitRequests, "bash", script, folder, "halt"} << false
        << printer + "did not take the document (Request Entity Too Large); the job was cancelled." << true;
    QTest::newRow("print service stopped")
        << QStringList{"bash", script, "halt", folder} << QStringList{"bash", script, "resume", folder} << true
        << "Printing failed: the print service cannot be reached (CUPS at " + qEnvironmentVariable("CUPS_SERVER") + ")."
        << false;
}

void RealPrintTest::refusedPrintShowsTheReasonAndKeepsTheReports()
{
    QFETCH(QStringList, refuse);
    QFETCH(QStringList, restore);
    QFETCH(bool, selection);
    QFETCH(QString, error);
    QFETCH(bool, jobMade);
    if (refuse.contains(QLatin1String("halt")) &&
        !QFileInfo::exists(QFileInfo(SpoolFolder).path() + QStringLiteral("/cupsd.pid")))
        NOTHING_TO_PRINT_ON("The CUPS printed on is not one that scripts/private-cups.sh started; not stopping it.");

    ProgramFixtureWith<RealPrinterSeam> program;
    program.Compute(QStringLiteral("25"), QStringLiteral("20"));
    auto* memo = program.InResults<QPlainTextEdit>(ResultsControls.Results);
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(10);
    cursor.setPosition(60, QTextCursor::KeepAnchor);
    memo->setTextCursor(cursor);
    const QByteArray reports = program.ResultsBytes();
    const QStringList jobsBefore = AllJobs(queue);
    const QStringList waitingBefore = WaitingJobs(queue);

    QVERIFY2(Succeeds(refuse), qPrintable(refuse.join(QLatin1Char(' '))));
    {
        const auto restoreService = qScopeGuard([&] { QVERIFY2(Succeeds(restore), qPrintable(restore.join(QLatin1Char(' ')))); });
        program.InResults<QAction>(selection ? ResultsControls.PrintSelection : ResultsControls.PrintAll)->trigger();
    }

    QCOMPARE(program.seam.errors, QStringList{error});
    QCOMPARE(program.seam.printJobs.size(), 1);
    if (jobMade) {
        // The job was made, then withdrawn: it is in the history, and nothing waits.
        QCOMPARE(AllJobs(queue).size(), jobsBefore.size() + 1);
        QCOMPARE(WaitingJobs(queue), waitingBefore);
    } else {
        QCOMPARE(AllJobs(queue), jobsBefore);  // no job, not even one held back
    }
    QCOMPARE(program.ResultsBytes(), reports);
    QCOMPARE(memo->textCursor().selectionStart(), 10);
    QCOMPARE(memo->textCursor().selectionEnd(), 60);
}

QTEST_MAIN(RealPrintTest)
#include "RealPrintTest.moc"

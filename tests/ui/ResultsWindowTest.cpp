// SPDX-License-Identifier: MIT
// The results window through its real widgets: what Save Output writes, the save dialog's
// proposals, save failures, Print Selection, Clear Results and Exit.

#include "tests/util/ChildProcess.h"
#include "tests/util/FileBytes.h"
#include "tests/util/ProcessLimits.h"
#include "tests/util/ProgramFixture.h"
#include "tests/mock/RealPrinterSeam.h"

#include "ui/QtModalSeam.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QMenuBar>
#include <QScrollBar>
#include <QTextBlock>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

const QByteArray HyphenLine(103, '-');

QPlainTextEdit* Memo(const ProgramFixture& program)
{
    return program.InResults<QPlainTextEdit>(ResultsControls.Results);
}

QByteArray ReadFile(const QString& path)
{
    return FileBytes(path).value_or(QByteArray("<cannot read ") + path.toUtf8() + ">");
}

// The bytes of the first `reports` reports that ComputeReports makes (up to two), as a file
// holds them: expected/two-reports.txt.
QByteArray ExpectedReports(int reports)
{
    const QByteArray both = ReadFile(QStringLiteral(PELK_UI_TEST_EXPECTED "/two-reports.txt"));
    switch (reports) {
    case 0: return QByteArray();
    case 1: return both.left(both.indexOf(HyphenLine));
    default: return both;
    }
}

void ComputeReports(ProgramFixture& program, int count)
{
    const char* raws[] = {"25", "12", "40", "7"};
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            program.ReturnToWorksheet();
        program.Compute(QString::fromLatin1(raws[i % 4]), QStringLiteral("20"));
    }
}

void SaveAs(ProgramFixture& program, const QString& path)
{
    program.seam.saveAnswers.push_back(path);
    program.ResultsButton(ResultsControls.SaveOutput)->click();
}

// A home folder of the test's own, with its own XDG configuration (where user-dirs.dirs may
// name the documents folder), and the program started in /; all put back afterwards.
struct PrivateHome {
    QTemporaryDir root;
    QByteArray oldHome = qgetenv("HOME");
    QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    QString oldCurrent = QDir::currentPath();

    PrivateHome()
    {
        QDir(root.path()).mkpath(QStringLiteral("config"));
        qputenv("HOME", QFile::encodeName(Home()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
        QDir::setCurrent(QStringLiteral("/"));
    }
    ~PrivateHome()
    {
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);
        QDir::setCurrent(oldCurrent);
    }
    QString Home() const { return root.path(); }
};

}  // namespace

class ResultsWindowTest : public QObject {
    Q_OBJECT

private slots:
    void windowAsFirstShown();
    void saveWritesExactlyTheText_data();
    void saveWritesExactlyTheText();
    void typedTextWithoutLineEndThenCompute();
    void typedSpacesAndLineBreaksAreSavedAndPrintedAsTheMemoHoldsThem();
    void saveDialogNameIsUsedAsTypedAndProposedNext();
    void saveFirstProposesTheDocumentsFolder_data();
    void saveFirstProposesTheDocumentsFolder();
    void failedSaveShowsErrorAndKeepsOldFile_data();
    void failedSaveShowsErrorAndKeepsOldFile();
    void saveRefusesWhatIsNotAFile_data();
    void saveRefusesWhatIsNotAFile();
    void saveReplacesTheTargetOfALink_data();
    void saveReplacesTheTargetOfALink();
    void saveRefusesALinkPlantedInASharedFolder_data();
    void saveRefusesALinkPlantedInASharedFolder();
    void saveKeepsThePermissionsOfTheReplacedFile();
    void saveWritesTheFileInPlaceWhereItCannotBeReplaced_data();
    void saveWritesTheFileInPlaceWhereItCannotBeReplaced();
    void printSelectionWithoutSelectionWarns();
    void printSelectionSendsExactlyTheSelectedCharacters();
    void printWithoutPrinterShowsError();
    void clearThenComputeHasNoHyphenLine();
    void newReportIsInView();
    void exitAsksFirst_data();
    void exitAsksFirst();
    void closeRequestKeepsWindowUntilProgramEnds();
};

void ResultsWindowTest::windowAsFirstShown()
{
    ProgramFixture program;
    QCOMPARE(program.results->windowTitle(), QStringLiteral("Output"));
    program.Compute("25", "20");

    // The menu bar lies outside the 792 x 554 client area, and the frame cannot be resized.
    QWidget* client = program.results->centralWidget();
    QCOMPARE(client->size(), QSize(792, 554));
    QVERIFY(program.results->menuBar()->geometry().bottom() < client->geometry().top());
    QCOMPARE(program.results->minimumSize(), program.results->maximumSize());
    QCOMPARE(program.results->size(), program.results->minimumSize());
    QCOMPARE(program.results->focusWidget(), program.ResultsButton(ResultsControls.Return));
    const Qt::WindowFlags flags = program.results->windowFlags();
    QVERIFY(!(flags & (Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)));
}

void ResultsWindowTest::saveWritesExactlyTheText_data()
{
    QTest::addColumn<int>("reports");
    QTest::addColumn<bool>("overExistingFile");

    QTest::newRow("empty text, new file") << 0 << false;
    QTest::newRow("empty text over a longer file") << 0 << true;
    QTest::newRow("one report, new file") << 1 << false;
    QTest::newRow("two reports over a longer file") << 2 << true;
}

void ResultsWindowTest::saveWritesExactlyTheText()
{
    QFETCH(int, reports);
    QFETCH(bool, overExistingFile);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("results.txt"));
    if (overExistingFile)
        QVERIFY(WriteFileBytes(path, QByteArray(20000, 'x') + "\r\n"));

    ProgramFixture program;
    ComputeReports(program, reports);
    const QByteArray textBefore = program.ResultsBytes();
    SaveAs(program, path);

    QVERIFY(program.seam.errors.isEmpty());
    const QByteArray saved = ReadFile(path);
    QCOMPARE(saved, ExpectedReports(reports));
    QCOMPARE(saved.count(HyphenLine), std::max(0, reports - 1));
    if (reports > 0)
        QVERIFY(saved.endsWith("\r\n") && !saved.endsWith("\r\n\r\n\r\n"));
    QCOMPARE(program.ResultsBytes(), textBefore);
}

void ResultsWindowTest::typedTextWithoutLineEndThenCompute()
{
    // The user types a note after the last line and computes again. Each report line is
    // appended by the rule: after characters without a line end, a CR LF comes first and
    // the line gets none of its own; so the hyphen line follows the note, and the empty
    // line after it only closes the hyphen line.
    ProgramFixture program;
    program.Compute("25", "20");
    const QByteArray first = program.ResultsBytes();
    Memo(program)->moveCursor(QTextCursor::End);
    for (const QChar character : QStringLiteral("Note: na\u00EFve \u20AC5 \u03A9"))
        QTest::sendKeyEvent(QTest::Click, Memo(program), Qt::Key_unknown, QString(character), Qt::NoModifier);
    program.ReturnToWorksheet();
    program.Compute("12", "20");

    ProgramFixture untyped;
    ComputeReports(untyped, 2);
    const QByteArray secondReport = untyped.ResultsBytes().mid(first.size());
    QVERIFY(secondReport.startsWith(HyphenLine + "\r\n\r\nPELK.EXE"));

    const QByteArray expected = first + "Note: na\xEFve \x80" "5 ?\r\n" + HyphenLine + "\r\n" +
                                secondReport.mid(HyphenLine.size() + 4);
    QCOMPARE(program.ResultsBytes(), expected);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("typed.txt"));
    SaveAs(program, path);
    QCOMPARE(ReadFile(path), expected);
}

// A no-break space (typed with AltGr+Space on many keyboards) is saved as the code page's
// 0xA0, not as a plain space. Every line break the memo shows (Enter, Shift+Enter, a paragraph
// separator from an input method or a paste) is a CR LF in the file, and a pasted tab stays a
// tab (the Tab key itself moves the focus on). Print All and Print Selection send the same.
void ResultsWindowTest::typedSpacesAndLineBreaksAreSavedAndPrintedAsTheMemoHoldsThem()
{
    ProgramFixture program;
    program.Compute("25", "20");
    QPlainTextEdit* memo = Memo(program);
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    const auto type = [memo](const QString& text) {
        for (const QChar character : text)
            QTest::sendKeyEvent(QTest::Click, memo, Qt::Key_unknown, QString(character), Qt::NoModifier);
    };
    type(QStringLiteral("x\u00A0y\u2029"));
    QTest::keyClick(memo, Qt::Key_Return, Qt::ShiftModifier);
    QGuiApplication::clipboard()->setText(QStringLiteral("a\tb\u00A0c"));
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_Return);
    type(QStringLiteral("z"));

    const QByteArray typed = "x\xA0y\r\n\r\na\tb\xA0" "c\r\nz";
    const QByteArray expected = ExpectedReports(1) + typed;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("results.txt"));
    SaveAs(program, path);
    QCOMPARE(ReadFile(path), expected);

    program.InResults<QAction>(ResultsControls.PrintAll)->trigger();
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(memo->document()->toRawText().indexOf(QStringLiteral("x\u00A0y")));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    memo->setTextCursor(cursor);
    program.InResults<QAction>(ResultsControls.PrintSelection)->trigger();
    // These bytes are Latin-1 as well as Windows-1252.
    QCOMPARE(program.seam.printJobs, (QStringList{QString::fromLatin1(expected), QString::fromLatin1(typed)}));
    QVERIFY(program.seam.errors.isEmpty());
}

void ResultsWindowTest::saveDialogNameIsUsedAsTypedAndProposedNext()
{
    PrivateHome home;
    QVERIFY(QDir(home.Home()).mkdir(QStringLiteral("Documents")));
    const QString first = home.Home() + QStringLiteral("/Documents/results.txt");
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("report"));
    ProgramFixture program;
    program.Compute("25", "20");

    program.seam.saveAnswers.push_back(std::nullopt);
    program.ResultsButton(ResultsControls.SaveOutput)->click();
    SaveAs(program, path);
    program.ResultsButton(ResultsControls.SaveOutput)->click();  // cancelled

    QCOMPARE(program.seam.proposedPaths, (QStringList{first, first, path}));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("report")});
    QCOMPARE(ReadFile(path), program.ResultsBytes());
}

// Started in a folder the user cannot write (/), Save Output first proposes results.txt in the
// documents folder: ~/Documents, or the one user-dirs.dirs names, or the home folder where the
// documents folder does not exist.
void ResultsWindowTest::saveFirstProposesTheDocumentsFolder_data()
{
    QTest::addColumn<QString>("documentsFolder");  // made under the home folder; empty: none
    QTest::addColumn<QByteArray>("userDirs");      // user-dirs.dirs; empty: no such file
    QTest::addColumn<QString>("proposedFolder");   // under the home folder

    QTest::newRow("Documents") << "Documents" << QByteArray() << "Documents";
    QTest::newRow("named in user-dirs.dirs") << "Dokumente" << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n")
                                             << "Dokumente";
    QTest::newRow("no documents folder") << "" << QByteArray() << "";
    QTest::newRow("user-dirs.dirs names a missing folder")
        << "Documents" << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Gone\"\n") << "";
}

void ResultsWindowTest::saveFirstProposesTheDocumentsFolder()
{
    QFETCH(QString, documentsFolder);
    QFETCH(QByteArray, userDirs);
    QFETCH(QString, proposedFolder);
    PrivateHome home;
    if (!documentsFolder.isEmpty())
        QVERIFY(QDir(home.Home()).mkdir(documentsFolder));
    if (!userDirs.isEmpty())
        QVERIFY(WriteFileBytes(home.root.filePath(QStringLiteral("config/user-dirs.dirs")), userDirs));
    ProgramFixture program;
    program.Compute("25", "20");

    const QString folder = proposedFolder.isEmpty() ? home.Home() : home.Home() + QLatin1Char('/') + proposedFolder;
    program.seam.saveAnswers.push_back(std::nullopt);
    program.ResultsButton(ResultsControls.SaveOutput)->click();
    QCOMPARE(program.seam.proposedPaths, QStringList{folder + QStringLiteral("/results.txt")});
}

void ResultsWindowTest::failedSaveShowsErrorAndKeepsOldFile_data()
{
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::addColumn<QString>("reason");

    QTest::newRow("folder and file without write permission") << true << "Permission denied";
    QTest::newRow("file size limit reached while writing") << false << "File too large";
}

void ResultsWindowTest::failedSaveShowsErrorAndKeepsOldFile()
{
    QFETCH(bool, readOnlyFolder);
    QFETCH(QString, reason);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("results.txt"));
    const QByteArray oldContents = "previous results\r\n";
    QVERIFY(WriteFileBytes(path, oldContents));

    ProgramFixture program;
    ComputeReports(program, 2);
    const QByteArray text = program.ResultsBytes();

    if (readOnlyFolder) {
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                         QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        // Root writes anywhere; checking permissions as an ordinary user (this thread's
        // file-system user) makes the folder really unwritable.
        int probe = -1;
        AsOrdinaryUser([&] {
            probe = ::open(QFile::encodeName(folder.filePath("probe")).constData(), O_CREAT | O_WRONLY, 0644);
            if (probe >= 0) {
                ::close(probe);
                ::unlink(QFile::encodeName(folder.filePath("probe")).constData());
            } else {
                SaveAs(program, path);
            }
        });
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (probe >= 0)
            QSKIP("this user can write into a folder without write permission");
    } else {
        // In a child process with SIGXFSZ at its default action, as the program meets it: the
        // save must turn the limit into the error box, not end the program.
        const ChildOutcome outcome = RunInChild(
            [&] {
                SaveAs(program, path);
                return program.seam.errors.join(QLatin1Char('\n')).toStdString() + '\0' +
                       program.ResultsBytes().toStdString();
            },
            {std::nullopt, static_cast<rlim_t>(text.size() / 2)});
        QVERIFY2(outcome.Succeeded(), qPrintable(QStringLiteral("the save ended the program: %1 %2")
                                                     .arg(outcome.Exited ? "status" : "signal")
                                                     .arg(outcome.Status)));
        const std::size_t end = outcome.Report.find('\0');
        program.seam.errors = QString::fromStdString(outcome.Report.substr(0, end)).split(QLatin1Char('\n'));
        QCOMPARE(QByteArray::fromStdString(outcome.Report.substr(end + 1)), text);
    }

    QCOMPARE(program.seam.errors.size(), 1);
    QVERIFY2(program.seam.errors.first().contains(path), qPrintable(program.seam.errors.first()));
    QVERIFY2(program.seam.errors.first().contains(reason), qPrintable(program.seam.errors.first()));
    QCOMPARE(ReadFile(path), oldContents);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("results.txt")});
    QCOMPARE(program.ResultsBytes(), text);
}

void ResultsWindowTest::saveRefusesWhatIsNotAFile_data()
{
    QTest::addColumn<bool>("device");
    QTest::newRow("named pipe") << false;
    QTest::newRow("device") << true;
}

// A pipe or a device chosen in the dialog is refused, not replaced by a regular file.
void ResultsWindowTest::saveRefusesWhatIsNotAFile()
{
    QFETCH(bool, device);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("results.txt"));
    const QByteArray name = QFile::encodeName(path);
    if (device) {
        // A private copy of the null device: a faulty save cannot harm the machine's own.
        if (mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("cannot make a device node here");
    } else {
        QVERIFY(mkfifo(name.constData(), 0600) == 0);
    }

    ProgramFixture program;
    program.Compute("25", "20");
    SaveAs(program, path);

    QCOMPARE(program.seam.errors.size(), 1);
    QVERIFY2(program.seam.errors.first().contains(path) &&
                 program.seam.errors.first().contains(QLatin1String("not a regular file")),
             qPrintable(program.seam.errors.first()));
    struct stat status {};
    QVERIFY(lstat(name.constData(), &status) == 0);
    QVERIFY(device ? S_ISCHR(status.st_mode) : S_ISFIFO(status.st_mode));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             QStringList{QStringLiteral("results.txt")});
}

void ResultsWindowTest::saveReplacesTheTargetOfALink_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("link to a file") << true;
    QTest::newRow("dangling link") << false;
}

// Saving to a link replaces the file it names, and the link stays.
void ResultsWindowTest::saveReplacesTheTargetOfALink()
{
    QFETCH(bool, targetExists);
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("reports")));
    const QString target = folder.filePath(QStringLiteral("reports/case.txt"));
    const QString link = folder.filePath(QStringLiteral("results.txt"));
    if (targetExists)
        QVERIFY(WriteFileBytes(target, "previous results\r\n"));
    QVERIFY(symlink("reports/case.txt", QFile::encodeName(link).constData()) == 0);

    ProgramFixture program;
    program.Compute("25", "20");
    SaveAs(program, link);

    QVERIFY(program.seam.errors.isEmpty());
    QCOMPARE(QFileInfo(link).symLinkTarget(), target);
    QCOMPARE(ReadFile(target), program.ResultsBytes());
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             (QStringList{QStringLiteral("reports"), QStringLiteral("results.txt")}));
    QCOMPARE(QDir(folder.filePath(QStringLiteral("reports"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("case.txt")});
}

void ResultsWindowTest::saveRefusesALinkPlantedInASharedFolder_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("another user's link to the user's file") << true;
    QTest::newRow("another user's dangling link") << false;
}

// In a shared folder such as /tmp, a link that another user made is not followed: saving
// to it would replace (or make) a file of the user's wherever the link points.
void ResultsWindowTest::saveRefusesALinkPlantedInASharedFolder()
{
    QFETCH(bool, targetExists);
    if (!CanActAsOtherUsers())
        QSKIP("links of other users need root");
    QTemporaryDir top;
    QVERIFY(chmod(QFile::encodeName(top.path()).constData(), 0755) == 0);
    const QString shared = top.filePath(QStringLiteral("shared"));
    const QString own = top.filePath(QStringLiteral("own"));
    QVERIFY(QDir().mkdir(shared) && QDir().mkdir(own));
    const QString target = own + QStringLiteral("/case.txt");
    if (targetExists)
        QVERIFY(WriteFileBytes(target, "previous results\r\n"));
    QVERIFY(chown(QFile::encodeName(own).constData(), WritingUser, WritingUser) == 0);
    const QString link = shared + QStringLiteral("/results.txt");
    QVERIFY(symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0);
    QVERIFY(lchown(QFile::encodeName(link).constData(), OtherUser, OtherUser) == 0);
    QVERIFY(chmod(QFile::encodeName(shared).constData(), 01777) == 0);
    ProgramFixture program;
    program.Compute("25", "20");

    const ChildOutcome outcome = RunInChild(
        [&] {
            SaveAs(program, link);
            return program.seam.errors.join(QLatin1Char('\n')).toStdString();
        },
        {WritingUser, std::nullopt});

    QVERIFY(outcome.Succeeded());
    QVERIFY2(outcome.Report.find(link.toStdString() + ": it is a link that another user made") != std::string::npos,
             outcome.Report.c_str());
    QCOMPARE(QDir(own).entryList(QDir::Files | QDir::Hidden), targetExists ? QStringList{"case.txt"} : QStringList{});
    if (targetExists)
        QCOMPARE(ReadFile(target), QByteArray("previous results\r\n"));
    QVERIFY(QFileInfo(link).isSymLink());
}

// The replaced file keeps its permissions, even one that nobody may write (root saves
// over it all the same; an ordinary user may replace it in their own folder).
void ResultsWindowTest::saveKeepsThePermissionsOfTheReplacedFile()
{
    for (const mode_t mode : {mode_t(0444), mode_t(0640)}) {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("results.txt"));
        QVERIFY(WriteFileBytes(path, "previous results\r\n"));
        QVERIFY(chmod(QFile::encodeName(path).constData(), mode) == 0);

        ProgramFixture program;
        program.Compute("25", "20");
        SaveAs(program, path);

        QVERIFY2(program.seam.errors.isEmpty(), qPrintable(program.seam.errors.join(QLatin1Char('\n'))));
        QCOMPARE(ReadFile(path), program.ResultsBytes());
        struct stat status {};
        QVERIFY(stat(QFile::encodeName(path).constData(), &status) == 0);
        QCOMPARE(status.st_mode & 07777, mode);
    }
}

void ResultsWindowTest::saveWritesTheFileInPlaceWhereItCannotBeReplaced_data()
{
    QTest::addColumn<bool>("sticky");
    QTest::newRow("read-only folder") << false;
    QTest::newRow("another user's file in a sticky folder") << true;
}

// A folder that refuses a new file (read-only), or the replacing of this one (sticky, the
// file another user's), holding a file that may be written: the file is written in place
// rather than refused.
void ResultsWindowTest::saveWritesTheFileInPlaceWhereItCannotBeReplaced()
{
    QFETCH(bool, sticky);
    if (sticky && geteuid() != 0)
        QSKIP("a file of another user needs root");
    QTemporaryDir folder;
    const QByteArray folderName = QFile::encodeName(folder.path());
    const QString path = folder.filePath(QStringLiteral("results.txt"));
    QVERIFY(WriteFileBytes(path, "previous results, longer than nothing at all\r\n"));
    QVERIFY(chmod(QFile::encodeName(path).constData(), 0666) == 0);
    QVERIFY(chmod(folderName.constData(), sticky ? 01777 : 0555) == 0);
    ProgramFixture program;
    program.Compute("25", "20");

    // Root passes every permission check; the save runs with an ordinary user's.
    int probe = -1;
    AsOrdinaryUser([&] {
        probe = ::open((folderName + "/probe").constData(), O_CREAT | O_WRONLY, 0644);
        if (probe >= 0) {
            ::close(probe);
            ::unlink((folderName + "/probe").constData());
        }
        if ((probe >= 0) == sticky)
            SaveAs(program, path);
    });
    QVERIFY(chmod(folderName.constData(), 0700) == 0);
    if ((probe >= 0) != sticky)
        QSKIP("this user's permissions do not make the situation");

    QVERIFY2(program.seam.errors.isEmpty(), qPrintable(program.seam.errors.join(QLatin1Char('\n'))));
    QCOMPARE(ReadFile(path), program.ResultsBytes());
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             QStringList{QStringLiteral("results.txt")});
}

void ResultsWindowTest::printSelectionWithoutSelectionWarns()
{
    ProgramFixture program;
    program.Compute("25", "20");
    program.InResults<QAction>(ResultsControls.PrintSelection)->trigger();
    QCOMPARE(program.seam.warnings, QStringList{QStringLiteral("You have not selected any text.")});
    QVERIFY(program.seam.printJobs.isEmpty());
}

void ResultsWindowTest::printSelectionSendsExactlyTheSelectedCharacters()
{
    ProgramFixture program;
    program.Compute("25", "20");
    QPlainTextEdit* memo = Memo(program);
    const QString shown = memo->toPlainText();
    const int start = shown.indexOf(QLatin1String("score on the PELK="));
    const int end = shown.indexOf(QLatin1String("Scaled score"), start) + 6;
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    memo->setTextCursor(cursor);
    program.ResultsButton(ResultsControls.SaveOutput)->setFocus();  // the selection outlives the focus

    program.InResults<QAction>(ResultsControls.PrintSelection)->trigger();

    QCOMPARE(program.seam.printJobs,
             QStringList{QStringLiteral("score on the PELK= 25\r\n NART error score= 20\r\n\r\n OUTPUTS:\r\n Scaled")});
    QVERIFY(program.seam.warnings.isEmpty());
}

void ResultsWindowTest::printWithoutPrinterShowsError()
{
    // The real printer code, asked of a print server that is not there: the message says so,
    // rather than blaming a missing default printer.
    const QString server = QDir::tempPath() + QStringLiteral("/no-print-server.sock");
    qputenv("CUPS_SERVER", QFile::encodeName(server));
    RealPrinterSeam seam;
    TfrmTemplateResults results(seam);
    results.findChild<QAction*>(QLatin1String(ResultsControls.PrintAll.Name))->trigger();
    qunsetenv("CUPS_SERVER");

    QCOMPARE(seam.errors, QStringList{"Printing failed: the print service cannot be reached (CUPS at " + server + ")."});
}

void ResultsWindowTest::clearThenComputeHasNoHyphenLine()
{
    ProgramFixture program;
    ComputeReports(program, 2);
    program.ResultsButton(ResultsControls.ClearResults)->click();
    QVERIFY(program.ResultsBytes().isEmpty());
    program.ReturnToWorksheet();
    program.Compute("25", "20");

    ProgramFixture fresh;
    fresh.Compute("25", "20");
    QCOMPARE(program.ResultsBytes(), fresh.ResultsBytes());
    QVERIFY(program.seam.questions.isEmpty());
}

// After each Compute the report just appended is in view, its first line and its last, also
// when the user had scrolled back to the first report before returning to the worksheet.
void ResultsWindowTest::newReportIsInView()
{
    ProgramFixture program;
    QPlainTextEdit* memo = Memo(program);
    const auto shown = [memo](const QTextBlock& block) {
        const QRect line = memo->cursorRect(QTextCursor(block));
        return line.top() >= 0 && line.bottom() <= memo->viewport()->height();
    };
    const char* raws[] = {"25", "12", "40"};
    for (int report = 0; report < 3; ++report) {
        if (report > 0) {
            memo->verticalScrollBar()->setValue(0);
            program.ReturnToWorksheet();
        }
        const int linesBefore = memo->document()->blockCount() - 1;
        program.Compute(QString::fromLatin1(raws[report]), QStringLiteral("20"));
        QVERIFY(program.results->isVisible());

        // The report's lines: the hyphen line (or the first empty line) to the closing empty line.
        const QTextBlock first = memo->document()->findBlockByNumber(linesBefore);
        const QTextBlock last = memo->document()->lastBlock().previous();
        QCOMPARE(first.text().toLatin1(), report == 0 ? QByteArray() : HyphenLine);
        QVERIFY(last.previous().text().startsWith(QStringLiteral(" One-tailed probability")));
        QVERIFY2(shown(last), qPrintable(QStringLiteral("the last line of report %1 is out of view").arg(report + 1)));
        QVERIFY2(shown(first), qPrintable(QStringLiteral("the first line of report %1 is out of view").arg(report + 1)));
    }
}

void ResultsWindowTest::exitAsksFirst_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("No") << false;
    QTest::newRow("Yes") << true;
}

void ResultsWindowTest::exitAsksFirst()
{
    QFETCH(bool, answer);
    ProgramFixture program;
    program.Compute("25", "20");
    QTextCursor cursor = Memo(program)->textCursor();
    cursor.setPosition(3);
    cursor.setPosition(40, QTextCursor::KeepAnchor);
    Memo(program)->setTextCursor(cursor);
    const QByteArray text = program.ResultsBytes();

    program.seam.yesNoAnswers.push_back(answer);
    program.ResultsButton(ResultsControls.Exit)->click();

    QCOMPARE(program.seam.questions, QStringList{QStringLiteral("Exit from program?")});
    QCOMPARE(program.seam.endProgramCalls, answer ? 1 : 0);
    QVERIFY(program.results->isVisible());
    QCOMPARE(program.ResultsBytes(), text);
    QCOMPARE(Memo(program)->textCursor().selectionStart(), 3);
    QCOMPARE(Memo(program)->textCursor().selectionEnd(), 40);
}

void ResultsWindowTest::closeRequestKeepsWindowUntilProgramEnds()
{
    ProgramFixture program;
    program.Compute("25", "20");
    const QByteArray text = program.ResultsBytes();
    QVERIFY(!program.results->close());  // Alt+F4 from a window manager
    QVERIFY(program.results->isVisible());
    QCOMPARE(program.ResultsBytes(), text);

    program.results->AllowClosing();
    QVERIFY(program.results->close());
}

QTEST_MAIN(ResultsWindowTest)
#include "ResultsWindowTest.moc"

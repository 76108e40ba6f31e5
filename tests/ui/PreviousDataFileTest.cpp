// SPDX-License-Identifier: MIT
// The previous-data file through the real windows: written by an accepted Compute,
// deleted by Clear Data, opened at start, and what its failures leave behind.

#include <QDir>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/util/ChildProcess.h"
#include "tests/util/DataHome.h"
#include "tests/util/FileBytes.h"
#include "tests/util/ProcessLimits.h"
#include "tests/util/ProgramFixture.h"

namespace {

// An ordinary user can pass through the test's folders, but not write or read what the
// test takes the permission away from.
bool OpenToOthers(const QString& folder)
{
    // The owner keeps full access, while group and others may only list and pass through, so code
    // run through AsOrdinaryUser reaches the data folder and file but cannot create entries in a
    // folder left this way.
    return QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                             QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
}

// True when the worksheet looks as it does at start, whatever the data file held: the first two of
// the eight fields shown, the other six hidden, and every field empty.
bool RowsShownAsAtStart(ProgramFixture& program)
{
    // Walks fields 0 to 7; any field whose visibility is wrong for its index (visible only for 0
    // and 1), or that holds any text, fails the check at once.
    for (std::size_t k = 0; k < 8; ++k) {
        QLineEdit* field = program.Field(k);
        if (field->isVisible() != (k < 2) || !field->text().isEmpty())
            return false;
    }
    return true;
}

}  // namespace

// Drives the real worksheet and results windows through ProgramFixture, with DataHome pointing the
// program at its own data folder, and checks the bytes, permissions and entries of the data file
// on disk together with the errors and warnings the program's seam collects.
class PreviousDataFileTest : public QObject {
    Q_OBJECT

private slots:
    void acceptedComputeStoresTheFieldTexts_data();
    void acceptedComputeStoresTheFieldTexts();
    void rejectedComputeLeavesTheFile();
    void secondComputeReplacesTheFirst();
    void clearDataDeletesOnlyAFile_data();
    void clearDataDeletesOnlyAFile();
    void failedWriteShowsErrorAndKeepsOldFile_data();
    void failedWriteShowsErrorAndKeepsOldFile();
    void unreadableFileAtStart_data();
    void unreadableFileAtStart();
    void folderOfTheNameAtStartIsNoFile();
    void linkAtTheDataFileIsReplacedByTheFile_data();
    void linkAtTheDataFileIsReplacedByTheFile();
    void fileIsWrittenWhereItCanBeReplacedOrWritten_data();
    void fileIsWrittenWhereItCanBeReplacedOrWritten();
    void anotherUsersFileIsNeverWrittenInto();
    void folderAndFileArePrivate_data();
    void folderAndFileArePrivate();
    void relativeDataHomeIsIgnored();
};

void PreviousDataFileTest::acceptedComputeStoresTheFieldTexts_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("nart");
    QTest::addColumn<bool>("nartOption");
    QTest::addColumn<QByteArray>("bytes");

    // The expected bytes show each of the eight field texts followed by one space: "25 " + "10 " +
    // six single spaces gives "25 10" and seven trailing spaces, 12 bytes.
    QTest::newRow("25 and 10") << "25" << "10" << true << QByteArray("25 10       ");
    QTest::newRow("scores only, NART empty") << "25" << "" << false << QByteArray("25        ");
    // With the NART option off, the NART field's hidden text "x1" is still stored, and "025" keeps
    // its leading zero: the texts are stored, not the parsed numbers.
    QTest::newRow("scores only, hidden NART text kept") << "025" << "x1" << false << QByteArray("025 x1       ");
    QTest::newRow("texts as typed") << " 7.50" << "-0" << true << QByteArray(" 7.50 -0       ");
}

void PreviousDataFileTest::acceptedComputeStoresTheFieldTexts()
{
    QFETCH(QString, raw);
    QFETCH(QString, nart);
    QFETCH(bool, nartOption);
    QFETCH(QByteArray, bytes);
    DataHome home;
    // The data folder does not exist yet, so an accepted Compute has to create it as well as the
    // file.
    QVERIFY(!QFileInfo::exists(home.Folder()));

    ProgramFixture program;
    program.Compute(raw, nart, nartOption);

    QVERIFY(program.results->isVisible());
    QCOMPARE(home.DataFileBytes(), bytes);
    // Hidden files are listed too, so a temporary file left beside the data file would make this
    // fail.
    QCOMPARE(QDir(home.Folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"quorvale.txt"});
}

void PreviousDataFileTest::rejectedComputeLeavesTheFile()
{
    DataHome home;
    ProgramFixture program;
    // A raw score of 51 is refused with a warning, and no file, not even an empty one, may appear.
    program.Compute(QStringLiteral("51"), QStringLiteral("10"));
    QVERIFY(!QFileInfo::exists(home.DataFile()));

    program.Compute(QStringLiteral("25"), QStringLiteral("10"));
    program.ReturnToWorksheet();
    program.Compute(QStringLiteral("12"), QStringLiteral(""));
    // The first and third Computes each give a warning; the third, refused after an accepted one,
    // must leave that one's bytes untouched.
    QCOMPARE(program.seam.warnings.size(), 2);
    QCOMPARE(home.DataFileBytes(), QByteArray("25 10       "));
}

void PreviousDataFileTest::secondComputeReplacesTheFirst()
{
    DataHome home;
    ProgramFixture program;
    program.Compute(QStringLiteral("25.50"), QStringLiteral("10"));
    program.ReturnToWorksheet();
    program.Compute(QStringLiteral("7"), QStringLiteral("3"));
    // The shorter second texts leave nothing of "25.50 10" behind: the file is replaced whole, not
    // overwritten in place.
    QCOMPARE(home.DataFileBytes(), QByteArray("7 3       "));
}

void PreviousDataFileTest::clearDataDeletesOnlyAFile_data()
{
    QTest::addColumn<QString>("present");
    QTest::newRow("file") << "file";
    QTest::newRow("nothing") << "nothing";
    QTest::newRow("folder of that name") << "folder";
}

void PreviousDataFileTest::clearDataDeletesOnlyAFile()
{
    QFETCH(QString, present);
    DataHome home;
    if (present == QLatin1String("file"))
        QVERIFY(home.WriteDataFile("25 10       "));
    if (present == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(home.DataFile()));

    ProgramFixture program;
    program.WorksheetButton(WorksheetControls.ClearData)->click();

    // A folder at the data file's name survives Clear Data; in all three cases nothing is left
    // that is a file, and neither a warning nor an error appears.
    QCOMPARE(QFileInfo(home.DataFile()).isDir(), present == QLatin1String("folder"));
    QVERIFY(!QFileInfo(home.DataFile()).isFile());
    QVERIFY(program.seam.warnings.isEmpty());
    QVERIFY(program.seam.errors.isEmpty());
}

void PreviousDataFileTest::failedWriteShowsErrorAndKeepsOldFile_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only data folder") << "read-only" << "Permission denied";
    QTest::newRow("data folder cannot be made") << "no folder" << "cannot be created";
    QTest::newRow("file size limit while writing") << "size limit" << "File too large";
}

void PreviousDataFileTest::failedWriteShowsErrorAndKeepsOldFile()
{
    QFETCH(QString, failure);
    QFETCH(QString, reason);
    DataHome home;
    const QByteArray oldBytes = "25 10       ";
    if (failure == QLatin1String("no folder")) {
        // A regular file where the data folder belongs.
        QFile blocker(home.Folder());
        // Opening for writing creates an empty regular file at the data folder's path, so the
        // folder cannot be made.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    } else {
        QVERIFY(home.WriteDataFile(oldBytes));
    }

    ProgramFixture program;
    // The texts are set directly, and Compute is clicked below in the way each failure needs it.
    program.Field(0)->setText(QStringLiteral("33.25"));
    program.Field(1)->setText(QStringLiteral("44"));

    if (failure == QLatin1String("read-only")) {
        QVERIFY(OpenToOthers(home.root.path()));
        // Folder and file lose their write permission, so neither a new file nor the old one can
        // be written.
        QVERIFY(QFile::setPermissions(home.Folder(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                                         QFile::ExeOther));
        QVERIFY(QFile::setPermissions(home.DataFile(), QFile::ReadOwner | QFile::ReadOther));
        bool probeWritten = false;
        // The probe shows whether this user is really refused writing; a user who ignores
        // permissions makes the case impossible, and then Compute is not clicked at all.
        AsOrdinaryUser([&] {
            QFile probe(home.Folder() + QStringLiteral("/probe"));
            probeWritten = probe.open(QIODevice::WriteOnly);
            if (probeWritten)
                probe.remove();
            else
                program.WorksheetButton(WorksheetControls.Compute)->click();
        });
        // Gives the owner write access back before the test can skip or check anything.
        QFile::setPermissions(home.Folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (probeWritten)
            QSKIP("this user writes into a folder without write permission");
    } else if (failure == QLatin1String("size limit")) {
        // The new file would hold 15 bytes. In a child process with SIGXFSZ at its default
        // action, as the program meets it: the limit must become the error box.
        const ChildOutcome outcome = RunInChild(
            [&] {
                // In the child, the windows' state is taken right after the click, before the
                // child ends and its state is lost.
                program.WorksheetButton(WorksheetControls.Compute)->click();
                const bool asBefore = program.worksheet->isVisible() && !program.results->isVisible() &&
                                      program.ResultsBytes().isEmpty() &&
                                      program.Field(0)->text() == QStringLiteral("33.25");
                // The child's report is its errors, one per line, a NUL, then whether the windows
                // stayed as before.
                return program.seam.errors.join(QLatin1Char('\n')).toStdString() + '\0' +
                       (asBefore ? "windows as before" : "windows changed");
            },
            {std::nullopt, rlim_t(5)});
        // A child that ended with a nonzero status or by a signal means Compute did not survive
        // the size limit.
        QVERIFY2(outcome.Succeeded(), qPrintable(QStringLiteral("Compute ended the program: %1 %2")
                                                     .arg(outcome.Exited ? "status" : "signal")
                                                     .arg(outcome.Status)));
        const std::size_t end = outcome.Report.find('\0');
        // The child's errors are copied into this process's seam, so the checks below serve all
        // three failures alike.
        program.seam.errors = QString::fromStdString(outcome.Report.substr(0, end)).split(QLatin1Char('\n'));
        QCOMPARE(QString::fromStdString(outcome.Report.substr(end + 1)), QStringLiteral("windows as before"));
    } else {
        program.WorksheetButton(WorksheetControls.Compute)->click();
    }

    // Exactly one error box, naming the data file and the reason the system gave, and the
    // worksheet stays with its typed text while no report is made.
    QCOMPARE(program.seam.errors.size(), 1);
    const QString error = program.seam.errors.first();
    QVERIFY2(error.contains(home.DataFile()) && error.contains(reason), qPrintable(error));
    QVERIFY(program.seam.warnings.isEmpty());
    QVERIFY(program.worksheet->isVisible());
    QVERIFY(!program.results->isVisible());
    QVERIFY(program.ResultsBytes().isEmpty());
    QCOMPARE(program.Field(0)->text(), QStringLiteral("33.25"));
    if (failure == QLatin1String("no folder")) {
        QVERIFY(QFileInfo(home.Folder()).isFile());
    } else {
        // The old bytes are intact and no partly written or temporary file is left in the folder.
        QCOMPARE(home.DataFileBytes(), oldBytes);
        QCOMPARE(QDir(home.Folder()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{"quorvale.txt"});
    }
}

void PreviousDataFileTest::unreadableFileAtStart_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("file without read permission") << "no permission";
    QTest::newRow("pipe of that name") << "pipe";
}

void PreviousDataFileTest::unreadableFileAtStart()
{
    QFETCH(QString, kind);
    DataHome home;
    // Held by pointer because, in the permission case, the program has to be started inside
    // AsOrdinaryUser, as the user who cannot read the file.
    std::unique_ptr<ProgramFixture> program;
    if (kind == QLatin1String("pipe")) {
        QVERIFY(QDir().mkpath(home.Folder()));
        // A named pipe at the data file's path: a file system entry that is not a regular file.
        QVERIFY(mkfifo(QFile::encodeName(home.DataFile()).constData(), 0644) == 0);
        program = std::make_unique<ProgramFixture>();
    } else {
        QVERIFY(home.WriteDataFile("25 10       "));
        QVERIFY(OpenToOthers(home.root.path()));
        QVERIFY(OpenToOthers(home.Folder()));
        // The file is left with no permission bits at all.
        QVERIFY(QFile::setPermissions(home.DataFile(), QFileDevice::Permissions()));
        bool probeRead = false;
        AsOrdinaryUser([&] {
            QFile probe(home.DataFile());
            probeRead = probe.open(QIODevice::ReadOnly);
            // The program is started only when this user really cannot read the file; otherwise
            // the test skips below.
            if (!probeRead)
                program = std::make_unique<ProgramFixture>();
        });
        if (probeRead)
            QSKIP("this user reads a file without read permission");
    }

    // Either way the start gives one error naming the data file, and the worksheet comes up empty,
    // as if there were no previous data, with focus in the first field.
    QCOMPARE(program->seam.errors.size(), 1);
    QVERIFY2(program->seam.errors.first().contains(home.DataFile()), qPrintable(program->seam.errors.first()));
    QVERIFY(RowsShownAsAtStart(*program));
    QCOMPARE(QApplication::focusWidget(), program->Field(0));

    // The program runs on: the next Compute replaces the unreadable entry.
    program->Compute(QStringLiteral("25"), QStringLiteral("10"));
    QVERIFY(program->results->isVisible());
    // The accepted Compute writes a regular file with the new texts in the unreadable entry's
    // place.
    QCOMPARE(home.DataFileBytes(), QByteArray("25 10       "));
}

void PreviousDataFileTest::folderOfTheNameAtStartIsNoFile()
{
    DataHome home;
    // A folder at the data file's name is not taken as previous data and gives no error at start.
    QVERIFY(QDir().mkpath(home.DataFile()));
    ProgramFixture program;
    QVERIFY(program.seam.errors.isEmpty());
    QVERIFY(RowsShownAsAtStart(program));
}

void PreviousDataFileTest::linkAtTheDataFileIsReplacedByTheFile_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("link to a file elsewhere") << true;
    QTest::newRow("dangling link") << false;
}

// The data file is never written through a link: Compute puts the file in the link's
// place, so Clear Data removes the data, and a link's target is neither changed nor made.
void PreviousDataFileTest::linkAtTheDataFileIsReplacedByTheFile()
{
    QFETCH(bool, targetExists);
    DataHome home;
    QVERIFY(QDir().mkpath(home.Folder()));
    // The link's target lies outside the data folder, in the test's root.
    const QString target = home.root.filePath(QStringLiteral("elsewhere.txt"));
    if (targetExists)
        QVERIFY(WriteFileBytes(target, "kept"));
    QVERIFY(QFile::link(target, home.DataFile()));

    ProgramFixture program;
    program.Compute(QStringLiteral("25"), QStringLiteral("20"));

    QVERIFY(program.seam.errors.isEmpty());
    // The link itself is gone; a regular file with the new texts stands in its place.
    QVERIFY(!QFileInfo(home.DataFile()).isSymLink());
    QCOMPARE(home.DataFileBytes(), QByteArray("25 20       "));
    // The target is neither made (dangling case) nor changed ("kept" stays).
    QCOMPARE(QFileInfo::exists(target), targetExists);
    if (targetExists)
        QCOMPARE(FileBytes(target).value_or("<missing>"), QByteArray("kept"));

    program.ReturnToWorksheet();
    program.WorksheetButton(WorksheetControls.ClearData)->click();
    // Clear Data removes the file that replaced the link, and no link comes back; the target is
    // still untouched.
    QVERIFY(!QFileInfo(home.DataFile()).exists() && !QFileInfo(home.DataFile()).isSymLink());
    QCOMPARE(QFileInfo::exists(target), targetExists);
}

void PreviousDataFileTest::fileIsWrittenWhereItCanBeReplacedOrWritten_data()
{
    QTest::addColumn<bool>("foldersOwn");
    QTest::newRow("another user's private file in the user's own folder") << true;
    QTest::newRow("the user's writable file in a read-only folder") << false;
}

// A data file that can be deleted and made anew, or written where it stands, is written;
// refusing it would stop every Compute.
void PreviousDataFileTest::fileIsWrittenWhereItCanBeReplacedOrWritten()
{
    QFETCH(bool, foldersOwn);
    // As root, ownership goes to uid 65534 so that the file or folder is not the running user's;
    // otherwise the effective user is used.
    const uid_t user = geteuid() == 0 ? 65534 : geteuid();
    if (foldersOwn && geteuid() != 0)
        QSKIP("giving a file to another user needs root");
    DataHome home;
    QVERIFY(home.WriteDataFile("25 10       "));
    QVERIFY(OpenToOthers(home.root.path()));
    const QByteArray folder = QFile::encodeName(home.Folder());
    const QByteArray file = QFile::encodeName(home.DataFile());
    if (foldersOwn) {
        // The folder is the user's, the file root's with no permission for anyone else.
        QVERIFY(chown(folder.constData(), user, static_cast<gid_t>(-1)) == 0);
        // The user's own folder lets the program delete root's unreadable file and make a new one.
        QVERIFY(chmod(folder.constData(), 0700) == 0);
        QVERIFY(chmod(file.constData(), 0600) == 0);
    } else {
        // The file is the user's own: another user's is never written into (below).
        QVERIFY(chown(file.constData(), user, static_cast<gid_t>(-1)) == 0);
        // The folder cannot take a new entry, but the user's own file can be written where it
        // stands.
        QVERIFY(chmod(file.constData(), 0666) == 0);
        QVERIFY(chmod(folder.constData(), 0555) == 0);
    }

    ProgramFixture program;
    program.Field(0)->setText(QStringLiteral("33.25"));
    program.Field(1)->setText(QStringLiteral("44"));
    bool probeWritten = false;
    AsOrdinaryUser([&] {
        // The probe tries to create an entry in the folder as the ordinary user: possible only in
        // the first case.
        const int probe = ::open((folder + "/probe").constData(), O_CREAT | O_WRONLY, 0600);
        probeWritten = probe >= 0;
        if (probeWritten) {
            ::close(probe);
            ::unlink((folder + "/probe").constData());
        }
        // Compute is clicked only when the probe matches the case's expectation, so a user whose
        // permissions break the setup clicks nothing and the test skips.
        if (probeWritten == foldersOwn)
            program.WorksheetButton(WorksheetControls.Compute)->click();
    });
    // The folder is made writable again before the checks and any skip.
    QVERIFY(chmod(folder.constData(), 0700) == 0);
    if (probeWritten != foldersOwn)
        QSKIP("this user's permissions do not make the situation");

    QVERIFY2(program.seam.errors.isEmpty(), qPrintable(program.seam.errors.join(QLatin1Char('\n'))));
    QVERIFY(program.results->isVisible());
    QCOMPARE(home.DataFileBytes(), QByteArray("33.25 44       "));
    QCOMPARE(QDir(home.Folder()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"quorvale.txt"});
    struct stat status {};
    QVERIFY(stat(file.constData(), &status) == 0);
    // Whatever mode the old file had (0600 or 0666), the written file ends up 0600.
    QCOMPARE(status.st_mode & 07777, mode_t(0600));
}

// With the data folder in a shared folder (sticky, writable by all) that holds another
// user's file of the name, readable and writable by all: the scores never go into it.
void PreviousDataFileTest::anotherUsersFileIsNeverWrittenInto()
{
    if (!CanActAsOtherUsers())
        QSKIP("a file of another user needs root");
    DataHome home;
    QVERIFY(home.WriteDataFile("25 10       "));
    QVERIFY(OpenToOthers(home.root.path()));
    const QByteArray folder = QFile::encodeName(home.Folder());
    const QByteArray file = QFile::encodeName(home.DataFile());
    // The existing file is given to another user and opened to all, so only its owner check can
    // keep the scores out of it.
    QVERIFY(chown(file.constData(), OtherUser, OtherUser) == 0);
    QVERIFY(chmod(file.constData(), 0666) == 0);
    // Writable by all with the sticky bit, so the running user cannot delete another user's entry
    // there.
    QVERIFY(chmod(folder.constData(), 01777) == 0);
    ProgramFixture program;

    // Compute runs in a child that acts as WritingUser; the report is its errors, plus a marker if
    // the results window appeared.
    const ChildOutcome outcome = RunInChild(
        [&] {
            program.Compute(QStringLiteral("33.25"), QStringLiteral("44"));
            return program.seam.errors.join(QLatin1Char('\n')).toStdString() +
                   (program.worksheet->isVisible() && !program.results->isVisible() ? "" : " (results shown)");
        },
        {WritingUser, std::nullopt});

    QVERIFY(outcome.Succeeded());
    // Exactly one error, naming the file and its other owner, and the windows stay on the
    // worksheet.
    QCOMPARE(QString::fromStdString(outcome.Report),
             QStringLiteral("Cannot write the file ") + home.DataFile() + QStringLiteral(": it belongs to another user"));
    QCOMPARE(home.DataFileBytes(), QByteArray("25 10       "));
    struct stat status {};
    QVERIFY(stat(file.constData(), &status) == 0);
    // The other user's file keeps its bytes and its 0666 mode, and no second file is made beside
    // it.
    QCOMPARE(status.st_mode & 07777, mode_t(0666));
    QCOMPARE(QDir(home.Folder()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"quorvale.txt"});
}

void PreviousDataFileTest::folderAndFileArePrivate_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::newRow("new folder and file") << false;
    QTest::newRow("file readable by all") << true;
}

// The file holds clinical scores: only its owner may read it, whatever the umask.
void PreviousDataFileTest::folderAndFileArePrivate()
{
    QFETCH(bool, fileExists);
    DataHome home;
    if (fileExists) {
        QVERIFY(home.WriteDataFile("25 10       "));
        QVERIFY(chmod(QFile::encodeName(home.DataFile()).constData(), 0644) == 0);
    }
    // Under umask 022 a file would normally come out 0644 and a folder 0755; the checks below
    // expect 0600 and 0700.
    const mode_t previousMask = umask(022);
    ProgramFixture program;
    program.Compute(QStringLiteral("25"), QStringLiteral("20"));
    // The umask is restored at once, so later tests run with the mask they started with.
    umask(previousMask);

    QVERIFY(program.seam.errors.isEmpty());
    QCOMPARE(home.DataFileBytes(), QByteArray("25 20       "));
    struct stat status {};
    QVERIFY(stat(QFile::encodeName(home.DataFile()).constData(), &status) == 0);
    QCOMPARE(status.st_mode & 07777, mode_t(0600));
    // The folder's mode is checked only when the program made the folder itself.
    if (!fileExists) {
        QVERIFY(stat(QFile::encodeName(home.Folder()).constData(), &status) == 0);
        QCOMPARE(status.st_mode & 07777, mode_t(0700));
    }
}

// A relative XDG_DATA_HOME is ignored, as the XDG base-directory rules ask: the data goes
// to ~/.local/share, not into whatever folder the program was started in.
void PreviousDataFileTest::relativeDataHomeIsIgnored()
{
    // A temporary HOME, so ~/.local/share resolves inside it.
    QTemporaryDir home;
    const QByteArray previousHome = qgetenv("HOME");
    const QByteArray previousDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", "relative-data-home");
    // Remembered so that only a folder this test made is removed afterwards.
    const bool existedBefore = QFileInfo::exists(QStringLiteral("relative-data-home"));

    {
        ProgramFixture program;
        program.Compute(QStringLiteral("25"), QStringLiteral("20"));
        QVERIFY(program.seam.errors.isEmpty());
    }
    const bool madeHere = !existedBefore && QFileInfo::exists(QStringLiteral("relative-data-home"));
    // Cleanup and restoring HOME and XDG_DATA_HOME come before the check, so a failure leaves
    // neither a stray folder nor a changed environment.
    if (madeHere)
        QDir(QStringLiteral("relative-data-home")).removeRecursively();
    qputenv("HOME", previousHome);
    qputenv("XDG_DATA_HOME", previousDataHome);

    QVERIFY(!madeHere);
    // The file must be under HOME/.local/share/<application name>, holding the Compute's texts.
    QCOMPARE(FileBytes(home.filePath(QStringLiteral(".local/share/") + QCoreApplication::applicationName() +
                                     QStringLiteral("/quorvale.txt")))
                 .value_or("<missing>"),
             QByteArray("25 20       "));
}

// Runs every slot in order, the data functions before their tests.
QTEST_MAIN(PreviousDataFileTest)
#include "PreviousDataFileTest.moc"

// SPDX-License-Identifier: MIT
#include <QApplication>

#include "app/CommandLine.h"
#include "app/PlatformStart.h"
#include "core/files/FileWriter.h"
#include "core/text/Version.h"
#include "ui/ConnectWindows.h"
#include "ui/ProgramIcon.h"
#include "ui/QtModalSeam.h"
#include "ui/TemplateForm.h"
#include "ui/TemplateResults.h"
#include "ui/WindowPlacement.h"

int main(int argc, char* argv[])
{
    // Before anything is opened: a file must never take the place of a closed stderr.
    OpenStandardDescriptors();
    // Under a file-size limit (ulimit -f), a save that passes it shows "File too large" and
    // keeps the results, rather than the signal ending the program.
    IgnoreFileSizeLimitSignal();
    // A signal that ends the program during Save Output or the data file's write (a logout,
    // kill, a CPU limit) first removes the temporary file.
    RemoveTemporaryFileOnSignals();
    // --help, --version and usage errors are answered before any window or display exists.
    if (const std::optional<int> status = AnswerCommandLine(argc, argv))
        return *status;
    PlatformStart platformStart(argc, argv);
    QApplication application(argc, argv);
    platformStart.Started();
    QApplication::setApplicationName(QStringLiteral("pelk"));
    QApplication::setApplicationVersion(QLatin1String(ProgramVersion));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.pelkcalculator.Pelk"));
    QApplication::setWindowIcon(ProgramIcon());

    QtModalSeam seam;
    TfrmTemplate worksheet(seam);
    TfrmTemplateResults resultsWindow(seam);
    ConnectWindows(worksheet, resultsWindow);
    // The results window refuses a close request until the program ends.
    QObject::connect(&seam, &QtModalSeam::ProgramEnding, &resultsWindow, &TfrmTemplateResults::AllowClosing);

    CentreOnScreen(worksheet);
    CentreOnScreen(resultsWindow);
    worksheet.show();
    // Ask for the keyboard focus, so typing reaches the raw-score field at once.
    worksheet.activateWindow();
    return application.exec();
}

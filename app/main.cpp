#include <QApplication>
#include <QIcon>

#include "ui/QtModalSeam.h"
#include "ui/TemplateForm.h"
#include "ui/TemplateResults.h"
#include "ui/WindowPlacement.h"

int main(int argc, char* argv[])
{
    // The program takes no command line of its own; Qt's platform options still apply.
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pelk"));
    QApplication::setApplicationVersion(QStringLiteral(PELK_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.pelkcalculator.Pelk"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.pelkcalculator.Pelk")));

    QtModalSeam seam;
    TfrmTemplate worksheet(seam);
    TfrmTemplateResults resultsWindow(seam);
    worksheet.SetResultsWindow(&resultsWindow);
    resultsWindow.SetWorksheet(&worksheet);

    CentreOnScreen(worksheet);
    CentreOnScreen(resultsWindow);
    worksheet.show();
    // Ask for the keyboard focus, so typing reaches the raw-score field at once.
    worksheet.activateWindow();
    return application.exec();
}

// SPDX-License-Identifier: MIT
#include "ui/QtModalSeam.h"

#include <QApplication>
#include <QFileDialog>
#include <QFont>
#include <QFontMetricsF>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "core/files/IoError.h"
#include "core/text/ProgramTexts.h"
#include "ui/Fonts.h"
#include "ui/TextConversion.h"

namespace {

// Shown as plain text always: a file name or a typed score must never be taken for markup.
QMessageBox::StandardButton ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                    const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, WithLineFeeds(text), buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

void QtModalSeam::ShowWarning(QWidget* parent, const QString& text)
{
    ShowBox(parent, QMessageBox::Warning, ToQString(WarningTitle), text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtModalSeam::ShowError(QWidget* parent, const QString& text)
{
    ShowBox(parent, QMessageBox::Critical, ToQString(ErrorTitle), text, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtModalSeam::AskYesNo(QWidget* parent, const QString& text)
{
    // No is the default, so that a stray Enter never ends the program and loses unsaved results.
    return ShowBox(parent, QMessageBox::Question, ToQString(ConfirmTitle), text,
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void QtModalSeam::Beep()
{
    QApplication::beep();
}

std::optional<QString> QtModalSeam::ChooseSaveFile(QWidget* parent, const QString& proposedPath)
{
    // No default suffix: a name typed without an extension is used as typed. The dialog
    // asks before an existing file is replaced.
    QFileDialog dialog(parent, ToQString(SaveDialogCaption), proposedPath, ToQString(SaveDialogFilter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(proposedPath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

QStringList PrintedLines(const QString& text)
{
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = (normalised + QLatin1Char('\n')).split(QLatin1Char('\n'));
    lines.removeLast();  // the empty piece after the final line end
    return lines;
}

void QtModalSeam::PrintText(const QString& text)
{
    const QPrinterInfo printerInfo = QPrinterInfo::defaultPrinter();
    if (printerInfo.isNull())
        throw IoError("Printing failed: no default printer is set up on this computer.");

    QPrinter printer(printerInfo, QPrinter::HighResolution);
    printer.setDocName(ToQString(PrintJobName));
    QPainter painter;
    if (!painter.begin(&printer))
        throw IoError("Printing failed: the print job could not be started on the printer \"" +
                      printerInfo.printerName().toStdString() + "\".");

    QFont font = CourierNewFont();
    font.setPointSize(8);
    painter.setFont(font);
    painter.setPen(Qt::black);

    const QFontMetricsF metrics(font, &printer);
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const qreal lineHeight = metrics.lineSpacing();
    const qreal characterWidth = metrics.horizontalAdvance(QLatin1Char('M'));
    // A line wider than the page goes on in the next line, so that nothing is cut off.
    const int charactersPerLine = std::max(1, static_cast<int>(page.width() / characterWidth));

    qreal y = metrics.ascent();
    for (const QString& line : PrintedLines(text)) {
        int start = 0;
        do {
            if (y - metrics.ascent() + lineHeight > page.height()) {
                if (!printer.newPage())
                    throw IoError("Printing failed: the printer did not accept a new page.");
                y = metrics.ascent();
            }
            painter.drawText(QPointF(0, y), line.mid(start, charactersPerLine));
            y += lineHeight;
            start += charactersPerLine;
        } while (start < line.size());
    }
    if (!painter.end())
        throw IoError("Printing failed: the print job could not be completed.");
}

void QtModalSeam::EndProgram()
{
    // Quitting closes every window; the results window lets itself be closed only now.
    emit ProgramEnding();
    QApplication::quit();
}

// SPDX-License-Identifier: MIT
#include "ui/QtModalSeam.h"

#include <QApplication>
#include <QBuffer>
#include <QFileDialog>
#include <QFont>
#include <QFontMetricsF>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include "core/files/IoError.h"
#include "core/text/ProgramTexts.h"
#include "ui/Fonts.h"
#include "ui/PrintService.h"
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
    // A tab goes on to the next column that is a multiple of eight, as on a text printer:
    // the page's own tab stops would depend on the printer's resolution, and long lines are
    // broken by their count of characters.
    for (QString& line : lines) {
        for (qsizetype tab = line.indexOf(QLatin1Char('\t')); tab >= 0; tab = line.indexOf(QLatin1Char('\t'), tab))
            line.replace(tab, 1, QString(8 - tab % 8, QLatin1Char(' ')));
    }
    return lines;
}

void QtModalSeam::PrintText(const QString& text)
{
    // The service is asked first: where the printer cannot take the job, nothing is drawn.
    PrintService service;
    const std::string printerId = service.ReadyDefaultPrinter();

    // The page as Qt lays it out for that printer (its paper and printable area); the
    // document is drawn into memory and handed to the service by PrintService, which reads
    // the service's answer.
    const QPrinter printer(QPrinterInfo::printerInfo(QString::fromStdString(printerId)), QPrinter::HighResolution);
    const QPageLayout layout = printer.pageLayout();
    QByteArray document;
    QBuffer buffer(&document);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(ToQString(PrintJobName));
    writer.setResolution(printer.resolution());
    writer.setPageLayout(layout);

    QPainter painter;
    if (!painter.begin(&writer))
        throw IoError("Printing failed: the document for the printer \"" + printerId + "\" could not be drawn.");

    QFont font = CourierNewFont();
    font.setPointSize(8);
    painter.setFont(font);
    painter.setPen(Qt::black);

    const QFontMetricsF metrics(font, &writer);
    const QRectF page = layout.paintRectPixels(writer.resolution());
    const qreal lineHeight = metrics.lineSpacing();
    const qreal characterWidth = metrics.horizontalAdvance(QLatin1Char('M'));
    // A line wider than the page goes on in the next line, so that nothing is cut off.
    const int charactersPerLine = std::max(1, static_cast<int>(page.width() / characterWidth));

    qreal y = metrics.ascent();
    for (const QString& line : PrintedLines(text)) {
        int start = 0;
        do {
            if (y - metrics.ascent() + lineHeight > page.height()) {
                if (!writer.newPage())
                    throw IoError("Printing failed: the document could not be given a new page.");
                y = metrics.ascent();
            }
            painter.drawText(QPointF(0, y), line.mid(start, charactersPerLine));
            y += lineHeight;
            start += charactersPerLine;
        } while (start < line.size());
    }
    if (!painter.end())
        throw IoError("Printing failed: the document for the printer \"" + printerId + "\" could not be completed.");

    service.PrintPdf(ToQString(PrintJobName).toStdString(), std::string_view(document.constData(), document.size()),
                     layout.pageSize().key().toStdString());
}

void QtModalSeam::EndProgram()
{
    // Quitting closes every window; the results window lets itself be closed only now.
    emit ProgramEnding();
    QApplication::quit();
}

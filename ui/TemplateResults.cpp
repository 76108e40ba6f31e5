// SPDX-License-Identifier: MIT
#include "ui/TemplateResults.h"

#include <QAction>
#include <QFile>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextCursor>

#include "core/files/FileWriter.h"
#include "core/text/ProgramTexts.h"
#include "core/text/WindowControls.h"
#include "core/scoring/ReportText.h"
#include "core/scoring/WindowBehaviour.h"
#include "ui/CaptionFit.h"
#include "ui/Controls.h"
#include "ui/ExitCommand.h"
#include "ui/Fonts.h"
#include "ui/HandlerGuard.h"
#include "ui/ModalSeam.h"
#include "ui/TextConversion.h"

namespace {

// The memo keeps paragraph and line separators; the results text has CR LF for both.
QString WithCrLf(QString text)
{
    text.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
    text.replace(QChar::LineSeparator, QLatin1String("\r\n"));
    return text;
}

// The first proposal names the user's documents folder (else the home folder), never the
// folder the program was started in, which may be one the user cannot write (`cd / && pelk`).
QString FirstSaveProposal()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(ToQString(ProposedSaveName));
}

}  // namespace

TfrmTemplateResults::TfrmTemplateResults(ModalSeam& seam, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                              Qt::WindowTitleHint),
      seam(seam)
{
    setObjectName(QLatin1String(ResultsControls.Window.Name));
    BuildControls();
    FormCreate();
}

// The client area from top to bottom, then the menu; the window takes the size they need.
void TfrmTemplateResults::BuildControls()
{
    const ResultsControlTable& table = ResultsControls;
    setWindowTitle(CaptionOf(table.Window));
    setFont(WindowFont(11));

    auto* client = Named(new QWidget(this), table.ClientArea);
    client->setFixedSize(table.ClientArea.Place.Width, table.ClientArea.Place.Height);
    client->setAutoFillBackground(true);
    client->setBackgroundRole(QPalette::Button);
    setCentralWidget(client);

    BuildResultsMemo(client);
    BuildButtonBar(client);
    BuildPrinterMenu();
    FitCaptions(this);
    setFixedSize(sizeHint());
}

void TfrmTemplateResults::BuildResultsMemo(QWidget* client)
{
    Panel1 = MakePanel(client, ResultsControls.ResultsPanel, QFrame::Raised);
    memoResults = Placed(new QPlainTextEdit(Panel1), ResultsControls.Results);
    memoResults->setFont(CourierFont(12));
    memoResults->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memoResults->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoResults->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memoResults->setTabChangesFocus(true);
    memoResults->setAccessibleName(ToQString(ResultsAccessibleName));
    // The selection stays visible while the memo does not have the focus. Text and
    // background both follow the theme, so the reports are readable under a dark one.
    QPalette palette = memoResults->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    memoResults->setPalette(palette);
}

void TfrmTemplateResults::BuildButtonBar(QWidget* client)
{
    const ResultsControlTable& table = ResultsControls;
    Panel2 = MakePanel(client, table.ButtonBar, QFrame::Sunken);
    cmdSaveOutput = MakeButton(client, table.SaveOutput, false);
    cmdClearResults = MakeButton(client, table.ClearResults, false);
    cmdReturn = MakeButton(client, table.Return, false);
    cmdExit = MakeButton(client, table.Exit, false);
    connect(cmdSaveOutput, &QPushButton::clicked, this, &TfrmTemplateResults::cmdSaveOutputClick);
    connect(cmdClearResults, &QPushButton::clicked, this, &TfrmTemplateResults::cmdClearResultsClick);
    connect(cmdReturn, &QPushButton::clicked, this, &TfrmTemplateResults::cmdReturnClick);
    connect(cmdExit, &QPushButton::clicked, this, &TfrmTemplateResults::cmdExitClick);

    setTabOrder(memoResults, cmdSaveOutput);
    setTabOrder(cmdSaveOutput, cmdClearResults);
    setTabOrder(cmdClearResults, cmdReturn);
    setTabOrder(cmdReturn, cmdExit);
}

void TfrmTemplateResults::BuildPrinterMenu()
{
    const ResultsControlTable& table = ResultsControls;
    File1 = Named(menuBar()->addMenu(CaptionOf(table.PrinterMenu)), table.PrinterMenu);
    mnuPrint = Named(File1->addAction(CaptionOf(table.PrintAll)), table.PrintAll);
    mnuPrintSelection = Named(File1->addAction(CaptionOf(table.PrintSelection)), table.PrintSelection);
    connect(mnuPrint, &QAction::triggered, this, &TfrmTemplateResults::mnuPrintClick);
    connect(mnuPrintSelection, &QAction::triggered, this, &TfrmTemplateResults::mnuPrintSelectionClick);
}

void TfrmTemplateResults::FormCreate()
{
    memoResults->clear();
}

void TfrmTemplateResults::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return;
    if (!shownBefore) {
        shownBefore = true;
        findChild<QWidget*>(QLatin1String(ResultsFirstFocus.Name))->setFocus();
    }
    FormShow();
}

void TfrmTemplateResults::closeEvent(QCloseEvent* event)
{
    // The window's ways out are its buttons. A close request from the window manager
    // (Alt+F4) would otherwise end the program, as the worksheet is hidden, and lose
    // the unsaved results.
    if (closingAllowed)
        event->accept();
    else
        event->ignore();
}

void TfrmTemplateResults::FormShow()
{
    raise();
    activateWindow();
}

std::string TfrmTemplateResults::ResultsText() const
{
    return ToWindows1252(WithCrLf(memoResults->document()->toRawText()));
}

void TfrmTemplateResults::AllowClosing()
{
    closingAllowed = true;
}

void TfrmTemplateResults::ReceiveReport(const std::vector<std::string>& reportLines)
{
    setWindowTitle(ToQString(ResultsCaption));
    AppendLines(reportLines);
}

void TfrmTemplateResults::AppendLines(const std::vector<std::string>& lines)
{
    // The appending rule works on the text's bytes; only what it adds goes into the memo,
    // so the user's selection and the earlier text stay as they are.
    const std::string before = ResultsText();
    std::string after = before;
    AppendReportLines(after, lines);
    QString added = ToQString(after.substr(before.size()));
    added.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QTextCursor cursor(memoResults->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(added);
    // The new report in view, as an edit control shows the text it has just appended: its
    // last line at the bottom, and so all of it where it fits. The caret and the selection
    // stay where the user left them.
    QScrollBar* scrollBar = memoResults->verticalScrollBar();
    scrollBar->setValue(scrollBar->maximum());
}

void TfrmTemplateResults::cmdSaveOutputClick()
{
    RunGuarded(seam, this, [this] {
        if (proposedSavePath.isEmpty())
            proposedSavePath = FirstSaveProposal();
        const std::optional<QString> path = seam.ChooseSaveFile(this, proposedSavePath);
        if (!path)
            return;
        proposedSavePath = *path;
        // Replaced whole or not at all where the folder allows it; a pipe or a device is
        // refused rather than turned into a file.
        WriteWholeFile(QFile::encodeName(*path).toStdString(), ResultsText(), FileTarget::Document);
    });
}

void TfrmTemplateResults::cmdClearResultsClick()
{
    memoResults->clear();
}

void TfrmTemplateResults::cmdReturnClick()
{
    hide();
    emit WorksheetWanted();
}

void TfrmTemplateResults::cmdExitClick()
{
    AskToExit(seam, this);
}

void TfrmTemplateResults::PrintLines(const QString& text)
{
    seam.PrintText(text);
}

void TfrmTemplateResults::mnuPrintClick()
{
    RunGuarded(seam, this, [this] { PrintLines(ToQString(ResultsText())); });
}

void TfrmTemplateResults::mnuPrintSelectionClick()
{
    RunGuarded(seam, this, [this] {
        const QTextCursor cursor = memoResults->textCursor();
        if (const std::optional<std::string> refusal = PrintSelectionRefusal(cursor.hasSelection())) {
            seam.ShowWarning(this, ToQString(*refusal));
            return;
        }
        // Through the program's code page, as Print All and Save Output see the text.
        PrintLines(ToQString(ToWindows1252(WithCrLf(cursor.selectedText()))));
    });
}

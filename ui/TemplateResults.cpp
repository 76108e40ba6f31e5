// SPDX-License-Identifier: MIT
#include "ui/TemplateResults.h"

#include <QAction>
#include <QFile>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QCloseEvent>
#include <QTextCursor>

#include "core/files/FileWriter.h"
#include "core/text/ProgramTexts.h"
#include "core/scoring/ReportText.h"
#include "ui/Buttons.h"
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

}  // namespace

TfrmTemplateResults::TfrmTemplateResults(ModalSeam& seam, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                              Qt::WindowTitleHint),
      seam(seam), proposedSavePath(ToQString(ProposedSaveName))
{
    setObjectName(QStringLiteral("frmTemplateResults"));
    setWindowTitle(ToQString(ResultsInitialCaption));
    setFont(WindowFont(11));

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("clientArea"));
    client->setFixedSize(792, 554);
    client->setAutoFillBackground(true);
    client->setBackgroundRole(QPalette::Button);
    setCentralWidget(client);

    Panel1 = new QFrame(client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setGeometry(12, 2, 765, 468);

    memoResults = new QPlainTextEdit(Panel1);
    memoResults->setObjectName(QStringLiteral("memoResults"));
    memoResults->setGeometry(8, 8, 749, 452);
    memoResults->setFont(CourierFont(12));
    memoResults->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memoResults->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoResults->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memoResults->setTabChangesFocus(true);
    memoResults->setAccessibleName(ToQString(ResultsAccessibleName));
    {
        // The selection stays visible while the memo does not have the focus. Text and
        // background both follow the theme, so the reports are readable under a dark one.
        QPalette palette = memoResults->palette();
        palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
        palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         palette.color(QPalette::Active, QPalette::HighlightedText));
        memoResults->setPalette(palette);
    }

    Panel2 = new QFrame(client);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel2->setGeometry(12, 482, 765, 49);

    cmdSaveOutput = MakeButton(client, "cmdSaveOutput", ToQString(SaveOutputCaption), false);
    cmdSaveOutput->setGeometry(28, 488, 161, 37);
    cmdClearResults = MakeButton(client, "cmdClearResults", ToQString(ClearResultsCaption), false);
    cmdClearResults->setGeometry(220, 488, 161, 37);
    cmdReturn = MakeButton(client, "cmdReturn", ToQString(ReturnCaption), false);
    cmdReturn->setGeometry(411, 488, 161, 37);
    cmdExit = MakeButton(client, "cmdExit", ToQString(ExitCaption), false);
    cmdExit->setGeometry(603, 488, 161, 37);
    connect(cmdSaveOutput, &QPushButton::clicked, this, &TfrmTemplateResults::cmdSaveOutputClick);
    connect(cmdClearResults, &QPushButton::clicked, this, &TfrmTemplateResults::cmdClearResultsClick);
    connect(cmdReturn, &QPushButton::clicked, this, &TfrmTemplateResults::cmdReturnClick);
    connect(cmdExit, &QPushButton::clicked, this, &TfrmTemplateResults::cmdExitClick);

    setTabOrder(memoResults, cmdSaveOutput);
    setTabOrder(cmdSaveOutput, cmdClearResults);
    setTabOrder(cmdClearResults, cmdReturn);
    setTabOrder(cmdReturn, cmdExit);

    File1 = menuBar()->addMenu(ToQString(PrinterMenuCaption));
    File1->setObjectName(QStringLiteral("File1"));
    mnuPrint = File1->addAction(ToQString(PrintAllCaption));
    mnuPrint->setObjectName(QStringLiteral("mnuPrint"));
    mnuPrintSelection = File1->addAction(ToQString(PrintSelectionCaption));
    mnuPrintSelection->setObjectName(QStringLiteral("mnuPrintSelection"));
    connect(mnuPrint, &QAction::triggered, this, &TfrmTemplateResults::mnuPrintClick);
    connect(mnuPrintSelection, &QAction::triggered, this, &TfrmTemplateResults::mnuPrintSelectionClick);

    setFixedSize(sizeHint());
    FormCreate();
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
        cmdReturn->setFocus();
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
    setWindowTitle(ToQString(ResultsCaptionPrefix + ProgramTitle));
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
}

void TfrmTemplateResults::cmdSaveOutputClick()
{
    RunGuarded(seam, this, [this] {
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
        if (!cursor.hasSelection()) {
            seam.ShowWarning(this, ToQString(NoSelectionWarning));
            return;
        }
        // Through the program's code page, as Print All and Save Output see the text.
        PrintLines(ToQString(ToWindows1252(WithCrLf(cursor.selectedText()))));
    });
}

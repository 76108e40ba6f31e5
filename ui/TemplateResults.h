// SPDX-License-Identifier: MIT
#pragma once

#include <QMainWindow>
#include <string>
#include <vector>

class QAction;
class QFrame;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class ModalSeam;

// The results window: shows, saves, prints and clears the accumulated reports.
class TfrmTemplateResults : public QMainWindow {
    Q_OBJECT

public:
    explicit TfrmTemplateResults(ModalSeam& seam, QWidget* parent = nullptr);

    // The results text: CR LF between lines, Windows-1252 bytes.
    std::string ResultsText() const;
    // Appends a report by the results text's appending rule.
    void AppendLines(const std::vector<std::string>& lines);

signals:
    // "Return to Worksheet": this window has hidden itself; the worksheet is to be shown.
    void WorksheetWanted();

public slots:
    // A Compute command's report: the caption is set, then the report appended.
    void ReceiveReport(const std::vector<std::string>& reportLines);
    // The program is ending: from now on the window lets itself be closed.
    void AllowClosing();

    void cmdSaveOutputClick();
    void cmdClearResultsClick();
    void cmdReturnClick();
    void cmdExitClick();
    void mnuPrintClick();
    void mnuPrintSelectionClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void BuildResultsMemo(QWidget* client);
    void BuildButtonBar(QWidget* client);
    void BuildPrinterMenu();
    void FormCreate();
    void FormShow();
    void PrintLines(const QString& text);

    ModalSeam& seam;
    bool closingAllowed = false;
    QString proposedSavePath;  // the save dialog proposes the file chosen last
    bool shownBefore = false;

    QFrame* Panel1 = nullptr;
    QPlainTextEdit* memoResults = nullptr;
    QFrame* Panel2 = nullptr;
    QPushButton* cmdSaveOutput = nullptr;
    QPushButton* cmdClearResults = nullptr;
    QPushButton* cmdReturn = nullptr;
    QPushButton* cmdExit = nullptr;
    QMenu* File1 = nullptr;
    QAction* mnuPrint = nullptr;
    QAction* mnuPrintSelection = nullptr;
};

// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>
#include <array>
#include <string>
#include <vector>

#include "core/scoring/WindowBehaviour.h"

class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class InputFieldFilter;
class ModalSeam;
class NotesMemo;

// The worksheet: the program's main window.
class TfrmTemplate : public QWidget {
    Q_OBJECT

public:
    explicit TfrmTemplate(ModalSeam& seam, QWidget* parent = nullptr);

    void LoadPreviousData();
    void SaveCurrentData();

    // The notes as the memo displays them: each wrapped piece a line, an empty last line dropped.
    std::vector<std::string> DisplayedNotesLines() const;

signals:
    // A Compute command passed its checks: first the results window is to be shown, then
    // (the worksheet hidden) the report is to be appended to the results text.
    void ResultsWindowWanted();
    void ReportReady(const std::vector<std::string>& reportLines);

public slots:
    void cmdComputeClick();
    void btnclearDataClick();
    void ExitBtnClick();
    void RadioButton1Click();
    void RadioButton2Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void DescripFldChange();
    void memoCommentsEnter();
    void memoCommentsKeyUp(int key);
    void memoCommentsExit();
    void BuildControls();
    void BuildDescription();
    void BuildInputPanel();
    void BuildNotesMemo();
    void BuildButtonBar();
    void ReadPreviousData();
    WorksheetEntry CurrentEntry() const;
    void Play(const WorksheetSteps& steps);
    bool OptionKeyPress(QRadioButton* option, QKeyEvent* event);

    ModalSeam& seam;
    InputFieldFilter* inputFilter = nullptr;
    WorksheetSettings settings;

    QPlainTextEdit* DescripFld = nullptr;
    QFrame* Panel3 = nullptr;
    QLabel* lblComments = nullptr;
    NotesMemo* memoComments = nullptr;
    QFrame* Panel1 = nullptr;
    QGroupBox* Options = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    std::array<QLabel*, 8> labels{};
    std::array<QLineEdit*, 8> inputs{};
    QFrame* pan1 = nullptr;
    QPushButton* cmdCompute = nullptr;
    QPushButton* btnclearData = nullptr;
    QPushButton* ExitBtn = nullptr;
};

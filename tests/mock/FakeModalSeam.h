// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

#include "ui/ModalSeam.h"

// Records every box, beep, dialog, print job and program end; answers from queues.
class FakeModalSeam : public ModalSeam {
public:
    void ShowWarning(QWidget* parent, const QString& text) override;
    void ShowError(QWidget* parent, const QString& text) override;
    bool AskYesNo(QWidget* parent, const QString& text) override;
    void Beep() override;
    std::optional<QString> ChooseSaveFile(QWidget* parent, const QString& proposedPath) override;
    void PrintText(const QString& text) override;
    void EndProgram() override;

    QStringList warnings;
    QStringList errors;
    QStringList questions;
    QStringList proposedPaths;
    QStringList printJobs;
    int beeps = 0;
    int endProgramCalls = 0;

    std::deque<bool> yesNoAnswers;                    // empty: answers No
    std::deque<std::optional<QString>> saveAnswers;  // empty: cancels
    // Called while a warning is open, e.g. to check what the field shows meanwhile.
    std::function<void(const QString&)> onWarning;
};

// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include "ui/ModalSeam.h"

// The real message boxes, save dialog and printer.
class QtModalSeam : public QObject, public ModalSeam {
    Q_OBJECT

public:
    void ShowWarning(QWidget* parent, const QString& text) override;
    void ShowError(QWidget* parent, const QString& text) override;
    bool AskYesNo(QWidget* parent, const QString& text) override;
    void Beep() override;
    std::optional<QString> ChooseSaveFile(QWidget* parent, const QString& proposedPath) override;
    void PrintText(const QString& text) override;
    void EndProgram() override;

signals:
    // Sent just before the event loop is told to stop, so that the windows may close.
    void ProgramEnding();
};

// Splits a text into the lines a printer stream receives when the text is written and
// followed by one line end: CR LF (or a lone LF) ends a line; tabs stop every eight columns.
QStringList PrintedLines(const QString& text);

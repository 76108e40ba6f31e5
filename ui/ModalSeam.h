// SPDX-License-Identifier: MIT
#pragma once

// Everything modal or external that the windows use: message boxes, the beep, the save
// dialog, the printer and ending the program. The program uses QtModalSeam; the window
// tests use a recording fake.

#include <QString>
#include <optional>

class QWidget;

class ModalSeam {
public:
    virtual ~ModalSeam() = default;

    // Warning box with an OK button. A carriage return in the text starts a new line.
    virtual void ShowWarning(QWidget* parent, const QString& text) = 0;
    // Error box with an OK button, for file and printer failures.
    virtual void ShowError(QWidget* parent, const QString& text) = 0;
    // Confirmation box with Yes and No; true for Yes.
    virtual bool AskYesNo(QWidget* parent, const QString& text) = 0;
    virtual void Beep() = 0;

    // Modal save dialog. Returns the chosen path, or nothing when cancelled.
    virtual std::optional<QString> ChooseSaveFile(QWidget* parent, const QString& proposedPath) = 0;

    // One job on the default printer: the text's lines in "Courier New" 8 pt. Throws IoError,
    // naming the printer and the print service's reason, when the service cannot be reached,
    // there is no default printer, or the service does not take the job whole (a queue that
    // rejects jobs or is stopped, a refused job).
    virtual void PrintText(const QString& text) = 0;

    // Stops the event loop; both windows close.
    virtual void EndProgram() = 0;
};

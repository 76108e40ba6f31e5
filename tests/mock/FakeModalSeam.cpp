// SPDX-License-Identifier: MIT
#include "tests/mock/FakeModalSeam.h"

void FakeModalSeam::ShowWarning(QWidget*, const QString& text)
{
    // The text is recorded before onWarning runs, so the callback already finds it in warnings.
    warnings << text;
    if (onWarning)
        onWarning(text);
}

void FakeModalSeam::ShowError(QWidget*, const QString& text)
{
    errors << text;
}

bool FakeModalSeam::AskYesNo(QWidget*, const QString& text)
{
    questions << text;
    // With no queued answer the question is still recorded and answered No.
    if (yesNoAnswers.empty())
        return false;
    const bool answer = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return answer;
}

void FakeModalSeam::Beep()
{
    ++beeps;
}

std::optional<QString> FakeModalSeam::ChooseSaveFile(QWidget*, const QString& proposedPath)
{
    proposedPaths << proposedPath;
    if (saveAnswers.empty())
        return std::nullopt;
    // Each call consumes one queued entry. An empty optional stands for a cancelled dialog.
    const QString answer = saveAnswers.front().value_or(QString());
    const bool chosen = saveAnswers.front().has_value();
    saveAnswers.pop_front();
    if (!chosen)
        return std::nullopt;
    return answer;
}

void FakeModalSeam::PrintText(const QString& text)
{
    printJobs << text;
}

void FakeModalSeam::EndProgram()
{
    // Only counts the call; the test keeps running.
    ++endProgramCalls;
}

// SPDX-License-Identifier: MIT
#pragma once

// Both windows wired as the program wires them, with a recording fake for the boxes (or a
// seam derived from it), and their controls looked up through the control table.

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <memory>

#include "core/text/WindowControls.h"
#include "tests/mock/FakeModalSeam.h"
#include "ui/ConnectWindows.h"
#include "ui/TemplateForm.h"
#include "ui/TemplateResults.h"
#include "ui/TextConversion.h"

template <typename Seam>
struct ProgramFixtureWith {
    Seam seam;
    std::unique_ptr<TfrmTemplate> worksheet;
    std::unique_ptr<TfrmTemplateResults> results;

    ProgramFixtureWith()
    {
        worksheet = std::make_unique<TfrmTemplate>(seam);
        results = std::make_unique<TfrmTemplateResults>(seam);
        ConnectWindows(*worksheet, *results);
        worksheet->show();
        QApplication::setActiveWindow(worksheet.get());
    }

    template <typename T>
    T* Find(QWidget* window, const char* name) const
    {
        T* child = window->findChild<T*>(QLatin1String(name));
        if (!child)
            qFatal("no child named %s", name);
        return child;
    }

    // A control of either window, looked up by its name in the control table.
    template <typename T = QWidget>
    T* InWorksheet(const WindowControl& control) const { return Find<T>(worksheet.get(), control.Name); }
    template <typename T = QWidget>
    T* InResults(const WindowControl& control) const { return Find<T>(results.get(), control.Name); }

    // The input field of a row, counted from 0 (the raw score).
    QLineEdit* Field(std::size_t row) const { return InWorksheet<QLineEdit>(WorksheetControls.Inputs.at(row)); }
    // The option: 0 the scores alone, 1 with the NART comparison.
    QRadioButton* Option(std::size_t option) const
    {
        return InWorksheet<QRadioButton>(WorksheetControls.OptionButtons.at(option));
    }
    QPushButton* WorksheetButton(const WindowControl& control) const { return InWorksheet<QPushButton>(control); }
    QPushButton* ResultsButton(const WindowControl& control) const { return InResults<QPushButton>(control); }

    void Compute(const QString& raw, const QString& nart, bool nartOption = true)
    {
        Option(nartOption ? 1 : 0)->click();
        Field(0)->setText(raw);
        Field(1)->setText(nart);
        WorksheetButton(WorksheetControls.Compute)->click();
    }

    void ReturnToWorksheet() { ResultsButton(ResultsControls.Return)->click(); }

    // The results text as the program's files hold it: Windows-1252, CR LF.
    QByteArray ResultsBytes() const
    {
        const std::string text = results->ResultsText();
        return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    }
};

using ProgramFixture = ProgramFixtureWith<FakeModalSeam>;

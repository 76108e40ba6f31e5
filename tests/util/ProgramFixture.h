// SPDX-License-Identifier: MIT
#pragma once

// Both windows wired as the program wires them, with a recording fake for the boxes.

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <memory>

#include "tests/mock/FakeModalSeam.h"
#include "ui/ConnectWindows.h"
#include "ui/TemplateForm.h"
#include "ui/TemplateResults.h"
#include "ui/TextConversion.h"

// The worksheet's eight input fields, rows 1 to 8 (the eighth spelled as the layout has it).
inline const char* const InputFieldNames[8] = {"txtInput1", "txtInput2", "txtInput3", "txtInput4",
                                               "txtInput5", "txtInput6", "txtInput7", "txtinput8"};

struct ProgramFixture {
    FakeModalSeam seam;
    std::unique_ptr<TfrmTemplate> worksheet;
    std::unique_ptr<TfrmTemplateResults> results;

    ProgramFixture()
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

    QLineEdit* Field(const char* name) const { return Find<QLineEdit>(worksheet.get(), name); }
    QPushButton* WorksheetButton(const char* name) const { return Find<QPushButton>(worksheet.get(), name); }
    QPushButton* ResultsButton(const char* name) const { return Find<QPushButton>(results.get(), name); }

    void Compute(const QString& raw, const QString& nart, bool nartOption = true)
    {
        if (nartOption)
            Find<QRadioButton>(worksheet.get(), "RadioButton2")->click();
        else
            Find<QRadioButton>(worksheet.get(), "RadioButton1")->click();
        Field("txtInput1")->setText(raw);
        Field("txtInput2")->setText(nart);
        WorksheetButton("cmdCompute")->click();
    }

    void ReturnToWorksheet() { ResultsButton("cmdReturn")->click(); }

    // The results text as the program's files hold it: Windows-1252, CR LF.
    QByteArray ResultsBytes() const
    {
        const std::string text = results->ResultsText();
        return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    }
};

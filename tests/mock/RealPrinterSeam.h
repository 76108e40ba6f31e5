// SPDX-License-Identifier: MIT
#pragma once

#include "tests/mock/FakeModalSeam.h"
#include "ui/QtModalSeam.h"

// Boxes and dialogs are recorded; print jobs are recorded and go to the real printer.
class RealPrinterSeam : public FakeModalSeam {
public:
    void PrintText(const QString& text) override
    {
        FakeModalSeam::PrintText(text);
        real.PrintText(text);
    }

private:
    QtModalSeam real;
};

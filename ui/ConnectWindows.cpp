// SPDX-License-Identifier: MIT
#include "ui/ConnectWindows.h"

#include "ui/TemplateForm.h"
#include "ui/TemplateResults.h"

// Both windows live in the GUI thread, so these default connections act directly: each emit shows
// the window or delivers the report before it returns.
void ConnectWindows(TfrmTemplate& worksheet, TfrmTemplateResults& resultsWindow)
{
    QObject::connect(&worksheet, &TfrmTemplate::ResultsWindowWanted, &resultsWindow, &QWidget::show);
    QObject::connect(&worksheet, &TfrmTemplate::ReportReady, &resultsWindow,
                     &TfrmTemplateResults::ReceiveReport);
    QObject::connect(&resultsWindow, &TfrmTemplateResults::WorksheetWanted, &worksheet, &QWidget::show);
}

// SPDX-License-Identifier: MIT
#pragma once

// The settings the worksheet fixes while it is created. They are constants of this
// program; the values that switch parts of the worksheet off are kept so that the Compute
// command reads them where the worksheet's template would.
struct WorksheetSettings {
    int InputCount = 2;    // input rows shown, counted from row 1
    int RestoreCount = 0;  // values put back from the previous-data file at start
    bool MatrixMode = false;
    bool GridMode = false;
    int GridColumns = 4;
    int GridRows = 7;
};

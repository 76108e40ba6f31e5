// SPDX-License-Identifier: MIT
#pragma once

// What the two windows do, written once for every face. The worksheet's commands are lists
// of steps (a box, a focus, a row shown or hidden, the inputs stored...) that a face plays
// in order: the desktop at once, the page awaiting each box. The rest are the windows' small
// rules: when the notes memo grows and to what height, when the description scrolls, which
// control the results window first gives the focus, and Print Selection's refusal. A face
// only wires its widgets to these.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/scoring/ComputeWorksheet.h"
#include "core/scoring/WorksheetSettings.h"
#include "core/text/WindowControls.h"

// One step of a worksheet command.
struct WorksheetStep {
    enum class Kind {
        Warn,                // a warning box with Text; the next step waits until it is closed
        FocusField,          // the focus into the input field of Row
        ShowRow,             // the row's caption and field shown (Shown) or hidden; its text stays
        ClearEntries,        // the eight fields and the notes emptied
        StoreInputs,         // the eight fields' texts into the data file; a failure shows the
                             // error box and ends the command
        DeleteStoredInputs,  // the data file removed, a failure not reported
        BringToFront,        // the program's windows to the front, the worksheet active
        ShowReport,          // the results window shown and the worksheet hidden, then the
                             // results caption set and the report (ReportLines) appended
    };
    Kind What = Kind::Warn;
    std::string Text;
    int Row = 0;
    bool Shown = false;
    std::vector<std::string> ReportLines;
};

using WorksheetSteps = std::vector<WorksheetStep>;

// The Compute command: a refused field's box, then the focus in that field; or the inputs
// stored, the "Too many steps" box where the integration ran all its stages, and the report.
WorksheetSteps ComputeCommand(const WorksheetEntry& entry);

// An option chosen (nartOption: the second, with the NART comparison): the NART error
// score's row shown with it and hidden without, and the focus in the raw score's field.
WorksheetSteps OptionCommand(bool nartOption);

// Clear Data, without a question: fields and notes emptied, the data file removed, the focus
// in the raw score's field. The option and the rows stay as they are.
WorksheetSteps ClearDataCommand();

// The rows as the worksheet is created: the first InputCount rows shown, the others hidden.
WorksheetSteps RowsAtStart(const WorksheetSettings& settings);

// Each time the worksheet is shown. An empty raw score takes the focus and nothing else
// happens; otherwise the windows come to the front and, with a RestoreCount k of 1 to 7, the
// focus goes to field k + 1 where it shows, else to field k. With any other RestoreCount the
// focus stays where it was. fieldShown: each field's own visibility.
WorksheetSteps WorksheetShown(const WorksheetSettings& settings, bool rawScoreEmpty,
                              const std::array<bool, 8>& fieldShown);

// The notes memo grows to GrownNotesHeight as the focus enters it holding more than one
// displayed line, and at a key release when it holds more than one or the key was Enter (so
// that it grows as a line break is typed, its new last line still empty). It goes back to
// its height in the control table as the focus leaves it, whatever it holds.
extern const int GrownNotesHeight;
bool NotesMemoGrows(std::size_t displayedLines, bool enterReleased);

// Whether the description shows its vertical scroll bar: a text of more than 550 characters.
bool DescriptionScrolls(std::size_t characters);

// The control that has the focus when the results window is first shown.
extern const WindowControl& ResultsFirstFocus;

// Print Selection: the warning that stops it where nothing is selected, none otherwise.
std::optional<std::string> PrintSelectionRefusal(bool somethingSelected);

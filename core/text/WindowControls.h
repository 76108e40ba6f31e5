// SPDX-License-Identifier: MIT
#pragma once

// The controls of the two windows: the object names the program keeps, their captions and
// their places. The windows are built from this table and the tests find the controls
// through it. The names are the original layout's, odd spellings included (the eighth
// field is "txtinput8", the button "btnclearData" has the caption "Clear Data " with a
// trailing blank): tidying them would break every look-up by name and change what a
// screen reader says.

#include <array>
#include <string>
#include <vector>

// A place in the control's parent, in pixels at 96 dpi (Qt scales them on dense screens).
struct ControlPlace {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

struct WindowControl {
    const char* Name;            // the object name
    const std::string* Caption;  // in the program's texts; none for a control without one
    ControlPlace Place;          // none for a window's menus
};

// The worksheet (TfrmTemplate): the window, then its controls from top to bottom.
struct WorksheetControlTable {
    WindowControl Window;  // its title, and its fixed size
    WindowControl Description;
    WindowControl NotesBar;
    WindowControl NotesCaption;
    WindowControl InputPanel;
    WindowControl Options;
    std::array<WindowControl, 2> OptionButtons;
    std::array<WindowControl, 8> Labels;  // the input rows' captions, rows 1 to 8
    std::array<WindowControl, 8> Inputs;  // the input fields, rows 1 to 8
    WindowControl Notes;                  // at rest; it grows while it has the focus
    WindowControl ButtonBar;
    WindowControl Compute;
    WindowControl ClearData;
    WindowControl Exit;
};

// The results window (TfrmTemplateResults).
struct ResultsControlTable {
    WindowControl Window;      // its caption at creation
    WindowControl ClientArea;  // the window's fixed client area, below the menu bar
    WindowControl ResultsPanel;
    WindowControl Results;
    WindowControl ButtonBar;
    WindowControl SaveOutput;
    WindowControl ClearResults;
    WindowControl Return;
    WindowControl Exit;
    WindowControl PrinterMenu;
    WindowControl PrintAll;
    WindowControl PrintSelection;
};

extern const WorksheetControlTable WorksheetControls;
extern const ResultsControlTable ResultsControls;

// Every control of a window's table under the name of its place there ("Inputs" for each of
// the eight fields, in order), the window first: for a face that finds its controls by their
// place, and for the check that the page carries the table's names.
struct ControlInTable {
    const char* Role;
    int Index;  // its place in a list of controls (0 for the first field); -1 outside a list
    const WindowControl* Control;
};
std::vector<ControlInTable> ControlsOf(const WorksheetControlTable& table);
std::vector<ControlInTable> ControlsOf(const ResultsControlTable& table);

// The width in pixels in which the notes memo lays out its lines, in its font ("Courier New"
// of 12 pixels): the memo's width less its frame (1 pixel each side), its vertical scroll bar
// (14) and the margins of its text (4 each side). The report's notes lines are the lines the
// memo displays, so every face of the program breaks the notes at this width, whatever its
// own box measures on the screen.
extern const int NotesLineWidth;

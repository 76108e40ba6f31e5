// SPDX-License-Identifier: MIT
#include "core/text/WindowControls.h"

#include "core/text/ProgramTexts.h"

// The braces fill the table's members in the order they are declared, so an entry's position alone
// decides which control it describes; the doubled braces fill the std::array members. The table
// keeps pointers to the captions, not copies. The captions' addresses are constant even though the
// strings are built at run time, so the table can be constinit. Rows are 40 pixels apart, and each
// label sits 4 pixels below the top of its field (100 against 96).
constinit const WorksheetControlTable WorksheetControls = {
    {"frmTemplate", &ProgramTitle, {0, 0, 792, 573}},
    {"DescripFld", nullptr, {12, 7, 768, 94}},
    {"Panel3", nullptr, {12, 106, 768, 33}},
    {"lblComments", &CommentsCaption, {6, 8, 89, 16}},
    {"Panel1", nullptr, {12, 143, 768, 346}},
    {"Options", &OptionsCaption, {72, 8, 657, 73}},
    {{
        {"RadioButton1", &OptionCaptions[0], {32, 24, 433, 17}},
        {"RadioButton2", &OptionCaptions[1], {32, 48, 577, 17}},
    }},
    {{
        {"Label1", &InputCaptions[0], {106, 100, 495, 16}},
        {"Label2", &InputCaptions[1], {106, 140, 495, 16}},
        {"Label3", &InputCaptions[2], {106, 180, 495, 16}},
        {"Label4", &InputCaptions[3], {106, 220, 495, 16}},
        {"Label5", &InputCaptions[4], {106, 260, 495, 16}},
        {"Label6", &InputCaptions[5], {106, 300, 495, 16}},
        {"Label7", &InputCaptions[6], {106, 340, 495, 16}},
        {"Label8", &InputCaptions[7], {106, 380, 495, 16}},
    }},
    {{
        {"txtInput1", nullptr, {608, 96, 56, 24}},
        {"txtInput2", nullptr, {608, 136, 56, 24}},
        {"txtInput3", nullptr, {608, 176, 56, 24}},
        {"txtInput4", nullptr, {608, 216, 56, 24}},
        {"txtInput5", nullptr, {608, 256, 56, 24}},
        {"txtInput6", nullptr, {608, 296, 56, 24}},
        {"txtInput7", nullptr, {608, 336, 56, 24}},
        {"txtinput8", nullptr, {608, 376, 56, 24}},
    }},
    {"memoComments", nullptr, {112, 110, 666, 25}},
    {"pan1", nullptr, {12, 500, 768, 49}},
    {"cmdCompute", &ComputeCaption, {28, 506, 165, 37}},
    {"btnclearData", &ClearDataCaption, {220, 506, 161, 37}},
    {"ExitBtn", &ExitCaption, {603, 506, 161, 37}},
};

// The window and the three menu entries have empty places; the window's fixed size is carried by
// ClientArea instead.
constinit const ResultsControlTable ResultsControls = {
    {"frmTemplateResults", &ResultsInitialCaption, {}},
    {"clientArea", nullptr, {0, 0, 792, 554}},
    {"Panel1", nullptr, {12, 2, 765, 468}},
    {"memoResults", nullptr, {8, 8, 749, 452}},
    {"Panel2", nullptr, {12, 482, 765, 49}},
    {"cmdSaveOutput", &SaveOutputCaption, {28, 488, 161, 37}},
    {"cmdClearResults", &ClearResultsCaption, {220, 488, 161, 37}},
    {"cmdReturn", &ReturnCaption, {411, 488, 161, 37}},
    {"cmdExit", &ExitCaption, {603, 488, 161, 37}},
    {"File1", &PrinterMenuCaption, {}},
    {"mnuPrint", &PrintAllCaption, {}},
    {"mnuPrintSelection", &PrintSelectionCaption, {}},
};

// With the memo's width of 666 this gives 666 - 2 - 14 - 8 = 642 pixels. WorksheetControls is
// constant-initialized, so its width is already in place when this value is computed.
const int NotesLineWidth = WorksheetControls.Notes.Place.Width - 2 * 1 - 14 - 2 * 4;

namespace {

// Index is k counted from 0, and each entry points into the table's own array, so the entries stay
// valid only as long as that table does.
template <std::size_t Count>
void AddList(std::vector<ControlInTable>& controls, const char* role, const std::array<WindowControl, Count>& list)
{
    for (std::size_t k = 0; k < Count; ++k)
        controls.push_back({role, static_cast<int>(k), &list[k]});
}

}  // namespace

std::vector<ControlInTable> ControlsOf(const WorksheetControlTable& table)
{
    // Entries follow the order of the struct's members, the window first: 6 single controls, 2
    // option buttons, 8 labels and 8 fields, then the 5 below, 29 in all, so the first field is
    // entry 16 and Notes is entry 24.
    std::vector<ControlInTable> controls = {
        {"Window", -1, &table.Window},         {"Description", -1, &table.Description},
        {"NotesBar", -1, &table.NotesBar},     {"NotesCaption", -1, &table.NotesCaption},
        {"InputPanel", -1, &table.InputPanel}, {"Options", -1, &table.Options},
    };
    AddList(controls, "OptionButtons", table.OptionButtons);
    AddList(controls, "Labels", table.Labels);
    AddList(controls, "Inputs", table.Inputs);
    controls.insert(controls.end(), {{"Notes", -1, &table.Notes},
                                     {"ButtonBar", -1, &table.ButtonBar},
                                     {"Compute", -1, &table.Compute},
                                     {"ClearData", -1, &table.ClearData},
                                     {"Exit", -1, &table.Exit}});
    return controls;
}

std::vector<ControlInTable> ControlsOf(const ResultsControlTable& table)
{
    // The results window has no lists: 12 entries, one per member in declaration order, each with
    // Index -1.
    return {
        {"Window", -1, &table.Window},           {"ClientArea", -1, &table.ClientArea},
        {"ResultsPanel", -1, &table.ResultsPanel}, {"Results", -1, &table.Results},
        {"ButtonBar", -1, &table.ButtonBar},     {"SaveOutput", -1, &table.SaveOutput},
        {"ClearResults", -1, &table.ClearResults}, {"Return", -1, &table.Return},
        {"Exit", -1, &table.Exit},               {"PrinterMenu", -1, &table.PrinterMenu},
        {"PrintAll", -1, &table.PrintAll},       {"PrintSelection", -1, &table.PrintSelection},
    };
}

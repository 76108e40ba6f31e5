// SPDX-License-Identifier: MIT
// What the browser page asks of the core. The page holds its texts as JavaScript strings,
// which arrive here as UTF-8 and go through the program's code page, Windows-1252, exactly
// where the desktop's widgets hand their texts to the core; every rule stays in the core.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <array>
#include <new>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/csv/BatchCsv.h"
#include "core/csv/BatchError.h"
#include "core/csv/BatchRun.h"
#include "core/files/PreviousData.h"
#include "core/scoring/ComputeWorksheet.h"
#include "core/scoring/InputRefusal.h"
#include "core/scoring/ReportText.h"
#include "core/scoring/TypingRules.h"
#include "core/scoring/WindowBehaviour.h"
#include "core/scoring/WorksheetSettings.h"
#include "core/text/DecimalSeparator.h"
#include "core/text/ProgramTexts.h"
#include "core/text/WindowControls.h"
#include "core/text/Windows1252.h"

using emscripten::val;

namespace {

std::string FromPage(const std::string& utf8) { return Utf8ToWindows1252(utf8); }

val ToPage(const std::string& windows1252) { return val(Windows1252ToUtf8(windows1252)); }

val ToPage(const std::vector<std::string>& lines)
{
    val array = val::array();
    for (const std::string& line : lines)
        array.call<void>("push", ToPage(line));
    return array;
}

std::vector<std::string> LinesFromPage(const val& array)
{
    std::vector<std::string> lines;
    const unsigned length = array["length"].as<unsigned>();
    lines.reserve(length);
    for (unsigned i = 0; i < length; ++i)
        lines.push_back(FromPage(array[i].as<std::string>()));
    return lines;
}

// The program's fixed texts and the sizes the page takes from the desktop, read once by the page.
val Texts()
{
    val texts = val::object();
    texts.set("programTitle", ToPage(ProgramTitle));
    texts.set("dataFileName", ToPage(DataFileName));
    texts.set("description", ToPage(DescriptionText));
    texts.set("descriptionName", ToPage(DescriptionAccessibleName));
    texts.set("inputCaptions", ToPage(std::vector<std::string>(InputCaptions.begin(), InputCaptions.end())));
    texts.set("commentsCaption", ToPage(CommentsCaption));
    texts.set("optionsCaption", ToPage(OptionsCaption));
    texts.set("optionCaptions", ToPage(std::vector<std::string>(OptionCaptions.begin(), OptionCaptions.end())));
    texts.set("computeCaption", ToPage(ComputeCaption));
    texts.set("clearDataCaption", ToPage(ClearDataCaption));
    texts.set("exitCaption", ToPage(ExitCaption));
    texts.set("resultsInitialCaption", ToPage(ResultsInitialCaption));
    texts.set("resultsCaption", ToPage(ResultsCaption));
    texts.set("saveOutputCaption", ToPage(SaveOutputCaption));
    texts.set("clearResultsCaption", ToPage(ClearResultsCaption));
    texts.set("returnCaption", ToPage(ReturnCaption));
    texts.set("printerMenuCaption", ToPage(PrinterMenuCaption));
    texts.set("printAllCaption", ToPage(PrintAllCaption));
    texts.set("printSelectionCaption", ToPage(PrintSelectionCaption));
    texts.set("resultsName", ToPage(ResultsAccessibleName));
    texts.set("proposedSaveName", ToPage(ProposedSaveName));
    texts.set("warningTitle", ToPage(WarningTitle));
    texts.set("errorTitle", ToPage(ErrorTitle));
    texts.set("confirmTitle", ToPage(ConfirmTitle));
    texts.set("exitQuestion", ToPage(ExitQuestion));
    texts.set("notesLineWidth", NotesLineWidth);
    texts.set("notesHeight", WorksheetControls.Notes.Place.Height);
    texts.set("grownNotesHeight", GrownNotesHeight);
    texts.set("resultsFirstFocus", ToPage(ResultsFirstFocus.Name));
    return texts;
}

// A window's controls by their place in its table: { Window: "frmTemplate", Inputs: [...],
// ... }, a list where the table has one.
template <typename Table>
val ControlNames(const Table& table)
{
    val names = val::object();
    for (const ControlInTable& entry : ControlsOf(table)) {
        const val name = ToPage(entry.Control->Name);
        if (entry.Index < 0) {
            names.set(entry.Role, name);
            continue;
        }
        if (names[entry.Role].isUndefined())
            names.set(entry.Role, val::array());
        names[entry.Role].call<void>("push", name);
    }
    return names;
}

// The controls of both windows, for the page's script and for the check of its ids.
val Controls()
{
    val controls = val::object();
    controls.set("worksheet", ControlNames(WorksheetControls));
    controls.set("results", ControlNames(ResultsControls));
    return controls;
}

const char* StepName(WorksheetStep::Kind kind)
{
    switch (kind) {
    case WorksheetStep::Kind::Warn: return "warn";
    case WorksheetStep::Kind::FocusField: return "focusField";
    case WorksheetStep::Kind::ShowRow: return "showRow";
    case WorksheetStep::Kind::ClearEntries: return "clearEntries";
    case WorksheetStep::Kind::StoreInputs: return "storeInputs";
    case WorksheetStep::Kind::DeleteStoredInputs: return "deleteStoredInputs";
    case WorksheetStep::Kind::BringToFront: return "bringToFront";
    case WorksheetStep::Kind::ShowReport: return "showReport";
    }
    return "";
}

// A worksheet command's steps for the page to play in order: [{ what, text, row, shown,
// reportLines }], each with the members its kind uses.
val ToPage(const WorksheetSteps& steps)
{
    val list = val::array();
    for (const WorksheetStep& step : steps) {
        val shown = val::object();
        shown.set("what", val(StepName(step.What)));
        switch (step.What) {
        case WorksheetStep::Kind::Warn:
            shown.set("text", ToPage(step.Text));
            break;
        case WorksheetStep::Kind::FocusField:
            shown.set("row", step.Row);
            break;
        case WorksheetStep::Kind::ShowRow:
            shown.set("row", step.Row);
            shown.set("shown", step.Shown);
            break;
        case WorksheetStep::Kind::ShowReport:
            shown.set("reportLines", ToPage(step.ReportLines));
            break;
        default:
            break;
        }
        list.call<void>("push", shown);
    }
    return list;
}

// The Compute command's steps. entry: { fieldTexts: [8 strings], fieldVisible: [8 booleans],
// nartOption, notesLines: [strings as displayed], decimalSeparator }.
val ComputeSteps(const val& page)
{
    WorksheetEntry entry;
    for (std::size_t k = 0; k < entry.FieldTexts.size(); ++k) {
        entry.FieldTexts[k] = FromPage(page["fieldTexts"][k].as<std::string>());
        entry.FieldVisible[k] = page["fieldVisible"][k].as<bool>();
    }
    entry.NartOption = page["nartOption"].as<bool>();
    entry.NotesLines = LinesFromPage(page["notesLines"]);
    entry.DecimalSeparator = FromPage(page["decimalSeparator"].as<std::string>());
    return ToPage(ComputeCommand(entry));
}

val OptionSteps(bool nartOption) { return ToPage(OptionCommand(nartOption)); }

val ClearDataSteps() { return ToPage(ClearDataCommand()); }

val RowsAtStartSteps() { return ToPage(RowsAtStart(WorksheetSettings{})); }

// fieldShown: [8 booleans], each field's own visibility.
val WorksheetShownSteps(bool rawScoreEmpty, const val& page)
{
    std::array<bool, 8> fieldShown{};
    for (std::size_t k = 0; k < fieldShown.size(); ++k)
        fieldShown[k] = page[k].as<bool>();
    return ToPage(WorksheetShown(WorksheetSettings{}, rawScoreEmpty, fieldShown));
}

// Print Selection's warning where nothing is selected; null otherwise.
val PrintSelectionWarning(bool somethingSelected)
{
    const std::optional<std::string> refusal = PrintSelectionRefusal(somethingSelected);
    return refusal ? ToPage(*refusal) : val::null();
}

// The message of a file the page could not write. The name and the reason are the
// browser's, in UTF-8, and go in as they are: they never pass through the code page.
std::string CannotWriteFile(const std::string& name, const std::string& reason)
{
    return CannotWriteFileMessage(name, reason);
}

// What the appending rule adds to the results text for one report (CR LF line ends). Only
// the addition goes back, so that the text already there, which the user may have typed
// with characters the code page lacks, stays as it is. The rule looks only at whether the
// text is empty and whether it ends with a line end, which the conversion keeps.
val AppendedText(const std::string& resultsText, const val& reportLines)
{
    const std::string before = FromPage(resultsText);
    std::string after = before;
    AppendReportLines(after, LinesFromPage(reportLines));
    return ToPage(after.substr(before.size()));
}

// The keystroke filter for a typed text: a character the code page holds as one byte is
// judged by the core; a composed text, or a character the code page lacks, is no character
// a number is typed with. Gives { accepted, warning }.
val FilterKey(const std::string& typed)
{
    const std::string character = FromPage(typed);
    const KeyFilterResult result = FilterNumericKey(character.size() == 1 ? character[0] : '\0');
    val verdict = val::object();
    verdict.set("accepted", !result.Warning.has_value());
    verdict.set("warning", result.Warning ? ToPage(*result.Warning) : val::null());
    return verdict;
}

// The keystroke filter for a text typed at once (an input method's or an on-screen keyboard's
// text): each character is judged as if typed alone. Gives { kept: the characters let
// through, in order, warning: the first refused character's warning or null }.
val FilterTyped(const std::string& typed)
{
    const TypedTextResult result = FilterTypedText(FromPage(typed));
    val verdict = val::object();
    verdict.set("kept", ToPage(result.Kept));
    verdict.set("warning", result.Warning ? ToPage(*result.Warning) : val::null());
    return verdict;
}

// The length rule for a field's text, counted in the code page's characters.
// Gives { cut: false } or { cut: true, text: the first six characters, warning }.
val LimitLength(const std::string& fieldText)
{
    const std::string text = FromPage(fieldText);
    val verdict = val::object();
    if (text.size() <= MaximumInputLength) {
        verdict.set("cut", false);
        return verdict;
    }
    const LengthLimitResult result = LimitInputLength(text);
    verdict.set("cut", true);
    verdict.set("text", ToPage(result.Text));
    verdict.set("warning", result.Warning ? ToPage(*result.Warning) : val::null());
    return verdict;
}

// The bytes of the previous-data file for the eight field texts, one character per byte.
val PreviousDataBytes(const val& fieldTexts)
{
    std::array<std::string, 8> texts;
    for (std::size_t k = 0; k < texts.size(); ++k)
        texts[k] = FromPage(fieldTexts[k].as<std::string>());
    const std::string bytes = FormatPreviousData(texts);
    return val::global("Uint8Array").new_(val(emscripten::typed_memory_view(bytes.size(),
        reinterpret_cast<const unsigned char*>(bytes.data()))));
}

// A text as the program writes it to a file: its Windows-1252 bytes.
val Windows1252Bytes(const std::string& text)
{
    const std::string bytes = FromPage(text);
    return val::global("Uint8Array").new_(val(emscripten::typed_memory_view(bytes.size(),
        reinterpret_cast<const unsigned char*>(bytes.data()))));
}

// A text as the program's code page gives it back: a character it lacks becomes '?'.
val ThroughCodePage(const std::string& text) { return ToPage(FromPage(text)); }

// The decimal separator of reports for the separator of the browser's language.
val ReportSeparator(const std::string& localeSeparator)
{
    return ToPage(ReportDecimalSeparator(localeSeparator));
}

// One golden-table row scored by the core, with the result columns pelk-batch writes.
val ResultColumns(const std::string& rawCell, const std::string& nartCell, bool nartOption)
{
    std::string columns;
    AppendResultColumns(columns, ScoreCells(rawCell, nartCell, nartOption), nartOption);
    return val(columns);
}

// "Score a file": pelk-batch's road of a whole file (core/csv/BatchRun.h) for the page's
// worker, which feeds it the file's stream piece by piece. The output leaves as it is made,
// through the function the page gives (a Uint8Array view into the module's memory, to be
// copied before the next call); the messages pelk-batch writes to standard error are kept,
// the first hundred of them, with the count of the rest.
class PageBatch : public BatchSink {
public:
    // options: { name, nartOption, report, decimalSeparator (the report's, as the page's
    // reports take it), onOutput }
    explicit PageBatch(const val& options)
        : onOutput(options["onOutput"]),
          run(options["name"].as<std::string>(), RunOptions(options), *this)
    {
    }

    // The next piece of the file. Gives null, or the message that ends the run.
    val feed(const std::string& bytes)
    {
        return Guarded([&] { run.Feed(bytes); });
    }

    // The end of the file. Gives { failure } or { status, rowsRead, rowsWithNote,
    // messages, moreMessages }.
    val finish()
    {
        int status = 0;
        const val failure = Guarded([&] { status = run.Finish(); });
        val outcome = summary();
        if (!failure.isNull()) {
            outcome.set("failure", failure);
            return outcome;
        }
        outcome.set("status", status);
        return outcome;
    }

    // What the run has done so far: { rowsRead, rowsWithNote, messages, moreMessages }.
    val summary() const
    {
        val summary = val::object();
        summary.set("rowsRead", static_cast<double>(run.RowsRead()));
        summary.set("rowsWithNote", static_cast<double>(run.RowsWithNote()));
        val list = val::array();
        for (const std::string& message : messages)
            list.call<void>("push", val(message));
        summary.set("messages", list);
        summary.set("moreMessages", static_cast<double>(moreMessages));
        return summary;
    }

    double rowsRead() const { return static_cast<double>(run.RowsRead()); }

    std::string& Pending() override { return pending; }

    void Wrote() override
    {
        if (pending.size() >= HandOnSize)
            HandOn();
    }

    void Message(const std::string& where, const std::string& text) override
    {
        if (messages.size() < ShownMessages)
            messages.push_back(where + ": " + text);
        else
            ++moreMessages;
    }

private:
    static constexpr std::size_t HandOnSize = 1 << 18;
    static constexpr std::size_t ShownMessages = 100;

    static BatchRunOptions RunOptions(const val& options)
    {
        BatchRunOptions runOptions;
        runOptions.NartOption = options["nartOption"].as<bool>();
        runOptions.Format = options["report"].as<bool>() ? OutputFormat::Report : OutputFormat::Csv;
        runOptions.DecimalSeparator = FromPage(options["decimalSeparator"].as<std::string>());
        return runOptions;
    }

    void HandOn()
    {
        if (pending.empty())
            return;
        onOutput(val(emscripten::typed_memory_view(pending.size(),
                                                   reinterpret_cast<const unsigned char*>(pending.data()))));
        pending.clear();
    }

    // Runs a step of the run and hands on what it wrote: null, or the failure's message as
    // pelk-batch gives it (without its "pelk-batch: ").
    template <typename Step>
    val Guarded(Step step)
    {
        try {
            step();
            HandOn();
            return val::null();
        } catch (const BatchError& error) {
            return val(std::string(error.what()));
        } catch (const std::bad_alloc&) {
            return val(std::string(OutOfMemoryText));
        }
    }

    val onOutput;
    std::string pending;
    std::vector<std::string> messages;
    long moreMessages = 0;
    BatchRun run;
};

}  // namespace

EMSCRIPTEN_BINDINGS(pelk)
{
    emscripten::function("texts", &Texts);
    emscripten::function("controls", &Controls);
    emscripten::function("computeSteps", &ComputeSteps);
    emscripten::function("optionSteps", &OptionSteps);
    emscripten::function("clearDataSteps", &ClearDataSteps);
    emscripten::function("rowsAtStartSteps", &RowsAtStartSteps);
    emscripten::function("worksheetShownSteps", &WorksheetShownSteps);
    emscripten::function("notesMemoGrows", &NotesMemoGrows);
    emscripten::function("descriptionScrolls", &DescriptionScrolls);
    emscripten::function("printSelectionWarning", &PrintSelectionWarning);
    emscripten::function("cannotWriteFile", &CannotWriteFile);
    emscripten::function("appendedText", &AppendedText);
    emscripten::function("filterKey", &FilterKey);
    emscripten::function("filterTyped", &FilterTyped);
    emscripten::function("limitLength", &LimitLength);
    emscripten::function("previousDataBytes", &PreviousDataBytes);
    emscripten::function("windows1252Bytes", &Windows1252Bytes);
    emscripten::function("throughCodePage", &ThroughCodePage);
    emscripten::function("reportSeparator", &ReportSeparator);
    emscripten::function("resultColumns", &ResultColumns);
    emscripten::class_<PageBatch>("PageBatch")
        .constructor<const val&>()
        .function("feed", &PageBatch::feed)
        .function("finish", &PageBatch::finish)
        .function("rowsRead", &PageBatch::rowsRead)
        .function("summary", &PageBatch::summary);
}

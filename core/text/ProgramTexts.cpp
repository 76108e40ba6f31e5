// SPDX-License-Identifier: MIT
#include "core/text/ProgramTexts.h"

const std::string ProgramTitle =
    "PELK.EXE: Scaled scores, confidence limits, and premorbid vs obtained scores on the PELK";
const std::string DataFileName = "quorvale.txt";

const std::array<std::string, 8> InputCaptions = {
    "Raw score on the PELK:", "NART error score:", "Sample size of the normative sample:",
    "Individual's test score:", "Input 5", "Input 6 :", "Input 7 :", "Input 8 :",
};
const std::string CommentsCaption = "User's Notes:";

// "\x92" is the typographic apostrophe in Windows-1252.
const std::string DescriptionText =
    "This program implements the methods of a published paper on PELK scaled scores, confidence "
    "limits on estimated true scores, and NART estimates of premorbid PELK performance; method.md, "
    "the documentation that accompanies this program, sets out the methods in full. "
    "The program converts a raw score on the PELK to a scaled score and provides 95% confidence "
    "limits on the (estimated true) score.  It also estimates an individual\x92s premorbid "
    "performance on the PELK from NART scores and analyses the discrepancy between the estimated "
    "premorbid score and the PELK score obtained on testing.";

const std::string OptionsCaption = "Options...";
const std::array<std::string, 2> OptionCaptions = {
    "Calculate PELK scaled scores and confidence limits",
    "As above,  PLUS compare NART estimated premorbid scores with obtained scores",
};
const std::string ComputeCaption = "Compute";
const std::string ClearDataCaption = "Clear Data ";
const std::string ExitCaption = "Exit";
const std::string DescriptionAccessibleName = "Description";

const std::string ResultsInitialCaption = "Output";
// ResultsCaption is built from ProgramTitle while the program starts, and definitions in one file
// are initialized in the order they appear, so ProgramTitle must stay defined above this line or
// the caption would be built from an empty title.
const std::string ResultsCaption = "Results viewer: " + ProgramTitle;
const std::string SaveOutputCaption = "Save Output";
const std::string ClearResultsCaption = "Clear Results";
const std::string ReturnCaption = "Return to Worksheet";
const std::string PrinterMenuCaption = "Printer options...";
const std::string PrintAllCaption = "Print All";
const std::string PrintSelectionCaption = "Print Selection";
const std::string ResultsAccessibleName = "Results";

const std::string SaveDialogCaption = "Save As";
const std::string SaveDialogFilter = "*.txt";
const std::string ProposedSaveName = "results.txt";

const std::string PrintJobName = "PELK results";

const std::string WarningTitle = "Warning";
const std::string ErrorTitle = "Error";
const std::string ConfirmTitle = "Confirm";

const std::string ExitQuestion = "Exit from program?";
const std::string NoSelectionWarning = "You have not selected any text.";
const std::string TooManyStepsWarning = "Too many steps";

// Unlike the INPUT ERROR functions below, this warning has its breaks fixed as two CRs (INPUT
// ERROR, an empty line, then the sentence), so it takes no lineBreak and always has the warning
// box's layout.
const std::string NumericOnlyKeyWarning = "INPUT ERROR\r\rEnter numeric data only.";
const std::string MaximumLengthWarning = "Maximum length of input is 6 characters.";

// length is the whole text's size, not the part cut off: TextHead of a 100-character text gives
// its first 64 characters followed by "... (100 characters)".
std::string TruncatedTextNote(std::size_t length)
{
    return "... (" + std::to_string(length) + " characters)";
}

// With lineBreak "\r" and the first caption this gives "INPUT ERROR\r\r(  Raw score on the PELK:
// )\r\rData has not been entered in this field.", two blanks on each side of the caption.
std::string MissingValueMessage(const std::string& caption, const std::string& lineBreak)
{
    return "INPUT ERROR" + lineBreak + lineBreak + "(  " + caption + "  )" + lineBreak + lineBreak +
           "Data has not been entered in this field.";
}

// One break after INPUT ERROR and two before the sentence; with lineBreak " " and text "abc" it
// gives "INPUT ERROR (  NART error score:  abc  )  Enter numeric data only.", the text quoted
// exactly as passed.
std::string NonNumericMessage(const std::string& caption, const std::string& text,
                              const std::string& lineBreak)
{
    return "INPUT ERROR" + lineBreak + "(  " + caption + "  " + text + "  )" + lineBreak + lineBreak +
           "Enter numeric data only.";
}

// With value "50.500" and lineBreak "\r": "INPUT ERROR\r(  Raw score on the PELK:  50.500  )\rRaw
// PELK scores cannot be negative and cannot exceed 50 ", ending with the blank.
std::string RawScoreRangeMessage(const std::string& caption, const std::string& value,
                                 const std::string& lineBreak)
{
    return "INPUT ERROR" + lineBreak + "(  " + caption + "  " + value + "  )" + lineBreak +
           "Raw PELK scores cannot be negative and cannot exceed 50 ";
}

// The same layout as RawScoreRangeMessage; only the closing sentence differs.
std::string NartScoreRangeMessage(const std::string& caption, const std::string& value,
                                  const std::string& lineBreak)
{
    return "INPUT ERROR" + lineBreak + "(  " + caption + "  " + value + "  )" + lineBreak +
           "NART error scores cannot be negative and cannot exceed 50 ";
}

// Neither part is changed: with reason WriteProtectedReason it reads "Cannot write the file
// results.txt: it is write-protected".
std::string CannotWriteFileMessage(const std::string& path, const std::string& reason)
{
    return "Cannot write the file " + path + ": " + reason;
}

std::string TemporaryFileLeftMessage(const std::string& path, const std::string& temporaryPath,
                                     const std::string& reason)
{
    return "The file " + path + " was written, but its temporary file " + temporaryPath +
           " could not be removed: " + reason;
}

// These reasons start in lower case so that each reads on from the colon after the path in
// CannotWriteFileMessage.
const std::string NotOwnedReason = "it belongs to another user";
const std::string PermissionsNotLimitedReason = "its permissions cannot be limited to its owner";
const std::string DescriptorNotOpenReason = "it names a descriptor that is not open";
const std::string DescriptorNotWritableReason = "it names a descriptor that is not open for writing";
const std::string NotRegularReason = "it is not a regular file";
const std::string WriteProtectedReason = "it is write-protected";
const std::string FolderMissingReason = "the folder it names does not exist";
const std::string NoDataFolderReason = "the system names no folder for the program's data.";
const std::string OthersPipeReason =
    "it is a named pipe that belongs to another user, in a folder where everyone may make files; "
    "such a pipe is not written into";
const std::string OthersFileReason =
    "it belongs to another user and lies in a folder where everyone may make files; such a file is "
    "neither replaced nor written into";

// The conditional's result is a std::string because one branch is, so the literal after it can be
// joined with +; an empty link gives "it is a link that another user made...", a link L gives "the
// link L on the way to it is one that another user made...".
std::string PlantedLinkReason(const std::string& link)
{
    return (link.empty() ? "it is a link" : "the link " + link + " on the way to it is one") +
           std::string(" that another user made in a folder where everyone may make files; such a link "
                       "is not followed");
}

// Reasons nest: LeadsToReason("data/f.txt", NotRegularReason) gives "it leads to data/f.txt: it is
// not a regular file", and that whole text can itself be the reason of CannotWriteFileMessage.
std::string LeadsToReason(const std::string& target, const std::string& reason)
{
    return "it leads to " + target + ": " + reason;
}

std::string PermissionsNotKeptReason(const std::string& reason)
{
    return "a new file here cannot keep its permissions, and it cannot be written in place (" + reason + ")";
}

// An empty besideReason drops the middle clause: ("", "T", "R") gives "no temporary file can be
// made in T (R)", while ("B", "T", "R") gives "no temporary file can be made beside it (B) or in T
// (R)"; std::string() makes both branches of the conditional strings.
std::string NoTemporaryFileReason(const std::string& besideReason, const std::string& folder,
                                  const std::string& reason)
{
    return "no temporary file can be made " +
           (!besideReason.empty() ? "beside it (" + besideReason + ") or " : std::string()) + "in " + folder +
           " (" + reason + ")";
}

std::string StagingFileFullReason(const std::string& folder, const std::string& reason)
{
    return "the output waits in a temporary file in " + folder +
           " until it is complete, and that file cannot take it (" + reason + ")";
}

// The note starts with ", " because it is appended to a reason, not used alone: 64 gives ", nor
// can the 64 MB that may wait in memory".
std::string MemoryCannotHoldNote(std::size_t megabytes)
{
    return ", nor can the " + std::to_string(megabytes) + " MB that may wait in memory";
}

std::string OutputLargerThanMemoryNote(std::size_t megabytes)
{
    return ", and the output is larger than the " + std::to_string(megabytes) + " MB that may wait in memory";
}

// Like the memory notes, these start with "; " so they can follow a complete reason.
const std::string FileUnchangedNote = "; the file is unchanged";
const std::string FileMayBeIncompleteNote = "; the file was being overwritten and may now be incomplete";

std::string TemporaryFileNotRemovedReason(const std::string& temporaryPath, const std::string& reason)
{
    return "the temporary file " + temporaryPath + " could not be removed: " + reason;
}

std::string FolderNotCreatedReason(const std::string& folder, const std::string& reason)
{
    return "the folder " + folder + " cannot be created (" + reason + ")";
}

// Set before the program runs, so that a signal handler finds them whenever it comes.
constinit const std::string_view SignalCleanupFailedBefore = "The temporary file ";
// A string_view of a literal holds only a pointer and a length, so reading either view runs no
// code and allocates nothing, unlike the std::string texts above.
constinit const std::string_view SignalCleanupFailedAfter = " could not be removed.\n";

// SPDX-License-Identifier: MIT
#pragma once

// The program's fixed texts: its title, the data file's name, the worksheet's captions and
// description, every question and warning the windows and pelk-batch show, and the file
// writer's messages. Windows-1252 byte strings. The controls that show the captions are listed
// in core/text/WindowControls.h.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

extern const std::string ProgramTitle;
extern const std::string DataFileName;

// The captions of the worksheet's eight input rows.
extern const std::array<std::string, 8> InputCaptions;
extern const std::string CommentsCaption;  // "User's Notes:"
// The worksheet's description paragraph (Windows-1252; 585 characters).
extern const std::string DescriptionText;

// The worksheet's other captions.
extern const std::string OptionsCaption;                 // the options group: "Options..."
extern const std::array<std::string, 2> OptionCaptions;  // RadioButton1, RadioButton2
extern const std::string ComputeCaption;
extern const std::string ClearDataCaption;               // "Clear Data ", with its trailing blank
extern const std::string ExitCaption;                    // both windows' Exit buttons
extern const std::string DescriptionAccessibleName;      // the description has no caption of its own

// The results window's captions.
extern const std::string ResultsInitialCaption;          // "Output", until the first report
extern const std::string ResultsCaption;                 // "Results viewer: " and ProgramTitle, from the first report on
extern const std::string SaveOutputCaption;
extern const std::string ClearResultsCaption;
extern const std::string ReturnCaption;                  // "Return to Worksheet"
extern const std::string PrinterMenuCaption;             // "Printer options..."
extern const std::string PrintAllCaption;
extern const std::string PrintSelectionCaption;
extern const std::string ResultsAccessibleName;          // the results text has no caption of its own

// The save dialog of Save Output.
extern const std::string SaveDialogCaption;              // "Save As"
extern const std::string SaveDialogFilter;               // "*.txt"
extern const std::string ProposedSaveName;               // "results.txt", until a name is chosen

extern const std::string PrintJobName;                   // the print job's name in the printer's queue

// The titles of the message boxes.
extern const std::string WarningTitle;
extern const std::string ErrorTitle;
extern const std::string ConfirmTitle;

extern const std::string ExitQuestion;          // "Exit from program?", asked by both windows
extern const std::string NoSelectionWarning;    // "You have not selected any text."
extern const std::string TooManyStepsWarning;   // the integration ran all its stages

// The keystroke filter's and the length limit's warnings.
extern const std::string NumericOnlyKeyWarning;  // "INPUT ERROR\r\rEnter numeric data only."
extern const std::string MaximumLengthWarning;   // "Maximum length of input is 6 characters."

// What follows the head of a text too long to quote whole: "... (N characters)", N its
// length.
std::string TruncatedTextNote(std::size_t length);

// The INPUT ERROR messages of a refused field, their lines joined by lineBreak: a CR in a
// warning box, a blank in pelk-batch's one-line note. caption is the field label's caption.
// The differences between them are part of the texts: the missing-value message has an
// empty line after INPUT ERROR and no blanks before its closing bracket; the range messages
// have one break before their last sentence, the reader's two; both range sentences end
// with a blank.
std::string MissingValueMessage(const std::string& caption, const std::string& lineBreak);
std::string NonNumericMessage(const std::string& caption, const std::string& text,
                              const std::string& lineBreak);
// value: the value read in fixed notation with three decimals ("50.500").
std::string RawScoreRangeMessage(const std::string& caption, const std::string& value,
                                 const std::string& lineBreak);
std::string NartScoreRangeMessage(const std::string& caption, const std::string& value,
                                  const std::string& lineBreak);

// The file writer's messages. A file that cannot be written is "Cannot write the file PATH:
// REASON", the path as the user gave it; the reasons are composed from the texts below and
// the system's own (reason, below, is either).
std::string CannotWriteFileMessage(const std::string& path, const std::string& reason);
// The file was written, but its temporary file could not be removed.
std::string TemporaryFileLeftMessage(const std::string& path, const std::string& temporaryPath,
                                     const std::string& reason);

// The writer's own reasons to refuse a file.
extern const std::string NotOwnedReason;               // "it belongs to another user"
extern const std::string PermissionsNotLimitedReason;  // its permissions cannot be limited to its owner
extern const std::string DescriptorNotOpenReason;      // the path names a descriptor that is not open
extern const std::string DescriptorNotWritableReason;  // ... one that is not open for writing
extern const std::string NotRegularReason;             // "it is not a regular file"
extern const std::string WriteProtectedReason;         // "it is write-protected"
extern const std::string FolderMissingReason;          // the path ends in a slash, and no such folder
extern const std::string NoDataFolderReason;           // the system names no folder for the program's data
extern const std::string OthersPipeReason;             // another user's named pipe in a shared folder
extern const std::string OthersFileReason;             // another user's file in a shared folder
// Another user's link in a shared folder, not followed: the path itself (link empty) or the
// link on the way to the file.
std::string PlantedLinkReason(const std::string& link);
// The path leads, through the user's own links, to what is refused for the reason.
std::string LeadsToReason(const std::string& target, const std::string& reason);
// A new file cannot get the old one's permissions, and the old one cannot be written in place.
std::string PermissionsNotKeptReason(const std::string& reason);
// Nowhere for the output to wait until it is complete: not beside the file (besideReason; ""
// where no file was tried there) and not in the temporary folder.
std::string NoTemporaryFileReason(const std::string& besideReason, const std::string& folder,
                                  const std::string& reason);
// The temporary file in the temporary folder, where the output waits, stopped taking it.
std::string StagingFileFullReason(const std::string& folder, const std::string& reason);
// After a reason why the output would wait in memory: memory cannot hold it either (the
// limit in MB).
std::string MemoryCannotHoldNote(std::size_t megabytes);
std::string OutputLargerThanMemoryNote(std::size_t megabytes);
extern const std::string FileUnchangedNote;        // "; the file is unchanged"
extern const std::string FileMayBeIncompleteNote;  // a copy into the old file failed half-way
// The temporary file stays (its folder stopped taking changes).
std::string TemporaryFileNotRemovedReason(const std::string& temporaryPath, const std::string& reason);
std::string FolderNotCreatedReason(const std::string& folder, const std::string& reason);
// What a signal's cleanup writes to standard error, before and after the temporary file's
// path, where it could not remove that file. Plain bytes, which a signal handler may read.
extern const std::string_view SignalCleanupFailedBefore;  // "The temporary file "
extern const std::string_view SignalCleanupFailedAfter;   // " could not be removed.\n"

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
const std::string ResultsCaptionPrefix = "Results viewer: ";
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

const std::string NumericOnlyKeyWarning = "INPUT ERROR\r\rEnter numeric data only.";
const std::string MaximumLengthWarning = "Maximum length of input is 6 characters.";

std::string TruncatedTextNote(std::size_t length)
{
    return "... (" + std::to_string(length) + " characters)";
}

std::string MissingValueMessage(const std::string& caption, const std::string& lineBreak)
{
    return "INPUT ERROR" + lineBreak + lineBreak + "(  " + caption + "  )" + lineBreak + lineBreak +
           "Data has not been entered in this field.";
}

std::string NonNumericMessage(const std::string& caption, const std::string& text,
                              const std::string& lineBreak)
{
    return "INPUT ERROR" + lineBreak + "(  " + caption + "  " + text + "  )" + lineBreak + lineBreak +
           "Enter numeric data only.";
}

std::string RawScoreRangeMessage(const std::string& caption, const std::string& value,
                                 const std::string& lineBreak)
{
    return "INPUT ERROR" + lineBreak + "(  " + caption + "  " + value + "  )" + lineBreak +
           "Raw PELK scores cannot be negative and cannot exceed 50 ";
}

std::string NartScoreRangeMessage(const std::string& caption, const std::string& value,
                                  const std::string& lineBreak)
{
    return "INPUT ERROR" + lineBreak + "(  " + caption + "  " + value + "  )" + lineBreak +
           "NART error scores cannot be negative and cannot exceed 50 ";
}

#pragma once

// Routines shared by both windows: the field reader, the range checks, number
// formatting, the input line of a report, the keystroke filter, the length limit and
// the program folder rule. All texts are Windows-1252 byte strings.

#include <array>
#include <optional>
#include <string>

#include "Extended.h"

extern const std::string ProgramTitle;
extern const std::string DataFileName;

// The captions of the worksheet's eight input rows.
extern const std::array<std::string, 8> InputCaptions;
extern const std::string CommentsCaption;  // "User's Notes:"
// The worksheet's description paragraph (Windows-1252; 585 characters).
extern const std::string DescriptionText;

// Fixed-notation number, as printf's "%W.Df" would give it, with the given decimal
// separator in place of the point. Independent of the C locale.
std::string FormatFixed(Extended value, int width, int decimals,
                        const std::string& decimalSeparator = ".");

// 1 multiplied by base, exponent times (1 when exponent <= 0), each product rounded to a double.
double RaiseInt(double base, int exponent);

struct FieldReading {
    double Value = 0.0;
    bool FieldError = false;
    std::string Warning;  // the warning box's text when FieldError is set, else empty
};

// Reads a field's text digit by digit; the point is the only decimal separator.
FieldReading ReadNumericField(const std::string& text, const std::string& caption);

struct RangeCheck {
    bool Passed = true;
    std::string Warning;  // the warning box's text when !Passed
};

RangeCheck CheckRawScoreRange(const std::string& caption, double value,
                              const std::string& decimalSeparator = ".");
RangeCheck CheckNartScoreRange(const std::string& caption, double value,
                               const std::string& decimalSeparator = ".");

// The line of a report that echoes one input: label up to its last colon, "= ", text.
std::string FormatInputLine(const std::string& label, const std::string& text);

extern const std::string ExitQuestion;          // "Exit from program?", asked by both windows
extern const std::string NoSelectionWarning;    // "You have not selected any text."
extern const std::string NumericOnlyKeyWarning;   // "INPUT ERROR\r\rEnter numeric data only."
extern const std::string MaximumLengthWarning;    // "Maximum length of input is 6 characters."
constexpr std::size_t MaximumInputLength = 6;

struct KeyFilterResult {
    char Character = 0;  // the character to let through, or 0 to drop the keystroke
    std::optional<std::string> Warning;  // set (with a beep) when the character is refused
};

// Admits Backspace, Tab, Enter, '-', '.', and the digits; refuses every other character.
KeyFilterResult FilterNumericKey(char typed);

struct LengthLimitResult {
    std::string Text;
    std::optional<std::string> Warning;  // set (with a beep) when the text was cut
};

// Cuts a text longer than six characters to its first six, with a warning.
LengthLimitResult LimitInputLength(const std::string& text);

// The folder of a Windows-style executable path: the text before the last backslash
// that precedes the first ".exe" (any case); empty when there is none.
std::string GetProgramFolder(const std::string& executablePath);

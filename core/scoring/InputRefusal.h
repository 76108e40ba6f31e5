// SPDX-License-Identifier: MIT
#pragma once

// A refused input field: which field, why, and what it held. The field reader, the range
// checks and the Compute road all give this one type, and the message is composed from it
// where it is shown: RefusalBoxText for a warning box, RefusalNote (core/csv) for
// pelk-batch's note.

#include <string>

enum class RefusalKind {
    Empty,                // nothing entered
    NonNumeric,           // a character a number is not written with
    RawScoreOutOfRange,   // the raw score's value lies outside 0 to 50
    NartScoreOutOfRange,  // the NART error score's value lies outside 0 to 50
};

struct InputRefusal {
    int Row = 0;  // the refused field's row, counted from 0 (the raw score), whose caption is quoted
    RefusalKind Kind = RefusalKind::Empty;
    std::string FieldText;  // the field's text as it held it (Windows-1252)
    double Value = 0.0;     // the value read, for the two range kinds
};

// The refusal's message with its lines joined by lineBreak, quoting shownText as the
// field's text and the value read with decimalSeparator.
std::string RefusalMessage(const InputRefusal& refusal, const std::string& shownText,
                           const std::string& decimalSeparator, const std::string& lineBreak);

// The warning box's text: CR between lines, the field's text as it was typed.
std::string RefusalBoxText(const InputRefusal& refusal, const std::string& decimalSeparator = ".");

// SPDX-License-Identifier: MIT
#pragma once

// The typing rules of the input fields: which typed characters a field lets through and how
// long its text may grow, with the warnings they give. The worksheet applies them to its
// widgets in ui/InputFieldFilter.

#include <cstddef>
#include <optional>
#include <string>

constexpr std::size_t MaximumInputLength = 6;

struct KeyFilterResult {
    char Character = 0;  // the character to let through, or 0 to drop the keystroke
    std::optional<std::string> Warning;  // set (with a beep) when the character is refused
};

// Admits Backspace, Tab, Enter, '-', '.', and the digits; refuses every other character.
KeyFilterResult FilterNumericKey(char typed);

struct TypedTextResult {
    std::string Kept;  // the characters let through, in their order
    std::optional<std::string> Warning;  // the first refused character's warning (one beep)
};

// A text typed at once (an input method's commit, an on-screen keyboard's word), judged as
// if each character were typed alone: the accepted ones go in, and however many are refused
// the user is warned once.
TypedTextResult FilterTypedText(const std::string& typed);

struct LengthLimitResult {
    std::string Text;
    std::optional<std::string> Warning;  // set (with a beep) when the text was cut
};

// Cuts a text longer than six characters to its first six, with a warning.
LengthLimitResult LimitInputLength(const std::string& text);

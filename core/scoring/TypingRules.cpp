// SPDX-License-Identifier: MIT
#include "core/scoring/TypingRules.h"

#include <utility>

#include "core/text/ProgramTexts.h"

KeyFilterResult FilterNumericKey(char typed)
{
    const unsigned char code = static_cast<unsigned char>(typed);
    KeyFilterResult result;
    // Admitted codes: Backspace, Tab, Enter (CR), '-', '.', and '0' to '9'.
    if (code == 8 || code == 9 || code == 13 || code == 45 || code == 46 || (code >= 48 && code <= 57)) {
        result.Character = typed;
        return result;
    }
    // A zero Character tells the caller to drop the keystroke.
    result.Character = 0;
    result.Warning = NumericOnlyKeyWarning;
    return result;
}

TypedTextResult FilterTypedText(const std::string& typed)
{
    TypedTextResult result;
    for (const char character : typed) {
        KeyFilterResult verdict = FilterNumericKey(character);
        // Refused characters are skipped, and only the first one's warning is kept, so a text with
        // several refused characters gives one warning.
        if (!verdict.Warning)
            result.Kept += character;
        else if (!result.Warning)
            result.Warning = std::move(verdict.Warning);
    }
    return result;
}

LengthLimitResult LimitInputLength(const std::string& text)
{
    LengthLimitResult result;
    // An empty text gives an empty Text and no warning.
    if (text.empty())
        return result;
    // At most MaximumInputLength (6) characters are kept: "1234567" becomes "123456".
    result.Text = text.substr(0, MaximumInputLength);
    result.Warning = MaximumLengthWarning;
    return result;
}

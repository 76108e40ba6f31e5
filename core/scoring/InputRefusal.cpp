// SPDX-License-Identifier: MIT
#include "core/scoring/InputRefusal.h"

#include "core/scoring/NumberFormat.h"
#include "core/text/ProgramTexts.h"

// The caption is looked up in InputCaptions by the refusal's Row, so Row must index a caption
// there; then Kind picks the message, and only the two range kinds use refusal.Value.
std::string RefusalMessage(const InputRefusal& refusal, const std::string& shownText,
                           const std::string& decimalSeparator, const std::string& lineBreak)
{
    const std::string& caption = InputCaptions.at(static_cast<std::size_t>(refusal.Row));
    switch (refusal.Kind) {
    case RefusalKind::Empty:
        return MissingValueMessage(caption, lineBreak);
    case RefusalKind::NonNumeric:
        return NonNumericMessage(caption, shownText, lineBreak);
    case RefusalKind::RawScoreOutOfRange:
        // The value read is printed with three decimals and at least three characters, so 51.5
        // with a "," separator is quoted as "51,500".
        return RawScoreRangeMessage(caption, FormatFixed(refusal.Value, 3, 3, decimalSeparator), lineBreak);
    case RefusalKind::NartScoreOutOfRange:
        return NartScoreRangeMessage(caption, FormatFixed(refusal.Value, 3, 3, decimalSeparator), lineBreak);
    }
    // Reached only by a Kind outside the four enumerators, which gives an empty message.
    return {};
}

std::string RefusalBoxText(const InputRefusal& refusal, const std::string& decimalSeparator)
{
    // The box quotes the field's own stored text and separates lines with a bare CR.
    return RefusalMessage(refusal, refusal.FieldText, decimalSeparator, "\r");
}

// SPDX-License-Identifier: MIT
// pelk-batch's note for a refused cell: the box's message on one line, the cell's control
// bytes escaped, the value read with the point whatever separator the report takes.

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "core/csv/BatchCsv.h"
#include "tests/util/CaseNames.h"

namespace {

// One refused input: the raw score cell, the NART score cell, and the exact note expected for it.
struct NoteCase {
    std::string raw;
    std::string nart;
    std::string note;
};

// Prints only the two cells, so a failing case is named by its input rather than by the long
// expected note.
void PrintTo(const NoteCase& c, std::ostream* os) { *os << Quoted(c.raw) << ' ' << Quoted(c.nart); }

class RefusalNoteTest : public testing::TestWithParam<NoteCase> {};

TEST_P(RefusalNoteTest, IsTheBoxMessageOnOneLine)
{
    const NoteCase& c = GetParam();
    // The same note is expected under both report separators: a rejected number keeps the point
    // and three decimals, so "50.5" reads "50.500" either way.
    for (const char* reportSeparator : {".", ","}) {
        const WorksheetOutcome outcome = ScoreCells(c.raw, c.nart, true, std::string(reportSeparator));
        const auto* refusal = std::get_if<InputRefusal>(&outcome);
        // Stops this separator's check when the outcome is not a refusal, so the note is never
        // read from a missing one.
        ASSERT_NE(refusal, nullptr) << reportSeparator;
        EXPECT_EQ(RefusalNote(*refusal), c.note) << reportSeparator;
    }
}

// Control bytes appear as \xHH with the backslash doubled, while UTF-8 bytes such as the euro sign
// pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RefusalNoteTest,
    testing::Values(
        NoteCase{"", "20", "INPUT ERROR  (  Raw score on the PELK:  )  Data has not been entered in this field."},
        NoteCase{"4x", "20", "INPUT ERROR (  Raw score on the PELK:  4x  )  Enter numeric data only."},
        NoteCase{"2\r\n5", "20", "INPUT ERROR (  Raw score on the PELK:  2\\x0D\\x0A5  )  Enter numeric data only."},
        NoteCase{std::string("\0\t\x7f\\", 4), "20",
                 "INPUT ERROR (  Raw score on the PELK:  \\x00\\x09\\x7F\\\\  )  Enter numeric data only."},
        NoteCase{"\xe2\x82\xac" "5", "20", "INPUT ERROR (  Raw score on the PELK:  \xe2\x82\xac" "5  )  Enter numeric data only."},
        NoteCase{"50.5", "20",
                 "INPUT ERROR (  Raw score on the PELK:  50.500  ) Raw PELK scores cannot be negative and cannot exceed 50 "},
        NoteCase{"25", "-3.5",
                 "INPUT ERROR (  NART error score:  -3.500  ) NART error scores cannot be negative and cannot exceed 50 "}));

}  // namespace

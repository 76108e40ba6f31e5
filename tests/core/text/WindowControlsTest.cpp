// SPDX-License-Identifier: MIT
// The list of a window's controls by their place is the whole table: the page's check and
// the window tests go by it, so a control missing from it would go unchecked.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/text/WindowControls.h"

namespace {

template <typename Table>
void ExpectEveryControlOnce(const Table& table)
{
    const auto controls = ControlsOf(table);
    ASSERT_FALSE(controls.empty());
    EXPECT_EQ(controls.front().Control, &table.Window);
    std::set<const WindowControl*> seen;
    std::set<std::string> names;
    const auto* first = reinterpret_cast<const WindowControl*>(&table);
    for (const ControlInTable& entry : controls) {
        EXPECT_GE(entry.Control, first) << entry.Role;
        EXPECT_LT(entry.Control, first + sizeof(Table) / sizeof(WindowControl)) << entry.Role;
        EXPECT_TRUE(seen.insert(entry.Control).second) << entry.Role;
        EXPECT_TRUE(names.insert(entry.Control->Name).second) << entry.Control->Name;
    }
    // The table holds nothing but controls, so this many distinct ones are all of them.
    EXPECT_EQ(controls.size(), sizeof(Table) / sizeof(WindowControl));
}

TEST(ControlsOf, ListsEveryControlOfTheWorksheetOnce)
{
    ExpectEveryControlOnce(WorksheetControls);
    const auto controls = ControlsOf(WorksheetControls);
    int inputs = 0;
    for (const ControlInTable& entry : controls) {
        if (std::string(entry.Role) == "Inputs") {
            EXPECT_EQ(entry.Index, inputs);
            EXPECT_EQ(entry.Control, &WorksheetControls.Inputs[static_cast<std::size_t>(inputs)]);
            ++inputs;
        }
    }
    EXPECT_EQ(inputs, 8);
}

TEST(ControlsOf, ListsEveryControlOfTheResultsWindowOnce)
{
    ExpectEveryControlOnce(ResultsControls);
}

}  // namespace

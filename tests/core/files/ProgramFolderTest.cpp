// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "core/files/ProgramFolder.h"
#include "tests/util/CaseNames.h"

namespace {

struct FolderCase {
    std::string path;
    std::string folder;
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << Quoted(c.path); }

class ProgramFolder : public testing::TestWithParam<FolderCase> {};

TEST_P(ProgramFolder, EndsBeforeTheFirstExe)
{
    EXPECT_EQ(GetProgramFolder(GetParam().path), GetParam().folder) << GetParam().path;
}

// The folder ends at the backslash before the first ".exe", matched in any case and anywhere in
// the text. "Tools.Exe" and "My.Executables" both cut the result back to "D:". With no ".exe", or
// with no backslash before it, the result is empty.
INSTANTIATE_TEST_SUITE_P(
    Paths, ProgramFolder,
    testing::Values(FolderCase{"C:\\Tests\\pelk.exe", "C:\\Tests"},
                    FolderCase{"C:\\pelk.exe", "C:"},
                    FolderCase{"C:\\A\\B\\PELK.EXE", "C:\\A\\B"},
                    FolderCase{"D:\\Tools.Exe\\pelk.exe", "D:"},
                    FolderCase{"D:\\My.Executables\\pelk.exe", "D:"},
                    FolderCase{"C:\\Tests\\pelk", ""},
                    FolderCase{"pelk.exe", ""},
                    FolderCase{"C:\\Tests\\pelk.ex", ""},
                    FolderCase{"", ""}));

}  // namespace

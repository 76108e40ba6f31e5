// SPDX-License-Identifier: MIT
#include "core/files/ProgramFolder.h"

#include "core/text/AsciiCase.h"

std::string GetProgramFolder(const std::string& executablePath)
{
    // Holds the latest backslash before the current index; the loop returns at the first ".exe",
    // so backslashes after it never count.
    std::size_t lastBackslash = std::string::npos;
    for (std::size_t i = 0; i < executablePath.size(); ++i) {
        if (i + 4 <= executablePath.size() && executablePath[i] == '.' &&
            LowerAscii(executablePath[i + 1]) == 'e' && LowerAscii(executablePath[i + 2]) == 'x' &&
            LowerAscii(executablePath[i + 3]) == 'e') {
            // A ".exe" with no backslash before it, as in pelk.exe, gives the empty folder.
            if (lastBackslash == std::string::npos)
                return std::string();
            // For C:\Apps\Pelk.EXE\x the match is the first ".EXE" and the result is C:\Apps,
            // without its backslash.
            return executablePath.substr(0, lastBackslash);
        }
        if (executablePath[i] == '\\')
            lastBackslash = i;
    }
    return std::string();
}

/*
 * Cuts a Windows-style executable path to its folder. Scanning left to right, the first ".exe" in
 * any case stops the scan, and the text before the last backslash seen so far is returned, so
 * C:\Tools\PELK.EXE gives C:\Tools.
 */
#include "core/ProgramFolder.h"

std::string GetProgramFolder(const std::string& executablePath)
{
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    std::size_t lastBackslash = std::string::npos;
    for (std::size_t i = 0; i < executablePath.size(); ++i) {
        if (i + 4 <= executablePath.size() && executablePath[i] == '.' &&
            lower(executablePath[i + 1]) == 'e' && lower(executablePath[i + 2]) == 'x' &&
            lower(executablePath[i + 3]) == 'e') {
            if (lastBackslash == std::string::npos)
                return std::string();
            return executablePath.substr(0, lastBackslash);
        }
        if (executablePath[i] == '\\')
            lastBackslash = i;
    }
    return std::string();
}

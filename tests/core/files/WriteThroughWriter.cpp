// SPDX-License-Identifier: MIT
// Writes "new content\n" as the whole content of PATH through the file writer, for the tests
// that watch its system calls from outside (RecordFileCalls preloaded).
//
//   write_through_writer PATH private|document|stream

#include <cstdio>
#include <cstring>
#include <exception>

#include "core/files/FileWriter.h"

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    FileTarget target = FileTarget::Stream;
    if (std::strcmp(argv[2], "private") == 0)
        target = FileTarget::Private;
    else if (std::strcmp(argv[2], "document") == 0)
        target = FileTarget::Document;
    else if (std::strcmp(argv[2], "stream") != 0)
        return 2;
    try {
        WriteWholeFile(argv[1], "new content\n", target);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

// SPDX-License-Identifier: MIT
// The previous-data number reader: any bytes either give numbers or the file error, never
// anything else; and a double written in its shortest form reads back to the same bits.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/files/IoError.h"
#include "core/files/PreviousData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 9 && data[0] == 'D') {
        double value;
        std::memcpy(&value, data + 1, sizeof value);
        char text[64];
        const auto written = std::to_chars(text, text + sizeof text, value);
        if (written.ec != std::errc())
            std::abort();
        const std::string token(text, written.ptr);
        RealNumberReader reader(" \r\n" + token + " ", "quorvale.txt");
        double read = 0.0;
        try {
            read = reader.ReadReal();
        } catch (const IoError&) {
            if (std::isfinite(value))
                std::abort();  // a finite double's own text was refused
            return 0;
        }
        if (!std::isfinite(value) || std::memcmp(&read, &value, sizeof value) != 0)
            std::abort();
        if (reader.ReadReal() != 0.0)  // the end reads as 0
            std::abort();
        return 0;
    }

    RealNumberReader reader(std::string(reinterpret_cast<const char*>(data), size), "quorvale.txt");
    // Every call consumes at least one byte or reaches the end, where 0 comes back for good.
    for (std::size_t calls = 0; calls <= size + 1; ++calls) {
        try {
            reader.ReadReal();
        } catch (const IoError&) {
        }
    }
    return 0;
}

// SPDX-License-Identifier: MIT
// The UTF-8 and Windows-1252 conversions against independent ones: utfcpp finds the
// well-formed sequences (each byte outside them is one '?'), and the C library's iconv
// knows the code page. Windows-1252 text goes to well-formed UTF-8 and back unchanged,
// except the five bytes the code page leaves undefined, which come back as '?'.

#include <cstdint>
#include <cstdlib>
#include <string>

#include <iconv.h>
#include <utf8.h>

#include "core/text/Windows1252.h"

namespace {

bool Undefined(unsigned char byte)
{
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

// The Windows-1252 byte of a code point, '?' when the code page has none.
char ToCodePage(std::uint32_t codePoint)
{
    static const iconv_t converter = iconv_open("WINDOWS-1252", "UTF-32LE");
    char in[4] = {static_cast<char>(codePoint), static_cast<char>(codePoint >> 8),
                  static_cast<char>(codePoint >> 16), static_cast<char>(codePoint >> 24)};
    char out[4];
    char* inPointer = in;
    char* outPointer = out;
    std::size_t inLeft = sizeof in;
    std::size_t outLeft = sizeof out;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) == static_cast<std::size_t>(-1) ||
        outPointer != out + 1 || Undefined(static_cast<unsigned char>(out[0])))
        return '?';
    return out[0];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    std::string expected;
    auto position = bytes.begin();
    while (position != bytes.end()) {
        const auto invalid = utf8::find_invalid(position, bytes.end());
        while (position != invalid)
            expected += ToCodePage(utf8::next(position, invalid));
        if (invalid != bytes.end()) {
            expected += '?';
            position = invalid + 1;
        }
    }
    if (Utf8ToWindows1252(bytes) != expected)
        std::abort();

    const std::string utf8 = Windows1252ToUtf8(bytes);
    if (!utf8::is_valid(utf8.begin(), utf8.end()))
        std::abort();
    std::string back = bytes;
    for (char& byte : back) {
        if (Undefined(static_cast<unsigned char>(byte)))
            byte = '?';
    }
    if (Utf8ToWindows1252(utf8) != back)
        std::abort();
    return 0;
}

// SPDX-License-Identifier: MIT
// Writes core/arithmetic/ExponentialTable.inc, the exponential's constants, to standard
// output: every value is worked out with MPFR at 1,200 bits and rounded once to the nearest
// integer at the scale given. A test runs this program and compares its output with the
// committed file byte for byte.
//
//   MakeExponentialTable > core/arithmetic/ExponentialTable.inc

#include <mpfr.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr mpfr_prec_t WorkingPrecision = 1200;
constexpr int SlowPathWords = 17;  // the slow path's largest precision, in 64-bit words

// The nonnegative integer value (scaled beforehand) as words of 64 bits, most significant
// first, after rounding it to nearest.
std::vector<std::uint64_t> RoundedWords(mpfr_t value, int words)
{
    mpfr_t rest, word;
    mpfr_init2(rest, WorkingPrecision);
    mpfr_init2(word, WorkingPrecision);
    mpfr_rint(rest, value, MPFR_RNDN);
    std::vector<std::uint64_t> result(static_cast<std::size_t>(words));
    for (int i = words - 1; i >= 0; --i) {
        // The lowest 64 bits: rest - 2^64 floor(rest / 2^64), in two 32-bit halves.
        std::uint64_t halves[2];
        for (std::uint64_t& half : halves) {
            mpfr_div_2ui(word, rest, 32, MPFR_RNDN);
            mpfr_floor(word, word);
            mpfr_mul_2ui(word, word, 32, MPFR_RNDN);
            mpfr_sub(word, rest, word, MPFR_RNDN);
            half = mpfr_get_ui(word, MPFR_RNDN);
            mpfr_sub(rest, rest, word, MPFR_RNDN);
            mpfr_div_2ui(rest, rest, 32, MPFR_RNDN);
        }
        result[static_cast<std::size_t>(i)] = (halves[1] << 32) | halves[0];
    }
    if (!mpfr_zero_p(rest))
        std::fprintf(stderr, "value does not fit in %d words\n", words);
    mpfr_clear(rest);
    mpfr_clear(word);
    return result;
}

void PrintWord(std::uint64_t word) { std::printf("0x%016llXULL", static_cast<unsigned long long>(word)); }

}  // namespace

int main()
{
    mpfr_t value;
    mpfr_init2(value, WorkingPrecision);

    std::printf("// SPDX-License-Identifier: MIT\n");
    std::printf("// Written by core/arithmetic/tools/MakeExponentialTable.cpp (MPFR, rounded once to nearest);\n");
    std::printf("// a test regenerates it and compares byte for byte. Do not edit.\n\n");

    std::printf("// 2^(j/256) for j = 0..255 at 128 bits: {high, low} of 2^(127 + j/256).\n");
    std::printf("constexpr Word128 PowersOfTwo[256] = {\n");
    for (unsigned j = 0; j < 256; ++j) {
        mpfr_set_ui(value, j, MPFR_RNDN);
        mpfr_div_ui(value, value, 256, MPFR_RNDN);
        mpfr_exp2(value, value, MPFR_RNDN);
        mpfr_mul_2ui(value, value, 127, MPFR_RNDN);
        const std::vector<std::uint64_t> words = RoundedWords(value, 2);
        std::printf("    {");
        PrintWord(words[0]);
        std::printf(", ");
        PrintWord(words[1]);
        std::printf("},\n");
    }
    std::printf("};\n\n");

    mpfr_const_log2(value, MPFR_RNDN);
    mpfr_mul_2ui(value, value, 128, MPFR_RNDN);
    std::vector<std::uint64_t> words = RoundedWords(value, 2);
    std::printf("// ln 2 * 2^128: the fast path's reduction by multiples of ln2/256.\n");
    std::printf("constexpr Word128 LnTwoScaled = {");
    PrintWord(words[0]);
    std::printf(", ");
    PrintWord(words[1]);
    std::printf("};\n\n");

    mpfr_const_log2(value, MPFR_RNDN);
    mpfr_mul_2ui(value, value, 64 * SlowPathWords, MPFR_RNDN);
    words = RoundedWords(value, SlowPathWords);
    std::printf("// ln 2 * 2^%d, most significant word first: the slow path's ln 2 at every precision.\n",
                64 * SlowPathWords);
    std::printf("constexpr std::uint64_t LnTwoWords[%d] = {\n", SlowPathWords);
    for (std::uint64_t word : words) {
        std::printf("    ");
        PrintWord(word);
        std::printf(",\n");
    }
    std::printf("};\n");
    mpfr_clear(value);
    return 0;
}

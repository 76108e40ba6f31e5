// SPDX-License-Identifier: MIT
// Writes the input list of the golden table to standard output. The list is committed;
// this is how it was made (see tests/golden/README.md). It runs the core to find the
// raw scores where the integration's stage count changes and the inputs whose premorbid
// estimate equals the raw score exactly, so it is run once, not by the tests.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/scoring/FieldReader.h"
#include "core/scoring/ScoreConversion.h"

namespace {

// Fixed so every run writes the same random rows. RandomPoints also prints it in that family's
// comment, so the committed list names its own seed.
constexpr std::uint64_t RandomSeed = 0x5045'4c4b'2026'1215;
constexpr int RandomRows = 1500;

// Comment and Row append here, and main writes the whole text at once at the end, so nothing
// reaches standard output until every family has run.
std::string rows;

void Comment(const std::string& text) { rows += "# " + text + "\n"; }

// Plain rows get an empty nart text, which gives "plain,RAW," with an empty third cell.
// ReadGoldenInputs needs that cell, since it asks for exactly three cells per row.
void Row(bool nartOption, const std::string& raw, const std::string& nart)
{
    rows += (nartOption ? "nart," : "plain,") + raw + "," + nart + "\n";
}

// n / 10^decimals written with exactly that many decimals.
std::string Decimal(long n, int decimals)
{
    std::string digits = std::to_string(n);
    if (decimals == 0)
        return digits;
    // Pads with leading zeros so at least one digit stays before the point. For example,
    // Decimal(5, 3) becomes "0005" here, then "0.005".
    if (digits.size() <= static_cast<std::size_t>(decimals))
        digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
    return digits;
}

// n thousandths without trailing zeros.
std::string Thousandths(long n)
{
    int decimals = 3;
    // Strips one zero and one decimal at a time. For example, 24150 becomes "24.15", 25000 becomes
    // "25", and 0 becomes "0".
    while (decimals > 0 && n % 10 == 0) {
        n /= 10;
        --decimals;
    }
    return Decimal(n, decimals);
}

// splitmix64: the same numbers on every machine and with every library.
std::uint64_t NextRandom(std::uint64_t& state)
{
    // Advances the caller's state by splitmix64's fixed increment, so successive calls walk one
    // reproducible sequence. The two multiply-xorshift rounds mix that counter into the output.
    std::uint64_t z = (state += 0x9e37'79b9'7f4a'7c15);
    z = (z ^ (z >> 30)) * 0xbf58'476d'1ce4'e5b9;
    z = (z ^ (z >> 27)) * 0x94d0'49bb'1331'11eb;
    return z ^ (z >> 31);
}

long RandomBelow(std::uint64_t& state, long bound)
{
    // The result lies in [0, bound), so bound must be positive.
    return static_cast<long>(NextRandom(state) % static_cast<std::uint64_t>(bound));
}

ScoreResults Score(const std::string& raw, const std::string& nart)
{
    // Scores the texts as the program does with the NART option on, taking only the read values.
    // StageCountChanges and ExactPremorbidEstimates look at the stage count and the premorbid
    // estimate this returns.
    return ConvertScores(ReadNumericField(raw, 0).Value, ReadNumericField(nart, 1).Value, true);
}

// The families of cases, each under its comment.

void WorkedExamples()
{
    Comment("Worked examples and edge cases of the score conversion");
    for (const char* raw : {"25", "12", "50", "30.1"})
        Row(false, raw, "");
    const char* const examples[][2] = {
        {"25", "20"},    {"12", "35"},    {"50", "50"},    {"30.1", "0"},  {"25", "25"},
        {"13.1", "13"},  {"0.73", "20.1"}, {"20.8", "47"}, {"26.19", "0"}, {"22.28", "0"},
        {"24.155", "0"}, {"24.156", "0"}, {"24.157", "0"}, {"24.158", "0"}, {"24.159", "0"},
        {"24.16", "0"},  {"35.96", "0"},  {"0", "50"},     {"50", "0"},    {"0", "0"},
        // z about 6.5986, either sign: the integration ends after stage 3 far from the answer
        {"0.9", "10.69"}, {"43.4", "39.31"},
    };
    for (const auto& example : examples)
        Row(true, example[0], example[1]);
}

void ScaledScoreThresholds()
{
    Comment("Scaled score thresholds and their neighbours, both options");
    // Each threshold is probed at 10 and 1 thousandths below it, on it, and above it; for example,
    // 13 with offset -1 gives "12.999". Each raw score is written plain, then with NART equal to
    // the threshold itself.
    for (long threshold : {9, 11, 13, 14, 16, 18, 19, 21, 22, 24, 26, 27, 29, 31, 32, 34, 35, 37, 39}) {
        for (long offset : {-10, -1, 0, 1, 10}) {
            const std::string raw = Thousandths(threshold * 1000 + offset);
            Row(false, raw, "");
            Row(true, raw, Thousandths(threshold * 1000));
        }
    }
}

void FieldTexts()
{
    Comment("Texts the field reader accepts in unusual forms, and texts it refuses");
    const char* const texts[][2] = {
        {".5", "5."}, {"5.", ".5"}, {"007", "00"}, {"-0", "-0"}, {"0.000", "50.000"},
        {" 12", "1 2"}, {"50", "50.00"}, {"", "20"}, {"abc", "20"}, {"1.2.3", "20"},
        {"1-2", "20"}, {"-0.001", "20"}, {"50.001", "20"}, {"51", "20"}, {"25", ""},
        {"25", "x"}, {"25", "-1"}, {"25", "50.01"}, {"", ""}, {"99", "-5"}, {"-", "20"},
        {".", "20"}, {"25", "1e2"},
    };
    // Each pair is scored with the NART option, and its raw text alone without it, so refusals are
    // seen under both options.
    for (const auto& text : texts) {
        Row(true, text[0], text[1]);
        Row(false, text[0], "");
    }
}

void StageCountChanges()
{
    Comment("Raw scores on both sides of every change of the integration's stage count");
    for (const char* nart : {"0", "50"}) {
        int previousStages = 0;
        std::string previousRaw;
        std::string lastWritten;
        // Scores all 50001 raw texts from 0 to 50 in thousandths, once for each of the two NART
        // extremes.
        for (long k = 0; k <= 50000; ++k) {
            const std::string raw = Thousandths(k);
            const int stages = Score(raw, nart).IntegrationStages;
            if (k > 0 && stages != previousStages) {
                // Writes the last raw before the change and the first after it. If changes happen
                // at k and k+1, the row for k is already lastWritten at the second change, so it
                // is not repeated.
                if (previousRaw != lastWritten)
                    Row(true, previousRaw, nart);
                Row(true, raw, nart);
                lastWritten = raw;
            }
            previousStages = stages;
            previousRaw = raw;
        }
    }
}

void ExactPremorbidEstimates()
{
    Comment("Premorbid estimates that equal the raw score exactly (all stages run)");
    int found = 0;
    // Tries NART 0.1, 0.8, 1.5, … up to 50.0 in steps of 0.7, and stops after three matches. The
    // raw text is "0" because only the estimate is used.
    for (long k = 1; k <= 500 && found < 3; k += 7) {
        const std::string nart = Decimal(k, 1);
        const double premorbid = Score("0", nart).PremorbidEstimate;
        char digits[32];
        // to_chars without a format gives the shortest text that reads back to the same double.
        // The check below keeps it only if the field reader also reads it back exactly and it fits
        // in six characters.
        const auto end = std::to_chars(digits, digits + sizeof digits, premorbid).ptr;
        const std::string raw(digits, end);
        if (raw.size() <= 6 && ReadNumericField(raw, 0).Value == premorbid) {
            Row(true, raw, nart);
            ++found;
        }
    }
}

void Grid()
{
    Comment("Grid: raw 0 to 50 step 0.5 by NART 0 to 50 step 2.5; raw 0 to 50 step 0.25 alone");
    // 101 raw scores by 21 NART scores make 2121 rows with the option, followed by 201 plain rows.
    for (long raw = 0; raw <= 50000; raw += 500)
        for (long nart = 0; nart <= 50000; nart += 2500)
            Row(true, Thousandths(raw), Thousandths(nart));
    for (long raw = 0; raw <= 50000; raw += 250)
        Row(false, Thousandths(raw), "");
}

void RandomPoints()
{
    // Formats the seed as 16 hex digits for the comment line.
    Comment("Random points, splitmix64 seeded with 0x" + [] {
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(RandomSeed));
        return std::string(hex);
    }() + ": 0 to 3 decimals, 1 row in 8 without the NART option");
    std::uint64_t state = RandomSeed;
    for (int i = 0; i < RandomRows; ++i) {
        // Draws the decimals (0 to 3), then an integer up to 50·10^decimals. For example, with 2
        // decimals RandomBelow(5001) gives "0.00" to "50.00".
        const auto randomText = [&] {
            const int decimals = static_cast<int>(RandomBelow(state, 4));
            long scale = 1;
            for (int d = 0; d < decimals; ++d)
                scale *= 10;
            return Decimal(RandomBelow(state, 50 * scale + 1), decimals);
        };
        // One draw in 8 is 0, which makes the row plain. The NART text is drawn even for plain
        // rows, and the draw order is fixed, so changing either shifts every later row.
        const bool nartOption = RandomBelow(state, 8) != 0;
        const std::string raw = randomText();
        const std::string nart = randomText();
        Row(nartOption, raw, nartOption ? nart : "");
    }
}

}  // namespace

int main()
{
    Comment("Inputs of the golden table: option (nart = with the NART comparison, plain = without),");
    Comment("raw score text, NART error score text. Made by golden_make_inputs; see README.md.");
    rows += "option,raw,nart\n";
    // The families are written in this fixed order; reordering them changes the committed list.
    WorkedExamples();
    ScaledScoreThresholds();
    FieldTexts();
    StageCountChanges();
    ExactPremorbidEstimates();
    Grid();
    RandomPoints();
    std::fwrite(rows.data(), 1, rows.size(), stdout);
    // Exits with 1 when flushing standard output fails.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// SPDX-License-Identifier: MIT
// The golden table is written by the code it checks, so byte-for-byte comparison holds results
// still but cannot tell whether they are right. Here every row of expected.csv is held against
// the statistics themselves, computed independently with the C++ library: the limits against the
// true score, the premorbid estimate and discrepancy against their formulas, and the probability
// against the exact normal tail within the bound that docs/method.md states and derives.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct GoldenRow {
    int line = 0;
    std::vector<std::string> cells;
    const std::string& Cell(int column) const { return cells[static_cast<std::size_t>(column)]; }
    double Number(int column) const { return std::strtod(Cell(column).c_str(), nullptr); }
};

enum Column { Option, Raw, Nart, Scaled, True, Lower, Upper, Premorbid, Discrepancy, Probability, Note, Columns };

// The rows of expected.csv that have results (refused inputs have none).
std::vector<GoldenRow> ScoredRows()
{
    std::ifstream in(GOLDEN_EXPECTED, std::ios::binary);
    EXPECT_TRUE(in) << GOLDEN_EXPECTED;
    std::vector<GoldenRow> rows;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        GoldenRow row;
        row.line = lineNumber;
        std::istringstream cells(line + ",");
        for (std::string cell; std::getline(cells, cell, ',');)
            row.cells.push_back(cell);
        if (row.cells.size() != Columns) {
            ADD_FAILURE() << "line " << lineNumber << " has " << row.cells.size() << " cells";
            continue;
        }
        if (lineNumber > 1 && !row.Cell(Scaled).empty())
            rows.push_back(row);
    }
    return rows;
}

// A field's text as the worksheet reads it, for texts it accepts: blanks ignored anywhere,
// an empty, "." or "-" text is zero.
double TypedValue(std::string text)
{
    std::erase(text, ' ');
    if (text.empty() || text == "." || text == "-")
        return 0.0;
    return std::strtod(text.c_str(), nullptr);
}

double NormalTail(double z) { return 0.5 * std::erfc(z / std::sqrt(2.0)); }

// The program's density, with its factor 0.39894228.
double Density(double x) { return 0.39894228 * std::exp(-0.5 * x * x); }

// Simpson's rule with four intervals on [0, z]: what the integration gives when it ends
// after its third stage.
double SimpsonOnFourIntervals(double z)
{
    const double h = z / 4;
    return h / 3 * (Density(0) + 4 * Density(h) + 2 * Density(2 * h) + 4 * Density(3 * h) + Density(4 * h));
}

TEST(GoldenRows, LimitsAreTheTrueScorePlusAndMinusTheHalfWidth)
{
    for (const GoldenRow& row : ScoredRows()) {
        SCOPED_TRACE("expected.csv:" + std::to_string(row.line));
        const double trueScore = row.Number(True);
        EXPECT_NEAR(trueScore, (row.Number(Scaled) - 10) * 0.82 + 10, 1e-12);
        EXPECT_NEAR(row.Number(Lower), trueScore - 2.045652, 1e-12);
        EXPECT_NEAR(row.Number(Upper), trueScore + 2.045652, 1e-12);
    }
}

TEST(GoldenRows, PremorbidEstimateAndDiscrepancyFollowTheirFormulas)
{
    for (const GoldenRow& row : ScoredRows()) {
        if (row.Cell(Option) != "nart")
            continue;
        SCOPED_TRACE("expected.csv:" + std::to_string(row.line));
        const double premorbid = row.Number(Premorbid);
        EXPECT_NEAR(premorbid, -0.318 * TypedValue(row.Cell(Nart)) + 30.1, 1e-12);
        EXPECT_NEAR(row.Number(Discrepancy), premorbid - TypedValue(row.Cell(Raw)), 1e-12);
    }
}

// The probability against the exact upper tail of the normal distribution, 1/2 erfc(z / sqrt 2),
// with z = |discrepancy| / 3.91. Where the stopping test ends the integration early the result
// is Simpson's rule on few intervals: off by up to 1.4e-5 for z between about 1.5195 and 1.5199,
// by less than 2.5e-7 everywhere else; the factor 0.39894228 adds at most 5.03e-10 (the whole of
// it for large z). In one narrow window the third stage's test passes by coincidence far from
// the answer, and the probability there is Simpson's rule on four intervals (docs/method.md).
TEST(GoldenRows, ProbabilityIsTheNormalTailWithinTheStatedBound)
{
    for (const GoldenRow& row : ScoredRows()) {
        if (row.Cell(Option) != "nart")
            continue;
        SCOPED_TRACE("expected.csv:" + std::to_string(row.line));
        const double z = std::fabs(row.Number(Discrepancy)) / 3.91;
        const double probability = row.Number(Probability);
        if (z >= 6.598608 && z <= 6.598619) {
            EXPECT_NEAR(probability, 0.5 - SimpsonOnFourIntervals(z), 1e-12) << "z = " << z;
        } else {
            const double bound = z >= 1.5195 && z <= 1.5200 ? 1.4e-5 : 2.5e-7;
            EXPECT_NEAR(probability, NormalTail(z), bound) << "z = " << z;
        }
    }
}

}  // namespace

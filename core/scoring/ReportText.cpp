// SPDX-License-Identifier: MIT
#include "core/scoring/ReportText.h"

#include "core/scoring/NumberFormat.h"
#include "core/text/ProgramTexts.h"

// AppendReportLines writes this line between one report and the next in the results text.
const std::string HyphenLine(103, '-');

const std::array<std::string, 3> ReferenceLines = {
    " The published paper on PELK scaled scores, confidence limits on true scores, and NART",
    " estimates of premorbid PELK performance. Its methods, as this program carries them out,",
    " are set out in method.md, the documentation that accompanies this program.",
};

std::vector<std::string> BuildReportLines(const ReportInputs& inputs)
{
    const ScoreResults& results = inputs.Results;
    const std::string& separator = inputs.DecimalSeparator;
    std::vector<std::string> lines;
    lines.push_back("");
    lines.push_back(ProgramTitle);
    lines.push_back("");
    lines.push_back(" THIS PROGRAM IMPLEMENTS STATISTICAL METHODS DEVELOPED IN THE FOLLOWING PAPER:");
    for (const std::string& line : ReferenceLines)
        lines.push_back(line);
    lines.push_back("");

    // The notes block appears only when there are notes: the first line follows the caption, each
    // later line is indented 15 spaces, and a line holding one space closes the block.
    if (!inputs.NotesLines.empty()) {
        lines.push_back(" " + inputs.CommentsCaption + " " + inputs.NotesLines.front());
        for (std::size_t i = 1; i < inputs.NotesLines.size(); ++i)
            lines.push_back(std::string(15, ' ') + inputs.NotesLines[i]);
        lines.push_back(" ");
    }

    lines.push_back(" INPUTS:");
    // Only visible rows are echoed, in row order, so a hidden row's text never reaches the report.
    for (const InputRow& row : inputs.Rows) {
        if (row.Visible)
            lines.push_back(FormatInputLine(row.Caption, row.Text));
    }
    lines.push_back("");
    lines.push_back(" OUTPUTS:");
    // With width 2 and no decimals, a scaled score of 7 prints as " 7" and one of 12 as "12".
    lines.push_back(" Scaled score on PELK =  " + FormatFixed(results.ScaledScore, 2, 0, separator));
    lines.push_back(" Estimated true score on PELK = " + FormatFixed(results.TrueScore, 2, 0, separator) +
                    " (95%CI on true score = " + FormatFixed(results.LowerLimit, 2, 0, separator) +
                    " to " + FormatFixed(results.UpperLimit, 2, 0, separator) + ")");
    lines.push_back("");
    // Rows[1] is the NART error score's row, so the three NART lines appear only when that row is
    // shown.
    if (inputs.Rows[1].Visible) {
        lines.push_back(" NART estimated premorbid raw score on PELK = " +
                        FormatFixed(results.PremorbidEstimate, 2, 1, separator));
        lines.push_back(" Discrepancy between premorbid and obtained raw scores = " +
                        FormatFixed(results.Discrepancy, 2, 1, separator));
        // Width 1 with three decimals never pads: 0.0417 prints as "0.042".
        lines.push_back(" One-tailed probability for discrepancy = " +
                        FormatFixed(results.Probability, 1, 3, separator));
        lines.push_back("");
    }
    return lines;
}

void AppendResultsLine(std::string& resultsText, const std::string& line)
{
    // Only a final CR LF pair counts as a line end; a lone CR or LF at the end does not.
    const bool endsWithLineEnd = resultsText.size() >= 2 &&
                                 resultsText.compare(resultsText.size() - 2, 2, "\r\n") == 0;
    // For example, appending "B" to "" gives "B\r\n", to "A\r\n" gives "A\r\nB\r\n", and to "x"
    // gives "x\r\nB", with no line end after the B.
    if (resultsText.empty() || endsWithLineEnd) {
        resultsText += line;
        resultsText += "\r\n";
    } else {
        resultsText += "\r\n";
        resultsText += line;
    }
}

void AppendReportLines(std::string& resultsText, const std::vector<std::string>& lines)
{
    // An empty results text gets no hyphen line, so the first report starts at its first line.
    if (!resultsText.empty())
        AppendResultsLine(resultsText, HyphenLine);
    for (const std::string& line : lines)
        AppendResultsLine(resultsText, line);
}

std::string FormatInputLine(const std::string& label, const std::string& text)
{
    // Spaces and control characters (codes 0 to 32) are trimmed; bytes above 127 are compared
    // unsigned, so Windows-1252 letters stay.
    auto isTrimmed = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    std::size_t first = 0;
    std::size_t last = label.size();
    while (first < last && isTrimmed(label[first]))
        ++first;
    while (last > first && isTrimmed(label[last - 1]))
        --last;
    const std::string trimmed = label.substr(first, last - first);
    // The label is cut at its last colon, so "Raw score:" with text "12" gives " Raw score= 12"; a
    // space before the colon is kept, as in " Score = 12".
    const std::size_t colon = trimmed.rfind(':');
    if (colon == std::string::npos)
        return " Unnamed input X = " + label + text;
    return " " + trimmed.substr(0, colon) + "= " + text;
}

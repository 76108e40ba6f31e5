// SPDX-License-Identifier: MIT
// The Compute command through the real widgets: checks, focus, window switch, report.

#include "tests/util/ProgramFixture.h"

#include "core/scoring/ReportText.h"

// Each slot builds its own ProgramFixture, so no window, field text or collected warning carries
// over from one test to the next. Compute puts the raw and NART texts into fields 0 and 1 and runs
// the command.
class ComputeRoadTest : public QObject {
    Q_OBJECT

private slots:
    void validComputeSwitchesWindowsAndAppendsReport();
    void secondReportFollowsHyphenLine();
    // Qt Test pairs this with refusedInputChangesNothing by the _data suffix and runs that slot
    // once for each row added here.
    void refusedInputChangesNothing_data();
    void refusedInputChangesNothing();
    void tooManyStepsWarnsThenReports();
    void firstOptionIgnoresNartField();
};

void ComputeRoadTest::validComputeSwitchesWindowsAndAppendsReport()
{
    ProgramFixture program;
    // A worked case: premorbid 23.7 minus obtained 25 gives the discrepancy -1.3 that the report
    // shows.
    program.Compute("25", "20");

    // An empty warning list means both fields passed, so the worksheet is hidden and the results
    // window shown in its place.
    QVERIFY(program.seam.warnings.isEmpty());
    QVERIFY(program.results->isVisible());
    QVERIFY(!program.worksheet->isVisible());
    QCOMPARE(program.results->windowTitle(),
             QStringLiteral("Results viewer: PELK.EXE: Scaled scores, confidence limits, and premorbid vs "
                            "obtained scores on the PELK"));

    // Report lines end in CR LF, and each report closes with a blank line.
    const QByteArray text = program.ResultsBytes();
    QVERIFY(text.startsWith("\r\nPELK.EXE: Scaled scores, confidence limits, and premorbid vs obtained "
                            "scores on the PELK\r\n\r\n THIS PROGRAM IMPLEMENTS STATISTICAL METHODS "
                            "DEVELOPED IN THE FOLLOWING PAPER:\r\n"));
    QVERIFY(text.endsWith("\r\n\r\n INPUTS:\r\n Raw score on the PELK= 25\r\n NART error score= 20\r\n"
                          "\r\n OUTPUTS:\r\n Scaled score on PELK =  11\r\n"
                          " Estimated true score on PELK = 11 (95%CI on true score =  9 to 13)\r\n\r\n"
                          " NART estimated premorbid raw score on PELK = 23.7\r\n"
                          " Discrepancy between premorbid and obtained raw scores = -1.3\r\n"
                          " One-tailed probability for discrepancy = 0.374\r\n\r\n"));
}

void ComputeRoadTest::secondReportFollowsHyphenLine()
{
    ProgramFixture program;
    program.Compute("25", "20");
    const QByteArray first = program.ResultsBytes();
    // Going back keeps the typed text, which is why field 0 still reads 25.
    program.ReturnToWorksheet();
    QVERIFY(program.worksheet->isVisible());
    QVERIFY(!program.results->isVisible());
    QCOMPARE(program.Field(0)->text(), QStringLiteral("25"));

    program.Compute("12", "35");
    const QByteArray both = program.ResultsBytes();
    // A second Compute appends to the results instead of replacing them. The new report follows a
    // line of 103 hyphens and a blank line.
    QVERIFY(both.startsWith(first));
    QVERIFY(both.mid(first.size()).startsWith(QByteArray(103, '-') + "\r\n\r\nPELK.EXE"));
    // Scores are right-aligned, so small values carry leading blanks. The scaled score takes three
    // columns and the true score and its limits take two, hence "=   3" and "=  4". Here 19.0
    // minus 12 gives 7.0.
    QVERIFY(both.contains(" Scaled score on PELK =   3\r\n"
                          " Estimated true score on PELK =  4 (95%CI on true score =  2 to  6)\r\n"));
    QVERIFY(both.endsWith(" NART estimated premorbid raw score on PELK = 19.0\r\n"
                          " Discrepancy between premorbid and obtained raw scores = 7.0\r\n"
                          " One-tailed probability for discrepancy = 0.037\r\n\r\n"));
}

void ComputeRoadTest::refusedInputChangesNothing_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("nart");
    QTest::addColumn<QString>("message");
    // focusRow is the index of the field that should hold focus after the refusal.
    QTest::addColumn<int>("focusRow");

    // Messages use bare CR as a separator. Empty and non-numeric entries get a doubled CR before
    // the reason, and range errors get a single one.
    QTest::newRow("empty raw") << "" << "20"
                               << "INPUT ERROR\r\r(  Raw score on the PELK:  )\r\rData has not been entered in this field."
                               << 0;
    QTest::newRow("non-numeric raw") << "4x" << "20"
                                     << "INPUT ERROR\r(  Raw score on the PELK:  4x  )\r\rEnter numeric data only."
                                     << 0;
    // Out-of-range values are echoed with three decimals. "- 5" is read as -5, so the blank after
    // the minus is dropped before the range check.
    QTest::newRow("raw above 50") << "50.5" << "20"
                                  << "INPUT ERROR\r(  Raw score on the PELK:  50.500  )\rRaw PELK scores cannot be "
                                     "negative and cannot exceed 50 "
                                  << 0;
    QTest::newRow("minus blank five") << "- 5" << "20"
                                      << "INPUT ERROR\r(  Raw score on the PELK:  -5.000  )\rRaw PELK scores cannot "
                                         "be negative and cannot exceed 50 "
                                      << 0;
    // When both fields are bad, only the raw field is reported and focused.
    QTest::newRow("both invalid: raw first") << "abc" << "xyz"
                                             << "INPUT ERROR\r(  Raw score on the PELK:  abc  )\r\rEnter numeric "
                                                "data only."
                                             << 0;
    QTest::newRow("empty NART") << "25" << ""
                                << "INPUT ERROR\r\r(  NART error score:  )\r\rData has not been entered in this field."
                                << 1;
    QTest::newRow("NART above 50") << "25" << "55"
                                   << "INPUT ERROR\r(  NART error score:  55.000  )\rNART error scores cannot be "
                                      "negative and cannot exceed 50 "
                                   << 1;
}

void ComputeRoadTest::refusedInputChangesNothing()
{
    QFETCH(QString, raw);
    QFETCH(QString, nart);
    QFETCH(QString, message);
    QFETCH(int, focusRow);

    ProgramFixture program;
    program.Compute(raw, nart);

    // A refused Compute raises exactly one warning.
    QCOMPARE(program.seam.warnings, QStringList{message});
    QCOMPARE(program.worksheet->focusWidget(), program.Field(static_cast<std::size_t>(focusRow)));
    QVERIFY(program.worksheet->isVisible());
    QVERIFY(!program.results->isVisible());
    // Nothing is written, and the fields keep their text as typed, not reformatted.
    QVERIFY(program.ResultsBytes().isEmpty());
    QCOMPARE(program.Field(0)->text(), raw);
    QCOMPARE(program.Field(1)->text(), nart);
}

void ComputeRoadTest::tooManyStepsWarnsThenReports()
{
    ProgramFixture program;
    bool resultsShownDuringWarning = true;
    // onWarning runs while the warning is up, so recording visibility there proves the warning
    // comes before the window switch.
    program.seam.onWarning = [&](const QString&) { resultsShownDuringWarning = program.results->isVisible(); };
    // These inputs warn and still produce a full report, ending with discrepancy 0.0 and
    // probability 0.500.
    program.Compute("30.1", "0");
    QCOMPARE(program.seam.warnings, QStringList{QStringLiteral("Too many steps")});
    QVERIFY(!resultsShownDuringWarning);
    QVERIFY(program.results->isVisible());
    QVERIFY(program.ResultsBytes().endsWith(" Discrepancy between premorbid and obtained raw scores = 0.0\r\n"
                                            " One-tailed probability for discrepancy = 0.500\r\n\r\n"));
}

void ComputeRoadTest::firstOptionIgnoresNartField()
{
    ProgramFixture program;
    // With false the raw score alone is reported, and the non-numeric NART text brings no warning.
    program.Compute("25", "abc", false);
    QVERIFY(program.seam.warnings.isEmpty());
    QVERIFY(program.results->isVisible());
    const QByteArray text = program.ResultsBytes();
    QVERIFY(text.contains(" INPUTS:\r\n Raw score on the PELK= 25\r\n\r\n OUTPUTS:\r\n"));
    QVERIFY(text.endsWith(" Estimated true score on PELK = 11 (95%CI on true score =  9 to 13)\r\n\r\n"));
    QVERIFY(!text.contains("NART error score="));
    QVERIFY(!text.contains("premorbid raw score on PELK"));
}

// QTEST_MAIN runs every private slot in turn. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_MAIN(ComputeRoadTest)
#include "ComputeRoadTest.moc"

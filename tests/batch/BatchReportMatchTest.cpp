// SPDX-License-Identifier: MIT
// The batch tool's report format is the results text the desktop program holds after
// computing the same rows in order, in the decimal separator of the locale it runs under.

#include <QProcess>
#include <QTemporaryDir>

#include "tests/util/ProgramFixture.h"

class BatchReportMatchTest : public QObject {
    Q_OBJECT

private slots:
    void reportMatchesDesktopResults_data();
    void reportMatchesDesktopResults();
};

void BatchReportMatchTest::reportMatchesDesktopResults_data()
{
    QTest::addColumn<bool>("nartOption");
    QTest::addColumn<QStringList>("raw");
    QTest::addColumn<QStringList>("nart");

    QTest::newRow("NART option") << true << QStringList{"25", "12", "30.1", "13.1", "025", " 7.5"}
                                 << QStringList{"20", "35", "0", "13", "25", "-0"};
    QTest::newRow("scores only") << false << QStringList{"25", "0", "50"} << QStringList{"", "", ""};
}

void BatchReportMatchTest::reportMatchesDesktopResults()
{
    QFETCH(bool, nartOption);
    QFETCH(QStringList, raw);
    QFETCH(QStringList, nart);

    ProgramFixture program;
    QByteArray csv = nartOption ? "raw,nart\r\n" : "raw\r\n";
    for (int i = 0; i < raw.size(); ++i) {
        if (i > 0)
            program.ReturnToWorksheet();
        program.Compute(raw[i], nart[i], nartOption);
        csv += nartOption ? (raw[i] + "," + nart[i]).toUtf8() : raw[i].toUtf8();
        csv += "\r\n";
    }
    QVERIFY(program.seam.errors.isEmpty());

    QProcess batch;
    QStringList arguments{"--format", "report"};
    if (!nartOption)
        arguments << "--no-nart";
    batch.start(QStringLiteral(PELK_BATCH_PATH), arguments);
    QVERIFY(batch.waitForStarted());
    batch.write(csv);
    batch.closeWriteChannel();
    QVERIFY(batch.waitForFinished(60000));
    QCOMPARE(batch.exitCode(), 0);
    QCOMPARE(batch.readAllStandardOutput(), program.ResultsBytes());

    // Both took the separator that the locale in the environment calls for.
    const QByteArray separator = qEnvironmentVariable("PELK_EXPECTED_SEPARATOR", ".").toLatin1();
    if (nartOption) {
        QVERIFY2(program.ResultsBytes().contains(" = 23" + separator + "7\r\n"),
                 program.ResultsBytes().constData());
    }
}

QTEST_MAIN(BatchReportMatchTest)
#include "BatchReportMatchTest.moc"

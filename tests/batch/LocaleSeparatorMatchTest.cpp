// SPDX-License-Identifier: MIT
// pelk-batch's report and the desktop program take the same decimal separator for the same
// locale environment, whether or not the locale is generated on this system: pelk-batch from
// ICU's locale data, the desktop program from Qt's. The desktop side is this test's own
// executable, started again with the environment of the row, asking Qt as the worksheet does.

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <cstring>

#include "ui/TextConversion.h"

namespace {

constexpr const char* PrintSeparatorArgument = "--print-desktop-separator";

// An environment without any locale variable, then the row's.
QProcessEnvironment LocaleEnvironment(const QStringList& variables)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG", "LANGUAGE", "LC_MESSAGES"})
        environment.remove(QString::fromLatin1(name));
    for (const QString& variable : variables)
        environment.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    return environment;
}

QByteArray Run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
               const QByteArray& input = {})
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return "<not started>";
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return "<failed: " + process.readAllStandardError() + ">";
    return process.readAllStandardOutput();
}

}  // namespace

class LocaleSeparatorMatchTest : public QObject {
    Q_OBJECT

private slots:
    void sameSeparatorAsTheDesktop_data();
    void sameSeparatorAsTheDesktop();
};

void LocaleSeparatorMatchTest::sameSeparatorAsTheDesktop_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QByteArray>("separator");

    // LANG names a comma locale behind every row: a name that names nothing must still give
    // the point, never the separator of some default locale.
    const QString comma = QStringLiteral("LANG=de_DE.UTF-8");
    auto numeric = [&](const char* name) { return QStringList{QStringLiteral("LC_NUMERIC=") + name, comma}; };
    QTest::newRow("de_DE.UTF-8") << numeric("de_DE.UTF-8") << QByteArray(",");
    QTest::newRow("fr_FR") << numeric("fr_FR") << QByteArray(",");
    QTest::newRow("fr_CH.UTF-8") << numeric("fr_CH.UTF-8") << QByteArray(",");
    QTest::newRow("de_CH") << numeric("de_CH") << QByteArray(".");
    QTest::newRow("pt_BR.ISO-8859-1") << numeric("pt_BR.ISO-8859-1") << QByteArray(",");
    QTest::newRow("ru_RU.UTF-8") << numeric("ru_RU.UTF-8") << QByteArray(",");
    QTest::newRow("en_DE") << numeric("en_DE") << QByteArray(",");
    QTest::newRow("de-AT") << numeric("de-AT") << QByteArray(",");
    QTest::newRow("de.UTF-8") << numeric("de.UTF-8") << QByteArray(",");
    QTest::newRow("modifier: de_DE@euro") << numeric("de_DE@euro") << QByteArray(",");
    QTest::newRow("modifier: sr_RS@latin") << numeric("sr_RS@latin") << QByteArray(",");
    // U+066B, which Windows-1252 cannot write: the point.
    QTest::newRow("ar_SA") << numeric("ar_SA") << QByteArray(".");
    QTest::newRow("fa_IR.UTF-8") << numeric("fa_IR.UTF-8") << QByteArray(".");
    QTest::newRow("en_US") << numeric("en_US") << QByteArray(".");
    QTest::newRow("hi_IN") << numeric("hi_IN") << QByteArray(".");
    QTest::newRow("C") << numeric("C") << QByteArray(".");
    QTest::newRow("C.UTF-8") << numeric("C.UTF-8") << QByteArray(".");
    QTest::newRow("POSIX") << numeric("POSIX") << QByteArray(".");
    QTest::newRow("nonsense") << numeric("nonsense") << QByteArray(".");
    QTest::newRow("unknown language xx_YY") << numeric("xx_YY") << QByteArray(".");
    QTest::newRow("digits 12_34") << numeric("12_34") << QByteArray(".");
    QTest::newRow("LC_ALL before LC_NUMERIC")
        << QStringList{"LC_ALL=en_US.UTF-8", "LC_NUMERIC=de_DE.UTF-8", comma} << QByteArray(".");
    QTest::newRow("empty LC_ALL counts as unset")
        << QStringList{"LC_ALL=", "LC_NUMERIC=fr_FR.UTF-8"} << QByteArray(",");
    QTest::newRow("LANG alone") << QStringList{comma} << QByteArray(",");
    QTest::newRow("no locale variable") << QStringList{} << QByteArray(".");
}

void LocaleSeparatorMatchTest::sameSeparatorAsTheDesktop()
{
    QFETCH(QStringList, environment);
    QFETCH(QByteArray, separator);
    // No generated locale helps either program: the C library finds none here.
    QTemporaryDir noLocales;
    QVERIFY(noLocales.isValid());
    QProcessEnvironment processEnvironment = LocaleEnvironment(environment);
    processEnvironment.insert(QStringLiteral("LOCPATH"), noLocales.path());

    const QByteArray desktop =
        Run(QCoreApplication::applicationFilePath(), {QString::fromLatin1(PrintSeparatorArgument)}, processEnvironment);
    const QByteArray report = Run(QStringLiteral(PELK_BATCH_PATH), {"--format", "report"}, processEnvironment,
                                  "raw,nart\r\n25,20\r\n");
    const QByteArray prefix = " NART estimated premorbid raw score on PELK = 23";
    const qsizetype at = report.indexOf(prefix);
    QVERIFY2(at >= 0, report.constData());
    const QByteArray batch = report.mid(at + prefix.size(), report.indexOf("7\r\n", at) - at - prefix.size());

    QCOMPARE(batch, desktop);
    QCOMPARE(desktop, separator);
}

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], PrintSeparatorArgument) == 0) {
        const std::string separator = LocaleDecimalSeparator();
        std::fwrite(separator.data(), 1, separator.size(), stdout);
        return 0;
    }
    LocaleSeparatorMatchTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LocaleSeparatorMatchTest.moc"

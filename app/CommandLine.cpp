// SPDX-License-Identifier: MIT
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/text/Version.h"

namespace {

// Prefixes every message on stderr and the usage hint, and is set as the application name that the
// help text shows.
const char ProgramName[] = "pelk";

// Each entry becomes a hidden option; TakesValue makes the parser consume the next word as its
// value, so in "-platform offscreen" the word "offscreen" is not left as a positional argument to
// be refused below.
struct QtOption {
    const char* Name;
    bool TakesValue;
};

// The options that QApplication and its X11 platform take out of the command line
// themselves. They are known here only so that they are not refused as unknown.
constexpr QtOption QtOptions[] = {
    {"platform", true},     {"platformpluginpath", true}, {"platformtheme", true},
    {"plugin", true},       {"qwindowgeometry", true},    {"qwindowicon", true},
    {"qwindowtitle", true}, {"geometry", true},           {"icon", true},
    {"title", true},        {"display", true},            {"name", true},
    {"visual", true},       {"session", true},            {"style", true},
    {"stylesheet", true},   {"qmljsdebugger", true},      {"reverse", false},
    {"widgetcount", false}, {"testability", false},       {"nograb", false},
    {"dograb", false},      {"qdevel", false},            {"qdebug", false},
};

// Writes the whole text or reports why not: a --version piped into a full disk must not
// claim success.
int Print(std::FILE* stream, const QString& text, int status)
{
    const QByteArray bytes = text.toLocal8Bit();
    // A short write and a failed flush both count as failure; the flush is needed because a full
    // disk may only show once the buffered bytes go out.
    if (std::fwrite(bytes.constData(), 1, bytes.size(), stream) != std::size_t(bytes.size()) ||
        std::fflush(stream) != 0) {
        // Saved at once, before any other call can change errno.
        const int error = errno;
        // When stderr itself failed, its reason could not be written there either, so only the
        // status tells.
        if (stream != stderr)
            std::fprintf(stderr, "%s: cannot write: %s\n", ProgramName, std::strerror(error));
        // Status 1 replaces the requested one, so a --help that cannot be written does not end
        // with 0.
        return 1;
    }
    return status;
}

// Status 2. For example, "pelk: unexpected argument 'x'; ..." is followed by "Try 'pelk --help'
// for more information.", since %1 is used twice.
int UsageError(const QString& message)
{
    return Print(stderr,
                 QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n")
                     .arg(QLatin1String(ProgramName), message),
                 2);
}

}  // namespace

std::optional<int> AnswerCommandLine(int argc, char* argv[])
{
    // The program's own name stays at index 0, where QCommandLineParser expects it and skips it.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    // parse is used rather than process because it needs no application object and returns instead
    // of exiting, so errors go through UsageError.
    QCommandLineParser parser;
    // Qt's options are words after a single dash (-platform offscreen).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "A calculator for the PELK. From a raw PELK score (0 to 50) it derives the scaled score,\n"
        "the estimated true score and its 95% confidence interval; with the NART option it also\n"
        "estimates the premorbid PELK raw score from the NART error score and gives the\n"
        "discrepancy with its one-tailed probability. Without options it opens the worksheet.\n"
        "Qt's own options, such as -platform, -style and -display, are accepted as well."));
    // Single-dash words are read as long names, so -h is looked up as the name h, which this
    // option also carries.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and the arithmetic, and exit."));
    parser.addOption(help);
    parser.addOption(version);
    // Known to the parser but hidden, so the help lists only help and version.
    for (const QtOption& qtOption : QtOptions) {
        QCommandLineOption option(QLatin1String(qtOption.Name));
        if (qtOption.TakesValue)
            option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    // Fails on an unknown option, or on a value-taking option with no word after it (a bare "pelk
    // -platform").
    if (!parser.parse(arguments))
        return UsageError(parser.errorText());
    if (parser.isSet(help) || parser.isSet(version)) {
        // A core application needs no display; the help text takes the program's name from it.
        QCoreApplication application(argc, argv);
        QCoreApplication::setApplicationName(QLatin1String(ProgramName));
        // Help wins when both are given.
        if (parser.isSet(help))
            return Print(stdout, parser.helpText(), 0);
        return Print(stdout, QString::fromStdString(VersionText(ProgramName)) + QLatin1Char('\n'), 0);
    }
    // Any word that is not an option, such as "pelk data.csv"; only the first one is named.
    if (!parser.positionalArguments().isEmpty())
        return UsageError(QStringLiteral("unexpected argument '%1'; the program takes no file or value")
                              .arg(parser.positionalArguments().constFirst()));
    // main then builds QApplication, which takes Qt's options out of argv itself.
    return std::nullopt;
}

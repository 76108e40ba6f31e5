// SPDX-License-Identifier: MIT
#include "app/PlatformStart.h"

#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

PlatformStart* PlatformStart::active = nullptr;

namespace {

// The value of Qt's option -NAME (or --NAME), if the command line has it.
std::optional<QByteArray> QtOptionValue(int argc, char* argv[], const char* name)
{
    for (int i = 1; i + 1 < argc; ++i) {
        const char* word = argv[i];
        if (word[0] == '-' && word[1] == '-')
            ++word;
        if (word[0] == '-' && std::strcmp(word + 1, name) == 0)
            return QByteArray(argv[i + 1]);
    }
    return std::nullopt;
}

}  // namespace

// The platform Qt will try: -platform NAME, else QT_QPA_PLATFORM, else Qt's default
// (empty); the X11 display: -display NAME, else DISPLAY.
PlatformStart::PlatformStart(int argc, char* argv[])
    : platform(QString::fromLocal8Bit(QtOptionValue(argc, argv, "platform").value_or(qgetenv("QT_QPA_PLATFORM")))),
      display(QtOptionValue(argc, argv, "display").value_or(qgetenv("DISPLAY")))
{
    active = this;
    previous = qInstallMessageHandler(&PlatformStart::Handle);
}


PlatformStart::~PlatformStart()
{
    Started();
}

void PlatformStart::Started()
{
    if (active != this)
        return;
    qInstallMessageHandler(previous);
    active = nullptr;
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(message.File.isEmpty() ? nullptr : message.File.constData(), message.Line,
                                         message.Function.isEmpty() ? nullptr : message.Function.constData(),
                                         message.Category.isEmpty() ? nullptr : message.Category.constData());
        qt_message_output(message.Type, context, message.Text);
    }
    held.clear();
}

QString PlatformStart::DisplayFailureLine(const QString& platform, const QByteArray& display,
                                          const QByteArray& waylandDisplay, const QStringList& heldMessages)
{
    // Qt's default on Linux is X11 (xcb), after Wayland in a Wayland session where Qt's
    // Wayland platform is installed; without a DISPLAY, the X11 display is what is missing.
    const bool wayland = platform.startsWith(QLatin1String("wayland"));
    const bool displayPlatform = platform.isEmpty() || wayland || platform.startsWith(QLatin1String("xcb"));
    if (!displayPlatform)
        return {};
    const QByteArray& variable = wayland ? waylandDisplay : display;
    const char* variableName = wayland ? "WAYLAND_DISPLAY" : "DISPLAY";
    if (variable.isEmpty())
        return QStringLiteral("pelk: no display found: run pelk in a graphical session, or set %1 "
                              "(for example %1=%2)")
            .arg(QLatin1String(variableName), QLatin1String(wayland ? "wayland-0" : ":0"));
    // A display is named but could not be opened; any other failure (a platform plugin
    // that is missing, for one) is told by Qt's own messages.
    const bool connectionFailed =
        std::any_of(heldMessages.begin(), heldMessages.end(), [](const QString& message) {
            return message.contains(QLatin1String("connect to display"), Qt::CaseInsensitive) ||
                   message.contains(QLatin1String("wl_display"), Qt::CaseInsensitive);
        });
    if (!connectionFailed)
        return {};
    return QStringLiteral("pelk: cannot open the display \"%1\": check that %2 names a running display "
                          "that lets you in, or run pelk in a graphical session")
        .arg(QString::fromLocal8Bit(variable), QLatin1String(variableName));
}

void PlatformStart::Handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    PlatformStart* self = active;
    if (self == nullptr)
        return;
    if (type != QtFatalMsg) {
        self->held.push_back({type, QByteArray(context.file), QByteArray(context.function),
                              QByteArray(context.category), context.line, message,
                              qFormatLogMessage(type, context, message)});
        return;
    }
    QStringList heldTexts;
    for (const HeldMessage& held : self->held)
        heldTexts << held.Formatted;
    const QString line = DisplayFailureLine(self->platform, self->display, qgetenv("WAYLAND_DISPLAY"), heldTexts);
    if (line.isEmpty()) {
        for (const QString& text : heldTexts)
            std::fprintf(stderr, "%s\n", qPrintable(text));
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(line));
    }
    std::fflush(stderr);
    // Nothing has been opened or changed yet: there is nothing to save or to clean up.
    std::_Exit(1);
}

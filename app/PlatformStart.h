// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

// Watches the start of the window system while QApplication is being constructed. Qt ends
// the process with abort(), and so a core dump, when no platform can start: without a
// display, for one. Instead, the one line that says what is missing and how to set it goes
// to stderr and the program exits with status 1. Qt's own messages of the start are held
// back meanwhile; once the application exists they are passed on as Qt would print them.
class PlatformStart {
public:
    PlatformStart(int argc, char* argv[]);
    ~PlatformStart();
    PlatformStart(const PlatformStart&) = delete;
    PlatformStart& operator=(const PlatformStart&) = delete;

    // Passes the held messages on and restores the previous message handler.
    void Started();

private:
    // The line for a start that failed, given the messages held before Qt's fatal one.
    // Empty when the failure is not about the display: then Qt's own messages say it best.
    static QString DisplayFailureLine(const QString& platform, const QByteArray& display,
                                      const QByteArray& waylandDisplay, const QStringList& heldMessages);

    struct HeldMessage {
        QtMsgType Type;
        QByteArray File, Function, Category;
        int Line;
        QString Text;
        QString Formatted;  // as Qt's default handler prints it
    };
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    static PlatformStart* active;
    QtMessageHandler previous = nullptr;
    QString platform;
    QByteArray display;
    std::vector<HeldMessage> held;
};

// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <array>
#include <cstdint>
#include <optional>

// Tells the release of a held key from the key's real release, on the X window system, by the
// events themselves. The X server repeats a held key as a release and a press that carry one
// server time; Qt marks such a pair as a repeat only when it finds the press already queued
// behind the release, which it often does not, the more so on a busy machine that is slow to
// read its events. The judge watches the X events in the order the server sent them: a
// release followed by a press of the same key with the same time is half of a repeat; one
// followed by any other key event, or by the answer to a request the judge sends on seeing
// the release, is the key's real release. No clock decides.
//
// On other window systems (and the offscreen platform) the judge sees no X events and every
// verdict is NotSeen.
class KeyReleaseJudge : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    enum class Verdict {
        NotSeen,   // no X release of that key at that time
        Awaiting,  // seen; what follows it has not arrived yet
        Repeat,    // half of a held key's repeat
        Released,  // the key's real release
    };

    explicit KeyReleaseJudge(QObject* parent = nullptr);
    ~KeyReleaseJudge() override;

    // The verdict on the release of the key with this X key code at this server time.
    Verdict VerdictOf(std::uint32_t keycode, std::uint32_t time) const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // A release that was awaited has been judged.
    void Judged(std::uint32_t keycode, std::uint32_t time, bool released);

private:
    struct Release {
        std::uint32_t Keycode = 0;
        std::uint32_t Time = 0;
        Verdict Judgement = Verdict::NotSeen;
    };

    void KeyReleased(std::uint32_t keycode, std::uint32_t time);
    void KeyPressed(std::uint32_t keycode, std::uint32_t time);
    void MarkArrived();
    void Decide(Verdict verdict);
    void SendMark();

    std::optional<Release> awaited;
    std::uint64_t awaitedMark = 0;
    std::array<Release, 8> judged{};  // the latest verdicts, oldest overwritten first
    std::size_t nextJudged = 0;

    // The request whose answer follows every event the server sent before it: a property
    // change on a window of the judge's own, which the server answers with a property event.
    void* connection = nullptr;  // the program's xcb_connection_t, when the platform is X
    std::uint32_t markWindow = 0;
    std::uint32_t markAtom = 0;
    std::uint64_t marksSent = 0;
    std::uint64_t marksArrived = 0;
};

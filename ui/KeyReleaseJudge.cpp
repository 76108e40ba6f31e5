// SPDX-License-Identifier: MIT
#include "ui/KeyReleaseJudge.h"

#include <QAbstractEventDispatcher>
#include <QByteArray>
#include <QGuiApplication>
#include <cstdlib>
#include <xcb/xcb.h>

namespace {

// Qt names xcb events by this type; nativeEventFilter ignores every other type, which is why on
// other platforms nothing is ever awaited and VerdictOf answers NotSeen.
const QByteArray XcbEventType("xcb_generic_event_t");
constexpr char MarkAtomName[] = "_PELK_EVENTS_READ";

xcb_connection_t* Connection(void* connection) { return static_cast<xcb_connection_t*>(connection); }

}  // namespace

KeyReleaseJudge::KeyReleaseJudge(QObject* parent) : QObject(parent)
{
#if QT_CONFIG(xcb)
    // The native X interface is asked for only on the xcb platform. Elsewhere x11 stays null,
    // connection stays null, and SendMark does nothing, so a release waits for the next key event
    // instead.
    auto* x11 = qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb")
                    ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                    : nullptr;
    if (xcb_connection_t* x = x11 ? x11->connection() : nullptr) {
        const xcb_intern_atom_cookie_t atomCookie =
            xcb_intern_atom(x, 0, static_cast<std::uint16_t>(sizeof MarkAtomName - 1), MarkAtomName);
        // xcb allocates the reply, and std::free below releases it whether or not the window was
        // made; freeing null does nothing.
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(x, atomCookie, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
        if (atom && screen) {
            // An unmapped input-only window that nobody else knows: only the judge's own
            // requests change its properties.
            markAtom = atom->atom;
            markWindow = xcb_generate_id(x);
            const std::uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            // Only property-change events are selected, so the window yields just the
            // PropertyNotify that each mark causes.
            xcb_create_window(x, XCB_COPY_FROM_PARENT, markWindow, screen->root, 0, 0, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &eventMask);
            xcb_flush(x);
            // connection is set only once the window exists, so SendMark and the destructor touch
            // markWindow only when it is real.
            connection = x;
        }
        std::free(atom);
    }
#endif
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->installNativeEventFilter(this);
}

KeyReleaseJudge::~KeyReleaseJudge()
{
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->removeNativeEventFilter(this);
    if (connection) {
        xcb_destroy_window(Connection(connection), markWindow);
        xcb_flush(Connection(connection));
    }
}

KeyReleaseJudge::Verdict KeyReleaseJudge::VerdictOf(std::uint32_t keycode, std::uint32_t time) const
{
    // Only the awaited release and the last eight judged ones are known; anything older answers
    // NotSeen.
    if (awaited && awaited->Keycode == keycode && awaited->Time == time)
        return Verdict::Awaiting;
    for (const Release& release : judged) {
        // The zero-filled slots carry NotSeen and are skipped, so keycode 0 at time 0 matches
        // nothing before it is judged.
        if (release.Judgement != Verdict::NotSeen && release.Keycode == keycode && release.Time == time)
            return release.Judgement;
    }
    return Verdict::NotSeen;
}

// Sees every X event before Qt handles it, in the order the server sent them; takes none.
bool KeyReleaseJudge::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != XcbEventType || !message)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit marks an event delivered through SendEvent; masking it off treats such events
    // like the server's own.
    switch (event->response_type & 0x7f) {
    case XCB_KEY_PRESS: {
        const auto* key = static_cast<const xcb_key_press_event_t*>(message);
        KeyPressed(key->detail, key->time);
        break;
    }
    case XCB_KEY_RELEASE: {
        const auto* key = static_cast<const xcb_key_release_event_t*>(message);
        KeyReleased(key->detail, key->time);
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
        // A markWindow of 0 means there is no X connection, so no property event can be a mark.
        if (markWindow != 0 && property->window == markWindow && property->atom == markAtom)
            MarkArrived();
        break;
    }
    default:
        break;
    }
    return false;
}

void KeyReleaseJudge::KeyReleased(std::uint32_t keycode, std::uint32_t time)
{
    // A release that follows a release unanswered by its press was a real one.
    if (awaited)
        Decide(Verdict::Released);
    awaited = Release{keycode, time, Verdict::Awaiting};
    // awaitedMark is this mark's number. For example, if marksSent becomes 3, only the third
    // arrival decides this release; marks 1 and 2, sent for releases a press has already decided,
    // still arrive first and must not.
    SendMark();
    awaitedMark = marksSent;
}

void KeyReleaseJudge::KeyPressed(std::uint32_t keycode, std::uint32_t time)
{
    // A press with no release awaited is an ordinary first press.
    if (!awaited)
        return;
    // The same key at the same server time is the press half of a repeat; any other press means
    // the awaited release was real.
    Decide(awaited->Keycode == keycode && awaited->Time == time ? Verdict::Repeat : Verdict::Released);
}

// Every event the server sent before the mark has been seen: a repeat's press would have come.
void KeyReleaseJudge::MarkArrived()
{
    ++marksArrived;
    // The test is >= because the marks arrive in the order they were sent, and several may arrive
    // after the release they belonged to was decided.
    if (awaited && marksArrived >= awaitedMark)
        Decide(Verdict::Released);
}

void KeyReleaseJudge::Decide(Verdict verdict)
{
    // The release is copied before reset; every caller has checked that awaited holds one.
    Release release = *awaited;
    awaited.reset();
    release.Judgement = verdict;
    judged[nextJudged] = release;
    // The ring wraps after slot 7 back to 0, overwriting the oldest verdict.
    nextJudged = (nextJudged + 1) % judged.size();
    // The signal comes after awaited and judged are updated, so a slot that calls VerdictOf sees
    // this verdict.
    emit Judged(release.Keycode, release.Time, verdict == Verdict::Released);
}

void KeyReleaseJudge::SendMark()
{
    if (!connection)
        return;
    // The property is replaced with empty data: its value does not matter, only the PropertyNotify
    // the server sends after every event it queued earlier.
    xcb_change_property(Connection(connection), XCB_PROP_MODE_REPLACE, markWindow, markAtom, XCB_ATOM_STRING, 8, 0,
                        nullptr);
    xcb_flush(Connection(connection));
    ++marksSent;
}

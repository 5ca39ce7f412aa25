#pragma once
// A desktop session has a D-Bus session bus; a bare X session (ssh -X, a lone window manager)
// may have none. Qt asks for it while the first window is built (the accessibility bridge), and
// without an address D-Bus then tries to start a bus: it searches every PATH folder for
// dbus-launch and waits for it, which costs the start about 20 ms and can only fail when there
// is no dbus-launch.

#include <QByteArray>

namespace utamark {

// Whether asking for the session bus can only fail: no address in the environment, no bus
// socket in the user's runtime folder, and no dbus-launch to start one.
bool SessionBusUnreachable();

// While it lives, an unreachable session bus is not looked for: the environment names an
// address that fails at once. Programs started after it ends find the environment as it was.
class SessionBusSearchOff {
public:
    SessionBusSearchOff();
    ~SessionBusSearchOff();
    SessionBusSearchOff(const SessionBusSearchOff&) = delete;
    SessionBusSearchOff& operator=(const SessionBusSearchOff&) = delete;
    bool active() const { return active_; }

private:
    bool active_ = false;
};

} // namespace utamark

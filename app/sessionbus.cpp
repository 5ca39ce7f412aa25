/*
 * Decides whether the D-Bus session bus is surely out of reach and, while a SessionBusSearchOff
 * lives, sets the address variable to one that fails at once.
 */
#include "app/sessionbus.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

namespace utamark {

namespace {

constexpr const char* kAddress = "DBUS_SESSION_BUS_ADDRESS";

} // namespace

bool SessionBusUnreachable() {
    if (!qEnvironmentVariableIsEmpty(kAddress))
        return false;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")))
        return false;
    // D-Bus tries its own install folder first, then PATH.
    return !QFileInfo(QStringLiteral("/usr/bin/dbus-launch")).isExecutable() &&
           QStandardPaths::findExecutable(QStringLiteral("dbus-launch")).isEmpty();
}

SessionBusSearchOff::SessionBusSearchOff() : active_(SessionBusUnreachable()) {
    if (active_)
        qputenv(kAddress, "disabled:");
}

// The variable is removed only when the constructor set it, so an address the user set stays
// untouched.
SessionBusSearchOff::~SessionBusSearchOff() {
    if (active_)
        qunsetenv(kAddress);
}

} // namespace utamark

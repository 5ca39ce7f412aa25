#pragma once
// Runs utamark-cli (its path is UTAMARK_CLI) as a process and collects what it says.

#include <QProcess>
#include <QStringList>

namespace utamark::test {

struct CliRun {
    int code = -1;
    QString out;
    QString err;
};

inline CliRun runCli(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(UTAMARK_CLI), args);
    p.waitForFinished(30000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace utamark::test

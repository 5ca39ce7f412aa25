#pragma once
// Short media files for tests, made with ffmpeg in a folder the test owns.

#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTest>

namespace utamark::test {

// Runs ffmpeg quietly; fails the test when it cannot make the file.
inline bool ffmpeg(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning("ffmpeg failed: %s", p.readAllStandardError().constData());
        return false;
    }
    return true;
}

// A sine tone of `seconds` as WAV.
inline QString makeTone(const QDir& dir, const QString& name, double seconds) {
    const QString path = dir.filePath(name);
    ffmpeg({"-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), path});
    return path;
}

// A test picture with a tone as AVI.
inline QString makeClip(const QDir& dir, const QString& name, double seconds) {
    const QString path = dir.filePath(name);
    ffmpeg({"-f", "lavfi", "-i", QStringLiteral("testsrc=duration=%1:size=320x240:rate=25").arg(seconds),
            "-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:duration=%1").arg(seconds),
            "-c:v", "mpeg4", "-c:a", "pcm_s16le", "-shortest", path});
    return path;
}

} // namespace utamark::test

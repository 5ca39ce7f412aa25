#pragma once
// A real full disk for save tests: a small tmpfs mounted on a temporary folder and filled up.
// Mounting needs root; without it the test is skipped, saying so.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

namespace utamark::test {

class FullDisk {
public:
    // Mounts and fills; check ready() and QSKIP with why() when it is false.
    explicit FullDisk(const QByteArray& oldFile, const QString& name) {
        if (!dir_.isValid()) {
            why_ = QStringLiteral("no temporary folder");
            return;
        }
        if (::geteuid() != 0) {
            why_ = QStringLiteral(
                "full-disk saves need root to mount a small tmpfs; run as root to test them");
            return;
        }
        const QByteArray mountPoint = QFile::encodeName(dir_.path());
        if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0) {
            why_ = QStringLiteral("cannot mount a tmpfs here (%1); full-disk saves untested")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        mounted_ = true;
        path_ = dir_.filePath(name);
        QFile old(path_);
        if (!old.open(QIODevice::WriteOnly) || old.write(oldFile) != oldFile.size()) {
            why_ = QStringLiteral("cannot write the old file");
            return;
        }
        old.close();
        QFile filler(dir_.filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        const QByteArray block(512, 'x');
        while (filler.write(block) > 0) {
        }
        ready_ = true;
    }
    ~FullDisk() {
        if (mounted_)
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool ready() const { return ready_; }
    QString why() const { return why_; }
    QString path() const { return path_; }
    // Files in the folder besides the old file and the filler (a left-over temporary file).
    QStringList strayFiles() const {
        QStringList names = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(QStringLiteral("filler"));
        names.removeAll(QFileInfo(path_).fileName());
        return names;
    }
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir dir_;
    QString path_;
    QString why_;
    bool mounted_ = false;
    bool ready_ = false;
};

} // namespace utamark::test

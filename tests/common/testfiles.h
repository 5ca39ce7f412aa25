#pragma once
// Whole-file reads and writes for tests that check bytes on disk.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

namespace utamark::test {

// The file's bytes; empty when it cannot be read.
inline QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fails the running test when the file cannot be created.
inline void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(bytes);
}

} // namespace utamark::test

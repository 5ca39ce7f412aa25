#pragma once
// Large lyrics files for the benchmarks that open one near the size limit, and the process's
// peak memory while doing so.

#include "generatedlyrics.h"
#include "lyrics/textcodec.h"

#include <QFile>
#include <QString>
#include <fstream>
#include <string>

namespace utamark::bench {

// What fills the file: tagged lyrics as a user makes them (about 12 bytes a cell), untagged
// Japanese (2 bytes a cell) or half-width katakana (1 byte a cell, the most cells a byte
// can make).
enum class LargeContent { Tagged = 0, Plain = 1, HalfWidth = 2 };

inline const char* contentName(LargeContent c) {
    return c == LargeContent::Tagged ? "tagged" : c == LargeContent::Plain ? "plain" : "half-width";
}

// Writes `bytes` bytes of code page 932 lyrics to `path`, in lines of about 20 characters.
inline bool writeLargeLyrics(const QString& path, qint64 bytes, LargeContent content) {
    QString unit;
    if (content == LargeContent::Tagged) {
        unit = GeneratedLyrics(4000);
    } else {
        const QString chars = content == LargeContent::Plain
                                  ? QStringLiteral("あいうえおかきくけこさしすせそ夢空心")
                                  : QStringLiteral("ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄ");
        for (int line = 0; line < 200; ++line) {
            for (int k = 0; k < 20; ++k)
                unit += chars[(line + k) % chars.size()];
            unit += u'\n';
        }
    }
    if (!unit.endsWith(u'\n'))
        unit += u'\n';
    const QByteArray chunk = EncodeText(ToCrLf(unit), TextEncoding::Cp932).bytes;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    for (qint64 left = bytes; left > 0; left -= chunk.size())
        f.write(chunk.constData(), std::min<qint64>(left, chunk.size()));
    return f.error() == QFileDevice::NoError;
}

// The peak resident size is reset, so that the next peak is what follows.
inline void resetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The peak resident size since the last reset, in MiB (VmHWM).
inline double peakMemoryMiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0; // kB
    return 0;
}

} // namespace utamark::bench

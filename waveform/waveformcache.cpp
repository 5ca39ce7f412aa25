#include "waveform/waveformcache.h"

#include "lyrics/writetarget.h"
#include "waveform/spectrogram.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cmath>

namespace utamark {

namespace {

constexpr quint32 kMagic = 0x554d5046; // "UMPF"
// Raised whenever the analysis or the layout changes: the key holds it, so files of an older
// analysis are never read, and the header holds it too.
constexpr quint32 kVersion = 2;
// A cache file claiming more than ten hours of buckets or onsets is damaged.
constexpr quint32 kMaxCount = 10u * 3600u * Waveform::kBucketsPerSecond;
constexpr qint64 kMaxDurationMs = qint64(kMaxCount) * 1000 / Waveform::kBucketsPerSecond;

// Values the decoder can give: a peak is a finite sample of the mix, within -1..1.
bool saneBucket(float lo, float hi) {
    return std::isfinite(lo) && std::isfinite(hi) && lo >= -1.0f && hi <= 1.0f && lo <= hi;
}

} // namespace

QString WaveformCachePath(const QString& mediaPath) {
    const QFileInfo info(mediaPath);
    if (!info.exists())
        return {};
    const QString key = info.absoluteFilePath() + u'\n' + QString::number(info.size()) + u'\n' +
                        QString::number(info.lastModified().toMSecsSinceEpoch()) + u'\n' +
                        QString::number(kVersion);
    const QByteArray hash =
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return folder + QStringLiteral("/waveform/") + QString::fromLatin1(hash) +
           QStringLiteral(".peaks");
}

std::optional<Waveform> ReadCachedWaveform(const QString& mediaPath) {
    const QString path = WaveformCachePath(mediaPath);
    if (path.isEmpty())
        return std::nullopt;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QDataStream in(&f);
    quint32 magic = 0, version = 0, buckets = 0, onsets = 0;
    qint64 duration = 0, declared = 0;
    bool endedEarly = false;
    in >> magic >> version >> duration >> endedEarly >> declared >> buckets;
    // Sizes first: a damaged count must not size a buffer.
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kVersion ||
        buckets > kMaxCount || duration < 0 || duration > kMaxDurationMs || declared < 0 ||
        declared > kMaxDurationMs || qint64(f.size()) < qint64(buckets) * (8 + SpectrogramAxis::kRows))
        return std::nullopt;
    Waveform w;
    w.durationMs = duration;
    w.endedEarly = endedEarly;
    w.declaredMs = declared;
    w.min.resize(buckets);
    w.max.resize(buckets);
    in.setFloatingPointPrecision(QDataStream::SinglePrecision);
    for (quint32 i = 0; i < buckets; ++i) {
        in >> w.min[i] >> w.max[i];
        if (!saneBucket(w.min[i], w.max[i]))
            return std::nullopt;
    }
    w.spectrogram.resize(std::size_t(buckets) * SpectrogramAxis::kRows);
    if (in.readRawData(reinterpret_cast<char*>(w.spectrogram.data()), int(w.spectrogram.size())) !=
        int(w.spectrogram.size()))
        return std::nullopt;
    in >> onsets;
    if (in.status() != QDataStream::Ok || onsets > kMaxCount)
        return std::nullopt;
    w.onsetsMs.resize(onsets);
    for (quint32 i = 0; i < onsets; ++i) {
        qint32 ms = 0;
        in >> ms;
        // Onsets ascend within the sound.
        if (ms < 0 || ms > duration || (i > 0 && ms < w.onsetsMs[i - 1]))
            return std::nullopt;
        w.onsetsMs[i] = ms;
    }
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return w;
}

bool WriteCachedWaveform(const QString& mediaPath, const Waveform& w) {
    const QString path = WaveformCachePath(mediaPath);
    if (path.isEmpty() || w.spectrogram.size() != w.min.size() * SpectrogramAxis::kRows)
        return false;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    out << kMagic << kVersion << qint64(w.durationMs) << w.endedEarly << qint64(w.declaredMs)
        << quint32(w.min.size());
    for (std::size_t i = 0; i < w.min.size(); ++i)
        out << w.min[i] << w.max[i];
    out.writeRawData(reinterpret_cast<const char*>(w.spectrogram.data()),
                     int(w.spectrogram.size()));
    out << quint32(w.onsetsMs.size());
    for (const auto ms : w.onsetsMs)
        out << qint32(ms);
    // Which songs the user works on is the user's alone, as the recovery copies are.
    return out.status() == QDataStream::Ok && WritePrivateFile(path, bytes).isEmpty();
}

} // namespace utamark

#include "waveform/waveformcache.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace utamark {

namespace {

constexpr quint32 kMagic = 0x554d5046; // "UMPF"
constexpr quint32 kVersion = 1;
// A cache file claiming more than ten hours of buckets or onsets is damaged.
constexpr quint32 kMaxCount = 10u * 3600u * Waveform::kBucketsPerSecond;

} // namespace

QString WaveformCachePath(const QString& mediaPath) {
    const QFileInfo info(mediaPath);
    if (!info.exists())
        return {};
    const QString key = info.absoluteFilePath() + u'\n' + QString::number(info.size()) + u'\n' +
                        QString::number(info.lastModified().toMSecsSinceEpoch());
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
    qint64 duration = 0;
    in >> magic >> version >> duration >> buckets;
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kVersion ||
        buckets > kMaxCount || duration < 0)
        return std::nullopt;
    Waveform w;
    w.durationMs = duration;
    w.min.resize(buckets);
    w.max.resize(buckets);
    in.setFloatingPointPrecision(QDataStream::SinglePrecision);
    for (quint32 i = 0; i < buckets; ++i)
        in >> w.min[i] >> w.max[i];
    in >> onsets;
    if (in.status() != QDataStream::Ok || onsets > kMaxCount)
        return std::nullopt;
    w.onsetsMs.resize(onsets);
    for (quint32 i = 0; i < onsets; ++i) {
        qint32 ms = 0;
        in >> ms;
        w.onsetsMs[i] = ms;
    }
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    return w;
}

bool WriteCachedWaveform(const QString& mediaPath, const Waveform& w) {
    const QString path = WaveformCachePath(mediaPath);
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&f);
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    out << kMagic << kVersion << qint64(w.durationMs) << quint32(w.min.size());
    for (std::size_t i = 0; i < w.min.size(); ++i)
        out << w.min[i] << w.max[i];
    out << quint32(w.onsetsMs.size());
    for (const auto ms : w.onsetsMs)
        out << qint32(ms);
    return out.status() == QDataStream::Ok && f.commit();
}

} // namespace utamark

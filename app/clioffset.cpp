#include "app/clioffset.h"

#include "app/clicommon.h"
#include "waveform/offsetfinder.h"

#include <QFileInfo>

extern "C" {
#include <libavutil/log.h>
}

namespace utamark::cli {

QString offsetUsage() {
    return QStringLiteral("       utamark-cli offset REFERENCE OTHER\n");
}

namespace {

// The line the command prints: offset in ms, speed, score.
QString OffsetLine(const OffsetResult& r) {
    return QStringLiteral("%1\t%2\t%3\n")
        .arg(r.offsetMs, 0, 'f', 2)
        .arg(r.speed, 0, 'f', 6)
        .arg(r.score, 0, 'f', 3);
}

} // namespace

std::optional<int> RunOffsetCommand(const QStringList& args) {
    if (args.size() < 2 || args[1] != u"offset")
        return std::nullopt;
    const auto bad = [](const QString& message) {
        print(stderr, message + u'\n');
        return 2;
    };
    if (args.size() != 4)
        return bad(QStringLiteral("usage:\n") + offsetUsage().chopped(1));
    for (const QString& path : {args[2], args[3]})
        if (!QFileInfo::exists(path))
            return bad(path + QStringLiteral(": no such file"));
    // The libraries' warnings about damaged frames are no use to a script.
    av_log_set_level(AV_LOG_QUIET);
    const OffsetResult r = FindOffset(args[2], args[3]);
    switch (r.status) {
    case OffsetResult::Status::ReferenceFailed:
        return bad(args[2] + QStringLiteral(": ") + r.error);
    case OffsetResult::Status::OtherFailed:
        return bad(args[3] + QStringLiteral(": ") + r.error);
    case OffsetResult::Status::Cancelled:
        return 2;
    case OffsetResult::Status::NoMatch:
        // The best guess all the same, with its score, for whoever wants to look.
        print(stdout, OffsetLine(r));
        print(stderr, kNotSameMusicText + u'\n');
        return 1;
    case OffsetResult::Status::Match:
        break;
    }
    print(stdout, OffsetLine(r));
    return 0;
}

} // namespace utamark::cli

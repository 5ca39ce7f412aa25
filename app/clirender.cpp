/*
 * Runs the render subcommand, which turns a lyrics file and a media file into an MP4 video.
 * renderCommand parses the options into a VideoRenderSettings seeded from the user's settings and
 * checks every input and the output before the long render starts. It then decides where an extra
 * audio track sits, from a given offset or one found by FindOffset, and runs the render job while
 * printing progress in tenths to stderr. Reason turns a failed result into the message printed
 * with exit 2.
 */
#include "app/clirender.h"

#include "app/clicommon.h"
#include "lyrics/writetarget.h"
#include "lyrics/filenames.h"
#include "render/videorender.h"
#include "ui/karaokestyle.h"
#include "waveform/offsetfinder.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <optional>

namespace utamark::cli {

QString renderUsage() {
    return QStringLiteral(
        "       utamark-cli render LYRICS MEDIA OUT.mp4 [--size 1280x720|1920x1080]"
        " [--fps 30|60] [--background COLOR|IMAGE]\n"
        "         [--audio FILE [--audio-offset MS]]\n");
}

namespace {

int bad(const QString& message) {
    print(stderr, message + u'\n');
    return 2;
}

QString Reason(const VideoRenderResult& r, const VideoRenderSettings& s,
               const QString& lyricsPath) {
    // Each error message names the file it concerns; None yields an empty string.
    switch (r.error) {
    case VideoRenderError::None:
        break;
    case VideoRenderError::Cancelled:
        return QStringLiteral("cancelled");
    case VideoRenderError::MediaUnreadable:
        return s.mediaPath + QStringLiteral(": cannot read the media: ") + r.detail;
    case VideoRenderError::ImageUnreadable:
        return s.imagePath + QStringLiteral(": cannot read the image");
    case VideoRenderError::EncoderMissing:
        return QStringLiteral("the encoder is missing: ") + r.detail;
    case VideoRenderError::CannotWrite:
        return s.outputPath + QStringLiteral(": cannot write: ") + r.detail;
    case VideoRenderError::EncodingFailed:
        return s.outputPath + QStringLiteral(": encoding failed: ") + r.detail;
    case VideoRenderError::LineTooLong:
        // For this error, detail holds a number, which toInt converts for LineTooLongText.
        return lyricsPath + QStringLiteral(": ") + LineTooLongText(r.detail.toInt());
    case VideoRenderError::ModuleMissing:
        return r.detail;
    case VideoRenderError::AudioUnreadable:
        return s.audioPath + QStringLiteral(": cannot read the sound: ") + r.detail;
    }
    return QString();
}

} // namespace

int renderCommand(const QStringList& args) {
    if (args.size() < 2 || args[1] != u"render")
        return -1;
    // This requires at least LYRICS, MEDIA and OUT plus an even count of option words, so each
    // option at i has its value at i+1; "render a b c --fps" fails here.
    if (args.size() < 5 || (args.size() - 5) % 2 != 0)
        return bad(QStringLiteral("usage:\n") + renderUsage());
    // The lyrics object is constructed now only for its settings, which seed the style and the
    // background colour. The file itself is read after the options and inputs have been checked.
    LoadedLyrics lyrics;
    VideoRenderSettings s;
    s.mediaPath = args[3];
    s.outputPath = args[4];
    s.style = KaraokeStyleFrom(lyrics.settings);
    s.backgroundColor = BgrToColor(lyrics.settings.PreviewBackColor);
    std::optional<double> offsetGiven;
    // Options may repeat, and a later value overwrites an earlier one.
    for (qsizetype i = 5; i < args.size(); i += 2) {
        const QString& option = args[i];
        const QString& value = args[i + 1];
        if (option == u"--size") {
            if (value == u"1280x720")
                s.size = QSize(1280, 720);
            else if (value == u"1920x1080")
                s.size = QSize(1920, 1080);
            else
                return bad(QStringLiteral("--size: 1280x720 or 1920x1080, not ") + value);
        } else if (option == u"--fps") {
            if (value != u"30" && value != u"60")
                return bad(QStringLiteral("--fps: 30 or 60, not ") + value);
            s.fps = value.toInt();
        } else if (option == u"--background") {
            // An existing file wins over a colour name, so a file named "red" is taken as an
            // image.
            if (QFileInfo(value).isFile()) {
                s.background = VideoBackground::Image;
                s.imagePath = value;
            } else if (QColor::isValidColorName(value)) {
                s.background = VideoBackground::Color;
                s.backgroundColor = QColor::fromString(value);
            } else {
                return bad(QStringLiteral("--background: neither a colour nor an image file: ") +
                           value);
            }
        } else if (option == u"--audio") {
            s.audioPath = value;
        } else if (option == u"--audio-offset") {
            bool ok = false;
            const double ms = value.toDouble(&ok);
            // isfinite refuses any value that parses but is not finite; a negative offset passes.
            if (!ok || !std::isfinite(ms))
                return bad(QStringLiteral("--audio-offset: not a number of milliseconds: ") +
                           value);
            offsetGiven = ms;
        } else {
            return bad(QStringLiteral("unknown option: ") + option + QStringLiteral("\nusage:\n") +
                       renderUsage());
        }
    }
    // This check waits until every option has been read, since --audio may come after
    // --audio-offset.
    if (offsetGiven && s.audioPath.isEmpty())
        return bad(QStringLiteral("--audio-offset: without --audio there is nothing to place"));
    if (!QFileInfo::exists(s.mediaPath))
        return bad(s.mediaPath + QStringLiteral(": no such file"));
    // Existence is checked first so the message is a plain "no such file". NotAFileReason then
    // gives its own reason for a path that exists but is refused.
    if (const QString problem = NotAFileReason(s.mediaPath); !problem.isEmpty())
        return bad(s.mediaPath + QStringLiteral(": ") + problem);
    if (!s.audioPath.isEmpty()) {
        if (!QFileInfo::exists(s.audioPath))
            return bad(s.audioPath + QStringLiteral(": no such file"));
        if (const QString problem = NotAFileReason(s.audioPath); !problem.isEmpty())
            return bad(s.audioPath + QStringLiteral(": ") + problem);
    }
    // The lyrics are read only after the cheaper argument and file checks have passed.
    if (const int failed = loadLyrics(args[2], lyrics))
        return failed;
    // Refused before the render starts, which may take minutes.
    if (const int refused =
            refuseTarget(s.outputPath, {args[2], s.mediaPath, s.imagePath, s.audioPath}))
        return refused;
    // A given offset is used as it stands and skips the comparison; audioSpeed is left as
    // VideoRenderSettings has it.
    if (offsetGiven) {
        s.audioOffsetMs = *offsetGiven;
    } else if (!s.audioPath.isEmpty()) {
        // The sound is placed where it matches the media; music that does not is refused.
        const OffsetResult found = FindOffset(s.mediaPath, s.audioPath);
        switch (found.status) {
        case OffsetResult::Status::ReferenceFailed:
            return bad(s.mediaPath + QStringLiteral(": ") + found.error);
        case OffsetResult::Status::OtherFailed:
            return bad(s.audioPath + QStringLiteral(": ") + found.error);
        case OffsetResult::Status::Cancelled:
            return 2;
        case OffsetResult::Status::NoMatch:
            return bad(s.audioPath + QStringLiteral(": ") + kNotSameMusicText);
        case OffsetResult::Status::Match:
            break;
        }
        // Both offset and speed come from the match, whereas the command line can supply only an
        // offset.
        s.audioOffsetMs = found.offsetMs;
        s.audioSpeed = found.speed;
        print(stderr, QStringLiteral("audio offset: %1 ms, speed %2, score %3\n")
                          .arg(found.offsetMs, 0, 'f', 2)
                          .arg(found.speed, 0, 'f', 6)
                          .arg(found.score, 0, 'f', 3));
    }
    InstallFontSubstitutes();
    // The media title is filled in before SungLinesOf and SongTitle read the document.
    lyrics.doc.state.MediaTitle = MediaTitle(s.mediaPath);
    const auto job = CreateVideoRenderJob(SungLinesOf(lyrics.doc), SongTitle(lyrics.doc), s);
    int told = 0;
    const VideoRenderResult r = job->run([&](double done) {
        // done is taken as a fraction of the whole. The 1e-9 lets a value just under a tenth, such
        // as 0.29999999999, still count as 3. told persists across callbacks and the loop prints
        // every step passed, so a jump from 0.05 to 0.35 prints 10%, 20% and 30%.
        const int tenth = int(done * 10.0 + 1e-9);
        while (told < tenth) {
            ++told;
            print(stderr, QStringLiteral("render: %1%\n").arg(told * 10));
        }
    });
    // A failed render prints Reason's message and exits 2; a cancelled render prints "cancelled".
    if (!r.ok())
        return bad(Reason(r, s, args[2]));
    return 0;
}

} // namespace utamark::cli

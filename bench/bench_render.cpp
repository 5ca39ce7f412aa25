// The karaoke video against the route people use today, in one run on the same song: our own
// ASS export (written through the export registry, the bytes `utamark-cli export ass` writes) burnt into the picture by ffmpeg with libass, against the
// renderer here; both H.264 (x264 preset veryfast) with AAC sound over a black background, at
// 1280x720 and 1920x1080, 30 frames per second. The song is the example (examples/sample.kra
// with the tune examples/make-sample-song.sh synthesises).
//
// Counters: seconds (wall clock per render), realtime (song seconds per second of rendering),
// and for ours the shares of painting the frames and of converting them to YUV.

#include "lyrics/exportformat.h"
#include "lyrics/karaokeframe.h"
#include "lyrics/reader.h"
#include "render/videorender.h"
#include "ui/karaokestyle.h"
#include "settings/corevalues.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace utamark;

namespace {

struct Song {
    QTemporaryDir dir;
    QString lyrics = QStringLiteral(UTAMARK_SOURCE_DIR "/examples/sample.kra");
    QString mp3, ass;
    double seconds = 0;

    Song() {
        mp3 = dir.filePath(QStringLiteral("sample.mp3"));
        ass = dir.filePath(QStringLiteral("sample.ass"));
        run(QStringLiteral("bash"),
            {QStringLiteral(UTAMARK_SOURCE_DIR "/examples/make-sample-song.sh"), mp3});
        const Settings settings = DefaultSettings();
        FixedCellMetrics metrics;
        LyricsDocument doc(metrics, CellLayoutFrom(settings));
        LoadLyrics(doc, lyrics);
        const ExportFormat* format = FindExportFormat(u"ass");
        ExportStyle style = ExportStyleFrom(settings);
        const PainterLayouter layouter(settings.TextFontName);
        style.layouter = &layouter;
        WriteExport(ass, *format, doc, style, QString(), format->encoding);
        QProcess probe;
        probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "format=duration",
                                                "-of", "csv=p=0", mp3});
        probe.waitForFinished(-1);
        seconds = probe.readAllStandardOutput().trimmed().toDouble();
    }
    static bool run(const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        return p.waitForFinished(-1) && p.exitCode() == 0;
    }
};

Song& TheSong() {
    static Song song;
    return song;
}

QSize SizeOf(const benchmark::State& state) {
    return state.range(0) == 1080 ? QSize(1920, 1080) : QSize(1280, 720);
}

void BM_FfmpegLibassBurnsOurAss(benchmark::State& state) {
    Song& song = TheSong();
    const QSize size = SizeOf(state);
    const QString out = song.dir.filePath(QStringLiteral("ass.mp4"));
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = Song::run(
            QStringLiteral("ffmpeg"),
            {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
             QStringLiteral("color=c=black:s=%1x%2:r=30").arg(size.width()).arg(size.height()),
             "-i", song.mp3, "-vf", QStringLiteral("ass=") + song.ass, "-c:v", "libx264",
             "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", out});
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ok)
            state.SkipWithError("ffmpeg failed");
        state.SetIterationTime(s);
        total += s;
    }
    state.counters["seconds"] = total / double(state.iterations());
    state.counters["realtime"] = song.seconds / (total / double(state.iterations()));
}

void BM_UtamarkRenders(benchmark::State& state) {
    Song& song = TheSong();
    const Settings settings = DefaultSettings();
    FixedCellMetrics metrics;
    LyricsDocument doc(metrics, CellLayoutFrom(settings));
    if (LoadLyrics(doc, song.lyrics).status != FileStatus::Ok) {
        state.SkipWithError("cannot read the lyrics");
        return;
    }
    VideoRenderSettings s;
    s.mediaPath = song.mp3;
    s.outputPath = song.dir.filePath(QStringLiteral("ours.mp4"));
    s.size = SizeOf(state);
    s.fps = 30;
    s.background = VideoBackground::Color;
    s.backgroundColor = Qt::black;
    s.style = KaraokeStyleFrom(settings);
    double total = 0, paint = 0, convert = 0;
    for (auto _ : state) {
        const auto job = CreateVideoRenderJob(KaraokeLinesFrom(doc), QString(), s);
        const VideoRenderResult r = job->run({});
        if (!r.ok())
            state.SkipWithError(r.detail.toUtf8().constData());
        state.SetIterationTime(r.seconds);
        total += r.seconds;
        paint += r.paintSeconds;
        convert += r.convertSeconds;
    }
    const double n = double(state.iterations());
    state.counters["seconds"] = total / n;
    state.counters["realtime"] = song.seconds / (total / n);
    state.counters["paint_share"] = paint / total;
    state.counters["convert_share"] = convert / total;
}

} // namespace

// Each pair measured side by side, ours right after the route it is compared with.
BENCHMARK(BM_FfmpegLibassBurnsOurAss)->Arg(720)->Iterations(2)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_UtamarkRenders)->Arg(720)->Iterations(2)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_FfmpegLibassBurnsOurAss)->Arg(1080)->Iterations(2)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_UtamarkRenders)->Arg(1080)->Iterations(2)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    InstallFontSubstitutes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

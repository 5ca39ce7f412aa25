// The karaoke video against the route people use today, in one run on the same song: our own
// ASS export (written through the export registry, the bytes `utamark-cli export ass` writes) burnt into the picture by ffmpeg with libass, against the
// renderer here; both H.264 (x264 preset veryfast) with AAC sound over a black background, at
// 1280x720 and 1920x1080, 30 frames per second. The song is the example (examples/sample.kra
// with the tune examples/make-sample-song.sh synthesises).
//
// Counters: seconds (wall clock per render), realtime (song seconds per second of rendering),
// and for ours the shares of painting the frames and of converting them to YUV. Then the peak
// memory of utamark-cli render over inputs that once took it without bound (BM_RenderPeakMemory).

#include "lyrics/exportformat.h"
#include "lyrics/karaokeframe.h"
#include "lyrics/reader.h"
#include "render/videorender.h"
#include "ui/karaokestyle.h"
#include "settings/corevalues.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
        const auto job = CreateVideoRenderJob(SungLinesOf(doc), QString(), s);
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

// Lyrics that once took the renderer's memory without bound, each rendered by utamark-cli over
// a 10-second song at 1280x720 in a process of its own: the process's peak resident memory
// (MiB; getrusage of the finished child), its exit code (2: refused with a message) and the
// seconds it took. Before the bounds: 10.5 GB for 100,000 tags on one line, 10.5 GB for
// 100,000 short lines, 9.6 GB for untagged readings, 8.3 GB for a 3.8 MB line, 52 GB asked
// for a 16,000 x 1 background image.
enum class Hostile { TagsOnOneLine, ShortLines, WideReadings, LongLine, ThinImage };

const char* HostileName(Hostile h) {
    switch (h) {
    case Hostile::TagsOnOneLine:
        return "100,000 tags on one line (1.2 MB)";
    case Hostile::ShortLines:
        return "100,000 short lines out of time order";
    case Hostile::WideReadings:
        return "250 bases with 8-mora readings, untagged";
    case Hostile::LongLine:
        return "one line of 3.8 MB";
    case Hostile::ThinImage:
        return "a 16,000 x 1 background image";
    }
    return "";
}

QString Tag(int cs) {
    return QStringLiteral("[%1:%2:%3]")
        .arg(cs / 6000, 2, 10, QChar(u'0'))
        .arg(cs / 100 % 60, 2, 10, QChar(u'0'))
        .arg(cs % 100, 2, 10, QChar(u'0'));
}

// The lyrics of a case, as bytes of a UTF-8 file.
QByteArray HostileLyrics(Hostile h) {
    QString text;
    std::uint32_t seed = 1;
    switch (h) {
    case Hostile::TagsOnOneLine:
        for (int i = 0; i < 100000; ++i)
            text += Tag(100 + i % 900) + u'あ';
        break;
    case Hostile::ShortLines:
        for (int i = 0; i < 100000; ++i) {
            seed = seed * 1664525u + 1013904223u;
            text += Tag(int(seed >> 8) % 1000) + QStringLiteral("あ\r\n");
        }
        break;
    case Hostile::WideReadings:
        text = Tag(100) + QString(250, QChar(u'漢')) + QStringLiteral("\r\n\r\n@Ruby1=漢,") +
               QString(8, QChar(u'か'));
        break;
    case Hostile::LongLine:
        text = Tag(100) + QString(1270000, QChar(u'あ'));
        break;
    case Hostile::ThinImage:
        text = Tag(100) + QStringLiteral("あ") + Tag(200) + QStringLiteral("い") + Tag(300);
        break;
    }
    return "\xEF\xBB\xBF" + text.toUtf8() + "\r\n";
}

void BM_RenderPeakMemory(benchmark::State& state) {
    const auto hostile = Hostile(state.range(0));
    QTemporaryDir dir;
    const QString lyrics = dir.filePath(QStringLiteral("hostile.kra"));
    const QString song = dir.filePath(QStringLiteral("song.wav"));
    const QString image = dir.filePath(QStringLiteral("thin.png"));
    const QString out = dir.filePath(QStringLiteral("out.mp4"));
    QFile f(lyrics);
    if (!f.open(QIODevice::WriteOnly) || f.write(HostileLyrics(hostile)) < 0 ||
        !Song::run(QStringLiteral("ffmpeg"),
                   {"-v", "error", "-f", "lavfi", "-i", "sine=f=440:d=10:r=44100", song})) {
        state.SkipWithError("cannot make the input");
        return;
    }
    f.close();
    QImage thin(16000, 1, QImage::Format_RGB32);
    thin.fill(Qt::darkCyan);
    thin.save(image);
    QStringList args = {QStringLiteral("render"), lyrics, song, out};
    if (hostile == Hostile::ThinImage)
        args += {QStringLiteral("--background"), image};
    std::vector<QByteArray> owned = {QByteArrayLiteral(UTAMARK_CLI)};
    for (const QString& a : args)
        owned.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : owned)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    double peak = 0, seconds = 0;
    int code = -1;
    for (auto _ : state) {
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        int status = 0;
        rusage usage{};
        if (spawned != 0 || wait4(pid, &status, 0, &usage) != pid) {
            state.SkipWithError("cannot run utamark-cli");
            return;
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        peak = usage.ru_maxrss / 1024.0; // kB
        code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    state.SetLabel(HostileName(hostile));
    state.counters["peak_MiB"] = peak;
    state.counters["exit"] = code;
    state.counters["seconds"] = seconds;
}

} // namespace

// Each pair measured side by side, ours right after the route it is compared with.
BENCHMARK(BM_FfmpegLibassBurnsOurAss)->Arg(720)->Iterations(2)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_UtamarkRenders)->Arg(720)->Iterations(2)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_FfmpegLibassBurnsOurAss)->Arg(1080)->Iterations(2)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_UtamarkRenders)->Arg(1080)->Iterations(2)->UseManualTime()->Unit(benchmark::kSecond);

BENCHMARK(BM_RenderPeakMemory)
    ->DenseRange(0, 4)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    InstallFontSubstitutes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

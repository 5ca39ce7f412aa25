// The waveform on generated media, decoded with the real libraries:
//  - decoding to peaks, onsets and the spectrogram in one pass: a five-minute 44.1 kHz stereo MP3
//    (goal: at most 1.5 s of CPU, the "CPU" column), and a
//    minute of each format the editor opens (goal: at least 10x faster than real time); the
//    counter "x_realtime" is media seconds per second of decoding;
//  - the onset detector alone on five minutes of samples, and its accuracy on a click track over
//    a steady hum (counters: clicks missed, onsets extra, the largest error in ms).

#include "common/testmedia.h"
#include "waveform/decoder.h"
#include "waveform/onsetdetector.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <numbers>

extern "C" {
#include <libavutil/log.h>
}

using namespace utamark;

namespace {

QTemporaryDir& mediaDir() {
    static QTemporaryDir dir;
    return dir;
}

// A "song": two detuned tones with a slow tremolo, stereo.
QString makeSong(const QString& name, int seconds, const QStringList& codec) {
    const QString path = QDir(mediaDir().path()).filePath(name);
    if (!QFileInfo::exists(path))
        test::ffmpeg(
            QStringList{"-f", "lavfi", "-i",
                        QStringLiteral("aevalsrc=exprs='0.4*sin(2*PI*220*t)*(0.6+0.4*sin(2*"
                                       "PI*2*t))|0.4*sin(2*PI*331*t)':d=%1:s=44100")
                            .arg(seconds)} +
            codec + QStringList{path});
    return path;
}

QString makeVideo(const QString& name, int seconds, const QStringList& codec) {
    const QString path = QDir(mediaDir().path()).filePath(name);
    if (!QFileInfo::exists(path))
        test::ffmpeg(
            QStringList{"-f", "lavfi", "-i",
                        QStringLiteral("testsrc=duration=%1:size=160x120:rate=25").arg(seconds),
                        "-f", "lavfi", "-i",
                        QStringLiteral("aevalsrc=exprs='0.4*sin(2*PI*220*t)|0.4*sin(2*PI*"
                                       "331*t)':d=%1:s=44100")
                            .arg(seconds)} +
            codec + QStringList{"-shortest", path});
    return path;
}

void decode(benchmark::State& state, const QString& path, double mediaSeconds) {
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const DecodeResult r = DecodeWaveform(path);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (r.status != DecodeResult::Status::Ok) {
            state.SkipWithError("cannot decode");
            return;
        }
        benchmark::DoNotOptimize(r.waveform.min.data());
    }
    state.counters["x_realtime"] = mediaSeconds * double(state.iterations()) / total;
}

void BM_DecodeMp3FiveMinutes(benchmark::State& state) {
    decode(state, makeSong("song.mp3", 300, {"-b:a", "192k"}), 300);
}
BENCHMARK(BM_DecodeMp3FiveMinutes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeMinuteOf(benchmark::State& state) {
    static const struct {
        const char* name;
        bool video;
        QStringList codec;
    } formats[] = {
        {"minute.wav", false, {}},
        {"minute.mp3", false, {}},
        {"minute.wma", false, {"-c:a", "wmav2"}},
        {"minute.mp2", false, {"-c:a", "mp2"}},
        {"minute.avi", true, {"-c:v", "mpeg4", "-c:a", "libmp3lame"}},
        {"minute.mpg", true, {"-c:v", "mpeg1video", "-c:a", "mp2"}},
        {"minute.mov", true, {"-c:v", "mpeg4", "-c:a", "aac"}},
        {"minute.wmv", true, {"-c:v", "wmv2", "-c:a", "wmav2"}},
    };
    const auto& f = formats[state.range(0)];
    state.SetLabel(f.name);
    const QString path = f.video ? makeVideo(f.name, 60, f.codec) : makeSong(f.name, 60, f.codec);
    decode(state, path, 60);
}
BENCHMARK(BM_DecodeMinuteOf)->DenseRange(0, 7)->Unit(benchmark::kMillisecond)->UseRealTime();

// Five minutes at 44.1 kHz: clicks every 370 ms over a hum at a quarter of their level.
constexpr int kRate = 44100;
constexpr double kClickPeriod = 0.37;
std::vector<float> clickTrackSamples() {
    std::vector<float> x(std::size_t(300) * kRate);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = double(i) / kRate;
        const bool click = std::fmod(t, kClickPeriod) < 0.004;
        x[i] = float(0.2 * std::sin(2 * std::numbers::pi * 150 * t) +
                     (click ? 0.8 * std::sin(2 * std::numbers::pi * 2000 * t) : 0.0));
    }
    return x;
}

void BM_OnsetsOfClickTrack(benchmark::State& state) {
    static const std::vector<float> samples = clickTrackSamples();
    std::vector<std::int32_t> onsets;
    for (auto _ : state) {
        OnsetDetector d(kRate);
        d.feed(samples.data(), samples.size());
        onsets = d.finish();
    }
    const int clicks = int(std::ceil(300 / kClickPeriod));
    int missed = 0;
    double worst = 0;
    std::size_t next = 0;
    int matched = 0;
    for (int k = 0; k < clicks; ++k) {
        const double at = k * kClickPeriod * 1000;
        while (next < onsets.size() && onsets[next] < at - 10)
            ++next;
        if (next < onsets.size() && std::abs(onsets[next] - at) <= 10) {
            worst = std::max(worst, std::abs(onsets[next] - at));
            ++matched;
            ++next;
        } else {
            ++missed;
        }
    }
    state.counters["clicks"] = clicks;
    state.counters["missed"] = missed;
    state.counters["extra"] = double(onsets.size()) - matched;
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_OnsetsOfClickTrack)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    av_log_set_level(AV_LOG_QUIET);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

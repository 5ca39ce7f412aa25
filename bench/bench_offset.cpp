// Finding an off-vocal against its vocal version: a pair of generated five-minute songs, the
// vocal one a 192 kbit/s MP3, the off-vocal delayed by 3.21 s, at 0.6 of the gain, 1 % faster
// (resampled) and a 128 kbit/s AAC. Goal: offset and speed in at most 2 s of CPU (the "CPU"
// column), both files' decoding included. Counters: the errors of the offset (ms) and the speed
// (per cent), the score.

#include "common/songmedia.h"
#include "waveform/offsetfinderffmpeg.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/log.h>
}

using namespace utamark;

namespace {

struct Pair {
    QString vocal, offVocal;
};

const Pair& pair() {
    static QTemporaryDir dir;
    static const Pair made = [] {
        const test::GeneratedSong song = test::makeSong(QDir(dir.path()), "long", 3, 300.0);
        const QString vocal = QDir(dir.path()).filePath("vocal.mp3");
        const QString off = QDir(dir.path()).filePath("off.m4a");
        test::ffmpeg({"-i", song.vocal, "-c:a", "libmp3lame", "-b:a", "192k", vocal});
        test::ffmpeg({"-i", song.accompaniment, "-af",
                      "asetrate=44541,aresample=44100,adelay=3210ms:all=1,volume=0.6", "-c:a",
                      "aac", "-b:a", "128k", off});
        return Pair{vocal, off};
    }();
    return made;
}

void BM_OffsetOfFiveMinuteSongs(benchmark::State& state) {
    const Pair& p = pair();
    OffsetResult r;
    for (auto _ : state) {
        r = FindOffsetWithFfmpeg(p.vocal, p.offVocal);
        benchmark::DoNotOptimize(r);
    }
    state.counters["offset_error_ms"] = std::abs(r.offsetMs - 3210.0);
    state.counters["speed_error_percent"] = std::abs(r.speed / 1.01 - 1.0) * 100;
    state.counters["score"] = r.score;
    state.counters["matched"] = r.matched();
}
BENCHMARK(BM_OffsetOfFiveMinuteSongs)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    av_log_set_level(AV_LOG_ERROR);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

// Readings for a whole song: a 300-line song of lyric-style lines (the quality table's lines,
// repeated), tagged as a user makes them, from the document to the proposals on its cells —
// once with the dictionary loaded inside the measurement, once with it loaded before.

#include "lyrics/document.h"
#include "lyrics/reader.h"
#include "lyrics/timetag.h"
#include "readings/documentproposals.h"
#include "readings/mecabproposer.h"

#include <QFile>
#include <QRegularExpression>
#include <benchmark/benchmark.h>

using namespace utamark;

namespace {

QString songOf300Lines() {
    QFile f(QStringLiteral(UTAMARK_READINGS_TABLE));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", UTAMARK_READINGS_TABLE);
    static const QRegularExpression ruby(QStringLiteral("\\{([^|}]*)\\|[^}]*\\}"));
    QStringList lines;
    for (const QString& raw : QString::fromUtf8(f.readAll()).split(u'\n'))
        if (!raw.isEmpty() && !raw.startsWith(u'#'))
            lines << QString(raw).replace(ruby, QStringLiteral("\\1"));
    QString song;
    int ms = 0;
    for (int i = 0; i < 300; ++i) {
        for (QChar c : lines[i % lines.size()])
            song += MsecToTag(ClampTagMsec(ms += 170)) + c;
        song += MsecToTag(ClampTagMsec(ms += 400)) + u'\n';
    }
    return song;
}

void BM_Readings300LinesWithDictionaryLoad(benchmark::State& state) {
    FixedCellMetrics metrics;
    LyricsDocument doc(metrics);
    LoadLyricsText(doc, songOf300Lines());
    std::size_t proposals = 0;
    for (auto _ : state) {
        ProposerLoad load = LoadMecabProposer();
        if (!load.proposer) {
            state.SkipWithError("no dictionary");
            return;
        }
        proposals = ProposeReadings(DocumentLines(doc), *load.proposer).size();
        benchmark::DoNotOptimize(proposals);
    }
    state.counters["proposals"] = double(proposals);
}
BENCHMARK(BM_Readings300LinesWithDictionaryLoad)->Unit(benchmark::kMillisecond);

void BM_Readings300LinesDictionaryLoaded(benchmark::State& state) {
    FixedCellMetrics metrics;
    LyricsDocument doc(metrics);
    LoadLyricsText(doc, songOf300Lines());
    ProposerLoad load = LoadMecabProposer();
    if (!load.proposer) {
        state.SkipWithError("no dictionary");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ProposeReadings(DocumentLines(doc), *load.proposer).size());
}
BENCHMARK(BM_Readings300LinesDictionaryLoaded)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

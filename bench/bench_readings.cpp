// Readings for a whole song: a 300-line song of lyric-style lines (the quality table's lines,
// repeated), tagged as a user makes them, from the document to the proposals on its cells —
// once with the dictionary loaded inside the measurement, once with it loaded before.

#include "lyrics/document.h"
#include "lyrics/documenteditor.h"
#include "lyrics/reader.h"
#include "lyrics/timetag.h"
#include "readings/applyreadings.h"
#include "readings/documentproposals.h"
#include "readings/mecabproposer.h"

#include <QFile>
#include <QRegularExpression>
#include <benchmark/benchmark.h>
#include <optional>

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

// The table's lines repeated to `lines` lines, each character tagged, with every run the table
// marks "{base|reading}" chosen with its reading: what applying a long review's readings takes.
void BM_ApplyReadings(benchmark::State& state) {
    QFile f(QStringLiteral(UTAMARK_READINGS_TABLE));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", UTAMARK_READINGS_TABLE);
    static const QRegularExpression run(QStringLiteral("\\{([^|}]*)\\|([^}]*)\\}"));
    QStringList table;
    for (const QString& raw : QString::fromUtf8(f.readAll()).split(u'\n'))
        if (!raw.isEmpty() && !raw.startsWith(u'#'))
            table << raw;
    QString song;
    std::vector<CellReading> chosen;
    int cell = 1;
    int ms = 0;
    for (int i = 0; i < int(state.range(0)); ++i) {
        const QString& line = table[i % table.size()];
        qsizetype from = 0;
        QString plain;
        for (auto m = run.globalMatch(line); m.hasNext();) {
            const auto one = m.next();
            plain += line.mid(from, one.capturedStart() - from);
            const int first = cell + int(plain.size());
            chosen.push_back(CellReading{i + 1, first, first + int(one.captured(1).size()) - 1,
                                         one.captured(1), one.captured(2)});
            plain += one.captured(1);
            from = one.capturedEnd();
        }
        plain += line.mid(from);
        for (QChar c : plain)
            song += MsecToTag(ClampTagMsec(ms += 170)) + c;
        song += MsecToTag(ClampTagMsec(ms += 400)) + u'\n';
        cell += int(plain.size()) + 1;
    }
    FixedCellMetrics metrics;
    LyricsDocument loaded(metrics);
    LoadLyricsText(loaded, song);
    // A line with a run of half-width letters has fewer cells than characters: what no longer
    // spells its base is left out.
    chosen = WithoutRubies(loaded, std::move(chosen));
    // Made and dropped outside the measurement.
    std::optional<LyricsDocument> doc;
    std::optional<DocumentEditor> edits;
    for (auto _ : state) {
        state.PauseTiming();
        edits.reset();
        doc.emplace(loaded);
        edits.emplace(*doc);
        state.ResumeTiming();
        benchmark::DoNotOptimize(ApplyReadings(*edits, chosen));
    }
    state.counters["historyBytes"] = double(edits->historyBytes());
    state.counters["cells"] = double(loaded.state.LastCell);
    state.counters["readings"] = double(chosen.size());
}
BENCHMARK(BM_ApplyReadings)->Arg(300)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// Reading and writing lyrics: a 32,767-cell document, and a 1 MiB tagged lyrics file compared
// with decoding the same bytes with iconv.

#include "lyrics/documentcontent.h"
#include "lyrics/documenteditor.h"
#include "lyrics/formats/jsondocument.h"
#include "lyrics/reader.h"
#include "lyrics/tagkeys.h"
#include "lyrics/textcodec.h"
#include "lyrics/timetag.h"
#include "lyrics/writer.h"
#include "settings/corevalues.h"

#include "largefile.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <optional>

#include "generatedlyrics.h"
#include <iconv.h>

using namespace utamark;

namespace {

// Tagged lyrics as a user makes them: every character tagged, lines of 8–20 characters.
QString generateLyrics(int cells) {
    const QString kana = QStringLiteral("あいうえおかきくけこさしすせそたちつてとなにぬねの夢空心");
    QString text;
    int made = 0;
    int ms = 0;
    int line = 0;
    while (made < cells) {
        const int length = 8 + (line * 7) % 13;
        for (int k = 0; k < length && made < cells - 1; ++k, ++made) {
            text += MsecToTag(ClampTagMsec(ms += 170)) + kana[(made * 13) % kana.size()];
        }
        text += MsecToTag(ClampTagMsec(ms += 400));
        ++made; // the line end
        ++line;
        if (made < cells)
            text += QStringLiteral("\r\n");
    }
    return text;
}

QByteArray oneMebibyteFile() {
    QString text = generateLyrics(120000);
    QByteArray bytes = EncodeText(text, TextEncoding::Cp932).bytes;
    bytes.truncate(1 << 20);
    return bytes;
}

void BM_LoadAndWrite32767Cells(benchmark::State& state) {
    const Settings settings = DefaultSettings();
    const FixedCellMetrics metrics;
    LyricsDocument doc(metrics, CellLayoutFrom(settings));
    const QString text = generateLyrics(32767);
    for (auto _ : state) {
        LoadLyricsText(doc, text);
        benchmark::DoNotOptimize(CellsToText(doc));
    }
    state.counters["cells"] = doc.state.LastCell;
}
BENCHMARK(BM_LoadAndWrite32767Cells)->Unit(benchmark::kMillisecond);

// Loading and laying out a document with readings: the cells, then every "@Ruby" entry
// resolved to its occurrences; and writing it back with the entries in canonical form.
void BM_LoadWithRubies32767Cells(benchmark::State& state) {
    const Settings settings = DefaultSettings();
    const FixedCellMetrics metrics;
    LyricsDocument doc(metrics, CellLayoutFrom(settings));
    const QString text = bench::GeneratedRubyLyrics(32767, 5000);
    for (auto _ : state)
        LoadLyricsText(doc, text);
    state.counters["cells"] = doc.state.LastCell;
    state.counters["rubies"] = double(doc.rubies.size());
}
BENCHMARK(BM_LoadWithRubies32767Cells)->Unit(benchmark::kMillisecond);

void BM_WriteWithRubies32767Cells(benchmark::State& state) {
    const Settings settings = DefaultSettings();
    const FixedCellMetrics metrics;
    LyricsDocument doc(metrics, CellLayoutFrom(settings));
    LoadLyricsText(doc, bench::GeneratedRubyLyrics(32767, 5000));
    for (auto _ : state)
        benchmark::DoNotOptimize(CellsToFileText(doc));
    state.counters["rubies"] = double(doc.rubies.size());
}
BENCHMARK(BM_WriteWithRubies32767Cells)->Unit(benchmark::kMillisecond);

// The symbols to widen changed ("!" added) on 32,767 cells with 5,000 readings, every 50th line
// ending in "Yeah!": the cells cut again as one step (arg 1), and for comparison as the text
// written out and read back (arg 0), the way it was done before.
void BM_RereadCellsAfterWideSymbols32767Cells(benchmark::State& state) {
    Settings settings = DefaultSettings();
    settings.WideSymbols.remove(u'!');
    const FixedCellMetrics metrics;
    QString text = bench::GeneratedRubyLyrics(32767, 5000);
    qsizetype meta = text.indexOf(QStringLiteral("\n\n@"));
    if (meta < 0)
        meta = text.size();
    QString lyrics = text.left(meta);
    int line = 0;
    for (qsizetype i = lyrics.indexOf(u'\n'); i >= 0; i = lyrics.indexOf(u'\n', i + 1))
        if (++line % 50 == 0) {
            lyrics.insert(i, QStringLiteral("Yeah!"));
            i += 5;
        }
    text = lyrics + text.mid(meta);
    LyricsDocument loaded(metrics, CellLayoutFrom(settings));
    LoadLyricsText(loaded, text);
    CellLayout widened = loaded.layout();
    widened.WideSymbols += u'!';
    const bool asStep = state.range(0) == 1;
    std::optional<LyricsDocument> doc;
    std::optional<DocumentEditor> edits;
    for (auto _ : state) {
        state.PauseTiming();
        edits.reset();
        doc.emplace(loaded);
        doc->setLayout(widened);
        edits.emplace(*doc);
        state.ResumeTiming();
        LyricsDocument& d = *doc;
        if (asStep)
            edits->replaceContent(RecutContent(d), [&d] { d.GoToCell(1); }, true);
        else
            edits->replaceText(ToLf(CellsToText(d)) + u'\n', [&d] { d.GoToCell(1); });
    }
    state.counters["cells"] = double(doc->state.LastCell);
    state.counters["rubies"] = double(doc->rubies.size());
    state.counters["historyBytes"] = double(edits->historyBytes());
}
BENCHMARK(BM_RereadCellsAfterWideSymbols32767Cells)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A file just under the size limit that holds many "@Ruby" entries: 1,000,000 cells (20,000
// lines of 49 kanji out of fifty) and 50,000 entries, a thousand per kanji, each giving its
// reading to the occurrences of twenty lines by its window. Read, and written back.
QString manyEntriesLyrics() {
    const QString kanji = QStringLiteral("夢空心海島花風雪星月光声涙歌道愛君僕春夏秋冬朝夜街雨虹"
                                         "森川山火水木金土日明暗時今胸手目髪影色音");
    const QString kana = QStringLiteral("あいうえおかきくけこさしすせそ");
    QString text;
    for (int line = 0; line < 20000; ++line) {
        text += MsecToTag(line * 100);
        for (int k = 0; k < 49; ++k)
            text += kanji[(line + k) % kanji.size()];
        text += u'\n';
    }
    int n = 0;
    for (int j = 0; j < 1000; ++j)
        for (int b = 0; b < kanji.size(); ++b)
            text += QStringLiteral("\n@Ruby%1=").arg(++n) + kanji[b] + u',' + kana[(b + j) % kana.size()] +
                    u',' + MsecToTag(j * 2000) + u',' + MsecToTag((j + 1) * 2000);
    return text;
}

void BM_ReadManyRubyEntries(benchmark::State& state) {
    const Settings settings = DefaultSettings();
    const FixedCellMetrics metrics;
    const QString text = manyEntriesLyrics();
    LyricsDocument doc(metrics, CellLayoutFrom(settings));
    for (auto _ : state)
        LoadLyricsText(doc, text);
    state.counters["bytes_cp932"] = double(EncodeText(text, TextEncoding::Cp932).bytes.size());
    state.counters["cells"] = doc.state.LastCell;
    state.counters["rubies"] = double(doc.rubies.size());
    state.counters["unread"] = double(doc.rubyProblems.size());
}
BENCHMARK(BM_ReadManyRubyEntries)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WriteManyRubyEntries(benchmark::State& state) {
    const Settings settings = DefaultSettings();
    const FixedCellMetrics metrics;
    LyricsDocument doc(metrics, CellLayoutFrom(settings));
    LoadLyricsText(doc, manyEntriesLyrics());
    qsizetype lines = 0;
    for (auto _ : state)
        lines = CellsToFileText(doc).count(QStringLiteral("@Ruby"));
    state.counters["entries"] = double(lines);
}
BENCHMARK(BM_WriteManyRubyEntries)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LoadAndWrite1MiBFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.kra"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(oneMebibyteFile());
    f.close();
    const Settings settings = DefaultSettings();
    const FixedCellMetrics metrics;
    LyricsDocument doc(metrics, CellLayoutFrom(settings));
    for (auto _ : state) {
        LoadLyrics(doc, path);
        benchmark::DoNotOptimize(CellsToText(doc));
    }
    state.counters["cells"] = doc.state.LastCell;
}
BENCHMARK(BM_LoadAndWrite1MiBFile)->Unit(benchmark::kMillisecond);

void BM_Decode1MiBWithOurCodec(benchmark::State& state) {
    const QByteArray bytes = oneMebibyteFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeText(bytes));
}
BENCHMARK(BM_Decode1MiBWithOurCodec)->Unit(benchmark::kMillisecond);

// The yardstick: glibc's iconv decoding the same bytes to UTF-8.
void BM_Decode1MiBWithIconv(benchmark::State& state) {
    QByteArray bytes = oneMebibyteFile();
    std::string out(bytes.size() * 3, '\0');
    for (auto _ : state) {
        iconv_t cd = iconv_open("UTF-8", "CP932");
        char* in = bytes.data();
        size_t inLeft = bytes.size();
        char* o = out.data();
        size_t outLeft = out.size();
        iconv(cd, &in, &inLeft, &o, &outLeft);
        iconv_close(cd);
        benchmark::DoNotOptimize(o);
    }
}
BENCHMARK(BM_Decode1MiBWithIconv)->Unit(benchmark::kMillisecond);

// Undo and redo of one tag key press on a 32,767-cell document, after 30,000 presses: the cost
// of each, and the history each press leaves (bytes_per_step).
void BM_UndoRedoTagStep32767Cells(benchmark::State& state) {
    const Settings settings = DefaultSettings();
    const FixedCellMetrics metrics;
    LyricsDocument doc(metrics, CellLayoutFrom(settings));
    LoadLyricsText(doc, generateLyrics(32767));
    DocumentEditor edits(doc);
    edits.documentLoaded();
    TagKeys keys(edits);
    int ms = 0;
    keys.currentTimeMsec = [&] { return std::int64_t(ms); };
    constexpr int kPresses = 30000;
    for (int i = 0; i < kPresses; ++i) {
        ms = (ms + 170) % MaxTagMsec;
        keys.HandleTagKey(32); // Space
    }
    const double bytesPerStep = double(edits.historyBytes()) / kPresses;
    for (auto _ : state) {
        edits.undo();
        edits.redo();
    }
    state.counters["bytes_per_step"] = bytesPerStep;
    state.counters["undo_redo_pairs"] = benchmark::Counter(double(state.iterations()),
                                                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UndoRedoTagStep32767Cells)->Unit(benchmark::kMicrosecond);

// Reading a file at the size limit into cells, as utamark-cli and the editor's reader do: the
// time, the cells and the peak memory it takes (MiB, resident). Before the limit came down
// from 64 MiB: 63 MiB of tagged lyrics, 5.5 M cells, 5.8 s CPU, 959 MiB; 16 MiB of untagged
// Japanese, 8.4 M cells, 4.9 s CPU, 668 MiB.
void BM_ReadLargeFile(benchmark::State& state) {
    const auto content = bench::LargeContent(state.range(1));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.kra"));
    if (!bench::writeLargeLyrics(path, state.range(0) << 20, content)) {
        state.SkipWithError("cannot write the file");
        return;
    }
    const Settings settings = DefaultSettings();
    const FixedCellMetrics metrics;
    double peak = 0;
    int cells = 0;
    for (auto _ : state) {
        LyricsDocument doc(metrics, CellLayoutFrom(settings));
        bench::resetPeakMemory();
        if (LoadLyrics(doc, path).status != FileStatus::Ok)
            state.SkipWithError("cannot read the file");
        peak = bench::peakMemoryMiB();
        cells = doc.state.LastCell;
    }
    state.SetLabel(bench::contentName(content));
    state.counters["cells"] = cells;
    state.counters["peak_MiB"] = peak;
}
BENCHMARK(BM_ReadLargeFile)
    ->ArgsProduct({{kMaxTextFileSize >> 20}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A file at the size limit of kanji that all have readings (lines of 20 kanji, ten "@Ruby"
// lines giving each its reading), opened as the editor opens it; and then written out as
// `utamark-cli json` writes it (to /dev/null). Seconds and peak memory (MiB, resident) of each.
// Before the writer streamed: 21 s and 3.3 GB for `utamark-cli json` of such a file.
void BM_JsonOfLargeFileWithReadings(benchmark::State& state) {
    const bool json = state.range(0) != 0;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("readings.kra"));
    {
        const QString kanji = QStringLiteral("島空夢心星花雨風月海");
        const QStringList readings = {QStringLiteral("しま"), QStringLiteral("そら"),
                                      QStringLiteral("ゆめ"), QStringLiteral("こころ"),
                                      QStringLiteral("ほし"), QStringLiteral("はな"),
                                      QStringLiteral("あめ"), QStringLiteral("かぜ"),
                                      QStringLiteral("つき"), QStringLiteral("うみ")};
        QString rubies = QStringLiteral("\r\n");
        for (int k = 0; k < kanji.size(); ++k)
            rubies += QStringLiteral("@Ruby%1=%2,%3\r\n").arg(k + 1).arg(kanji[k]).arg(readings[k]);
        QString line;
        for (int k = 0; k < 20; ++k)
            line += kanji[k % kanji.size()];
        line += QStringLiteral("\r\n");
        const QByteArray lineBytes = EncodeText(line, TextEncoding::Cp932).bytes;
        const QByteArray tail = EncodeText(rubies, TextEncoding::Cp932).bytes;
        QByteArray bytes;
        while (bytes.size() + lineBytes.size() + tail.size() <= kMaxTextFileSize)
            bytes += lineBytes;
        bytes += tail;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            state.SkipWithError("cannot write the file");
            return;
        }
    }
    const Settings settings = DefaultSettings();
    const FixedCellMetrics metrics;
    double peak = 0;
    std::size_t rubies = 0;
    for (auto _ : state) {
        bench::resetPeakMemory();
        LyricsDocument doc(metrics, CellLayoutFrom(settings));
        if (LoadLyrics(doc, path).status != FileStatus::Ok)
            state.SkipWithError("cannot read the file");
        if (json) {
            QFile out(QStringLiteral("/dev/null"));
            if (!out.open(QIODevice::WriteOnly) || !WriteDocumentJson(doc, out))
                state.SkipWithError("cannot write the JSON");
        }
        peak = bench::peakMemoryMiB();
        rubies = doc.rubies.size();
    }
    state.SetLabel(json ? "open and write JSON" : "open");
    state.counters["rubies"] = double(rubies);
    state.counters["peak_MiB"] = peak;
}
BENCHMARK(BM_JsonOfLargeFileWithReadings)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();

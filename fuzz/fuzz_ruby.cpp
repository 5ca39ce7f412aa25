// Bytes as a lyrics file with ruby lines: read, save the way the editor saves, read again; the
// meaning must be the same: the cells, the "@" lines kept, and every ruby with its reading and
// the absolute time of each timed mora.

#include "fuzzcommon.h"
#include "lyrics/reader.h"
#include "lyrics/rubylines.h"
#include "lyrics/rubywriter.h"
#include "lyrics/timetag.h"
#include "lyrics/writer.h"
#include "settings/corevalues.h"

#include <algorithm>

using namespace utamark;

namespace {

// One ruby's meaning: its cells, its reading, and where in the reading each timed mora starts
// with its time.
QString meaning(const LyricsDocument& doc, const Ruby& r) {
    QString s = QStringLiteral("%1-%2:").arg(r.firstCell).arg(r.lastCell) + r.reading();
    qsizetype at = 0;
    for (int k = 0; k < int(r.morae.size()); ++k) {
        const int ms = MoraMsec(doc, r, k);
        if (ms >= 0)
            s += QStringLiteral(" %1@%2").arg(at).arg(ms);
        at += r.morae[std::size_t(k)].kana.size();
    }
    return s;
}

// The digits after "@Ruby" (in any case), as a number; "" when there are none.
QString numberOf(const QString& line) {
    qsizetype i = 5;
    while (i < line.size() && line[i] >= u'0' && line[i] <= u'9')
        ++i;
    const QString digits = line.mid(5, i - 5);
    bool ok = false;
    const int n = digits.toInt(&ok);
    return ok ? QString::number(n) : digits;
}

// A kept "@Ruby" line without its number.
QString withoutNumber(const QString& line) {
    if (!line.startsWith(QStringLiteral("@Ruby")))
        return line;
    qsizetype i = 5;
    while (i < line.size() && line[i] >= u'0' && line[i] <= u'9')
        ++i;
    return line.left(5) + line.mid(i);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 14)
        return 0;
    static const Settings settings = DefaultSettings();
    static const FixedCellMetrics metrics;
    const QString text = QString::fromUtf8(fuzzBytes(data, size));
    LyricsDocument doc(metrics, CellLayoutFrom(settings));
    LoadLyricsText(doc, text);
    const QString saved = CellsToFileText(doc);
    LyricsDocument again(metrics, CellLayoutFrom(settings));
    LoadLyricsText(again, saved);

    FUZZ_CHECK(again.state.LastCell == doc.state.LastCell);
    for (int i = 1; i <= doc.state.LastCell; ++i) {
        FUZZ_CHECK(again.obj[i].Caption == doc.obj[i].Caption);
        FUZZ_CHECK(again.obj[i].ToolTipText == doc.obj[i].ToolTipText);
    }
    // Unread "@Ruby" lines are kept and stay unread; one that could be read may take another
    // number, to stand after the entries of its base.
    FUZZ_CHECK(again.metadata.size() == doc.metadata.size());
    for (qsizetype i = 0; i < doc.metadata.size(); ++i)
        FUZZ_CHECK(withoutNumber(again.metadata[i]) == withoutNumber(doc.metadata[i]));
    FUZZ_CHECK(again.rubyProblems.size() == doc.rubyProblems.size());
    // Every reading comes back over the same cells, with its stops and mora times.
    FUZZ_CHECK(again.rubies.size() == doc.rubies.size());
    for (std::size_t r = 0; r < doc.rubies.size(); ++r)
        FUZZ_CHECK(meaning(again, again.rubies[r]) == meaning(doc, doc.rubies[r]));
    // No two entries written share a number, nor does an entry share one with a kept line.
    {
        QStringList entries = MetadataLines(doc);
        for (const QString& kept : again.metadata)
            entries.removeOne(kept);
        std::vector<QString> numbers;
        for (const QString& e : entries)
            numbers.push_back(numberOf(e));
        std::sort(numbers.begin(), numbers.end());
        FUZZ_CHECK(std::adjacent_find(numbers.begin(), numbers.end()) == numbers.end());
        for (const QString& kept : again.metadata)
            if (kept.startsWith(QStringLiteral("@Ruby"), Qt::CaseInsensitive))
                FUZZ_CHECK(!std::binary_search(numbers.begin(), numbers.end(), numberOf(kept)));
    }
    // What was written is canonical: written again, it stays as it is.
    FUZZ_CHECK(CellsToFileText(again) == saved);
    return 0;
}

// Bytes as a lyrics file with ruby lines: read, save the way the editor saves, read again; the
// meaning must be the same: the cells, the "@" lines kept, and every ruby with its reading and
// the absolute time of each timed mora.

#include "fuzzcommon.h"
#include "lyrics/reader.h"
#include "lyrics/rubylines.h"
#include "lyrics/timetag.h"
#include "lyrics/writer.h"
#include "settings/corevalues.h"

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
    // Unread "@Ruby" lines are kept as they are; a few numberings of them cannot be kept unread
    // beside the new entries (see MetadataReadsBack).
    if (!MetadataReadsBack(doc))
        return 0;
    FUZZ_CHECK(again.metadata == doc.metadata);
    FUZZ_CHECK(again.rubies.size() == doc.rubies.size());
    for (std::size_t r = 0; r < doc.rubies.size(); ++r)
        FUZZ_CHECK(meaning(again, again.rubies[r]) == meaning(doc, doc.rubies[r]));
    // What was written is canonical: written again, it stays as it is.
    FUZZ_CHECK(CellsToFileText(again) == saved);
    return 0;
}

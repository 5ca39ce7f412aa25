// Caret mapping over any text: every cell maps to a selection inside the text, and every
// selection maps to a cell number that exists (or 0).

#include "lyrics/caretmapping.h"
#include "fuzzcommon.h"
#include "lyrics/reader.h"
#include "lyrics/writer.h"
#include "settings/corevalues.h"

using namespace utamark;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Two bytes are needed for the pick, and inputs over 4096 bytes are skipped; both return
    // before any check runs.
    if (size < 2 || size > 4096)
        return 0;
    static const Settings settings = DefaultSettings();
    static const FixedCellMetrics metrics;
    // The first two bytes, low byte first, give a pick from 0 to 65535: bytes 0x05, 0x01 give 261.
    const int pick = data[0] | (data[1] << 8);
    const QString text = QString::fromUtf8(fuzzBytes(data + 2, size - 2));
    LyricsDocument doc(metrics, CellLayoutFrom(settings));
    LoadLyricsText(doc, text);
    QString view = CellsToText(doc);
    // Every offset below is checked against this view's length, so each line end in it counts as
    // one "\n".
    view.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The loop runs one line past LineCount, so a line that does not exist is asked for too.
    for (int line = 1; line <= doc.state.LineCount + 1; ++line) {
        // The cell lies in 1..LastCell, or is 1 when there are no cells: pick 261 with LastCell 10
        // gives 1 + 261 % 10 = 2.
        const auto sel = CellToCaret(doc, view, line, 1 + pick % std::max(1, doc.state.LastCell));
        if (sel)
            FUZZ_CHECK(sel->start >= 0 && sel->length >= 0 &&
                       sel->start + sel->length <= view.size());
    }
    // The position lies in 0..view.size(): a view of 9 characters and pick 261 give 261 % 10 = 1.
    const qsizetype pos = view.isEmpty() ? 0 : pick % (view.size() + 1);
    // The length pick % 7 is capped at what is left after pos, so the selection given never runs
    // past the view.
    const int cell =
        CaretToCell(doc, view, {pos, std::min<qsizetype>(pick % 7, view.size() - pos)});
    FUZZ_CHECK(cell >= 0 && cell <= doc.state.LastCell);
    if (const auto tag = TagAtClick(view, pos))
        FUZZ_CHECK(tag->start >= 0 && tag->start + tag->length <= view.size());
    return 0;
}

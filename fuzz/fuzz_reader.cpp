// Bytes as a lyrics file: read, save the way the editor saves, read again; the cells must be
// the same (captions, tags and line ends).

#include "fuzzcommon.h"
#include "lyrics/reader.h"
#include "lyrics/writer.h"
#include "settings/corevalues.h"

using namespace utamark;

namespace {

QString savedText(const LyricsDocument& doc) {
    QString text = CellsToText(doc);
    if (doc.state.LastCell >= 1 && doc.isLineEndCaption(doc.state.LastCell))
        text += QStringLiteral("\r\n");
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 14)
        return 0;
    static const Settings settings = DefaultSettings();
    static const FixedCellMetrics metrics;
    const DecodedText first = DecodeText(fuzzBytes(data, size));
    LyricsDocument doc(metrics, CellLayoutFrom(settings));
    LoadLyricsText(doc, first.text);

    TextEncoding encoding = first.encoding;
    const EncodedText saved = EncodeForFile(savedText(doc), encoding);
    if (!saved.complete())
        return 0; // the editor asks before saving such a text
    LyricsDocument again(metrics, CellLayoutFrom(settings));
    LoadLyricsText(again, DecodeText(saved.bytes).text);

    FUZZ_CHECK(again.state.LastCell == doc.state.LastCell);
    for (int i = 1; i <= doc.state.LastCell; ++i) {
        FUZZ_CHECK(again.obj[i].Caption == doc.obj[i].Caption);
        FUZZ_CHECK(again.obj[i].ToolTipText == doc.obj[i].ToolTipText);
        FUZZ_CHECK(again.obj[i].LineEnd == doc.obj[i].LineEnd);
    }
    return 0;
}

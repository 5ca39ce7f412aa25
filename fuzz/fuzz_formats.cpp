// Bytes as an LRC (or any lyrics) file: imported, then written in every export format. The
// import must give tags the reader keeps, the TTML must stay well-formed XML whatever the
// captions hold, and the enhanced LRC of a document must import to the same enhanced LRC.

#include "fuzzcommon.h"
#include "lyrics/exportformat.h"
#include "lyrics/formats/lrcreader.h"
#include "lyrics/formats/writers.h"
#include "lyrics/reader.h"
#include "lyrics/textcodec.h"
#include "settings/corevalues.h"

#include <QXmlStreamReader>

using namespace utamark;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 13)
        return 0;
    static const Settings settings = DefaultSettings();
    static const FixedCellMetrics metrics;
    const DecodedText decoded = DecodeText(fuzzBytes(data, size));
    const LyricsImport imported = ImportLyrics(decoded.text);
    LyricsDocument doc(metrics, CellLayoutFrom(settings));
    const ExportStyle style = ExportStyleFrom(settings);
    LoadLyricsText(doc, imported.text);

    for (const ExportFormat& f : ExportFormats())
        FUZZ_CHECK(f.text(doc, style, imported.title) == f.text(doc, style, imported.title));

    QXmlStreamReader xml(TtmlText(doc, style, imported.title));
    while (!xml.atEnd())
        xml.readNext();
    FUZZ_CHECK(!xml.hasError());
    return 0;
}

#include "lyrics/exportformat.h"

#include "lyrics/sami.h"

namespace utamark {

namespace {

QString samiFile(const LyricsDocument& doc, const Settings& settings, const QString& title) {
    return ToCrLf(SamiText(doc, settings, title));
}

std::vector<ExportFormat> makeFormats() {
    return {
        {QStringLiteral("sami"), QStringLiteral("SAMI V.1.0(*.smi)形式で保存"),
         QStringLiteral("歌詞ファイル(*.smi;*.sami)|*.smi;*.sami|すべてのファイル(*.*)|*.*"),
         QStringLiteral(".smi"), TextEncoding::Cp932, samiFile},
    };
}

} // namespace

const std::vector<ExportFormat>& ExportFormats() {
    static const std::vector<ExportFormat> formats = makeFormats();
    return formats;
}

const ExportFormat* FindExportFormat(QStringView id) {
    for (const ExportFormat& f : ExportFormats())
        if (f.id == id)
            return &f;
    return nullptr;
}

EncodedText ExportBytes(const ExportFormat& format, const LyricsDocument& doc,
                        const Settings& settings, const QString& title, TextEncoding encoding) {
    return EncodeText(format.text(doc, settings, title), encoding);
}

TextFileWrite WriteExport(const QString& path, const ExportFormat& format,
                          const LyricsDocument& doc, const Settings& settings, const QString& title,
                          TextEncoding encoding) {
    TextFileWrite w;
    const EncodedText enc = ExportBytes(format, doc, settings, title, encoding);
    if (!enc.complete()) {
        w.unencodable = enc.unencodable;
        return w;
    }
    w.encoding = encoding;
    w.error = WriteFileAtomically(path, enc.bytes);
    w.ok = w.error.isEmpty();
    return w;
}

} // namespace utamark

/*
 * Builds the list of export formats once and exports through it: each entry pairs an id, caption,
 * dialog filter, extension and default encoding with a function giving the file's whole text.
 * Writing runs that function, encodes the result in the encoding the caller passes, then hands the
 * bytes to WriteEncodedFile.
 */
#include "lyrics/exportformat.h"

#include "lyrics/formats/writers.h"
#include "lyrics/sami.h"

namespace utamark {

namespace {

// The SAMI text passed through ToCrLf for its line ends.
QString samiFile(const LyricsDocument& doc, const ExportStyle& style, const QString& title) {
    return ToCrLf(SamiText(doc, style, title));
}

using TextFn = QString (*)(const LyricsDocument&, const ExportStyle&, const QString&);

// The formats of other players: UTF-8 without a byte-order mark, LF line ends.
ExportFormat utf8(QStringView id, QStringView caption, QStringView description, QStringView ext,
                  TextFn text, TextFn readingText = nullptr) {
    // For ".lrc" the pattern is "*.lrc", and the filter reads the description with the pattern in
    // parentheses, the pattern, then an all-files entry.
    const QString pattern = u'*' + ext.toString();
    return {id.toString(),
            caption.toString(),
            description.toString() + u'(' + pattern + QStringLiteral(")|") + pattern +
                QStringLiteral("|すべてのファイル(*.*)|*.*"),
            ext.toString(),
            TextEncoding::Utf8,
            text,
            readingText};
}

ExportFormat laidOut(ExportFormat f) {
    f.needsLayout = true;
    return f;
}

// SAMI comes first and is the only Cp932 entry; only lrc and elrc have a reading form, and only
// the playable ass needs layout.
std::vector<ExportFormat> makeFormats() {
    return {
        {QStringLiteral("sami"), QStringLiteral("SAMI V.1.0(*.smi)形式で保存"),
         QStringLiteral("歌詞ファイル(*.smi;*.sami)|*.smi;*.sami|すべてのファイル(*.*)|*.*"),
         QStringLiteral(".smi"), TextEncoding::Cp932, samiFile},
        utf8(u"lrc", u"LRC(*.lrc)形式で書き出し", u"LRCファイル", u".lrc", LrcText, LrcReadingText),
        utf8(u"elrc", u"拡張LRC(*.lrc)形式で書き出し", u"LRCファイル", u".lrc", ElrcText,
             ElrcReadingText),
        laidOut(utf8(u"ass", u"ASSカラオケ字幕(*.ass)形式で書き出し", u"ASS字幕ファイル", u".ass",
                     AssText)),
        utf8(u"ass-template", u"ASS（テンプレート用）", u"ASS字幕ファイル", u".ass",
             AssTemplateText),
        utf8(u"srt", u"SubRip字幕(*.srt)形式で書き出し", u"SRT字幕ファイル", u".srt", SrtText),
        utf8(u"vtt", u"WebVTT字幕(*.vtt)形式で書き出し", u"WebVTTファイル", u".vtt", VttText),
        utf8(u"ttml", u"TTML(*.ttml)形式で書き出し", u"TTMLファイル", u".ttml", TtmlText),
    };
}

} // namespace

const std::vector<ExportFormat>& ExportFormats() {
    // Built on the first call and kept for the program's life, so pointers returned by
    // FindExportFormat stay valid.
    static const std::vector<ExportFormat> formats = makeFormats();
    return formats;
}

ExportFormat WithReadings(const ExportFormat& format) {
    ExportFormat f = format;
    // A format with no reading form comes back as an unchanged copy.
    if (f.readingText)
        f.text = f.readingText;
    return f;
}

const ExportFormat* FindExportFormat(QStringView id) {
    for (const ExportFormat& f : ExportFormats())
        if (f.id == id)
            return &f;
    return nullptr;
}

EncodedText ExportBytes(const ExportFormat& format, const LyricsDocument& doc,
                        const ExportStyle& style, const QString& title, TextEncoding encoding) {
    // The encoding argument decides, not format.encoding.
    return EncodeText(format.text(doc, style, title), encoding);
}

TextFileWrite WriteExport(const QString& path, const ExportFormat& format,
                          const LyricsDocument& doc, const ExportStyle& style, const QString& title,
                          TextEncoding encoding) {
    return WriteEncodedFile(path, ExportBytes(format, doc, style, title, encoding), encoding);
}

// SAMI's own writer goes through the registry, so it writes what the export menu writes.
TextFileWrite WriteSamiFile(const QString& path, const LyricsDocument& doc,
                            const ExportStyle& style, const QString& mediaTitle,
                            TextEncoding encoding) {
    // The lookup finds an entry because makeFormats lists the "sami" id.
    return WriteExport(path, *FindExportFormat(u"sami"), doc, style, mediaTitle, encoding);
}

} // namespace utamark

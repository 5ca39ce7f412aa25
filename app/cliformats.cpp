/*
 * Runs the format subcommands: export writes a lyrics file through a registered export format,
 * import turns LRC or text into tagged lyrics, and json dumps the loaded document to stdout.
 * formatsCommand dispatches on args[1] and returns -1 for any other command so the caller can try
 * the next handler. Once it claims a command, a malformed argument list prints usage and exits 2.
 * Both writing paths read the input first, then check the target with refuseTarget, and only then
 * write, reporting through writeOutcome.
 */
#include "app/cliformats.h"

#include "app/clicommon.h"
#include "lyrics/exportformat.h"
#include "lyrics/formats/jsondocument.h"
#include "lyrics/formats/lrcreader.h"
#include "lyrics/karaokeframe.h"
#include "lyrics/reader.h"
#include "lyrics/writer.h"
#include "render/fontnames.h"
#include "render/karaokepainter.h"
#include "settings/corevalues.h"

#include <QFile>
#include <optional>

namespace utamark::cli {

QString formatsUsage() {
    QStringList ids;
    for (const ExportFormat& f : ExportFormats())
        ids += f.id;
    return QStringLiteral("       utamark-cli export FORMAT IN OUT [--title TITLE] [--reading]"
                          "   (FORMAT: %1)\n"
                          "       utamark-cli import IN OUT\n"
                          "       utamark-cli json FILE\n")
        .arg(ids.join(u", "));
}

int exportFile(const QString& formatId, const QString& in, const QString& out,
               const QString& title, bool reading) {
    const ExportFormat* found = FindExportFormat(formatId);
    // With --reading, the variant built by WithReadings lives in this optional and format points
    // into it, so the optional must outlive every use of format.
    const std::optional<ExportFormat> withReadings =
        found && reading ? std::optional<ExportFormat>(WithReadings(*found)) : std::nullopt;
    const ExportFormat* format = withReadings ? &*withReadings : found;
    if (!format) {
        print(stderr, formatId + QStringLiteral(": no such format\n") + formatsUsage());
        return 2;
    }
    LoadedLyrics lyrics;
    if (const int failed = loadLyrics(in, lyrics))
        return failed;
    if (const int refused = refuseTarget(out, {in}))
        return refused;
    ExportStyle style = ExportStyleFrom(lyrics.settings);
    // The layouter is built even when it is not used; style.layouter only points at it, so it has
    // to live until WriteExport returns.
    const PainterLayouter layouter(style.TextFontName);
    if (format->needsLayout) { // main() has made the GUI application for it
        InstallFontSubstitutes();
        style.layouter = &layouter;
    }
    // No one to ask whether UTF-8 will do: a character the encoding cannot hold fails.
    return writeOutcome(out, WriteExport(out, *format, lyrics.doc, style,
                                         title.isEmpty() ? SongTitle(lyrics.doc) : title,
                                         format->encoding));
}

int importFile(const QString& in, const QString& out) {
    const Settings settings = loadSettings();
    const TextFileRead file = ReadLyricsFile(in);
    if (file.status != FileStatus::Ok)
        return cannotRead(in, file.status, file.error);
    if (const int refused = refuseTarget(out, {in}))
        return refused;
    // A non-empty error stops here before anything is written, since the target has only been
    // checked so far.
    const LyricsImport imported = ImportLyrics(file.decoded.text);
    if (!imported.error.isEmpty()) {
        print(stderr, in + QStringLiteral(": ") + imported.error + u'\n');
        return 2;
    }
    const FixedCellMetrics metrics;
    LyricsDocument doc(metrics, CellLayoutFrom(settings));
    // The imported text goes into a fresh document built from the current settings, the way the
    // editor loads text.
    LoadLyricsText(doc, imported.text);
    // Saved as the editor saves the document: every line closed by its line break.
    QString text = CellsToText(doc);
    // The CR LF is appended only when the document ends with a line-end caption; an empty document
    // (LastCell 0) gets nothing appended.
    if (doc.state.LastCell >= 1 && doc.isLineEndCaption(doc.state.LastCell))
        text += QStringLiteral("\r\n");
    const int written = writeOutcome(out, WriteTextFile(out, text, file.decoded.encoding));
    if (written != 0)
        return written;
    // Problems mean the file was written but something could not be carried over as it was, hence
    // exit 1 rather than 2.
    if (imported.problems.isEmpty())
        return 0;
    print(stderr, imported.message() + u'\n');
    return 1;
}

int formatsCommand(const QStringList& args) {
    if (args.size() >= 2 && args[1] == u"import") {
        // A wrong argument count still claims the command and fails with 2 instead of returning
        // -1.
        if (args.size() == 4)
            return importFile(args[2], args[3]);
        print(stderr, QStringLiteral("usage:\n") + formatsUsage());
        return 2;
    }
    if (args.size() == 3 && args[1] == u"json") {
        LoadedLyrics lyrics;
        if (const int failed = loadLyrics(args[2], lyrics))
            return failed;
        QFile out;
        // The QFile wraps the process's stdout handle so the JSON writer streams straight to it.
        out.open(stdout, QIODevice::WriteOnly);
        if (!WriteDocumentJson(lyrics.doc, out)) {
            print(stderr, QStringLiteral("json: ") + out.errorString() + u'\n');
            return 2;
        }
        return 0;
    }
    if (args.size() < 2 || args[1] != u"export")
        return -1;
    // The options after IN OUT, in any order: --title TITLE, --reading (LRC: readings instead of
    // their bases).
    std::optional<QString> title;
    bool reading = false;
    // FORMAT, IN and OUT are args[2] to args[4], and options start at index 5. For "export lrc
    // a.txt b.lrc --reading --title X" the loop sets reading, then consumes X as the title. A
    // repeated option, an unknown one, or a --title with no value after it clears ok.
    bool ok = args.size() >= 5;
    for (qsizetype i = 5; ok && i < args.size(); ++i) {
        if (args[i] == u"--title" && !title && i + 1 < args.size())
            title = args[++i];
        else if (args[i] == u"--reading" && !reading)
            reading = true;
        else
            ok = false;
    }
    if (ok)
        return exportFile(args[2], args[3], args[4], title.value_or(QString()), reading);
    print(stderr, QStringLiteral("usage:\n") + formatsUsage());
    return 2;
}

} // namespace utamark::cli

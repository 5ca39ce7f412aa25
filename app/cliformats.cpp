#include "app/cliformats.h"

#include "app/clicommon.h"
#include "lyrics/exportformat.h"
#include "lyrics/reader.h"

namespace utamark::cli {

QString formatsUsage() {
    QStringList ids;
    for (const ExportFormat& f : ExportFormats())
        ids += f.id;
    return QStringLiteral(
               "       utamark-cli export FORMAT IN OUT [--title TITLE]   (FORMAT: %1)\n")
        .arg(ids.join(u", "));
}

int exportFile(const QString& formatId, const QString& in, const QString& out,
               const QString& title) {
    const ExportFormat* format = FindExportFormat(formatId);
    if (!format) {
        print(stderr, formatId + QStringLiteral(": no such format\n") + formatsUsage());
        return 2;
    }
    const Settings settings = loadSettings();
    const FixedCellMetrics metrics;
    LyricsDocument doc(settings, metrics);
    const LoadResult r = LoadLyrics(doc, in);
    if (r.status != FileStatus::Ok)
        return cannotRead(in, r.status, r.error);
    // No one to ask whether UTF-8 will do: a character the encoding cannot hold fails.
    return writeOutcome(out, WriteExport(out, *format, doc, settings, title, format->encoding));
}

int formatsCommand(const QStringList& args) {
    if (args.size() < 2 || args[1] != u"export")
        return -1;
    if (args.size() == 5)
        return exportFile(args[2], args[3], args[4], QString());
    if (args.size() == 7 && args[5] == u"--title")
        return exportFile(args[2], args[3], args[4], args[6]);
    print(stderr, QStringLiteral("usage:\n") + formatsUsage());
    return 2;
}

} // namespace utamark::cli

// utamark-cli: the lyrics core for scripts and checks. Reads utamark.ini if there is one (never
// writes it) and prints UTF-8 with "\n" line ends.

#include "app/clicommon.h"
#include "app/cliformats.h"
#include "app/clioffset.h"
#include "app/clirender.h"
#include "app/clireadings.h"
#include "app/cliwaveform.h"
#include "lyrics/exportformat.h"
#include "files/recentfiles.h"
#include "lyrics/reader.h"
#include "lyrics/tagcheck.h"
#include "lyrics/tagshift.h"
#include "lyrics/textcodec.h"
#include "lyrics/writer.h"
#include "settings/programfolders.h"
#include "settings/settingsfile.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace utamark;
using namespace utamark::cli;

namespace {

int usage() {
    print(stderr, QStringLiteral("usage: utamark-cli cells FILE\n"
                                 "       utamark-cli check FILE\n"
                                 "       utamark-cli sami IN OUT [--title TITLE]\n"
                                 "       utamark-cli shift IN OUT --ms N [--line L]\n"
                                 "       utamark-cli paths\n"
                                 "       utamark-cli peaks MEDIA\n"
                                 "       utamark-cli onsets MEDIA\n") +
                      formatsUsage() + renderUsage() + offsetUsage() + syncUsage() +
                      readingsUsage());
    return 2;
}

int cells(const QString& path) {
    LoadedLyrics lyrics;
    if (const int failed = loadLyrics(path, lyrics))
        return failed;
    const LyricsDocument& doc = lyrics.doc;
    QString out;
    for (int i = 1; i <= doc.state.LastCell; ++i) {
        const Cell& c = doc.obj[i];
        out += QString::number(i) + u'\t' + c.ToolTipText + u'\t' + c.Caption + u'\n';
        if (out.size() > 1 << 16) {
            print(stdout, out);
            out.clear();
        }
    }
    print(stdout, out);
    return 0;
}

int check(const QString& path) {
    const Settings settings = loadSettings();
    const TextFileRead file = ReadTextFile(path);
    if (file.status != FileStatus::Ok)
        return cannotRead(path, file.status, file.error);
    const TagCheckResult r = CheckTagsText(file.decoded.text, settings.WideSymbols);
    print(stdout, r.text + u'\n');
    return r.found ? 1 : 0;
}

// Writes the SAMI file exactly as the editor exports it: the "sami" export. Code page 932
// only: a character it cannot hold fails the command, as there is nobody to ask whether UTF-8
// will do.
int sami(const QString& in, const QString& out, const QString& title) {
    return exportFile(QStringLiteral("sami"), in, out, title);
}

int failWith(const QString& message) {
    print(stderr, message + u'\n');
    return 2;
}

// Moves every tag (or every tag of one line) by N milliseconds and writes the document as the
// editor's overwrite save writes it: in the encoding it was read in, lines ended by CR LF.
int shift(const QString& in, const QString& out, const QStringList& options) {
    std::optional<int> ms;
    std::optional<int> line;
    for (qsizetype i = 0; i < options.size(); i += 2) {
        if (i + 1 >= options.size())
            return usage();
        bool ok = false;
        const int value = options[i + 1].toInt(&ok);
        if (options[i] == u"--ms" && !ms) {
            if (!ok)
                return failWith(QStringLiteral("--ms: not a whole number of milliseconds: ") +
                                options[i + 1]);
            ms = value;
        } else if (options[i] == u"--line" && !line) {
            if (!ok)
                return failWith(QStringLiteral("--line: not a line number: ") + options[i + 1]);
            line = value;
        } else {
            return usage();
        }
    }
    if (!ms)
        return usage();
    LoadedLyrics lyrics;
    if (const int failed = loadLyrics(in, lyrics))
        return failed;
    if (const int refused = refuseTarget(out, {in}))
        return refused;
    LyricsDocument& doc = lyrics.doc;
    CellRange range{1, doc.state.LastCell};
    if (line) {
        const CellRange cells = doc.lineCells(*line);
        if (cells.empty())
            return failWith(in + QStringLiteral(": there is no line %1 (the document has %2)")
                                     .arg(*line)
                                     .arg(doc.state.LineCount));
        range = cells;
    }
    DocumentEditor edits(doc);
    const int clamped = ShiftCellTags(edits, range, *ms, false);
    const TextFileWrite w = WriteTextFile(out, CellsToFileText(doc), doc.encoding);
    if (!w.unencodable.isEmpty())
        return failWith(out + QStringLiteral(": not written, the encoding cannot hold: ") +
                        w.unencodable + QStringLiteral(" (") + codePoints(w.unencodable) +
                        QStringLiteral(")"));
    if (!w.ok)
        return failWith(out + QStringLiteral(": ") + w.error);
    // Written, but not every tag moved by N: a clamped tag lost its distance to the others.
    return clampedOutcome(out, clamped);
}

// Where this copy keeps its files: beside itself in a build folder, in the user's folders and
// <prefix>/share/utamark when installed.
int paths() {
    print(stdout, QStringLiteral("settings\t%1\nhelp\t%2\nrecent\t%3\n")
                      .arg(SettingsFilePath(), HelpFolder(), RecentFilesPath()));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Rendering draws text and the positioned ASS export measures it, which needs the GUI
    // application (on no screen); the other commands start without it.
    std::unique_ptr<QCoreApplication> application;
    const bool measures = argc >= 3 && std::strcmp(argv[1], "export") == 0 &&
                          FindExportFormat(QString::fromLocal8Bit(argv[2])) &&
                          FindExportFormat(QString::fromLocal8Bit(argv[2]))->needsLayout;
    if (argc >= 2 && (std::strcmp(argv[1], "render") == 0 || measures)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication& app = *application;
    QCoreApplication::setApplicationName(QStringLiteral("utamark"));
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == u"sami") {
        if (args.size() == 4)
            return sami(args[2], args[3], QString());
        if (args.size() == 6 && args[4] == u"--title")
            return sami(args[2], args[3], args[5]);
        return usage();
    }
    if (const int code = formatsCommand(args); code >= 0)
        return code;
    if (const int code = renderCommand(args); code >= 0)
        return code;
    if (const auto code = RunReadingsCommand(args))
        return *code;
    if (const auto code = RunOffsetCommand(args))
        return *code;
    if (const auto code = RunSyncCommand(args))
        return *code;
    if (args.size() >= 6 && args[1] == u"shift")
        return shift(args[2], args[3], args.mid(4));
    if (args.size() == 2 && args[1] == u"paths")
        return paths();
    if (args.size() != 3)
        return usage();
    const QString& command = args[1];
    const QString& file = args[2];
    if (const auto code = RunWaveformCommand(command, file))
        return *code;
    if (command == u"cells")
        return cells(file);
    if (command == u"check")
        return check(file);
    return usage();
}

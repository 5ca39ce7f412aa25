// utamark-cli: the lyrics core for scripts and checks. Reads utamark.ini if there is one (never
// writes it) and prints UTF-8 with "\n" line ends.

#include "lyrics/reader.h"
#include "lyrics/tagcheck.h"
#include "lyrics/textcodec.h"
#include "settings/settingsfile.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

using namespace utamark;

namespace {

void print(FILE* to, const QString& s) {
    const QByteArray b = s.toUtf8();
    std::fwrite(b.constData(), 1, b.size(), to);
}

int usage() {
    print(stderr, QStringLiteral("usage: utamark-cli cells FILE\n"
                                 "       utamark-cli check FILE\n"));
    return 2;
}

Settings loadSettings() {
    Settings s = DefaultSettings();
    const QString path = SettingsFilePath();
    if (QFileInfo::exists(path))
        ReadSettingsFile(path, s);
    return s;
}

// Tells why a file could not be read; the exit code is 2.
int cannotRead(const QString& path, FileStatus status, const QString& error) {
    const QString reason = status == FileStatus::NotFound ? kOpenFailedText : error;
    print(stderr, path + QStringLiteral(": ") + reason + u'\n');
    return 2;
}

int cells(const QString& path) {
    const Settings settings = loadSettings();
    const FixedCellMetrics metrics;
    LyricsDocument doc(settings, metrics);
    const LoadResult r = LoadLyrics(doc, path);
    if (r.status != FileStatus::Ok)
        return cannotRead(path, r.status, r.error);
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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("utamark"));
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return usage();
    const QString& command = args[1];
    const QString& file = args[2];
    if (command == u"cells")
        return cells(file);
    if (command == u"check")
        return check(file);
    return usage();
}

/*
 * Helpers shared by the subcommands. Each writes UTF-8 to a stdio stream through print. Each
 * failure path prints a message starting with the path to stderr and returns exit code 2, while
 * clampedOutcome returns 1 for a file that was written but had tags clamped. loadSettings keeps
 * static state, so at most one call per run prints the settings file's problems.
 */
#include "app/clicommon.h"

#include "lyrics/reader.h"
#include "lyrics/writetarget.h"
#include "settings/programfolders.h"
#include "settings/settingsfile.h"

#include <QFileInfo>
#include <QStringList>

namespace utamark::cli {

// The bytes pass through the stream's own stdio buffering, and nothing here flushes them.
void print(FILE* to, const QString& s) {
    const QByteArray b = s.toUtf8();
    std::fwrite(b.constData(), 1, b.size(), to);
}

Settings loadSettings() {
    Settings s = DefaultSettings();
    const QString path = SettingsFilePath();
    QStringList problems;
    // A missing settings file is not an error: the defaults stand and no problem is reported.
    if (QFileInfo::exists(path))
        ReadSettingsFile(path, s, &problems);
    // Said once, however many times a command reads the settings.
    static bool told = false;
    for (const QString& p : told ? QStringList() : problems)
        print(stderr, path + QStringLiteral(": ") + p + u'\n');
    // told turns true only after some problem has been printed, so if the first reads find none, a
    // later call can still report problems that appear then.
    told = told || !problems.isEmpty();
    return s;
}

QString codePoints(const QString& chars) {
    QStringList names;
    // toUcs4 joins surrogate pairs into one code point. Each code point is padded to four hex
    // digits and upper-cased, so é gives U+00E9 and a character beyond U+FFFF gives five digits,
    // as in U+1F600.
    for (char32_t c : chars.toUcs4())
        names += QStringLiteral("U+%1").arg(uint(c), 4, 16, QChar(u'0')).toUpper();
    return names.join(u' ');
}

int loadLyrics(const QString& path, LoadedLyrics& into) {
    const LoadResult r = LoadLyrics(into.doc, path);
    return r.status == FileStatus::Ok ? 0 : cannotRead(path, r.status, r.error);
}

int cannotRead(const QString& path, FileStatus status, const QString& error) {
    // NotFound gets the fixed open-failed text in place of the reader's own error.
    const QString reason = status == FileStatus::NotFound ? kOpenFailedText : error;
    print(stderr, path + QStringLiteral(": ") + reason + u'\n');
    return 2;
}

int refuseTarget(const QString& out, const QStringList& inputs) {
    const WriteTarget target = CheckWriteTarget(out, inputs);
    if (target.ok())
        return 0;
    print(stderr, out + QStringLiteral(": ") + target.refusal + u'\n');
    return 2;
}

int writeOutcome(const QString& path, const TextFileWrite& w) {
    if (!w.unencodable.isEmpty()) {
        print(stderr, path + QStringLiteral(": not written, code page 932 cannot hold: ") +
                          w.unencodable + QStringLiteral(" (") + codePoints(w.unencodable) +
                          QStringLiteral(")\n"));
        return 2;
    }
    if (!w.ok) {
        print(stderr, path + QStringLiteral(": ") + w.error + u'\n');
        return 2;
    }
    return 0;
}

int clampedOutcome(const QString& out, int clamped) {
    if (clamped <= 0)
        return 0;
    // With clamped 1 the message reads "1 tag was", and with 3 it reads "3 tags were". Exit 1
    // marks a file that was written but should be looked at.
    print(stderr, out + QStringLiteral(": written; %1 %2 clamped at [00:00:00] or [99:59:99]\n")
                            .arg(clamped)
                            .arg(clamped == 1 ? QStringLiteral("tag was")
                                              : QStringLiteral("tags were")));
    return 1;
}

} // namespace utamark::cli

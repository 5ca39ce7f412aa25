#include "settings/settingsfile.h"

#include "lyrics/textcodec.h"
#include "settings/programfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <limits>
#include <optional>

namespace utamark {

namespace {

// Reads the file as a stream of fields: lines 1–24 give comma-delimited fields, then the rest
// of the current line (or the next line) is line 25.
class FieldReader {
public:
    explicit FieldReader(QStringView text) : lines_(SplitLines(text)) {}

    std::optional<QString> field() {
        if (line_ >= lines_.size())
            return std::nullopt;
        const QString& l = lines_[line_];
        qsizetype p = pos_;
        while (p < l.size() && l[p] == u' ')
            ++p;
        // A quoted field (a folder whose name holds a comma) ends at the quote before the next
        // comma or the line's end; the quotes are not part of the value.
        if (p < l.size() && l[p] == u'"') {
            for (qsizetype q = l.indexOf(u'"', p + 1); q >= 0; q = l.indexOf(u'"', q + 1)) {
                if (q + 1 == l.size()) {
                    ++line_;
                    pos_ = 0;
                    return l.mid(p + 1, q - p - 1);
                }
                if (l[q + 1] == u',') {
                    pos_ = q + 2;
                    return l.mid(p + 1, q - p - 1);
                }
            }
        }
        const qsizetype comma = l.indexOf(u',', p);
        if (comma >= 0) {
            pos_ = comma + 1;
            return l.mid(p, comma - p);
        }
        ++line_;
        pos_ = 0;
        return l.mid(p);
    }

    std::optional<QString> wholeLine() {
        if (line_ >= lines_.size())
            return std::nullopt;
        QString rest = lines_[line_].mid(pos_);
        ++line_;
        pos_ = 0;
        return rest;
    }

private:
    QStringList lines_;
    qsizetype line_ = 0;
    qsizetype pos_ = 0;
};

template <typename Int> bool readInt(const std::optional<QString>& value, Int& field) {
    if (!value)
        return false;
    bool ok = false;
    const qlonglong v = value->trimmed().toLongLong(&ok);
    if (!ok || v < std::numeric_limits<Int>::min() || v > std::numeric_limits<Int>::max())
        return false;
    field = static_cast<Int>(v);
    return true;
}

// The values the settings dialog offers; a hand-edited file beyond them is brought back into
// them, so that geometry and timing never see a line spacing of 32767 or a font of 0 points.
template <typename Int>
void readRange(const std::optional<QString>& value, Int& field, int lo, int hi) {
    if (readInt(value, field))
        field = static_cast<Int>(std::clamp<int>(field, lo, hi));
}

void readString(const std::optional<QString>& value, QString& field) {
    if (value)
        field = *value;
}

// Leading and trailing spaces are dropped when a string is written.
QString trimSpaces(const QString& s) {
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b] == u' ')
        ++b;
    while (e > b && s[e - 1] == u' ')
        --e;
    return s.mid(b, e - b);
}

// A folder is quoted only when its name would otherwise split the line or lose its quotes, so
// every other file keeps the bytes it always had.
QString folderField(const QString& folder) {
    const QString f = trimSpaces(folder);
    if (f.contains(u',') || f.startsWith(u'"'))
        return u'"' + f + u'"';
    return f;
}

bool writeFile(const QString& path, const QByteArray& bytes, QString* error) {
    const QString reason = WriteFileAtomically(path, bytes);
    if (reason.isEmpty())
        return true;
    if (error)
        *error = reason;
    return false;
}

} // namespace

QString SettingsFilePath() {
    const QString programFolder = QCoreApplication::applicationDirPath();
    if (!IsInstalledProgramFolder(programFolder) && QFileInfo(programFolder).isWritable())
        return QDir(programFolder).filePath(kSettingsFileName);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(config);
    return QDir(config).filePath(kSettingsFileName);
}

QByteArray SettingsFileBytes(const Settings& s, const QString& line22) {
    const QStringList lines = {
        QString::number(s.LineSpacing),      QString::number(s.LeftMargin),
        trimSpaces(s.EditFontName),          QString::number(s.EditFontSize),
        QString::number(s.NoTagColor),       QString::number(s.TagColor),
        QString::number(s.NewTagColor),      QString::number(s.ErrorTagColor),
        QString::number(s.CursorColor),      QString::number(s.CharColor),
        QString::number(s.ViewBackColor),    trimSpaces(s.TextFontName),
        QString::number(s.TextFontSize),     QString::number(s.ActiveColor),
        QString::number(s.ActiveLineColor),  QString::number(s.InactiveColor),
        QString::number(s.PreviewBackColor), folderField(s.MediaFolder),
        folderField(s.LyricsFolder),                 QString::number(s.InputCorrection),
        QString::number(s.AutoLoad),         trimSpaces(line22),
        QString::number(s.RewindSeconds),    QString::number(s.ForwardSeconds),
        trimSpaces(s.WideSymbols),
    };
    const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    // Folder names must read back exactly: no look-alike (U+301C would come back as U+FF5E, another
    // folder), no "?", and no bytes the reader could take for UTF-8. Anything else is written as
    // UTF-8 with a byte-order mark, which the reader recognises.
    EncodedText enc = EncodeText(text, TextEncoding::Cp932, Cp932Mapping::Exact);
    if (!enc.complete() || DecodeText(enc.bytes).text != text)
        enc = EncodeText(text, TextEncoding::Utf8Bom);
    return enc.bytes;
}

void ParseSettingsText(QStringView text, Settings& s) {
    FieldReader r(text);
    readRange(r.field(), s.LineSpacing, 0, 50);
    readRange(r.field(), s.LeftMargin, 0, 50);
    readString(r.field(), s.EditFontName);
    readRange(r.field(), s.EditFontSize, 10, 32);
    readInt(r.field(), s.NoTagColor);
    readInt(r.field(), s.TagColor);
    readInt(r.field(), s.NewTagColor);
    readInt(r.field(), s.ErrorTagColor);
    readInt(r.field(), s.CursorColor);
    readInt(r.field(), s.CharColor);
    readInt(r.field(), s.ViewBackColor);
    readString(r.field(), s.TextFontName);
    readRange(r.field(), s.TextFontSize, 10, 32);
    readInt(r.field(), s.ActiveColor);
    readInt(r.field(), s.ActiveLineColor);
    readInt(r.field(), s.InactiveColor);
    readInt(r.field(), s.PreviewBackColor);
    readString(r.field(), s.MediaFolder);
    readString(r.field(), s.LyricsFolder);
    readRange(r.field(), s.InputCorrection, -500, 500);
    readRange(r.field(), s.AutoLoad, 0, 2);
    readString(r.field(), s.StartupSize);
    readRange(r.field(), s.RewindSeconds, 1, 15);
    readRange(r.field(), s.ForwardSeconds, 1, 15);
    readString(r.wholeLine(), s.WideSymbols);
}

SettingsRead ReadSettingsFile(const QString& path, Settings& settings) {
    const TextFileRead file = ReadTextFile(path);
    if (file.status == FileStatus::NotFound)
        return SettingsRead::Missing;
    if (file.status != FileStatus::Ok)
        return SettingsRead::Failed;
    ParseSettingsText(file.decoded.text, settings);
    return SettingsRead::Read;
}

bool CreateIniFile(const QString& path, QString* error) {
    const Settings d = DefaultSettings();
    return writeFile(path, SettingsFileBytes(d, d.StartupSize), error);
}

bool SaveInitFile_Quit(const QString& path, const Settings& settings, QSize outerSize,
                       QString* error) {
    const QString exitSize =
        QStringLiteral("@%1x%2").arg(outerSize.width()).arg(outerSize.height());
    return writeFile(path, SettingsFileBytes(settings, exitSize), error);
}

bool SaveSettingsFile(const QString& path, const Settings& settings, QString* error) {
    return writeFile(path, SettingsFileBytes(settings, settings.StartupSize), error);
}

SettingsRead LoadOrCreateSettings(const QString& path, Settings& settings) {
    SettingsRead r = ReadSettingsFile(path, settings);
    if (r == SettingsRead::Missing && CreateIniFile(path))
        r = ReadSettingsFile(path, settings);
    return r;
}

} // namespace utamark

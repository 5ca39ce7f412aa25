#include "settings/settingsfile.h"

#include "lyrics/lineends.h"
#include "lyrics/textcodec.h"
#include "settings/programfolders.h"
#include "settings/settingschecks.h"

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
    explicit FieldReader(QStringView text) : text_(text) {}

    std::optional<QString> field() {
        if (pos_ >= text_.size())
            return std::nullopt;
        qsizetype p = pos_;
        while (p < text_.size() && text_[p] == u' ')
            ++p;
        if (p < text_.size() && text_[p] == u'"') {
            if (auto quoted = quotedField(p))
                return quoted;
        }
        qsizetype e = p;
        while (e < text_.size() && text_[e] != u',' && !IsLineBreak(text_[e]))
            ++e;
        const QString value = text_.mid(p, e - p).toString();
        pos_ = e < text_.size() && text_[e] == u',' ? e + 1 : e + LineBreakLength(text_, e);
        return value;
    }

    std::optional<QString> wholeLine() {
        if (pos_ >= text_.size())
            return std::nullopt;
        qsizetype e = pos_;
        while (e < text_.size() && !IsLineBreak(text_[e]))
            ++e;
        const QString rest = text_.mid(pos_, e - pos_).toString();
        pos_ = e + LineBreakLength(text_, e);
        return rest;
    }

private:
    // A field that starts with a quote runs to the quote before the next comma, line end or the
    // text's end, and may hold commas and line ends; a doubled quote inside stands for one. A
    // lone quote followed by anything else is taken as it stands, which is how files written
    // before quotes were doubled read back. Without a closing quote the field is read unquoted.
    std::optional<QString> quotedField(qsizetype open) {
        QString value;
        for (qsizetype i = open + 1; i < text_.size(); ++i) {
            if (text_[i] != u'"') {
                value += text_[i];
                continue;
            }
            const qsizetype next = i + 1;
            if (next == text_.size() || IsLineBreak(text_[next])) {
                pos_ = next + LineBreakLength(text_, next);
                return value;
            }
            if (text_[next] == u',') {
                pos_ = next + 1;
                return value;
            }
            value += u'"';
            if (text_[next] == u'"')
                ++i;
        }
        return std::nullopt;
    }

    QStringView text_;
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

// Every string field of lines 1–24 follows one rule: a value that would otherwise split its
// line, end it or lose a leading quote is written in quotes with its quotes doubled; any other
// value is written as it stands, so those files keep the bytes they always had.
QString stringField(const QString& value) {
    const QString f = trimSpaces(value);
    const bool needsQuotes = f.startsWith(u'"') || std::any_of(f.cbegin(), f.cend(), [](QChar c) {
                                 return c == u',' || IsLineBreak(c);
                             });
    if (!needsQuotes)
        return f;
    QString quoted = f;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Line 25 is read whole, quotes and commas included; a line end has no place in a list of
// symbols and would end the line, so it is left out.
QString wholeLineField(const QString& value) {
    QString f = value;
    f.removeIf(IsLineBreak);
    return trimSpaces(f);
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
        stringField(s.EditFontName),          QString::number(s.EditFontSize),
        QString::number(s.NoTagColor),       QString::number(s.TagColor),
        QString::number(s.NewTagColor),      QString::number(s.ErrorTagColor),
        QString::number(s.CursorColor),      QString::number(s.CharColor),
        QString::number(s.ViewBackColor),    stringField(s.TextFontName),
        QString::number(s.TextFontSize),     QString::number(s.ActiveColor),
        QString::number(s.ActiveLineColor),  QString::number(s.InactiveColor),
        QString::number(s.PreviewBackColor), stringField(s.MediaFolder),
        stringField(s.LyricsFolder),                 QString::number(s.InputCorrection),
        QString::number(s.AutoLoad),         stringField(line22),
        QString::number(s.RewindSeconds),    QString::number(s.ForwardSeconds),
        wholeLineField(s.WideSymbols),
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

void ParseSettingsText(QStringView text, Settings& s, QStringList* problems) {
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
    if (const QString refused = RefusedWideSymbols(s.WideSymbols); !refused.isEmpty()) {
        s.WideSymbols = DefaultSettings().WideSymbols;
        if (problems)
            *problems << QStringLiteral("設定ファイルの全角にする記号（25行目）に「%1」があるため、"
                                        "既定の記号を使います。「[」「]」「:」と数字は"
                                        "タイムタグに使われる文字です。")
                             .arg(refused);
    }
}

SettingsRead ReadSettingsFile(const QString& path, Settings& settings, QStringList* problems) {
    const TextFileRead file = ReadTextFile(path);
    if (file.status == FileStatus::NotFound)
        return SettingsRead::Missing;
    if (file.status != FileStatus::Ok)
        return SettingsRead::Failed;
    ParseSettingsText(file.decoded.text, settings, problems);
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

SettingsRead LoadOrCreateSettings(const QString& path, Settings& settings,
                                  QStringList* problems) {
    SettingsRead r = ReadSettingsFile(path, settings, problems);
    if (r == SettingsRead::Missing && CreateIniFile(path))
        r = ReadSettingsFile(path, settings, problems);
    return r;
}

} // namespace utamark

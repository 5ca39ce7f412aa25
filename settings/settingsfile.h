#pragma once
// utamark.ini: the 25 settings, one value a line, no keys, code page 932, CR LF.

#include "settings/settings.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

namespace utamark {

inline const QString kSettingsFileName = QStringLiteral("utamark.ini");

// Where the editor keeps utamark.ini: beside the executable when that folder can be written
// (or already holds one) and is not an installed copy's bin/, else the per-user configuration
// folder, so that an installed copy still keeps its settings.
QString SettingsFilePath();
// The file that exists of the two places, program folder first; "" when neither does.
QString ExistingSettingsFilePath();

// The file's bytes for a record, with line 22 as given.
QByteArray SettingsFileBytes(const Settings& settings, const QString& line22);

// Applies the file's text to the record. Lines 1–24 are comma-delimited fields, line 25 is read
// whole. A field that starts with a double quote is read up to the quote before the next comma
// or line end, without the quotes and with doubled quotes read as one: that is how a string
// that holds a comma, a line end or a leading quote is written, so every value reads back. An
// unquoted comma splits a field and shifts the later values. A value that cannot be read —
// missing, or a number that does not fit its field — leaves its field as it was. Symbols to
// widen that hold a tag character ("[", "]", ":", a digit) would turn every tag of the lyrics
// into text and the next save would write them full-width: the line takes the default symbols
// instead, and `problems` (when given) gets one line saying so.
void ParseSettingsText(QStringView text, Settings& settings, QStringList* problems = nullptr);

enum class SettingsRead { Read, Missing, Failed };
SettingsRead ReadSettingsFile(const QString& path, Settings& settings,
                              QStringList* problems = nullptr);

// The writers replace the file atomically; false (with the reason) when it cannot be written.
bool CreateIniFile(const QString& path, QString* error = nullptr);
// The whole record, with line 22 the size at exit ("@WxH").
bool SaveInitFile_Quit(const QString& path, const Settings& settings, QSize outerSize,
                       QString* error = nullptr);
// The whole record as it stands.
bool SaveSettingsFile(const QString& path, const Settings& settings, QString* error = nullptr);

// Reads the settings at `path`, creating the file with the defaults first when it is missing.
// Fields that cannot be read keep the value they have in `settings`; a file that cannot be
// created or read leaves them all so.
SettingsRead LoadOrCreateSettings(const QString& path, Settings& settings,
                                  QStringList* problems = nullptr);

} // namespace utamark

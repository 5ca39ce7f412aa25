#include "common/testfiles.h"
#include "settings/settingsfile.h"

#include "lyrics/textcodec.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "common/fulldisk.h"

using namespace utamark;

namespace {

using test::readAll;

// The default file as text, its lines numbered from 1.
QStringList defaultLines() {
    return QString::fromUtf8(
               "10|5|ＭＳ ゴシック|16|12632256|16777152|12640511|8421631|255|0|16777215|"
               "ＭＳ ゴシック|14|16777215|8421504|4210752|0|||0|0|640x480|5|5|")
        .split(u'|');
}

// Every line ends in CRLF, the last one too.
QString fileText(QStringList lines) { return lines.join(QStringLiteral("\r\n")) + "\r\n"; }

} // namespace

class SettingsFileTest : public QObject {
    Q_OBJECT
private slots:
    // A comma in a folder's name used to split line 18 and shift every later field; the folder is
    // now quoted, and a folder without a comma keeps the bytes it always had.
    void folderWithCommaSurvivesAndShiftsNothing_data() {
        QTest::addColumn<QString>("media");
        QTest::addColumn<QString>("line18");
        QTest::newRow("comma") << QStringLiteral("/m/a,b/") << QStringLiteral("\"/m/a,b/\"");
        QTest::newRow("leading quote") << QStringLiteral("\"q/") << QStringLiteral("\"\"\"q/\"");
        QTest::newRow("plain") << QStringLiteral("/m/ab/") << QStringLiteral("/m/ab/");
        // A quote that is neither leading nor beside a comma leaves the folder unquoted.
        QTest::newRow("quote inside") << QStringLiteral("/m/a\"b/") << QStringLiteral("/m/a\"b/");
    }
    void folderWithCommaSurvivesAndShiftsNothing() {
        QFETCH(QString, media);
        QFETCH(QString, line18);
        QTemporaryDir dir;
        const QString path = dir.filePath("utamark.ini");
        Settings s = DefaultSettings();
        s.MediaFolder = media;
        s.LyricsFolder = QStringLiteral("/l,y/");
        QVERIFY(SaveSettingsFile(path, s));
        const QStringList lines = DecodeText(readAll(path)).text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines[17], line18);
        QCOMPARE(lines[18], QStringLiteral("\"/l,y/\""));
        Settings back = DefaultSettings();
        QCOMPARE(ReadSettingsFile(path, back), SettingsRead::Read);
        // Reading the file back must give the whole record, so no later field was shifted.
        QCOMPARE(back, s);
    }

    // One rule for every string field: a text-font name with a comma once shifted every later
    // field, until WideSymbols became "5" and tags holding a 5 stopped being tags.
    void everyStringFieldReadsBackAndShiftsNothing_data() {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        QTest::newRow("text font with comma") << 12 << "Noto Sans CJK JP, Bold"
                                              << "\"Noto Sans CJK JP, Bold\"";
        QTest::newRow("edit font in quotes") << 3 << "\"Q\"" << "\"\"\"Q\"\"\"";
        QTest::newRow("size with comma") << 22 << "1,2" << "\"1,2\"";
        QTest::newRow("folder with quote before comma") << 18 << "/a\",b/" << "\"/a\"\",b/\"";
        QTest::newRow("folder with line end") << 19 << "/x\ny/" << "\"/x\ny/\"";
        QTest::newRow("quote inside, unquoted") << 12 << "a\"b" << "a\"b";
    }
    void everyStringFieldReadsBackAndShiftsNothing() {
        QFETCH(int, line);
        QFETCH(QString, value);
        QFETCH(QString, written);
        Settings s = DefaultSettings();
        QString* field = line == 3    ? &s.EditFontName
                         : line == 12 ? &s.TextFontName
                         : line == 18 ? &s.MediaFolder
                         : line == 19 ? &s.LyricsFolder
                                      : &s.StartupSize;
        *field = value;
        const QString text = DecodeText(SettingsFileBytes(s, s.StartupSize)).text;
        // The CRLF after the written form shows the quoted field ends the line, even when it holds
        // a line end itself.
        QVERIFY(text.contains(written + QStringLiteral("\r\n")));
        Settings back = DefaultSettings();
        ParseSettingsText(text, back);
        QCOMPARE(back, s);
        QCOMPARE(back.WideSymbols, DefaultSettings().WideSymbols);
    }

    // Files written before quotes were doubled hold a leading quote as it stood.
    void olderQuotedFolderReadsAsBefore() {
        QStringList lines = defaultLines();
        lines[17] = "\"\"q/\"";
        // A lone quote inside a quoted field stays as it stands, so both this form and the doubled
        // one read.
        lines[18] = "\"/a,\"b/\"";
        Settings s = DefaultSettings();
        ParseSettingsText(fileText(lines), s);
        QCOMPARE(s.MediaFolder, QStringLiteral("\"q/"));
        QCOMPARE(s.LyricsFolder, QStringLiteral("/a,\"b/"));
        QCOMPARE(s.StartupSize, QStringLiteral("640x480"));
    }

    void createdFileIsTheDefaultsByteForByte() {
        QTemporaryDir dir;
        const QString path = dir.filePath("utamark.ini");
        QVERIFY(CreateIniFile(path));
        // The file made must equal the default file kept with the tests, byte for byte.
        QCOMPARE(readAll(path), readAll(UTAMARK_TEST_DATA "/default-utamark.ini"));
    }

    void defaultsReadBackAsDefaults() {
        Settings s;
        QCOMPARE(ReadSettingsFile(UTAMARK_TEST_DATA "/default-utamark.ini", s), SettingsRead::Read);
        QCOMPARE(s, DefaultSettings());
        // The default symbols are 27 characters.
        QCOMPARE(s.WideSymbols.size(), 27);
    }

    void loadOrCreateMakesTheFileOnce() {
        QTemporaryDir dir;
        const QString path = dir.filePath("utamark.ini");
        Settings s;
        // A missing file is made from the defaults and then read, so the call reports Read.
        QCOMPARE(LoadOrCreateSettings(path, s), SettingsRead::Read);
        QCOMPARE(s, DefaultSettings());
        QVERIFY(QFile::exists(path));
    }

    void unreadableFileLeavesEveryField() {
        QTemporaryDir dir;
        Settings s = DefaultSettings();
        s.LineSpacing = 3;
        // A folder where the file should be: it can be neither read nor created.
        QCOMPARE(LoadOrCreateSettings(dir.path(), s), SettingsRead::Failed);
        // A failed read changes no field.
        QCOMPARE(s.LineSpacing, std::int16_t(3));
    }

    void fieldsAreReadByTheirRules_data() {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("leading spaces skipped") << 1 << "   7" << "LineSpacing" << "7";
        QTest::newRow("negative number") << 20 << "-120" << "InputCorrection" << "-120";
        // 40000 does not fit in 16 bits, so the field keeps the 0 it started with.
        QTest::newRow("too large for 16 bits keeps") << 4 << "40000" << "EditFontSize" << "0";
        QTest::newRow("not a number keeps") << 2 << "abc" << "LeftMargin" << "0";
        QTest::newRow("32-bit colour") << 9 << "16711680" << "CursorColor" << "16711680";
        QTest::newRow("line 25 whole, commas and quotes") << 25 << " a,\"b\" " << "WideSymbols"
                                                          << " a,\"b\" ";
        QTest::newRow("exit size") << 22 << "@900x500" << "StartupSize" << "@900x500";
        // Beyond what the settings dialog offers: brought into its range.
        QTest::newRow("line spacing 32767") << 1 << "32767" << "LineSpacing" << "50";
        QTest::newRow("negative margin") << 2 << "-5" << "LeftMargin" << "0";
        QTest::newRow("font size 0") << 4 << "0" << "EditFontSize" << "10";
        QTest::newRow("correction -30000") << 20 << "-30000" << "InputCorrection" << "-500";
        QTest::newRow("rewind 999") << 23 << "999" << "RewindSeconds" << "15";
    }
    void fieldsAreReadByTheirRules() {
        QFETCH(int, line);
        QFETCH(QString, value);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        QStringList lines = defaultLines();
        lines[line - 1] = value;
        Settings s; // all zero: a field that is not read stays 0 or empty
        ParseSettingsText(fileText(lines), s);
        // The fields by name, as text, so one column can name the field each row checks.
        const QMap<QString, QString> got = {
            {"LineSpacing", QString::number(s.LineSpacing)},
            {"LeftMargin", QString::number(s.LeftMargin)},
            {"EditFontSize", QString::number(s.EditFontSize)},
            {"CursorColor", QString::number(s.CursorColor)},
            {"InputCorrection", QString::number(s.InputCorrection)},
            {"RewindSeconds", QString::number(s.RewindSeconds)},
            {"StartupSize", s.StartupSize},
            {"WideSymbols", s.WideSymbols},
        };
        QCOMPARE(got.value(field), expected);
    }

    void commaInAFolderShiftsTheLaterFields() {
        QStringList lines = defaultLines();
        lines[17] = "/home/a,b/";      // MediaFolder
        lines[18] = "/home/lyrics/";  // LyricsFolder
        lines[19] = "-100";           // InputCorrection
        lines[21] = "800x600";        // StartupSize
        lines[24] = "!?";             // WideSymbols
        Settings s = DefaultSettings();
        ParseSettingsText(fileText(lines), s);
        QCOMPARE(s.MediaFolder, QStringLiteral("/home/a"));
        QCOMPARE(s.LyricsFolder, QStringLiteral("b/"));
        QCOMPARE(s.InputCorrection, std::int16_t(0));  // "/home/lyrics/" is no number: kept
        QCOMPARE(s.AutoLoad, std::int16_t(0));         // one field late: -100, into 0..2
        QCOMPARE(s.StartupSize, QStringLiteral("0"));
        QCOMPARE(s.RewindSeconds, std::int16_t(5));    // "800x600" is no number: kept
        QCOMPARE(s.ForwardSeconds, std::int16_t(5));
        // Line 24 read whole as line 25 gives "5", a tag character: the default symbols.
        QCOMPARE(s.WideSymbols, DefaultSettings().WideSymbols);
    }

    // Symbols that would widen a tag's characters make every tag text, and the next save writes
    // them full-width: such a line takes the default symbols, told once.
    void wideSymbolsHoldingTagCharactersTakeTheDefault_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("symbols");
        QTest::addColumn<QString>("problem");
        const QString d = DefaultSettings().WideSymbols;
        const QString told = QStringLiteral(
            "設定ファイルの全角にする記号（25行目）に「%1」があるため、既定の記号を使います。"
            "「[」「]」「:」と数字はタイムタグに使われる文字です。");
        // The message lists each tag character once, in the order first met: "!0[]:9[" gives
        // "0[]:9".
        QTest::newRow("brackets, colon and digits") << "!0[]:9[" << d << told.arg("0[]:9");
        QTest::newRow("one digit") << "?5" << d << told.arg("5");
        // Full-width digits are not tag characters, so they are kept and nothing is told.
        QTest::newRow("full-width digits are no tag characters") << "!１" << "!１" << "";
        QTest::newRow("symbols only") << "!?()" << "!?()" << "";
        // An empty line is kept empty and reports nothing.
        QTest::newRow("empty line") << "" << "" << "";
    }
    void wideSymbolsHoldingTagCharactersTakeTheDefault() {
        QFETCH(QString, line);
        QFETCH(QString, symbols);
        QFETCH(QString, problem);
        QStringList lines = defaultLines();
        lines[24] = line;
        Settings s = DefaultSettings();
        s.WideSymbols = "x"; // what the record held before is not what counts
        QStringList problems;
        // Problems found while reading are added to this list, one message each.
        ParseSettingsText(fileText(lines), s, &problems);
        QCOMPARE(s.WideSymbols, symbols);
        QCOMPARE(problems, problem.isEmpty() ? QStringList() : QStringList{problem});
    }

    void shortFileKeepsTheMissingFields() {
        Settings s = DefaultSettings();
        // A file of two lines sets the first two fields and leaves every later one as it was.
        ParseSettingsText(u"3\r\n4\r\n", s);
        QCOMPARE(s.LineSpacing, std::int16_t(3));
        QCOMPARE(s.LeftMargin, std::int16_t(4));
        QCOMPARE(s.EditFontName, DefaultSettings().EditFontName);
        QCOMPARE(s.WideSymbols, DefaultSettings().WideSymbols);
    }

    void exitWriterPutsTheSizeOnLine22AndTrimsStrings() {
        QTemporaryDir dir;
        const QString path = dir.filePath("utamark.ini");
        Settings s = DefaultSettings();
        s.StartupSize = kStartupSizeAtExit;
        s.WideSymbols = QStringLiteral(" !? ");
        s.MediaFolder = QStringLiteral("/music/");
        QVERIFY(SaveInitFile_Quit(path, s, QSize(1000, 700)));
        QStringList expected = defaultLines();
        expected[17] = "/music/";
        expected[21] = "@1000x700";
        expected[24] = "!?";
        QCOMPARE(readAll(path), EncodeText(fileText(expected), TextEncoding::Cp932).bytes);
    }

    void folderOutsideCodePage932IsNotLost() {
        QTemporaryDir dir;
        const QString path = dir.filePath("utamark.ini");
        Settings s = DefaultSettings();
        // Characters CP932 cannot hold must still read back as they were.
        s.MediaFolder = QStringLiteral("/música/😀/");
        QVERIFY(SaveSettingsFile(path, s));
        Settings back;
        QCOMPARE(ReadSettingsFile(path, back), SettingsRead::Read);
        QCOMPARE(back.MediaFolder, s.MediaFolder);
        QCOMPARE(back, s);
    }

    // A look-alike would turn one folder into another; bytes that read as UTF-8 into a third.
    void foldersReadBackExactly_data() {
        QTest::addColumn<QString>("folder");
        // Each of these must come back as the same characters, not as a look-alike.
        QTest::newRow("wave dash") << QStringLiteral("/home/user/歌〜詞/");
        QTest::newRow("half-width katakana") << QStringLiteral("/home/user/ﾃｽ/");
        QTest::newRow("plain") << QStringLiteral("/home/user/歌詞/");
    }
    void foldersReadBackExactly() {
        QFETCH(QString, folder);
        QTemporaryDir dir;
        const QString path = dir.filePath("utamark.ini");
        Settings s = DefaultSettings();
        s.LyricsFolder = folder;
        QVERIFY(SaveSettingsFile(path, s));
        Settings back = DefaultSettings();
        QCOMPARE(ReadSettingsFile(path, back), SettingsRead::Read);
        QCOMPARE(back.LyricsFolder, folder);
    }

    void fullDiskKeepsTheOldSettings() {
        const QByteArray old = SettingsFileBytes(DefaultSettings(), DefaultSettings().StartupSize);
        // A disk that holds the old file and has no room for more; the test is skipped where none
        // can be set up.
        test::FullDisk disk(old, QStringLiteral("utamark.ini"));
        if (!disk.ready())
            QSKIP(qPrintable(disk.why()));
        Settings s = DefaultSettings();
        s.LineSpacing = 20;
        QString error;
        QVERIFY(!SaveSettingsFile(disk.path(), s, &error));
        // The error text is the system's message for a full disk.
        QCOMPARE(error, QString::fromLocal8Bit(std::strerror(ENOSPC)));
        QCOMPARE(test::FullDisk::read(disk.path()), old);
        // The old bytes stay and no file is left behind beside them.
        QCOMPARE(disk.strayFiles(), QStringList());
    }

    void writeIntoMissingFolderFails() {
        QTemporaryDir dir;
        QString error;
        // The folders on the way are not made: the write fails and says why.
        QVERIFY(!CreateIniFile(dir.filePath("no/such/utamark.ini"), &error));
        QVERIFY(!error.isEmpty());
    }

};

QTEST_GUILESS_MAIN(SettingsFileTest)
#include "tst_settingsfile.moc"

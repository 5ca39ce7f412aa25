/*
 * Tests the text codec and text file reading and writing. DecodeText chooses between code page
 * 932, UTF-8 and UTF-8 with a byte-order mark and counts invalid bytes, and DecodeTextAs forces an
 * encoding. EncodeText and EncodeCp932 write code page 932 either exactly or with look-alikes, and
 * they report the characters they cannot write. WriteTextFile leaves the old file as it was when
 * it refuses or fails, keeps the file's mode and owner, and refuses output that ReadTextFile would
 * reject. ReadTextFile refuses pipes, devices and oversized files. The table test compares the
 * codec with every entry of data/cp932.tsv.
 */
#include "lyrics/textcodec.h"

#include <QDir>
#include <QHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "common/fulldisk.h"

#include "common/testfiles.h"
#include <sys/stat.h>
#include <unistd.h>

using namespace utamark;

class TextCodecTest : public QObject {
    Q_OBJECT
private slots:
    void decodeChoosesTheEncoding_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("encoding");
        // Pure ASCII is reported as code page 932, not UTF-8, and backslash and tilde decode as
        // themselves.
        QTest::newRow("code page 932 with Windows mapping")
            << QByteArray("\x82\xa0\x81\x60\\~") << QStringLiteral("あ～\\~") << int(TextEncoding::Cp932);
        QTest::newRow("UTF-8 without mark") << QByteArray("\xe3\x81\x82") << QStringLiteral("あ")
                                            << int(TextEncoding::Utf8);
        QTest::newRow("UTF-8 with mark") << QByteArray("\xef\xbb\xbf" "abc") << QStringLiteral("abc")
                                         << int(TextEncoding::Utf8Bom);
        QTest::newRow("ASCII") << QByteArray("abc") << QStringLiteral("abc") << int(TextEncoding::Cp932);
        QTest::newRow("half-width kana byte") << QByteArray("\xb6\xde") << QStringLiteral("ｶﾞ")
                                              << int(TextEncoding::Cp932);
    }
    void decodeChoosesTheEncoding() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(int, encoding);
        const DecodedText d = DecodeText(bytes);
        QCOMPARE(d.text, text);
        QCOMPARE(int(d.encoding), encoding);
        // Every row must decode without a single invalid byte.
        QCOMPARE(d.invalidBytes, 0);
    }

    // Every single byte, every double-byte code and every BMP character against Windows' own
    // table (data/cp932.tsv, made by data/make_cp932_table.py).
    void codecMatchesTheWindowsTable() {
        QFile f(QStringLiteral(UTAMARK_TEST_DATA "/cp932.tsv"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QHash<QByteArray, char16_t> decode;
        QHash<char16_t, QByteArray> encode;
        while (!f.atEnd()) {
            // Each line holds three fields. "D" lines map bytes to a UTF-16 unit for decoding, and
            // the others map a unit to bytes for encoding.
            const QList<QByteArray> l = f.readLine().trimmed().split(' ');
            QCOMPARE(l.size(), 3);
            if (l[0] == "D")
                decode.insert(QByteArray::fromHex(l[1]), char16_t(l[2].toUInt(nullptr, 16)));
            else
                encode.insert(char16_t(l[1].toUInt(nullptr, 16)), QByteArray::fromHex(l[2]));
        }
        // A truncated or empty table would make every check below pass with nothing compared.
        QVERIFY(decode.size() > 9700);
        QStringList wrong;
        // Only the first 20 failures are kept, so a broken codec yields a readable message and
        // still fails the test.
        const auto check = [&wrong](bool ok, const QString& what) {
            if (!ok && wrong.size() < 20)
                wrong += what;
        };
        QList<QByteArray> codes;
        // Every single byte plus every pair of a byte with a trail from 0x40 to 0xFF: 256 + 256 ×
        // 192 = 49408 codes.
        for (int b = 0; b < 0x100; ++b) {
            codes += QByteArray(1, char(b));
            for (int t = 0x40; t < 0x100; ++t)
                codes += QByteArray(1, char(b)) + char(t);
        }
        for (const QByteArray& code : codes) {
            // A single byte that is a lead byte decodes only as part of a pair.
            if (code.size() == 2 && decode.contains(code.left(1)))
                continue;
            const Cp932Decoded d = DecodeCp932(code);
            const auto it = decode.constFind(code);
            // A code in the table must decode to its one character with no invalid bytes; any
            // other code must count as invalid and start with U+FFFD.
            if (it != decode.cend())
                check(d.invalidBytes == 0 && d.text == QString(QChar(*it)),
                      "decode " + code.toHex() + " -> " + QString::number(d.text[0].unicode(), 16));
            else
                check(d.invalidBytes > 0 && d.text.startsWith(QChar(0xFFFD)), "invalid " + code.toHex());
        }
        // Surrogates are skipped, since a lone QChar cannot stand for a character there.
        for (char32_t c = 0; c < 0x10000; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            const QString ch{QChar(char16_t(c))};
            const Cp932Encoded exact = EncodeCp932(ch, Cp932Mapping::Exact);
            const Cp932Encoded look = EncodeCp932(ch, Cp932Mapping::LookAlikes);
            const auto it = encode.constFind(char16_t(c));
            const QString name = QString::number(uint(c), 16);
            if (it == encode.cend()) {
                check(!exact.unencodable.isEmpty(), "exact encodes " + name);
                // A look-alike the Windows table lacks may be used, never an ASCII byte.
                check(!look.unencodable.isEmpty() || c < 0x80 || uchar(look.bytes[0]) >= 0x80,
                      "look-alike to ASCII " + name);
                continue;
            }
            // Look-alike mode must give the table's bytes. Exact mode, and IsCp932Char, accept a
            // character only when those bytes decode back to it.
            check(look.unencodable.isEmpty() && look.bytes == *it, "encode " + name);
            const bool roundTrip = decode.value(*it) == char16_t(c);
            check(roundTrip ? exact.bytes == *it : !exact.unencodable.isEmpty(), "exact " + name);
            check(IsCp932Char(c) == roundTrip, "IsCp932Char " + name);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(", ")));
    }

    void controlAndWindowsOnlyBytesRoundTrip() {
        // The length is passed explicitly, because the trailing NUL would otherwise end the
        // literal. The four high bytes decode to private-use characters and encode back to the
        // same bytes.
        const QByteArray bytes("\x1a\x1c\x7f\x80\xa0\xfd\xfe\xff\x00", 9);
        const DecodedText d = DecodeText(bytes);
        QCOMPARE(d.text, QString::fromUtf16(u"\u001A\u001C\u007F\u0080\uF8F0\uF8F1\uF8F2\uF8F3\u0000", 9));
        QCOMPARE(d.invalidBytes, 0);
        QCOMPARE(EncodeText(d.text, TextEncoding::Cp932).bytes, bytes);
        // U+001A typed into a UTF-8 file comes back as itself from code page 932.
        const DecodedText u = DecodeText(EncodeText(u"あ\u001Aい", TextEncoding::Cp932).bytes);
        QCOMPARE(u.text, QStringLiteral("あ\u001Aい"));
    }

    // Characters the code page has no code for are reported, ignorable or not.
    void invisibleCharactersAreUnencodable_data() {
        QTest::addColumn<QString>("ch");
        // U+E0100 lies outside the BMP and needs two UTF-16 units, so it is built with fromUcs4.
        for (char32_t c : {0x200B, 0x200D, 0x2060, 0xFEFF, 0x00AD, 0x034F, 0xFE0F, 0xFFA0, 0xE0100})
            // fromUcs4 would take U+FEFF for a byte-order mark.
            QTest::newRow(qPrintable(QString::number(uint(c), 16)))
                << (c < 0x10000 ? QString(QChar(char16_t(c))) : QString::fromUcs4(&c, 1));
    }
    void invisibleCharactersAreUnencodable() {
        QFETCH(QString, ch);
        // The surrounding a and b show that only the invisible character itself is reported.
        const EncodedText e = EncodeText(u'a' + ch + u'b', TextEncoding::Cp932);
        QCOMPARE(e.unencodable, ch);
        QVERIFY(!e.complete());
    }

    // A leading U+FEFF must come back as text under both UTF-8 variants, not be dropped as a mark.
    void leadingByteOrderMarkCharacterSurvivesUtf8() {
        const QString text = QStringLiteral("\uFEFFあ");
        for (TextEncoding enc : {TextEncoding::Utf8, TextEncoding::Utf8Bom}) {
            const EncodedText e = EncodeText(text, enc);
            QVERIFY(e.complete());
            QCOMPARE(DecodeText(e.bytes).text, text);
        }
    }

    // Real lines in both encodings: each must read as itself.
    void detectionReadsRealLinesInBothEncodings_data() {
        QTest::addColumn<QString>("line");
        const char16_t* lines[] = {
            u"竊，", u"[00:00:00]ﾞ、", u"/home/user/ﾃｽ/", u"ﾂｷ", u"[00:12:34]ｶﾞﾝﾊﾞﾚ", u"ｱｲｳｴｵ",
            u"[00:01:00]君が代は", u"あい", u"きみの　こえ", u"Ｃａｆé", u"café au lait",
            u"ねぇ、Darling♡", u"Größe", u"Привет мир", u"사랑해요", u"星☆空", u"𠮷野家",
            u"[01:02:03]夜空ノムコウ", u"ﾃﾞｨｽﾞﾆｰ", u"ﾗﾗﾗ ﾙﾙﾙ", u"①②③ Ⅰ Ⅱ", u"～〜",
        };
        for (const char16_t* l : lines)
            QTest::newRow(qPrintable(QString::fromUtf16(l))) << QString::fromUtf16(l);
    }
    void detectionReadsRealLinesInBothEncodings() {
        QFETCH(QString, line);
        for (TextEncoding enc : {TextEncoding::Cp932, TextEncoding::Utf8}) {
            // Each line is written exactly in every encoding that can hold it and must be detected
            // well enough to read back unchanged; encodings that cannot hold it are skipped.
            const EncodedText e = EncodeText(line, enc, Cp932Mapping::Exact);
            if (!e.complete())
                continue;
            const DecodedText d = DecodeText(e.bytes);
            if (d.text != line)
                QFAIL(qPrintable(QStringLiteral("%1 as %2 read as %3")
                                     .arg(line, enc == TextEncoding::Cp932 ? "cp932" : "UTF-8",
                                          d.text)));
        }
    }

    // Whatever the detection, a saved file reads back as the text that was saved.
    void savedFilesReadBackAsTheSameText() {
        QTemporaryDir dir;
        const QString path = dir.filePath("x.kra");
        // Any text the chosen encoding cannot hold is reported by WriteTextFile and skipped.
        for (const QString& text : {QStringLiteral("竊，"), QStringLiteral("[00:00:00]ﾞ、"),
                                    QStringLiteral("ý"), QStringLiteral("é"), QStringLiteral("\uFEFFa")}) {
            for (TextEncoding enc : {TextEncoding::Cp932, TextEncoding::Utf8}) {
                const TextFileWrite w = WriteTextFile(path, text, enc);
                if (!w.unencodable.isEmpty())
                    continue;
                QVERIFY2(w.ok, qPrintable(w.error));
                QCOMPARE(ReadTextFile(path).decoded.text, text);
            }
        }
    }

    void invalidCodePage932BytesAreReadAsReplacement() {
        // 0x81 0x20 is a lead byte with a bad trail; 0x85 0x40 is unassigned.
        const DecodedText d = DecodeText(QByteArray("a\x81\x20" "b\x85\x40" "c"));
        // At least one invalid byte is counted for each of the two bad sequences, and the valid
        // characters around them survive.
        QVERIFY(d.invalidBytes >= 2);
        QVERIFY(d.text.startsWith(u'a'));
        QVERIFY(d.text.contains(QChar(0xFFFD)));
        QVERIFY(d.text.endsWith(u'c'));
    }

    void encodeUsesLookAlikesAndReportsTheRest() {
        // The default mapping writes 〜 and − through look-alikes.
        const EncodedText ok = EncodeText(u"あ〜−\\", TextEncoding::Cp932);
        QVERIFY(ok.complete());
        QCOMPARE(ok.bytes, QByteArray("\x82\xa0\x81\x60\x81\x7c\\"));
        // Each unencodable character is reported once, in order of first appearance: a😀bé😀 gives
        // "😀é".
        const EncodedText bad = EncodeText(u"a😀bé😀", TextEncoding::Cp932);
        QCOMPARE(bad.unencodable, QStringLiteral("😀é"));
        QVERIFY(EncodeText(u"a😀", TextEncoding::Utf8).complete());
    }

    // Characters with several codes are written as Windows (and ICU, and glibc) write them: the
    // IBM code rather than the NEC-selected one, the JIS or NEC code before both. The widened ' and
    // " of the default symbol list are the ones every lyric meets.
    void duplicatesAreWrittenAsWindowsWritesThem_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("＇ U+FF07") << QStringLiteral("\uFF07") << QByteArray("\xFA\x56");
        QTest::newRow("＂ U+FF02") << QStringLiteral("\uFF02") << QByteArray("\xFA\x57");
        QTest::newRow("ⅰ U+2170") << QStringLiteral("\u2170") << QByteArray("\xFA\x40");
        QTest::newRow("纊 U+7E8A") << QStringLiteral("\u7E8A") << QByteArray("\xFA\x5C");
        QTest::newRow("Ⅰ U+2160, NEC row 13") << QStringLiteral("\u2160") << QByteArray("\x87\x54");
        QTest::newRow("∵ U+2235, JIS") << QStringLiteral("\u2235") << QByteArray("\x81\xE6");
        QTest::newRow("￢ U+FFE2, JIS") << QStringLiteral("\uFFE2") << QByteArray("\x81\xCA");
    }
    void duplicatesAreWrittenAsWindowsWritesThem() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(EncodeCp932(text, Cp932Mapping::Exact).bytes, bytes);
        QCOMPARE(EncodeText(text, TextEncoding::Cp932).bytes, bytes);
        // The NEC-selected code still reads as the same character.
        QCOMPARE(DecodeCp932(QByteArray("\xEE\xFB")).text, QStringLiteral("\uFF07"));
    }

    void roundTripsEveryCodePage932Character() {
        QByteArray all;
        // Single bytes 0x20–0x7E and 0xA1–0xDF, then the pairs from these lead bytes that decode
        // to one character and encode back to themselves.
        for (int b = 0x20; b < 0x7f; ++b)
            all += char(b);
        for (int b = 0xa1; b <= 0xdf; ++b)
            all += char(b);
        // Every double-byte code that decodes and encodes back to itself (a few codes have
        // duplicates that encode to the preferred one).
        for (int lead : {0x81, 0x82, 0x83, 0x84, 0x87, 0x88, 0x89, 0x93, 0x9f, 0xe0, 0xea, 0xed, 0xfa})
            for (int trail = 0x40; trail <= 0xfc; ++trail) {
                QByteArray pair;
                pair += char(lead);
                pair += char(trail);
                const DecodedText d = DecodeText(pair);
                if (d.invalidBytes == 0 && d.text.size() == 1 &&
                    EncodeText(d.text, TextEncoding::Cp932).bytes == pair)
                    all += pair;
            }
        // The whole mix must still be detected as code page 932 and re-encode byte for byte; the
        // size check stops the filter from emptying the test.
        const DecodedText d = DecodeText(all);
        QCOMPARE(d.invalidBytes, 0);
        QCOMPARE(EncodeText(d.text, TextEncoding::Cp932).bytes, all);
        QVERIFY(all.size() > 3000);
    }

    void splitLinesAndCrLf() {
        // CR LF, a lone CR and a lone LF each end a line. A final line break adds no empty line,
        // but a blank line before it does, and empty text gives no lines.
        QCOMPARE(SplitLines(u"a\r\nb\rc\nd"), QStringList({"a", "b", "c", "d"}));
        QCOMPARE(SplitLines(u"a\r\n"), QStringList({"a"}));
        QCOMPARE(SplitLines(u"a\r\n\r\n"), QStringList({"a", ""}));
        QCOMPARE(SplitLines(u""), QStringList());
        QCOMPARE(ToCrLf(u"a\nb\rc\r\nd"), QStringLiteral("a\r\nb\r\nc\r\nd"));
    }

    void writeIsAtomicAndRefusesWhatItCannotHold() {
        QTemporaryDir dir;
        const QString path = dir.filePath("out.kra");
        // The LF is written as CR LF on disk.
        TextFileWrite w = WriteTextFile(path, u"あ\nい", TextEncoding::Cp932);
        QVERIFY2(w.ok, qPrintable(w.error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("\x82\xa0\r\n\x82\xa2"));
        f.close();

        // An unencodable character refuses the write and leaves the earlier file as it was.
        w = WriteTextFile(path, u"😀", TextEncoding::Cp932);
        QVERIFY(!w.ok);
        QCOMPARE(w.unencodable, QStringLiteral("😀"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("\x82\xa0\r\n\x82\xa2")); // untouched
        f.close();

        // A missing folder fails with an error text.
        w = WriteTextFile(dir.filePath("no/such/folder/x.kra"), u"a", TextEncoding::Cp932);
        QVERIFY(!w.ok);
        QVERIFY(!w.error.isEmpty());
    }

    // As root a 0444 file once came back 0644 and every file became root's.
    void writingOverAFileKeepsItsModeAndOwner_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("otherOwner");
        QTest::newRow("0640") << 0640 << false;
        QTest::newRow("0755") << 0755 << false;
        QTest::newRow("0600, another owner (root only)") << 0600 << true;
        QTest::newRow("0444 (root only)") << 0444 << true;
    }
    void writingOverAFileKeepsItsModeAndOwner() {
        QFETCH(int, mode);
        QFETCH(bool, otherOwner);
        // Giving the file to other ids with chown needs root, so those rows are skipped otherwise.
        if (otherOwner && ::geteuid() != 0)
            QSKIP("only root may write a read-only file or one of another user");
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.filePath("out.srt"));
        QVERIFY(WriteTextFile(dir.filePath("out.srt"), u"a", TextEncoding::Utf8).ok);
        const uid_t owner = otherOwner ? 4242 : ::geteuid();
        const gid_t group = otherOwner ? 4343 : ::getegid();
        QCOMPARE(::chown(path.constData(), owner, group), 0);
        QCOMPARE(::chmod(path.constData(), mode_t(mode)), 0);
        // The second write goes over a file whose owner and mode were set just before, and it must
        // keep both.
        const TextFileWrite w = WriteTextFile(dir.filePath("out.srt"), u"b", TextEncoding::Utf8);
        QVERIFY2(w.ok, qPrintable(w.error));
        struct stat st {};
        QCOMPARE(::stat(path.constData(), &st), 0);
        // Masking with 07777 compares the permission bits, including setuid, setgid and sticky.
        QCOMPARE(int(st.st_mode & 07777), mode);
        QCOMPARE(st.st_uid, owner);
        QCOMPARE(st.st_gid, group);
        QCOMPARE(test::readAll(dir.filePath("out.srt")), QByteArray("b"));
    }

    void fullDiskLeavesTheOldFileIntact() {
        const QByteArray old("\x82\xa0\r\n\x82\xa2");
        test::FullDisk disk(old, QStringLiteral("song.kra"));
        // FullDisk prepares a file system with no room left, and the test is skipped when it
        // cannot.
        if (!disk.ready())
            QSKIP(qPrintable(disk.why()));
        const TextFileWrite w = WriteTextFile(disk.path(), QString(1000, u'あ'), TextEncoding::Cp932);
        QVERIFY(!w.ok);
        // The error is the system's own text for ENOSPC. The old bytes stay, and no extra file is
        // left behind in the folder.
        QCOMPARE(w.error, QString::fromLocal8Bit(std::strerror(ENOSPC)));
        QCOMPARE(test::FullDisk::read(disk.path()), old);
        QCOMPARE(disk.strayFiles(), QStringList());
    }

    void readReportsMissingAndFailed() {
        QTemporaryDir dir;
        // A missing path is NotFound, while a directory is Failed.
        QCOMPARE(ReadTextFile(dir.filePath("none")).status, FileStatus::NotFound);
        QCOMPARE(ReadTextFile(dir.path()).status, FileStatus::Failed);
    }

    // Reading must neither block (a FIFO without writer) nor run without end (a device).
    void readRefusesWhatIsNotARegularFile() {
        QTemporaryDir dir;
        const QString fifo = dir.filePath("pipe.kra");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        for (const QString& path : {fifo, QStringLiteral("/dev/zero")}) {
            const TextFileRead r = ReadTextFile(path);
            QCOMPARE(r.status, FileStatus::Failed);
            QCOMPARE(r.error, QStringLiteral("通常のファイルではありません（パイプやデバイスは開けません）。"));
        }
    }

    // What the reader refuses is never saved: the old file stays, and the editor says why.
    // Files for other programs are written as asked.
    void writeRefusesWhatCouldNotBeReadBack() {
        QTemporaryDir dir;
        const QString path = dir.filePath("big.kra");
        QVERIFY(WriteTextFile(path, u"old", TextEncoding::Cp932).ok);
        // kMaxTextFileSize ASCII letters take exactly that many bytes, so a file at the limit is
        // written and read back.
        const QString atLimit(kMaxTextFileSize, u'a');
        const TextFileWrite limit = WriteTextFile(path, atLimit, TextEncoding::Cp932);
        QVERIFY2(limit.ok, qPrintable(limit.error));
        QCOMPARE(ReadTextFile(path).status, FileStatus::Ok);

        // Each あ takes two bytes and the a takes one, so the output is one byte past the limit.
        // The message's 4194305 shows the limit is 4194304. The old file stays at the limit's
        // size, and ReadBack::AsAsked writes it anyway.
        const QString past = QString(kMaxTextFileSize / 2, u'あ') + u'a';
        const TextFileWrite w = WriteTextFile(path, past, TextEncoding::Cp932);
        QVERIFY(!w.ok);
        QCOMPARE(w.error, QStringLiteral("保存すると 4194305 バイトになり、読み込める大きさ"
                                         "（4 MiB）を超えるため、保存しませんでした。"));
        QCOMPARE(QFileInfo(path).size(), kMaxTextFileSize);
        QVERIFY(WriteTextFile(path, past, TextEncoding::Cp932, ReadBack::AsAsked).ok);
    }

    void readRefusesFilesPastTheLimit() {
        QTemporaryDir dir;
        QFile f(dir.filePath("big.kra"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // One byte past the limit is refused, and exactly the limit reads.
        QVERIFY(f.resize(kMaxTextFileSize + 1)); // sparse: costs no disk
        f.close();
        const TextFileRead r = ReadTextFile(f.fileName());
        QCOMPARE(r.status, FileStatus::Failed);
        QCOMPARE(r.error, QStringLiteral("ファイルが大きすぎます（4 MiB まで読み込めます）。"));
        QVERIFY(f.resize(kMaxTextFileSize));
        QCOMPARE(ReadTextFile(f.fileName()).status, FileStatus::Ok);
    }

    void binaryContentIsRecognised_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("binary");
        // A NUL byte or mostly invalid bytes make text look binary, while a single bad pair among
        // valid text does not.
        QTest::newRow("NUL byte") << QByteArray("abc\0def", 7) << true;
        QTest::newRow("ELF header") << QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0", 10) << true;
        QTest::newRow("many bad bytes") << QByteArray("\x85\x40\x85\x41\x86\x40\xeb\x40xx") << true;
        QTest::newRow("one bad byte in text") << QByteArray("\x82\xa0\x82\xa2\x85\x40\x82\xa4\x82\xa6\x82\xa8") << false;
        QTest::newRow("lyrics") << QByteArray("[00:00:00]\x82\xa0") << false;
    }
    void binaryContentIsRecognised() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, binary);
        QCOMPARE(DecodeText(bytes).looksBinary(), binary);
    }

    void decodeAsTheChosenEncoding() {
        const QByteArray bytes("\xe2\x86\x81\x43");
        // The same four bytes read differently under each forced encoding; forcing UTF-8 on a code
        // page 932 pair counts both bytes as invalid.
        QCOMPARE(DecodeTextAs(bytes, TextEncoding::Cp932).text, QStringLiteral("竊，"));
        QCOMPARE(DecodeTextAs(bytes, TextEncoding::Utf8).text, QStringLiteral("ↁC"));
        const DecodedText bad = DecodeTextAs(QByteArray("\x82\xa0"), TextEncoding::Utf8);
        QCOMPARE(bad.invalidBytes, 2);
    }
};

QTEST_APPLESS_MAIN(TextCodecTest)
#include "tst_textcodec.moc"

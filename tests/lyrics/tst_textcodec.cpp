#include "lyrics/textcodec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace utamark;

class TextCodecTest : public QObject {
    Q_OBJECT
private slots:
    void decodeChoosesTheEncoding_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("encoding");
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
        QCOMPARE(d.invalidBytes, 0);
    }

    void invalidCodePage932BytesAreReadAsReplacement() {
        // 0x81 0x20 is a lead byte with a bad trail; 0xFD is unassigned.
        const DecodedText d = DecodeText(QByteArray("a\x81\x20" "b\xfd" "c"));
        QVERIFY(d.invalidBytes >= 2);
        QVERIFY(d.text.startsWith(u'a'));
        QVERIFY(d.text.contains(QChar(0xFFFD)));
        QVERIFY(d.text.endsWith(u'c'));
    }

    void encodeUsesLookAlikesAndReportsTheRest() {
        const EncodedText ok = EncodeText(u"あ〜−\\", TextEncoding::Cp932);
        QVERIFY(ok.complete());
        QCOMPARE(ok.bytes, QByteArray("\x82\xa0\x81\x60\x81\x7c\\"));
        const EncodedText bad = EncodeText(u"a😀bé😀", TextEncoding::Cp932);
        QCOMPARE(bad.unencodable, QStringLiteral("😀é"));
        QVERIFY(EncodeText(u"a😀", TextEncoding::Utf8).complete());
    }

    void roundTripsEveryCodePage932Character() {
        QByteArray all;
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
        const DecodedText d = DecodeText(all);
        QCOMPARE(d.invalidBytes, 0);
        QCOMPARE(EncodeText(d.text, TextEncoding::Cp932).bytes, all);
        QVERIFY(all.size() > 3000);
    }

    void splitLinesAndCrLf() {
        QCOMPARE(SplitLines(u"a\r\nb\rc\nd"), QStringList({"a", "b", "c", "d"}));
        QCOMPARE(SplitLines(u"a\r\n"), QStringList({"a"}));
        QCOMPARE(SplitLines(u"a\r\n\r\n"), QStringList({"a", ""}));
        QCOMPARE(SplitLines(u""), QStringList());
        QCOMPARE(ToCrLf(u"a\nb\rc\r\nd"), QStringLiteral("a\r\nb\r\nc\r\nd"));
    }

    void writeIsAtomicAndRefusesWhatItCannotHold() {
        QTemporaryDir dir;
        const QString path = dir.filePath("out.kra");
        TextFileWrite w = WriteTextFile(path, u"あ\nい", TextEncoding::Cp932);
        QVERIFY2(w.ok, qPrintable(w.error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("\x82\xa0\r\n\x82\xa2"));
        f.close();

        w = WriteTextFile(path, u"😀", TextEncoding::Cp932);
        QVERIFY(!w.ok);
        QCOMPARE(w.unencodable, QStringLiteral("😀"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("\x82\xa0\r\n\x82\xa2")); // untouched
        f.close();

        w = WriteTextFile(dir.filePath("no/such/folder/x.kra"), u"a", TextEncoding::Cp932);
        QVERIFY(!w.ok);
        QVERIFY(!w.error.isEmpty());
    }

    void readReportsMissingAndFailed() {
        QTemporaryDir dir;
        QCOMPARE(ReadTextFile(dir.filePath("none")).status, FileStatus::NotFound);
        QCOMPARE(ReadTextFile(dir.path()).status, FileStatus::Failed);
    }
};

QTEST_APPLESS_MAIN(TextCodecTest)
#include "tst_textcodec.moc"

/*
 * Checks how lyrics text becomes cells and how cells become text again. Each case loads a string
 * or file into test::Doc or LoadLyrics, then compares the cells, the document counters, or the
 * text that CellsToText gives back. The expected strings show each cell as its tag followed by its
 * caption, with " | " between cells and ↓ for a line-end cell. The later cases encode, decode,
 * write and read again, and require the cells to match each round.
 */
#include "lyricstestutil.h"

#include "lyrics/reader.h"
#include "lyrics/textcodec.h"
#include "lyrics/writer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace utamark;
using utamark::test::Doc;

// Qt Test runs each slot in turn, and runs a slot once per row of its _data companion. The row's
// columns are fetched by name.
class ReaderTest : public QObject {
    Q_OBJECT
private slots:
    void linesBecomeCells_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cells");
        QTest::newRow("tag before a character and at the line end")
            << "あ[00:01:00]い[00:02:00]" << "あ | [00:01:00]い | [00:02:00]↓";
        QTest::newRow("leading tag") << "[00:01:00]あい" << "[00:01:00]あ | い | ↓";
        // When tags stand back to back, only [00:02:00] ends up on the cell. The earlier tag is
        // dropped, not turned into a cell.
        QTest::newRow("only the last of several tags counts")
            << "[00:01:00][00:02:00]あ" << "[00:02:00]あ | ↓";
        // A lone CR LF still makes one line, whose only cell is its line end. Empty text makes no
        // cells at all, as emptyTextGivesNoCells shows.
        QTest::newRow("empty line") << "\r\n" << "↓";
        QTest::newRow("line of one tag") << "[00:05:00]" << "[00:05:00]↓";
        // Letters gather into one run cell, and each space is a cell of its own.
        QTest::newRow("words and a space") << "Hello world" << "Hello |   | world | ↓";
        QTest::newRow("full-width letters narrowed") << "ＡＢＣ１２" << "ABC12 | ↓";
        QTest::newRow("full-width tag narrowed") << "［０１：０２：０３］あ" << "[01:02:03]あ | ↓";
        QTest::newRow("tag inside a word") << "abc[00:01:00]def" << "abc | [00:01:00]def | ↓";
        QTest::newRow("closing bracket ends a run") << "ab]cd" << "ab] | cd | ↓";
        QTest::newRow("opening bracket before a tag") << "[[00:01:00]あ" << "[ | [00:01:00]あ | ↓";
        // A tag needs two-digit minutes. "[1:02:03]" fails that test and stays plain lyrics text.
        QTest::newRow("one-digit minutes is lyrics") << "[1:02:03]" << "[1:02:03] | ↓";
        // The dot is widened to ．, and that splits the would-be tag into three cells.
        QTest::newRow("dot is widened") << "[01:02.03]" << "[01:02 | ． | 03] | ↓";
        QTest::newRow("apostrophe is widened") << "don't" << "don | ＇ | t | ↓";
        // A half-width kana followed by its sound mark becomes one full-width voiced kana cell. ｶ
        // plus ﾞ gives ガ, and ｳ plus ﾞ gives ヴ.
        QTest::newRow("half-width kana with sound marks") << "ｶﾞｷﾞﾊﾟｳﾞ" << "ガ | ギ | パ | ヴ | ↓";
        QTest::newRow("kana without a voiced form keeps its mark") << "ｱﾞ" << "ア゛ | ↓";
        QTest::newRow("full-width katakana survives") << "カガ" << "カ | ガ | ↓";
        QTest::newRow("ideographic space stored half-width") << "あ　い" << "あ |   | い | ↓";
        QTest::newRow("arrow inside a line is a plain cell") << "あ↓い" << "あ | ↓ | い | ↓";
        // A sound mark with no kana before it has nothing to merge into. It opens the run that
        // "ab" then joins.
        QTest::newRow("lone sound mark starts a run") << "ﾞab" << "ﾞab | ↓";
        QTest::newRow("surrogate pair is one cell") << "a🎤b" << "a | 🎤 | b | ↓";
        // A CR LF at the very end closes the third line and does not open a fourth.
        QTest::newRow("three lines, final CR LF adds none")
            << "あ\r\nい\r\nう\r\n" << "あ | ↓ | い | ↓ | う | ↓";
        QTest::newRow("lone CR and lone LF end lines") << "あ\rい\nう" << "あ | ↓ | い | ↓ | う | ↓";
    }
    void linesBecomeCells() {
        QFETCH(QString, text);
        QFETCH(QString, cells);
        Doc d(text);
        QCOMPARE(d.cells(), cells);
        QCOMPARE(d.doc.state.CursorIndex, 1);
        QCOMPARE(d.doc.state.CurrentLine, 1);
    }

    // The reader scans a token in one step; the tag check feeds the tokenizer one character at a
    // time. Both must cut every line alike, or the check would number cells differently.
    void scannerAndTokenizerCutAlike() {
        // The lines mix brackets, sound marks, control bytes, a tab, accented letters and
        // surrogate pairs. These are the inputs where two separate cutters could most easily
        // disagree.
        const QStringList lines = {
            "abc[00:01:00]def",  "ab]cd]]e",    "[[00:01:00]あ", "ｶﾞｷﾞｱﾞｰ ﾞﾞx", "a b  c",
            "[01:02.03]",        "x\x01y\x7fz", "é[1]ü",        "🎤a🎤",       "]",
            "[",                 "ﾊﾟ]",          "A\tB",
        };
        const SymbolWidener widen(DefaultSettings().WideSymbols);
        for (const QString& raw : lines) {
            const QString line = NormalizeLine(raw, widen);
            QStringList scanned, tokenized;
            for (qsizetype i = 0; i < line.size(); ++i) {
                const TokenSpan t = ScanToken(line, i);
                scanned << t.caption(line);
                // t.end is exclusive. Setting i to t.end - 1 lets the loop's ++i land on the start
                // of the next token.
                i = t.end - 1;
            }
            Tokenizer tokenizer;
            // Every index is fed to the tokenizer, which hands back a token only at the point the
            // token is complete.
            for (qsizetype i = 0; i < line.size(); ++i)
                if (std::optional<QString> t = tokenizer.NextToken(line, i))
                    tokenized << *t;
            QCOMPARE(tokenized, scanned);
            // Once the last character has been fed, the final token must already have been
            // emitted, so nothing is left pending.
            QVERIFY(!tokenizer.TokenPending);
        }
    }

    void emptyTextGivesNoCells() {
        Doc d(u"");
        // Unlike "\r\n", empty text adds no line-end cell, so both counts stay at 0.
        QCOMPARE(d.doc.state.LastCell, 0);
        QCOMPARE(d.doc.state.LineCount, 0);
        QCOMPARE(d.doc.state.CursorIndex, 1);
        QCOMPARE(d.doc.state.CurrentLine, 1);
    }

    void countsMatchTheCells() {
        Doc d(u"あい\r\nう\r\n\r\nえお");
        // あい↓ gives 3 cells, う↓ gives 2, the empty line's ↓ gives 1, and えお↓ gives 3, for 9 cells
        // over 4 lines.
        QCOMPARE(d.doc.state.LastCell, 9);
        QCOMPARE(d.doc.state.LineCount, 4);
        // obj holds LastCell + 1 entries, which fits cell numbers that start at 1.
        QCOMPARE(int(d.doc.obj.size()), 10);
    }

    void wideSymbolsFollowTheSetting() {
        Doc d;
        // applySettings has to run before load, or the new WideSymbols would not affect the text
        // that is read.
        d.settings.WideSymbols = QString();
        d.applySettings();
        d.load(u"don't!");
        // With no wide symbols, the apostrophe and the exclamation mark stay inside the run.
        QCOMPARE(d.cells(), QStringLiteral("don't! | ↓"));
        d.settings.WideSymbols = QStringLiteral("ｱ");
        d.applySettings();
        d.load(u"ｱｲ");
        QCOMPARE(d.cells(), QStringLiteral("ア | イ | ↓"));
    }

    void missingFileLeavesTheDocument() {
        Doc d(u"あ[00:01:00]");
        const QString before = d.cells();
        QTemporaryDir dir;
        // A path inside an empty temporary directory does not exist. The result is NotFound and
        // the loaded cells stay unchanged.
        const LoadResult r = LoadLyrics(d.doc, dir.filePath("missing.kra"));
        QCOMPARE(r.status, FileStatus::NotFound);
        QCOMPARE(d.cells(), before);
        QCOMPARE(kOpenFailedText, QStringLiteral("ファイルが存在しないか、対応していないファイル形式です。"));
        QCOMPARE(kOpenFailedTitle, QStringLiteral("ファイルを開けませんでした"));
    }

    void unreadablePathIsAnErrorAndLeavesTheDocument() {
        Doc d(u"あ");
        QTemporaryDir dir;
        // The directory itself is passed as the file. It exists but cannot be read as lyrics, so
        // the result is Failed with a message.
        const LoadResult r = LoadLyrics(d.doc, dir.path());
        QCOMPARE(r.status, FileStatus::Failed);
        QVERIFY(!r.error.isEmpty());
        QCOMPARE(d.cells(), QStringLiteral("あ | ↓"));
    }

    void fileInCodePage932IsRead() {
        QTemporaryDir dir;
        const QString path = dir.filePath("song.kra");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // [00:01:00]か〜 \ in code page 932, CR LF, twice: 0x8160 is the wave dash, 0x5C a backslash.
        f.write("[00:01:00]\x82\xa9\x81\x60\\\r\n\x82\xa0\r\n");
        f.close();
        Doc d;
        QCOMPARE(LoadLyrics(d.doc, path).status, FileStatus::Ok);
        // The backslash is widened into a ＼ cell of its own, and the wave dash reads as a
        // full-width tilde cell.
        QCOMPARE(d.cells(), QStringLiteral("[00:01:00]か | ～ | ＼ | ↓ | あ | ↓"));
        // The detected encoding is kept on the document, where a later save can reuse it.
        QCOMPARE(d.doc.encoding, TextEncoding::Cp932);
    }

    void writerGivesTheText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("tags of characters and line ends")
            << "[00:01:00]あい[00:02:00]\r\n[00:03:00]う" << "[00:01:00]あい[00:02:00]\r\n[00:03:00]う";
        // The writer puts no line end after the last line. One empty line therefore writes as
        // nothing.
        QTest::newRow("one empty line") << "\r\n" << "";
        // By the same rule, "あ\r\n\r\n" loses the terminator of its empty last line.
        QTest::newRow("last line empty") << "あ\r\n\r\n" << "あ\r\n";
        QTest::newRow("no cells") << "" << "";
        QTest::newRow("space and run") << "a ABC12" << "a ABC12";
        // A ↓ typed in the text is a character cell, so it is written back as ↓ and not as a line
        // break.
        QTest::newRow("typed arrow stays a character")
            << "あ↓[00:01:00]い\r\n↓" << "あ↓[00:01:00]い\r\n↓";
    }
    void writerGivesTheText() {
        QFETCH(QString, text);
        QFETCH(QString, written);
        Doc d(text);
        QCOMPARE(CellsToText(d.doc), written);
    }

    // A document saved as the editor saves it (every line ended, the detection guarded) reads
    // back as the same cells, in both encodings; cases the fuzzer found.
    void savedDocumentReadsBackAsTheSameCells_data() {
        // Each of these strings once failed to come back as the same cells.
        QTest::addColumn<QString>("text");
        QTest::newRow("control byte before a full-width letter") << QStringLiteral("\u0001Ａ");
        QTest::newRow("control byte after a full-width letter") << QStringLiteral("Ａ\u0001Ｂ");
        QTest::newRow("control byte in a run") << QStringLiteral("ab\u0001ｃd");
        QTest::newRow("arrow inside a line") << QStringLiteral("あ↓い");
        QTest::newRow("last line empty") << QStringLiteral("あ\r\n\r\n");
        QTest::newRow("widened comma after a kanji") << QStringLiteral("竊,");
        QTest::newRow("sound mark and comma") << QStringLiteral("[00:00:00]ﾞ、");
        QTest::newRow("half-width katakana") << QStringLiteral("ﾃｽ");
        QTest::newRow("sound mark after a tag") << QStringLiteral("[00:00:00]ﾞ");
        QTest::newRow("leading U+FEFF") << QStringLiteral("\uFEFFあ");
    }
    void savedDocumentReadsBackAsTheSameCells() {
        QFETCH(QString, text);
        for (TextEncoding first : {TextEncoding::Cp932, TextEncoding::Utf8}) {
            const EncodedText file = EncodeText(text, first);
            // Text that the encoding cannot fully represent is skipped for that encoding, instead
            // of being compared after loss.
            if (!file.complete())
                continue;
            const DecodedText read = DecodeText(file.bytes);
            Doc d(read.text);
            QString saved = CellsToText(d.doc);
            // CellsToText leaves off the final line end, so it is added here whenever the last
            // cell is one.
            if (d.doc.state.LastCell >= 1 && d.doc.isLineEndCaption(d.doc.state.LastCell))
                saved += QStringLiteral("\r\n");
            TextEncoding encoding = read.encoding;
            const EncodedText again = EncodeForFile(saved, encoding);
            if (!again.complete())
                continue;
            Doc back(DecodeText(again.bytes).text);
            // The second read must give the same cells and line count as the first.
            QCOMPARE(back.cells(), d.cells());
            QCOMPARE(back.doc.state.LineCount, d.doc.state.LineCount);
        }
    }

    void writeReadWriteIsStable() {
        // Full-width letters, a comma, ｶﾞ and tags on line ends are all normalized on the first
        // read. Writing the result again must therefore change nothing.
        Doc d(u"[00:01:00]Ｈｅｌｌｏ, ｶﾞ[00:02:00]き\r\n\r\n[00:03:00]す[00:04:00]");
        const QString once = CellsToText(d.doc);
        // The final CR LF that CellsToText leaves off is restored, so the empty last line stays an
        // empty line.
        d.load(once + QStringLiteral("\r\n"));
        QCOMPARE(CellsToText(d.doc), once);
    }
};

// The APPLESS main creates no application object. The other test files use the GUILESS main, which
// creates a core application.
QTEST_APPLESS_MAIN(ReaderTest)
#include "tst_reader.moc"

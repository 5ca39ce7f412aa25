// Applying chosen readings: one undo step of ruby edits that leaves the document as writing it
// out and reading it back with the rubies added used to, byte for byte in the saved file.

#include "lyrics/documenteditor.h"
#include "lyrics/reader.h"
#include "lyrics/writer.h"
#include "readings/applyreadings.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace utamark;

namespace {

// How readings were applied before: the document with the new rubies written out as file text
// and taken in again as a text step.
void applyThroughText(DocumentEditor& edits, const std::vector<CellReading>& chosen) {
    const LyricsDocument& doc = edits.document();
    LyricsDocument with = doc;
    for (const CellReading& r : chosen) {
        const QStringList morae = MoraeFromInput(r.reading);
        if (morae.isEmpty())
            continue;
        Ruby ruby{r.firstCell, r.lastCell, {}};
        for (const QString& kana : morae)
            ruby.morae.push_back(Mora{kana, QString()});
        with.rubies.push_back(std::move(ruby));
    }
    std::sort(with.rubies.begin(), with.rubies.end(),
              [](const Ruby& a, const Ruby& b) { return a.firstCell < b.firstCell; });
    const int cursor = doc.state.CursorIndex;
    LyricsDocument& target = edits.document();
    edits.replaceText(CellsToFileText(with), [&target, cursor] { target.GoToCell(cursor); });
}

struct Session {
    FixedCellMetrics metrics;
    LyricsDocument doc{metrics};
    DocumentEditor edits{doc};
    explicit Session(const QString& text) {
        LoadLyricsText(doc, text);
        edits.documentLoaded();
    }
};

// "first-last reading" items separated by spaces; the base is read off the cells.
std::vector<CellReading> readingsOf(const LyricsDocument& doc, const QString& items) {
    std::vector<CellReading> out;
    for (const QString& item : items.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList f = item.split(u'-');
        const QStringList g = f[1].split(u'=');
        CellReading r;
        r.firstCell = f[0].toInt();
        r.lastCell = g[0].toInt();
        r.reading = g.value(1);
        for (int c = r.firstCell; c <= r.lastCell; ++c)
            r.base += doc.obj[std::size_t(c)].Caption;
        out.push_back(r);
    }
    return out;
}

// The lines of the readings fixture as lyrics, with "first-last=reading" for every
// "{base|reading}"; every other line timed, so that readings stand on tagged and untagged bases.
QString fixtureLyrics(QStringList& marked) {
    QFile f(QStringLiteral(UTAMARK_TEST_DATA "/lyric-readings.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QString text;
    int before = 0; // cells of the lines before
    int lines = 0;
    static const QRegularExpression run(QStringLiteral("\\{([^|]*)\\|([^}]*)\\}"));
    FixedCellMetrics metrics;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        QString plain;
        struct Run {
            qsizetype at; // in the line without the marks
            qsizetype length;
            QString reading;
        };
        std::vector<Run> runs;
        qsizetype from = 0;
        for (auto m = run.globalMatch(line); m.hasNext();) {
            const auto one = m.next();
            plain += line.mid(from, one.capturedStart() - from);
            runs.push_back(Run{plain.size(), one.captured(1).size(), one.captured(2)});
            plain += one.captured(1);
            from = one.capturedEnd();
        }
        plain += line.mid(from);
        // Which cell each character falls in ("Hello" is one cell).
        LyricsDocument alone(metrics);
        LoadLyricsText(alone, plain);
        std::vector<int> cellOf;
        for (int c = 1; c < alone.state.LastCell; ++c)
            for (qsizetype k = 0; k < alone.obj[std::size_t(c)].Caption.size(); ++k)
                cellOf.push_back(c);
        for (const Run& r : runs)
            marked << QStringLiteral("%1-%2=%3")
                          .arg(before + cellOf[std::size_t(r.at)])
                          .arg(before + cellOf[std::size_t(r.at + r.length - 1)])
                          .arg(r.reading);
        text += (lines++ % 2 ? QString()
                             : QStringLiteral("[00:%1:00]").arg(lines % 60, 2, 10, QChar(u'0'))) +
                plain + u'\n';
        before += alone.state.LastCell;
    }
    return text;
}

} // namespace

class ApplyReadingsTest : public QObject {
    Q_OBJECT
private slots:
    void appliesAsReadingTheTextBackDid_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("readings");
        QTest::addColumn<int>("added");
        QTest::newRow("the readings command's file: metadata and a ruby kept")
            << "[00:01:00]夜空[00:02:00]に光る\r\n[00:03:00]夜空の星[00:04:00]\r\n\r\n"
               "@Title=夜\r\n@Ruby1=星,せい\r\n"
            << "1-2=よぞら 4-4=ひか 7-8=よぞら" << 3;
        QTest::newRow("timed morae, an unread line and metadata stay")
            << "[00:01:00]君[00:02:00]と歩いた\n[00:05:00]道\n\n@Ruby1=君,き[00:00:30]み\n"
               "@Ruby9=無い,ない\n@Note=x\n"
            << "3-3=ある 7-7=み|ち" << 2;
        QTest::newRow("one base, two readings, an empty reading skipped")
            << "[00:01:00]空[00:02:00]空の[00:03:00]空\n"
            << "1-1=そら 2-2=から 5-5=" << 2;
        QTest::newRow("no ruby before, no tag at all") << "明日\n天気\n"
                                                       << "1-2=あ|した 4-5=てんき" << 2;
    }
    void appliesAsReadingTheTextBackDid() {
        QFETCH(QString, text);
        QFETCH(QString, readings);
        QFETCH(int, added);
        Session oracle(text);
        Session steps(text);
        oracle.doc.GoToCell(4);
        steps.doc.GoToCell(4);
        const QString loaded = CellsToFileText(steps.doc);
        const std::vector<Ruby> rubies = steps.doc.rubies;
        const std::vector<CellReading> chosen = readingsOf(steps.doc, readings);

        applyThroughText(oracle.edits, chosen);
        QCOMPARE(ApplyReadings(steps.edits, chosen), added);
        QCOMPARE(CellsToFileText(steps.doc), CellsToFileText(oracle.doc));
        QVERIFY(steps.doc.rubies == oracle.doc.rubies);
        QCOMPARE(steps.doc.metadata, oracle.doc.metadata);
        QCOMPARE(steps.doc.state.CursorIndex, oracle.doc.state.CursorIndex);
        QCOMPARE(steps.doc.state.CurrentLine, oracle.doc.state.CurrentLine);
        QVERIFY(steps.edits.isModified());

        steps.edits.undo();
        QCOMPARE(CellsToFileText(steps.doc), loaded);
        QVERIFY(steps.doc.rubies == rubies);
        QVERIFY(!steps.edits.canUndo()); // one step
        QVERIFY(!steps.edits.isModified());
        steps.edits.redo();
        QCOMPARE(CellsToFileText(steps.doc), CellsToFileText(oracle.doc));
        QVERIFY(!steps.edits.canRedo());
    }

    // Every reading of the readings fixture, on a long document: the same file either way.
    void theReadingsFixtureGivesTheSameFile() {
        QStringList marked;
        const QString text = fixtureLyrics(marked);
        QVERIFY(marked.size() > 100);
        Session oracle(text);
        Session steps(text);
        const std::vector<CellReading> chosen = readingsOf(steps.doc, marked.join(u' '));
        QCOMPARE(WithoutRubies(steps.doc, chosen).size(), chosen.size());
        applyThroughText(oracle.edits, chosen);
        QCOMPARE(ApplyReadings(steps.edits, chosen), int(chosen.size()));
        QCOMPARE(CellsToFileText(steps.doc), CellsToFileText(oracle.doc));
        steps.edits.undo();
        QVERIFY(steps.doc.rubies.empty());
        QVERIFY(!steps.edits.canUndo());
    }

    // Only the ruby layer changes: the cells are not made anew, so a colour that shows
    // something about a cell (a tag set in this session) stays, and the views redraw the rubies.
    void theCellsStayAsTheyWere() {
        Session s(QStringLiteral("[00:01:00]夜空に\n光る\n"));
        s.edits.setTag(4, QStringLiteral("[00:02:00]"), CellMark::NewTag);
        QSignalSpy reset(&s.edits, &DocumentEditor::documentReset);
        QSignalSpy rubies(&s.edits, &DocumentEditor::rubyChanged);
        QCOMPARE(ApplyReadings(s.edits, readingsOf(s.doc, QStringLiteral("1-2=よぞら 5-5=ひか"))),
                 2);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(rubies.count(), 1);
        QCOMPARE(rubies[0], QVariantList({1, 5}));
        QCOMPARE(s.doc.obj[4].Mark, CellMark::NewTag);
        s.edits.undo();
        QVERIFY(s.doc.rubies.empty());
        QCOMPARE(s.doc.obj[4].ToolTipText, QStringLiteral("[00:02:00]"));
    }

    void nothingToApplyIsNoStep() {
        Session s(QStringLiteral("夜空\n"));
        QCOMPARE(ApplyReadings(s.edits, readingsOf(s.doc, QStringLiteral("1-2="))), 0);
        QVERIFY(!s.edits.canUndo());
        QVERIFY(!s.edits.isModified());
    }
};

QTEST_GUILESS_MAIN(ApplyReadingsTest)
#include "tst_applyreadings.moc"

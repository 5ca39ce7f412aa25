/*
 * Table-driven checks of the time-tag helpers. TagToMsec parses "[mm:ss:cc]" into milliseconds.
 * MsecToTag and MsecToTimeText format milliseconds back, IsTimeTag checks the exact shape, and
 * ClampTagMsec bounds a value before it is formatted.
 */
#include "lyrics/timetag.h"

#include <QTest>

using namespace utamark;

class TimeTagTest : public QObject {
    Q_OBJECT
private slots:
    void tagToMsec_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("msec");
        // 1 min × 60000 + 2 s × 1000 + 3 hundredths × 10 = 62030.
        QTest::newRow("example") << "[01:02:03]" << 62030;
        QTest::newRow("largest") << "[99:59:99]" << 5999990;
        QTest::newRow("zero") << "[00:00:00]" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("letters") << "[ab:00:00]" << 0;
        // Seconds are not range-checked when parsing: 75 × 1000 = 75000.
        QTest::newRow("seconds past 59") << "[00:75:00]" << 75000;
        QTest::newRow("too short") << "[01:02:0" << 0;
        // Only the digit pairs at fixed offsets are read, so the bracket and separator characters
        // are never compared.
        QTest::newRow("separators not examined") << "x01-02-03y" << 62030;
    }
    void tagToMsec() {
        QFETCH(QString, tag);
        QFETCH(int, msec);
        QCOMPARE(TagToMsec(tag), msec);
    }

    void msecToTag_data() {
        QTest::addColumn<int>("msec");
        QTest::addColumn<QString>("tag");
        QTest::newRow("0") << 0 << "[00:00:00]";
        // Hundredths are truncated, not rounded: the 9 ms here and the final 5 of 62035 are
        // dropped.
        QTest::newRow("9 ms dropped") << 9 << "[00:00:00]";
        QTest::newRow("62035") << 62035 << "[01:02:03]";
        QTest::newRow("75000") << 75000 << "[01:15:00]";
        QTest::newRow("largest") << 5999990 << "[99:59:99]";
        QTest::newRow("largest + 9") << 5999999 << "[99:59:99]";
        // Minutes widen to three digits instead of wrapping; ClampTagMsec is what keeps a stored
        // tag at two.
        QTest::newRow("100 minutes") << 6000000 << "[100:00:00]";
    }
    void msecToTag() {
        QFETCH(int, msec);
        QFETCH(QString, tag);
        QCOMPARE(MsecToTag(msec), tag);
    }

    void clampKeepsStoredTagsInRange() {
        QCOMPARE(MsecToTag(ClampTagMsec(-5)), QStringLiteral("[00:00:00]"));
        QCOMPARE(MsecToTag(ClampTagMsec(6000500)), QStringLiteral("[99:59:99]"));
        QCOMPARE(ClampTagMsec(1234), 1234);
    }

    void isTimeTag_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("tag") << "[01:02:03]" << true;
        // Only the shape is checked, so 99 seconds passes.
        QTest::newRow("99 seconds") << "[00:99:00]" << true;
        QTest::newRow("one-digit minutes") << "[1:02:03]" << false;
        QTest::newRow("trailing space") << "[01:02:03] " << false;
        QTest::newRow("dashes") << "[01-02-03]" << false;
        QTest::newRow("dot") << "[01:02.03]" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("full-width digits") << "[０1:02:03]" << false;
    }
    void isTimeTag() {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(IsTimeTag(text), expected);
    }

    void everyHundredthRoundTrips() {
        for (int t = 0; t <= MaxTagMsec; t += 10) {
            const QString tag = MsecToTag(t);
            // Each 10 ms step must parse back to itself and also pass the strict shape check.
            if (TagToMsec(tag) != t || !IsTimeTag(tag))
                QFAIL(qPrintable(QStringLiteral("%1 -> %2").arg(t).arg(tag)));
        }
    }

    void timeTextHasThreeMinuteDigitsFrom100Minutes() {
        QCOMPARE(MsecToTimeText(987), QStringLiteral("00:00:98"));
        QCOMPARE(MsecToTimeText(6000000), QStringLiteral("100:00:00"));
    }
};

QTEST_APPLESS_MAIN(TimeTagTest)
#include "tst_timetag.moc"

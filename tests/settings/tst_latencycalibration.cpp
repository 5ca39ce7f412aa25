// The latency test's arithmetic: offsets of presses from the clicks, the outliers left out, the
// mean, the spread and the correction offered; and the click track it plays.

#include "settings/latencycalibration.h"

#include <QTest>
#include <QtEndian>

#include <cmath>

using namespace utamark;

class LatencyCalibrationTest : public QObject {
    Q_OBJECT
private slots:
    void clicksAtTheBeat() {
        // Sixteen clicks starting at 1.5 s; the expected times below fix the gap at 60 / 100 = 0.6
        // s, so click k sits at 1.5 + 0.6·k and the last at 1.5 + 15 · 0.6 = 10.5 s.
        const LatencyCalibration c(16, 100.0, 1.5);
        QCOMPARE(c.clickTimes().size(), std::size_t(16));
        QCOMPARE(c.clickTimes().front(), 1.5);
        // A fuzzy compare, because 1.5 + 0.6 and 2.1 need not be the same double.
        QVERIFY(qFuzzyCompare(c.clickTimes()[1], 2.1));
        QVERIFY(qFuzzyCompare(c.clickTimes().back(), 1.5 + 15 * 0.6));
    }

    // Offsets in ms from click k (cycling through the clicks), pressed in that order.
    void resultFromPresses_data() {
        QTest::addColumn<QList<double>>("offsets");
        QTest::addColumn<int>("used");
        QTest::addColumn<int>("outliers");
        QTest::addColumn<double>("mean");
        QTest::addColumn<double>("spread");
        QTest::addColumn<int>("correction");

        QTest::newRow("steadily late")
            << QList<double>{80, 80, 80, 80} << 4 << 0 << 80.0 << 0.0 << -80;
        // The spread is the standard deviation over the presses used, divided by their count: 60
        // and 100 lie 20 from the mean of 80, so the spread is 20. For the early row, deviations
        // 0, 10 and -10 give √(200/3).
        QTest::newRow("late with spread")
            << QList<double>{60, 100, 60, 100} << 4 << 0 << 80.0 << 20.0 << -80;
        QTest::newRow("early") << QList<double>{-40, -30, -50} << 3 << 0 << -40.0
                               << std::sqrt(200.0 / 3) << 40;
        // 151 and -200 ms lie beyond 150 ms and are counted as outliers; the four presses at 50 ms
        // alone make the mean.
        QTest::newRow("misses left out")
            << QList<double>{50, 50, 151, -200, 50, 50} << 4 << 2 << 50.0 << 0.0 << -50;
        QTest::newRow("150 ms still counts")
            << QList<double>{150, -150} << 2 << 0 << 0.0 << 150.0 << 0;
        // The correction is the mean negated and rounded to a multiple of 10 ms: 84 gives -80, and
        // 85, a half, goes away from zero to -90.
        QTest::newRow("to the nearest 10 ms")
            << QList<double>{84, 84} << 2 << 0 << 84.0 << 0.0 << -80;
        QTest::newRow("halves away from zero")
            << QList<double>{85, 85} << 2 << 0 << 85.0 << 0.0 << -90;
        QTest::newRow("only misses") << QList<double>{300, -151} << 0 << 2 << 0.0 << 0.0 << 0;
    }
    void resultFromPresses() {
        QFETCH(QList<double>, offsets);
        QFETCH(int, used);
        QFETCH(int, outliers);
        QFETCH(double, mean);
        QFETCH(double, spread);
        QFETCH(int, correction);

        LatencyCalibration c(16, 100.0, 1.5);
        QVERIFY(!c.result());
        for (qsizetype k = 0; k < offsets.size(); ++k) {
            // Press k answers click k modulo the sixteen clicks, so more presses than clicks would
            // start again at the first.
            const double click = c.clickTimes()[std::size_t(k) % c.clickTimes().size()];
            // addPress takes the press time in seconds and returns its offset in milliseconds.
            const double measured = c.addPress(click + offsets[k] / 1000.0);
            // A press further than half a beat is measured from the click nearer to it.
            if (std::abs(offsets[k]) < 300)
                QVERIFY(std::abs(measured - offsets[k]) < 1e-6);
        }
        const auto r = c.result();
        // With no press inside the limit there is no result at all, not a result of zeros.
        if (used == 0) {
            QVERIFY(!r);
            return;
        }
        QVERIFY(r);
        QCOMPARE(r->used, used);
        QCOMPARE(r->outliers, outliers);
        QVERIFY2(std::abs(r->meanMs - mean) < 1e-6, qPrintable(QString::number(r->meanMs)));
        QVERIFY2(std::abs(r->spreadMs - spread) < 1e-6, qPrintable(QString::number(r->spreadMs)));
        QCOMPARE(r->correctionMs, correction);

        // clear drops the presses, so the result becomes empty again.
        c.clear();
        QVERIFY(!c.result());
    }

    void clickTrackIsAWavWithClicksWhereTheyAre() {
        // Four clicks, 0.5 s apart at 120, starting at 1 s.
        const LatencyCalibration c(4, 120.0, 1.0);
        const int rate = 8000;
        // The offsets read below assume the 44-byte header: format chunk from 12, sample rate at
        // 24, data size at 40.
        const QByteArray wav = c.clickTrackWav(rate);
        QCOMPARE(wav.left(4), QByteArray("RIFF"));
        QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(wav.mid(36, 4), QByteArray("data"));
        const auto u32 = [&wav](int at) {
            return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(wav.constData()) + at);
        };
        QCOMPARE(u32(24), quint32(rate));
        // Two bytes to a sample, read here as one channel: the data size halved gives the sample
        // count.
        const quint32 samples = u32(40) / 2;
        QCOMPARE(samples, quint32(std::ceil(c.lengthSeconds() * rate)));
        QCOMPARE(qsizetype(44 + 2 * samples), wav.size());
        const auto sample = [&wav](qint64 i) {
            return qFromLittleEndian<qint16>(reinterpret_cast<const uchar*>(wav.constData()) + 44 +
                                             2 * i);
        };
        // Silence up to each click, sound right after its start.
        for (double click : c.clickTimes()) {
            // The click's first sample is its time times the rate, rounded; the one before must
            // still be silent and the one after already loud.
            const auto at = qint64(std::llround(click * rate));
            QCOMPARE(sample(at - 1), qint16(0));
            QVERIFY(std::abs(sample(at + 1)) > 1000);
        }
    }
};

QTEST_GUILESS_MAIN(LatencyCalibrationTest)
#include "tst_latencycalibration.moc"

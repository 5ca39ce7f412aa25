/*
 * Tests the settings store against real files in a temporary folder. Loading creates the main file
 * from the defaults, and apply puts values in force, writes them and emits settingsApplied. Timing
 * and lane state go to their own files beside the main file. Each test builds a store on a main
 * file path and a folder path. A second store on the same paths then shows what a later run would
 * read.
 */
#include "settings/settingsstore.h"

#include "settings/timingstate.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace utamark;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class SettingsStoreTest : public QObject {
    Q_OBJECT
private slots:
    // New values are in force and on disk, byte for byte as the settings file writes them;
    // those who show them hear what was in force before.
    void applyPutsValuesInForceAndOnDisk() {
        QTemporaryDir dir;
        // The first argument is the main settings file; the folder holds the timing and lane
        // files.
        SettingsStore store(dir.filePath(QStringLiteral("utamark.ini")), dir.path());
        QStringList problems;
        // The file does not exist yet, but load still reports Read and leaves the file on disk,
        // filled with the defaults.
        QCOMPARE(store.load(&problems), SettingsRead::Read); // made with the defaults
        QVERIFY(problems.isEmpty());
        QVERIFY(QFile::exists(store.mainPath()));
        const Settings before = store.values();
        // The spy is attached after load, so it counts only the emission from apply.
        QSignalSpy applied(&store, &SettingsStore::settingsApplied);

        Settings next = before;
        next.InputCorrection = -120;
        next.EditFontSize = before.EditFontSize + 4;
        QVERIFY(store.apply(next));
        QCOMPARE(store.values().InputCorrection, std::int16_t(-120));
        QCOMPARE(applied.size(), 1);
        // The signal carries the values in force before apply: the default correction, not -120.
        QCOMPARE(applied[0][0].value<Settings>().InputCorrection, before.InputCorrection);
        // The bytes must match SettingsFileBytes exactly; its second argument is the startup size
        // text to write, taken here from the new values.
        QCOMPARE(readAll(store.mainPath()), SettingsFileBytes(next, next.StartupSize));

        // A second store on the same paths reads what apply wrote, as a later run would.
        SettingsStore again(store.mainPath(), dir.path());
        QCOMPARE(again.load(nullptr), SettingsRead::Read);
        QCOMPARE(again.values().EditFontSize, next.EditFontSize);
    }

    // A file that cannot be written: the values hold for this run, and the reason is given.
    void valuesHoldWhenTheFileCannotBeWritten() {
        QTemporaryDir dir;
        // The folder in this path does not exist, so writing the file fails.
        SettingsStore store(dir.filePath(QStringLiteral("missing/folder/utamark.ini")), dir.path());
        Settings next = store.values();
        next.InputCorrection = 40;
        QSignalSpy applied(&store, &SettingsStore::settingsApplied);
        QString reason;
        // apply returns false and fills the reason, yet the next checks show the values are in
        // force and the signal fired once.
        QVERIFY(!store.apply(next, &reason));
        QVERIFY(!reason.isEmpty());
        QCOMPARE(store.values().InputCorrection, std::int16_t(40));
        QCOMPARE(applied.size(), 1);
    }

    // timing.ini: read once, written at every change, a change said once; the lane's file apart.
    void timingAndLaneStateGoToTheirOwnFiles() {
        QTemporaryDir dir;
        const QString timing = dir.filePath(QStringLiteral("timing.ini"));
        // Creates timing.ini with nudge replay off; the appended section adds a lead of 0.5
        // seconds, which the store reports as 500 ms.
        SaveNudgeReplay(false, timing);
        {
            QFile f(timing);
            QVERIFY(f.open(QIODevice::Append));
            f.write("[replay]\nleadSeconds=0.5\n");
        }
        // The store reads timing.ini when it is built, with no load call.
        SettingsStore store(dir.filePath(QStringLiteral("utamark.ini")), dir.path());
        QVERIFY(!store.nudgeReplay());
        QCOMPARE(store.replayLeadMs(), 500);
        QCOMPARE(store.tagSkip(), TagSkip::None);

        QSignalSpy changed(&store, &SettingsStore::timingChanged);
        store.setNudgeReplay(true);
        // Setting the same value again emits nothing, so with the tag skip change the spy counts
        // 2.
        store.setNudgeReplay(true);
        store.setTagSkip(TagSkip::SmallKanaPunctuation);
        QCOMPARE(changed.size(), 2);
        // Each change is written at once: the free loaders read the file directly and already see
        // it.
        QVERIFY(LoadNudgeReplay(timing));
        QCOMPARE(LoadTagSkip(timing), TagSkip::SmallKanaPunctuation);

        store.setLaneValue(QStringLiteral("lane/height"), 150);
        // The new store finds both values although utamark.ini was never written.
        SettingsStore other(store.mainPath(), dir.path());
        QCOMPARE(other.laneValue(QStringLiteral("lane/height"), 0).toInt(), 150);
        QCOMPARE(other.tagSkip(), TagSkip::SmallKanaPunctuation);
        // The lane value lands in waveform.ini and not in timing.ini.
        QVERIFY(!readAll(dir.filePath(QStringLiteral("waveform.ini"))).isEmpty());
        QVERIFY(!readAll(timing).contains("height"));
        QVERIFY(!QFile::exists(store.mainPath())); // nothing here wrote utamark.ini
    }
};

QTEST_GUILESS_MAIN(SettingsStoreTest)
#include "tst_settingsstore.moc"

// The File menu's karaoke video command on the real window: its item, its dialog, the render
// behind the progress dialog and its cancel.

#include "common/editorfixture.h"
#include "common/songmedia.h"
#include "common/testfiles.h"
#include "common/testmedia.h"
#include "files/videoexport.h"
#include "waveform/offsetfinder.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QLabel>
#include <QTest>
#include <QTimer>

using namespace utamark;
using namespace Qt::StringLiterals;

namespace {

// Four tags half a second apart: 1000, 1500, 2000 and 2500 ms.
const QString kLyrics = u"[00:01:00]あ[00:01:50]い[00:02:00]う[00:02:50]"_s;

// Runs `fill` on the first top-level widget of type T once it shows (the dialogs run their own
// event loops).
template <typename T>
void WhenShown(std::function<void(T*)> fill) {
    // The timer has no parent and deletes itself once it finds the dialog.
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, fill] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<T*>(w); d && d->isVisible()) {
                // Stopping before fill matters: fill may click buttons that run nested event
                // loops, and a running timer would call fill again from inside them.
                poll->stop();
                poll->deleteLater();
                fill(d);
                return;
            }
        }
    });
    poll->start();
}

double Duration(const QString& path) {
    QProcess p;
    p.start(u"ffprobe"_s, {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path});
    p.waitForFinished(30000);
    return p.readAllStandardOutput().trimmed().toDouble();
}

} // namespace

class VideoExportTest : public QObject {
    Q_OBJECT
private slots:
    void theItemFollowsTheSaveMenuAndNeedsASong() {
        test::EditorFixture e;
        auto* file = e.window->findChild<QMenu*>(u"mnuFile"_s);
        QStringList items;
        for (QAction* a : file->actions())
            items << a->objectName();
        // The render item must come directly after mnuSaveNew.
        const qsizetype at = items.indexOf(u"mnuSaveNew"_s);
        QVERIFY(at >= 0);
        QCOMPARE(items.value(at + 1), u"mnuRenderVideo"_s);
        QAction* item = e.window->action("mnuRenderVideo");
        QCOMPARE(item->text(), u"カラオケ動画を書き出す(&V)…"_s);
        // Disabled with no media open; opening a 1 s tone enables it.
        QVERIFY(!item->isEnabled());
        const QString tone = test::makeTone(QDir(e.dir.path()), u"song.wav"_s, 1.0);
        QVERIFY(e.playback->openMediaFile(tone));
        QVERIFY(item->isEnabled());
    }

    void theDialogsChoicesAreRenderedAndTheDocumentStaysAsItWas() {
        test::EditorFixture e;
        e.load(kLyrics);
        const QString tone = test::makeTone(QDir(e.dir.path()), u"song.wav"_s, 3.0);
        QVERIFY(e.playback->openMediaFile(tone));
        const QString out = e.path(u"karaoke.mp4"_s);
        const QString cells = e.cells();
        // The queued colour is what the colour prompt returns when cmdBackColor is clicked.
        e.prompts.colors = {QColor(0x30, 0x60, 0x90)};
        bool sawDialog = false;
        QMap<QString, QString> keyLabels;
        // WhenShown is set up before the command runs, because the dialog blocks inside run.
        WhenShown<QDialog>([&](QDialog* d) {
            if (d->objectName() != u"frmRenderVideo"_s)
                return;
            sawDialog = true;
            // A label with a key letter moves to its box; without one it would show its "&".
            for (QLabel* label : d->findChildren<QLabel*>())
                if (label->text().contains(u'&'))
                    keyLabels[label->text()] = label->buddy() ? label->buddy()->objectName()
                                                              : QString();
            // The name proposed beside the song, then the choices.
            QVERIFY(d->findChild<QLineEdit*>(u"txtVideoTarget"_s)->text().endsWith(u".mp4"_s));
            d->findChild<QLineEdit*>(u"txtVideoTarget"_s)->setText(out);
            // Index 1 of the frame-rate box is chosen; which rate that is goes unchecked here.
            d->findChild<QComboBox*>(u"cboVideoRate"_s)->setCurrentIndex(1);
            d->findChild<QPushButton*>(u"cmdBackColor"_s)->click();
            // Picking a colour also selects the colour background.
            QVERIFY(d->findChild<QRadioButton*>(u"optBackColor"_s)->isChecked());
            // The render runs before commands.run returns, so the checks below see its result.
            d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        QVERIFY(e.context->commands.run(u"mnuRenderVideo"_s));
        QVERIFY(sawDialog);
        const QMap<QString, QString> buddies{{u"大きさ(&S):"_s, u"cboVideoSize"_s},
                                             {u"フレームレート(&R):"_s, u"cboVideoRate"_s},
                                             {u"書き出し先(&F):"_s, u"txtVideoTarget"_s}};
        // Exactly these three labels carry "&", and each has the listed box as its buddy.
        QCOMPARE(keyLabels, buddies);
        QCOMPARE(e.prompts.boxes.size(), 1);
        // One message: done, and the output path.
        QCOMPARE(e.prompts.boxes[0].text, u"カラオケ動画を書き出しました。\n"_s + out);
        // The video lasts as long as the 3 s tone, within 0.1 s.
        QVERIFY(std::abs(Duration(out) - 3.0) <= 0.1);
        // The render left the cells and the window's modified mark as they were.
        QCOMPARE(e.cells(), cells);
        QVERIFY(!e.window->isWindowModified());
    }

    // "伴奏（オフボーカル）": placed against the song when the dialog is accepted, shown; other
    // music keeps the dialog open with the reason.
    void anAccompanimentIsPlacedOrRefused() {
        test::EditorFixture e;
        const QDir dir(e.dir.path());
        const test::GeneratedSong song = test::makeSong(dir, u"s"_s, 9, 10.0);
        const QString late = dir.filePath(u"late.wav"_s);
        // 22050 samples of delay on every channel; the check below expects it placed at about 500
        // ms.
        QVERIFY(test::ffmpeg({"-i", song.accompaniment, "-af", "adelay=22050S:all=1", late}));
        const QString noise = dir.filePath(u"noise.wav"_s);
        // 5 s of lavfi noise, which shares no music with the song.
        QVERIFY(test::ffmpeg({"-f", "lavfi", "-i", "anoisesrc=d=5:a=0.3", noise}));
        VideoRenderSettings initial;
        initial.mediaPath = song.vocal;
        initial.outputPath = dir.filePath(u"out.mp4"_s);
        // The dialog is built without exec, so accept() can be called and result() read directly.
        VideoExportDialog dialog(e.prompts, initial, nullptr);
        auto* audio = dialog.findChild<QLineEdit*>(u"txtAccompaniment"_s);
        auto* place = dialog.findChild<QLabel*>(u"lblAccompanimentPlace"_s);
        QVERIFY(audio && place);
        QVERIFY(audio->text().isEmpty());

        audio->setText(noise);
        // accept() with unrelated audio leaves the result Rejected and shows the reason in a box
        // and in the place label.
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(e.prompts.boxes.size(), 1);
        QCOMPARE(e.prompts.boxes[0].text, kNotSameMusicText + u"\n"_s + noise);
        QCOMPARE(place->text(), kNotSameMusicText);

        // The box count stays at 1 below: a placed accompaniment shows no message.
        audio->setText(late);
        dialog.accept();
        QCOMPARE(e.prompts.boxes.size(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const VideoRenderSettings s = dialog.settings();
        QCOMPARE(s.audioPath, late);
        // Offset about 500 ms and speed 1, since late.wav is only delayed.
        QVERIFY(std::abs(s.audioOffsetMs - 500.0) <= 1.0);
        QVERIFY(std::abs(s.audioSpeed - 1.0) <= 1e-4);
        // The label shows the offset with two decimals and the speed with six.
        QCOMPARE(place->text(), u"ずれ %1 ms、速さ %2"_s.arg(QString::number(s.audioOffsetMs, 'f', 2),
                                                          QString::number(s.audioSpeed, 'f', 6)));
    }

    void anEmptyTargetKeepsTheDialogOpen() {
        test::EditorFixture e;
        const QString tone = test::makeTone(QDir(e.dir.path()), u"song.wav"_s, 1.0);
        QVERIFY(e.playback->openMediaFile(tone));
        int tries = 0;
        WhenShown<QDialog>([&](QDialog* d) {
            // With the target emptied, OK must not close the dialog.
            d->findChild<QLineEdit*>(u"txtVideoTarget"_s)->clear();
            d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            // tries records whether the dialog stayed open after OK; reject then closes it so run
            // returns.
            tries = d->isVisible() ? 1 : 0;
            d->reject();
        });
        e.context->commands.run(u"mnuRenderVideo"_s);
        QCOMPARE(tries, 1);
        QCOMPARE(e.prompts.boxes.size(), 1);
        // The one message asks for a file name.
        QCOMPARE(e.prompts.boxes[0].text, u"書き出し先のファイル名を指定してください。"_s);
    }

    // The place is looked at before the render: the reason in Japanese, the dialog still open.
    void anUnwritableTargetKeepsTheDialogOpen() {
        test::EditorFixture e;
        const QString tone = test::makeTone(QDir(e.dir.path()), u"song.wav"_s, 1.0);
        QVERIFY(e.playback->openMediaFile(tone));
        const QString folder = e.path(u"no-such-folder"_s);
        // The folder never exists, so the check made before rendering fails.
        const QString target = folder + u"/karaoke.mp4"_s;
        bool stayed = false;
        WhenShown<QDialog>([&](QDialog* d) {
            d->findChild<QLineEdit*>(u"txtVideoTarget"_s)->setText(target);
            d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            stayed = d->isVisible();
            d->reject();
        });
        e.context->commands.run(u"mnuRenderVideo"_s);
        QVERIFY(stayed);
        QCOMPARE(e.prompts.boxes.size(), 1);
        // The message names the target and the missing folder.
        QCOMPARE(e.prompts.boxes[0].text,
                 u"書き出し先に書き込めませんでした。\n%1\nフォルダー %2 がありません。"_s.arg(target, folder));
    }

    // Closing the window while a render runs stops it, leaves no file and lets the window go.
    void closingTheWindowStopsTheRender() {
        test::EditorFixture e;
        e.load(kLyrics);
        const QString tone = test::makeTone(QDir(e.dir.path()), u"long.wav"_s, 30.0);
        QVERIFY(e.playback->openMediaFile(tone));
        // Hidden files are listed too, so a hidden partial output would show up.
        const QStringList before = QDir(e.dir.path()).entryList(QDir::Files | QDir::Hidden);
        VideoRenderSettings s;
        s.mediaPath = tone;
        s.outputPath = e.path(u"closed.mp4"_s);
        // A 30 s tone at 1920×1080 and 60 fps keeps the render going past the 300 ms timer below.
        s.size = QSize(1920, 1080);
        s.fps = 60;
        s.background = VideoBackground::Color;
        WhenShown<QProgressDialog>([&](QProgressDialog* p) {
            // The timer has p as its context, so it does not fire if the progress dialog is gone
            // first.
            QTimer::singleShot(300, p, [&] { e.window->close(); });
        });
        // render is called directly with these settings, not through the dialog.
        const VideoRenderResult r = e.context->videoExport().render(s);
        QCOMPARE(r.error, VideoRenderError::Cancelled);
        // Closing shows no message, unlike the cancel button below.
        QVERIFY(e.prompts.boxes.isEmpty());
        // The folder holds exactly the files it had before.
        QCOMPARE(QDir(e.dir.path()).entryList(QDir::Files | QDir::Hidden), before);
        // The window closes once the render has stopped.
        QTRY_VERIFY(!e.window->isVisible());
    }

    void cancelInTheProgressDialogLeavesNoFile() {
        test::EditorFixture e;
        e.load(kLyrics);
        const QString tone = test::makeTone(QDir(e.dir.path()), u"long.wav"_s, 30.0);
        QVERIFY(e.playback->openMediaFile(tone));
        const QString out = e.path(u"cancelled.mp4"_s);
        VideoRenderSettings s;
        s.mediaPath = tone;
        s.outputPath = out;
        s.size = QSize(1920, 1080);
        s.fps = 60;
        s.background = VideoBackground::Color;
        WhenShown<QProgressDialog>([](QProgressDialog* p) {
            // The progress dialog's push button is its cancel button.
            QTimer::singleShot(300, p, [p] { p->findChild<QPushButton*>()->click(); });
        });
        const VideoRenderResult r = e.context->videoExport().render(s);
        QCOMPARE(r.error, VideoRenderError::Cancelled);
        QCOMPARE(e.prompts.boxes.size(), 1);
        // Cancelling shows one message saying no file was made.
        QCOMPARE(e.prompts.boxes[0].text, u"書き出しをキャンセルしました。ファイルは作られていません。"_s);
        QVERIFY(!QFile::exists(out));
        // Neither a partial file nor the target is left.
        QCOMPARE(QDir(e.dir.path()).entryList({u"*.part"_s}, QDir::Hidden | QDir::Files), QStringList());
        QCOMPARE(QDir(e.dir.path()).entryList({u"*.mp4"_s}, QDir::Hidden | QDir::Files), QStringList());
    }
};

QTEST_MAIN(VideoExportTest)
#include "tst_videoexport.moc"

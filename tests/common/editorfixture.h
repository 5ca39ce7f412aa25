#pragma once
// The whole editor for tests: the main window with its playback (the real player, without sound
// or picture output) and its file commands, on a settings file in a fresh folder and scripted
// prompts; started up and shown.

#include "common/cellstext.h"
#include "common/scriptedprompts.h"
#include "ui/fonts.h"
#include "editor/mainwindow.h"
#include "editor/playback.h"
#include "editor/tagtools.h"
#include "editor/textview.h"
#include "files/filecommands.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace utamark::test {

// Types text as keys with their text, as an input method hands it over; "\n" is Return.
inline void typeText(QWidget* w, const QString& text) {
    for (QChar c : text) {
        if (c == u'\n')
            QTest::keyClick(w, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

struct EditorFixture {
    QTemporaryDir dir;
    Settings settings;
    FontCellMetrics metrics;
    LyricsDocument doc{settings, metrics};
    ScriptedPrompts prompts;
    std::unique_ptr<MainWindow> window;
    PlaybackController* playback = nullptr; // owned by the window
    FileCommands* files = nullptr;          // owned by the window
    TagTools* tags = nullptr;               // owned by the window

    // The settings file is utamark.ini in the fixture's folder unless another path is given.
    explicit EditorFixture(QString settingsPath = QString()) {
        if (settingsPath.isEmpty())
            settingsPath = dir.filePath(QStringLiteral("utamark.ini"));
        window = std::make_unique<MainWindow>(settings, doc, metrics, prompts, settingsPath);
        playback = new PlaybackController(*window, MediaPlayer::Output::Headless);
        files = new FileCommands(*window, *playback);
        tags = &installTagTools(*window);
        window->startUp();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("the main window was not shown");
        QApplication::setActiveWindow(window.get());
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // Puts text into the text view and comes back to the cells; the result counts as a
    // document just opened (unchanged, nothing to undo).
    void load(const QString& text) {
        window->selectView(ViewMode::Text);
        window->textBox()->setPlainText(text);
        window->selectView(ViewMode::Standard);
        window->edits().documentLoaded();
    }

    // The cells as "tag caption" joined by " | ".
    QString cells() const { return CellsText(doc); }
};

} // namespace utamark::test

#pragma once
// The whole editor for tests: the main window with its playback (the real player, without sound
// or picture output) and its file commands, on a settings file in a fresh folder and scripted
// prompts; started up and shown.

#include "common/cellstext.h"
#include "common/scriptedprompts.h"
#include "app/editorcontext.h"
#include "editor/mainwindow.h"
#include "editor/viewswitcher.h"
#include "ui/fonts.h"
#include "editor/playback.h"
#include "editor/tagtools.h"
#include "editor/textview.h"
#include "files/filecommands.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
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
    ScriptedPrompts prompts;
    std::unique_ptr<EditorContext> context;
    Settings& settings;
    FontCellMetrics& metrics;
    LyricsDocument& doc;
    MainWindow* window;          // owned by the context
    ViewSwitcher* views;         // owned by the window
    PlaybackController* playback; // owned by the window
    FileCommands* files;          // owned by the window
    TagTools* tags;               // owned by the window

    // The settings file is utamark.ini in the fixture's folder unless another path is given.
    // No recovery copies and no recent-files list: tests that want them make their own.
    explicit EditorFixture(QString settingsPath = QString())
        : EditorFixture([&settingsPath](EditorContext::Options& o) {
              if (!settingsPath.isEmpty())
                  o.settingsPath = settingsPath;
          }) {}

    // The same editor with its options changed by `amend` before it is built (the waveform
    // lane, the help pages' opener).
    explicit EditorFixture(const std::function<void(EditorContext::Options&)>& amend)
        : context(makeContext(dir, prompts, amend)), settings(context->settings),
          metrics(context->metrics), doc(context->doc), window(&context->window()),
          views(&context->views()), playback(&context->playback()), files(&context->files()),
          tags(&context->tags()) {
        context->startUp();
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            qWarning("the main window was not shown");
        QApplication::setActiveWindow(window);
    }

    static std::unique_ptr<EditorContext>
    makeContext(const QTemporaryDir& dir, ScriptedPrompts& prompts,
                const std::function<void(EditorContext::Options&)>& amend) {
        EditorContext::Options options{dir.filePath(QStringLiteral("utamark.ini")),
                                       MediaPlayer::Output::Headless, &prompts, QString(),
                                       QString()};
        if (amend)
            amend(options);
        return std::make_unique<EditorContext>(std::move(options));
    }

    // The title as the window manager shows it: an unsaved change is a "*" after it.
    QString shownTitle() const {
        QString t = window->windowTitle();
        return t.replace(QStringLiteral("[*]"), window->isWindowModified() ? QStringLiteral("*")
                                                                            : QString());
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // Puts text into the text view and comes back to the cells; the result counts as a
    // document just opened (unchanged, nothing to undo).
    void load(const QString& text) {
        views->selectView(ViewMode::Text);
        window->textBox()->setPlainText(text);
        views->selectView(ViewMode::Standard);
        context->edits.documentLoaded();
    }

    // The cells as "tag caption" joined by " | ".
    QString cells() const { return CellsText(doc); }
};

} // namespace utamark::test

/*
 * Keeps a File submenu in step with the recent-files list. rebuild() throws away every item and
 * makes one per listed path, plus an item that clears the list. It runs after each change made
 * through the menu, and each time the menu is about to open, after the list has been read again
 * from its file. Choosing an item opens the file through the file commands, or takes it off the
 * list when it no longer exists.
 */
#include "files/recentmenu.h"

#include "editor/mainwindow.h"
#include "ui/prompts.h"
#include "files/filecommands.h"
#include "files/recentfiles.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace utamark {

RecentFilesMenu::RecentFilesMenu(EditorParts& parts, FileCommands& files, RecentFiles& recent)
    : QObject(&parts.window), parts_(parts), window_(parts.window), files_(files), recent_(recent) {
    menu_ = new QMenu(kRecentMenuCaption, &window_);
    menu_->setObjectName(QStringLiteral("mnuRecent"));
    menu_->menuAction()->setObjectName(QStringLiteral("mnuRecent"));
    // Another editor may have added to the list since this one last looked.
    connect(menu_, &QMenu::aboutToShow, this, [this] {
        recent_.refresh();
        rebuild();
    });
    rebuild();
}

void RecentFilesMenu::fileUsed(const QString& path) {
    recent_.add(path);
    rebuild();
}

void RecentFilesMenu::rebuild() {
    menu_->clear();
    const QStringList& paths = recent_.paths();
    for (int i = 0; i < paths.size(); ++i) {
        const QString path = paths[i];
        QString shown = QDir::toNativeSeparators(path);
        // A single & would be read as a mnemonic marker; doubled, it shows as is.
        shown.replace(u'&', QStringLiteral("&&"));
        // The number before each path is also its mnemonic, 1 for the newest.
        QAction* a = menu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
        a->setObjectName(QStringLiteral("mnuRecent%1").arg(i + 1));
        // path is captured by value, because the list the reference points into can change before
        // the item is chosen.
        connect(a, &QAction::triggered, this, [this, path] { open(path); });
    }
    menu_->addSeparator();
    QAction* clear = menu_->addAction(kRecentClearCaption);
    clear->setObjectName(QStringLiteral("mnuRecentClear"));
    connect(clear, &QAction::triggered, this, [this] {
        recent_.clear();
        rebuild();
    });
    // The submenu is greyed out when the list is empty, so the clearing item can't be reached
    // then.
    menu_->menuAction()->setEnabled(!paths.isEmpty());
}

void RecentFilesMenu::open(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        recent_.remove(path);
        rebuild();
        parts_.prompts.message(PromptIcon::Warning, kRecentMissingTitle,
                                  kRecentMissingText.arg(QDir::toNativeSeparators(path)),
                                  PromptButtons::Ok);
        return;
    }
    // The file opens only when promptToSave() gives true after asking about unsaved changes.
    if (files_.promptToSave())
        files_.openLyricsFile(path);
}

} // namespace utamark

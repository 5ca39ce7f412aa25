#include "files/exportmenu.h"

#include "editor/mainwindow.h"
#include "lyrics/exportformat.h"

#include <QAction>
#include <QMenu>

namespace utamark {

QMenu* InstallExportMenu(MainWindow& window) {
    QAction* sami = window.action("mnuSaveSAMI");
    Q_ASSERT(sami);
    auto* parent = qobject_cast<QMenu*>(sami->parent());
    Q_ASSERT(parent);
    auto* menu = new QMenu(kExportMenuCaption, parent);
    menu->setObjectName(QStringLiteral("mnuExport"));
    menu->menuAction()->setObjectName(QStringLiteral("mnuExport"));
    // After the SAMI item: the next action of its menu, if any, is where it goes before.
    const QList<QAction*> actions = parent->actions();
    const qsizetype at = actions.indexOf(sami);
    parent->insertMenu(at + 1 < actions.size() ? actions[at + 1] : nullptr, menu);
    for (const ExportFormat& format : ExportFormats()) {
        if (format.id == u"sami")
            continue;
        // Run through the command table: FileCommands registers mnuExport<id>.
        QAction* a = menu->addAction(format.caption);
        a->setObjectName(QStringLiteral("mnuExport") + format.id);
    }
    menu->addSeparator();
    QAction* readings = menu->addAction(QStringLiteral("LRCに読みで書き出す(&Y)"));
    readings->setObjectName(QStringLiteral("mnuExportReading"));
    readings->setCheckable(true);
    return menu;
}

} // namespace utamark

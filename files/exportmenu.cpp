#include "files/exportmenu.h"

#include "editor/mainwindow.h"
#include "files/filecommands.h"
#include "lyrics/exportformat.h"

#include <QAction>
#include <QMenu>

namespace utamark {

QMenu* InstallExportMenu(MainWindow& window, FileCommands& files) {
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
        QAction* a = menu->addAction(format.caption);
        a->setObjectName(QStringLiteral("mnuExport") + format.id);
        QObject::connect(a, &QAction::triggered, &files,
                         [&files, &format] { files.exportAs(format); });
    }
    return menu;
}

} // namespace utamark

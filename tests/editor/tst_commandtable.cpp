#include "editor/commandtable.h"

#include <QAction>
#include <QTest>

using namespace utamark;

class CommandTableTest : public QObject {
    Q_OBJECT
private slots:
    void boundActionsRunTheirCommandAndFollowItsRule() {
        CommandTable table;
        int runs = 0;
        bool allowed = false;
        table.add(QStringLiteral("mnuTagChk"), [&] { ++runs; }, [&] { return allowed; });
        QAction menuItem;
        QAction button;
        table.bind(&menuItem, QStringLiteral("mnuTagChk"));
        table.bind(&button, QStringLiteral("mnuTagChk"));
        QVERIFY(!menuItem.isEnabled());
        menuItem.trigger(); // a disabled action does not trigger
        QVERIFY(!table.run(QStringLiteral("mnuTagChk")));
        QCOMPARE(runs, 0);

        allowed = true;
        table.refreshEnabled();
        QVERIFY(menuItem.isEnabled());
        QVERIFY(button.isEnabled());
        menuItem.trigger();
        button.trigger();
        QCOMPARE(runs, 2);
    }

    void unknownIdsFailLoudly() {
        CommandTable table;
        table.add(QStringLiteral("mnuNewFile"), [] {});
        QAction a;
        QVERIFY_THROWS_EXCEPTION(UnknownCommand, table.bind(&a, QStringLiteral("mnuNewFiel")));
        QVERIFY_THROWS_EXCEPTION(UnknownCommand, table.run(QStringLiteral("nothing")));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, table.add(QStringLiteral("mnuNewFile"), [] {}));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, table.bind(nullptr, QStringLiteral("mnuNewFile")));
    }

    void aDeletedActionIsSkipped() {
        CommandTable table;
        bool allowed = true;
        table.add(QStringLiteral("x"), [] {}, [&] { return allowed; });
        auto* a = new QAction;
        table.bind(a, QStringLiteral("x"));
        delete a;
        allowed = false;
        table.refreshEnabled(); // must not touch the deleted action
        QVERIFY(!table.isEnabled(QStringLiteral("x")));
    }
};

QTEST_MAIN(CommandTableTest)
#include "tst_commandtable.moc"

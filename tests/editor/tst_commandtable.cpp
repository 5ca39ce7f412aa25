/*
 * Tests CommandTable, which registers commands by id with a run function, an optional rule saying
 * when they may run, and an optional checked state, then keeps bound actions and menu items in
 * step with them. Bound controls take their enabled and checked looks from the rule and state when
 * refresh() is called. A trigger runs the command only if the rule allows it at that moment. An
 * unknown id throws UnknownCommand, and misuse such as a duplicate id, a null action or a key
 * given to two commands throws std::logic_error.
 */
#include "editor/commandtable.h"

#include <QAction>
#include <QMenu>
#include <QTest>

using namespace utamark;

class CommandTableTest : public QObject {
    Q_OBJECT
private slots:
    // The rule is read when the action is bound and again at each refresh. Here it refuses from
    // the start, so the action is disabled and run() returns false without running.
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
        // Changing `allowed` alone does not update the controls; refresh() has to read the rule
        // again.
        table.refresh();
        QVERIFY(menuItem.isEnabled());
        QVERIFY(button.isEnabled());
        menuItem.trigger();
        // Both controls bound to one id run the same command, so the count reaches 2.
        button.trigger();
        QCOMPARE(runs, 2);
    }

    void unknownIdsFailLoudly() {
        CommandTable table;
        table.add(QStringLiteral("mnuNewFile"), [] {});
        QAction a;
        // A misspelt id throws at bind time instead of leaving a control that does nothing.
        QVERIFY_THROWS_EXCEPTION(UnknownCommand, table.bind(&a, QStringLiteral("mnuNewFiel")));
        QVERIFY_THROWS_EXCEPTION(UnknownCommand, table.run(QStringLiteral("nothing")));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, table.add(QStringLiteral("mnuNewFile"), [] {}));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, table.bind(nullptr, QStringLiteral("mnuNewFile")));
    }

    // A toggle's controls show the command's state, whoever changed it, and a click that did
    // not change it (its rule refused) does not leave the control flipped.
    void togglesShowTheirStateAndSubmenusTheirItems() {
        CommandTable table;
        bool on = false;
        bool allowed = true;
        // Id, caption, keys, run, rule and state. A state function makes the menu item checkable.
        table.add({QStringLiteral("loop"), QStringLiteral("繰り返す(&L)"),
                   {QKeySequence(Qt::CTRL | Qt::Key_L)}, [&] { on = !on; },
                   [&] { return allowed; }, [&] { return on; }});
        QMenu menu;
        QAction* item = table.makeMenuItem(QStringLiteral("loop"), &menu);
        menu.addAction(item);
        // The submenu's own action follows its items' rules; at row 677 it is disabled once the
        // only item's rule refuses.
        table.bindSubmenu(&menu);
        QCOMPARE(item->objectName(), QStringLiteral("loop"));
        QCOMPARE(item->text(), QStringLiteral("繰り返す(&L)"));
        QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
        QVERIFY(item->isCheckable() && !item->isChecked());

        item->trigger();
        QVERIFY(on && item->isChecked());
        // The check mark follows the state function at refresh, even when something other than the
        // control changed the state.
        on = false; // stopped elsewhere
        table.refresh();
        QVERIFY(!item->isChecked());

        allowed = false;
        table.refresh();
        QVERIFY(!menu.menuAction()->isEnabled());
        item->setEnabled(true); // as if enabled by mistake: the rule still decides
        // Enabling by hand does not bypass the rule: the trigger is refused, the state is
        // unchanged, and the item is unchecked and disabled again.
        item->trigger();
        QVERIFY(!on && !item->isChecked() && !item->isEnabled());

        // One key, one command.
        QVERIFY_THROWS_EXCEPTION(std::logic_error,
                                 table.add({QStringLiteral("other"), QStringLiteral("x"),
                                            {QKeySequence(Qt::CTRL | Qt::Key_L)}, [] {}, {}, {}}));
        // A command added with only an id and a run function cannot take a key already owned by
        // another command, and it gets no menu item.
        table.add(QStringLiteral("bare"), [] {});
        QVERIFY_THROWS_EXCEPTION(std::logic_error,
                                 table.setKey(QStringLiteral("bare"), QKeySequence(Qt::CTRL | Qt::Key_L)));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, table.makeMenuItem(QStringLiteral("bare"), &menu));
    }

    // Bound actions are tracked so that one deleted after binding is skipped at refresh; isEnabled
    // still answers from the rule.
    void aDeletedActionIsSkipped() {
        CommandTable table;
        bool allowed = true;
        table.add(QStringLiteral("x"), [] {}, [&] { return allowed; });
        auto* a = new QAction;
        table.bind(a, QStringLiteral("x"));
        delete a;
        allowed = false;
        table.refresh(); // must not touch the deleted action
        QVERIFY(!table.isEnabled(QStringLiteral("x")));
    }
};

QTEST_MAIN(CommandTableTest)
#include "tst_commandtable.moc"

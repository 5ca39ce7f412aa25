#pragma once
// Every command of the editor by id, as a record: its caption and keys (what the menu shows),
// what it does, and when it can be used or shows as checked. Menu items are made from the
// records (see menulayout.h); toolbar buttons and pop-up items with captions of their own bind
// to an id. One refresh() sets every bound control from the rules, and runs after every command
// and from the state changes the editor context connects to it. Binding or running an id nobody
// registered is a programming error and throws, so a wrong name fails a test instead of leaving
// a dead menu item.

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

class QMenu;

namespace utamark {

class UnknownCommand : public std::logic_error {
public:
    explicit UnknownCommand(const QString& id)
        : std::logic_error("unknown command: " + id.toStdString()) {}
};

class CommandTable final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void()>;
    using Rule = std::function<bool()>;

    struct Command {
        QString id;
        QString caption;          // the menu item's text; empty for commands without one
        QList<QKeySequence> keys; // the first is shown in the menu
        Handler run;
        Rule enabled; // none: always enabled
        Rule checked; // none: not a toggle
    };

    explicit CommandTable(QObject* parent = nullptr) : QObject(parent) {}

    // Registers a command. An id registered twice, or a key another command already has,
    // throws: one key, one command.
    void add(Command command);
    // A command without a menu item of its own (or for tests).
    void add(const QString& id, Handler run, Rule enabled = {});
    bool contains(const QString& id) const { return commands_.count(id) != 0; }
    const Command& command(const QString& id) const { return find(id); }

    // A menu item made from the record: caption, keys (application-wide), a check box for a
    // toggle; bound to the command and named by its id.
    QAction* makeMenuItem(const QString& id, QObject* parent);
    // A control with a text of its own (a toolbar button, a pop-up item): triggering it runs
    // the command, refresh() sets its enabled and checked state.
    void bind(QAction* action, const QString& id);
    // A submenu is usable while any item bound in it is. Bind it after its items (an inner
    // submenu before the one holding it).
    void bindSubmenu(QMenu* menu);

    // Gives a command another key, after the fact; the same rule as add.
    void setKey(const QString& id, const QKeySequence& key);

    // Runs the command when its rule allows it, then refreshes; false when it did not run.
    bool run(const QString& id);
    bool isEnabled(const QString& id) const;
    bool isChecked(const QString& id) const;

    // Sets every bound control from its command's rules.
    void refresh();

    // The ids bound to controls, and every registered id; for tests.
    std::vector<QString> boundIds() const;
    std::vector<QString> ids() const;

private:
    const Command& find(const QString& id) const;
    void checkKeyIsFree(const QString& id, const QKeySequence& key) const;
    void applyKeys(QAction* action, const Command& c);
    void refreshAction(QAction* action, const Command& c);
    static void refreshSubmenu(QMenu* menu);

    std::map<QString, Command> commands_;
    std::vector<std::pair<QPointer<QAction>, QString>> bindings_;
    std::vector<QPointer<QMenu>> submenus_;
    std::map<QString, QPointer<QAction>> menuItems_; // the item that shows a command's keys
};

} // namespace utamark

#pragma once
// Every command of the editor by id: what it does and when it can be used. Menu items, toolbar
// buttons, pop-up items and shortcuts bind to an id; one refreshEnabled() sets every bound
// control from the rules. Binding or running an id nobody registered is a programming error and
// throws, so a wrong name fails a test instead of leaving a dead menu item.

#include <QAction>
#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <stdexcept>
#include <vector>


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

    explicit CommandTable(QObject* parent = nullptr) : QObject(parent) {}

    // Registers a command; a rule-less command is always enabled. An id registered twice throws.
    void add(const QString& id, Handler run, Rule enabled = {});
    bool contains(const QString& id) const { return commands_.count(id) != 0; }

    // Triggering the action runs the command; refreshEnabled sets its enabled state.
    void bind(QAction* action, const QString& id);

    // Gives a command its key. The first control bound to it (its menu item, which is bound
    // before any toolbar button) carries the key and shows it in the menu. A key that a control
    // of the table already answers to throws: one key, one command.
    void setKey(const QString& id, const QKeySequence& key);

    // Runs the command when its rule allows it; false when it did not run.
    bool run(const QString& id);
    bool isEnabled(const QString& id) const;

    // Sets every bound action from its command's rule.
    void refreshEnabled();

    // The ids bound to actions, for tests.
    std::vector<QString> boundIds() const;

private:
    struct Command {
        Handler run;
        Rule enabled;
    };
    const Command& find(const QString& id) const;
    void applyKey(const QString& id);

    std::map<QString, Command> commands_;
    std::vector<std::pair<QPointer<QAction>, QString>> bindings_;
    std::map<QString, QKeySequence> keys_;
};

} // namespace utamark

/*
 * Keeps every command record by id and the controls bound to them. add checks the id and that no
 * other command holds any of its keys. makeMenuItem and bind hook an action's trigger to run(id),
 * which consults the enabled rule, calls the handler and then refresh. refresh re-reads every rule
 * into the bound actions before the submenus, so each submenu is judged from items already
 * updated.
 */
#include "editor/commandtable.h"

#include <QMenu>

namespace utamark {

void CommandTable::add(Command command) {
    if (command.id.isEmpty())
        throw std::logic_error("a command needs an id");
    if (contains(command.id))
        throw std::logic_error("command registered twice: " + command.id.toStdString());
    for (const QKeySequence& key : command.keys)
        checkKeyIsFree(command.id, key);
    // The id is copied first because the record is moved into the map in the same call.
    const QString id = command.id;
    commands_.emplace(id, std::move(command));
}

void CommandTable::add(const QString& id, Handler run, Rule enabled) {
    add(Command{id, QString(), {}, std::move(run), std::move(enabled), {}});
}

const CommandTable::Command& CommandTable::find(const QString& id) const {
    const auto it = commands_.find(id);
    if (it == commands_.end())
        throw UnknownCommand(id);
    return it->second;
}

void CommandTable::checkKeyIsFree(const QString& id, const QKeySequence& key) const {
    for (const auto& [other, c] : commands_)
        if (other != id && c.keys.contains(key))
            throw std::logic_error("key " + key.toString().toStdString() + " of " +
                                   id.toStdString() + " is taken by " + other.toStdString());
}

QAction* CommandTable::makeMenuItem(const QString& id, QObject* parent) {
    const Command& c = find(id);
    if (c.caption.isEmpty())
        throw std::logic_error("command " + id.toStdString() + " has no caption for a menu");
    auto* a = new QAction(c.caption, parent);
    a->setObjectName(id);
    menuItems_[id] = a;
    // Keys are applied before binding; a command without keys leaves the action's shortcuts
    // untouched.
    applyKeys(a, c);
    bind(a, id);
    return a;
}

void CommandTable::applyKeys(QAction* action, const Command& c) {
    if (c.keys.isEmpty())
        return;
    action->setShortcuts(c.keys);
    // Application-wide, so the key works whichever window of the application has focus.
    action->setShortcutContext(Qt::ApplicationShortcut);
}

void CommandTable::bind(QAction* action, const QString& id) {
    if (!action)
        throw std::logic_error("no control to bind to command " + id.toStdString());
    const Command& c = find(id);
    bindings_.emplace_back(action, id);
    if (c.checked)
        action->setCheckable(true);
    // The lambda keeps only the id; the record is looked up again on each trigger.
    connect(action, &QAction::triggered, this, [this, id] { run(id); });
    refreshAction(action, c);
}

void CommandTable::bindSubmenu(QMenu* menu) {
    submenus_.emplace_back(menu);
    refreshSubmenu(menu);
}

void CommandTable::refreshSubmenu(QMenu* menu) {
    bool any = false;
    // Separators never count, so a submenu of separators and disabled items is disabled.
    for (const QAction* a : menu->actions())
        any = any || (!a->isSeparator() && a->isEnabled());
    menu->menuAction()->setEnabled(any);
}

void CommandTable::setKey(const QString& id, const QKeySequence& key) {
    // Fails with UnknownCommand before any key check or lookup by at.
    find(id);
    checkKeyIsFree(id, key);
    Command& c = commands_.at(id);
    // Giving a command a key it already has adds nothing; checkKeyIsFree skips the command's own
    // id.
    if (!c.keys.contains(key))
        c.keys.append(key);
    // Only the menu item made for the command gets the new key; other bound actions keep theirs.
    if (const auto item = menuItems_.find(id); item != menuItems_.end() && item->second)
        applyKeys(item->second, c);
}

bool CommandTable::run(const QString& id) {
    const Command& c = find(id);
    // No rule means allowed.
    const bool allowed = !c.enabled || c.enabled();
    if (allowed && c.run)
        c.run();
    // A toggle's control flipped itself when clicked; it shows the state again either way.
    refresh();
    return allowed;
}

bool CommandTable::isEnabled(const QString& id) const {
    const Command& c = find(id);
    return !c.enabled || c.enabled();
}

bool CommandTable::isChecked(const QString& id) const {
    const Command& c = find(id);
    // A command without a checked rule is never checked.
    return c.checked && c.checked();
}

void CommandTable::refreshAction(QAction* action, const Command& c) {
    if (c.enabled)
        action->setEnabled(c.enabled());
    if (c.checked) {
        // Signals are held back while the state is set, so setting it from the rule is not seen as
        // a user's toggle.
        const QSignalBlocker block(action);
        action->setChecked(c.checked());
    }
}

void CommandTable::refresh() {
    // Actions already deleted stay in the list as null pointers and are skipped.
    for (const auto& [action, id] : bindings_)
        if (action)
            refreshAction(action, find(id));
    // Bound after their items, inner ones first: each sees its items' state already set.
    for (const QPointer<QMenu>& menu : submenus_)
        if (menu)
            refreshSubmenu(menu);
}

std::vector<QString> CommandTable::boundIds() const {
    std::vector<QString> ids;
    ids.reserve(bindings_.size());
    for (const auto& b : bindings_)
        ids.push_back(b.second);
    return ids;
}

std::vector<QString> CommandTable::ids() const {
    std::vector<QString> ids;
    ids.reserve(commands_.size());
    for (const auto& c : commands_)
        ids.push_back(c.first);
    return ids;
}

} // namespace utamark

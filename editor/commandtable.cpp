#include "editor/commandtable.h"


namespace utamark {

void CommandTable::add(const QString& id, Handler run, Rule enabled) {
    if (contains(id))
        throw std::logic_error("command registered twice: " + id.toStdString());
    commands_.emplace(id, Command{std::move(run), std::move(enabled)});
}

const CommandTable::Command& CommandTable::find(const QString& id) const {
    const auto it = commands_.find(id);
    if (it == commands_.end())
        throw UnknownCommand(id);
    return it->second;
}

void CommandTable::bind(QAction* action, const QString& id) {
    if (!action)
        throw std::logic_error("no control to bind to command " + id.toStdString());
    find(id);
    bindings_.emplace_back(action, id);
    connect(action, &QAction::triggered, this, [this, id] { run(id); });
    if (const Rule& rule = find(id).enabled)
        action->setEnabled(rule());
    applyKey(id);
}

void CommandTable::setKey(const QString& id, const QKeySequence& key) {
    find(id);
    for (const auto& [action, bound] : bindings_)
        if (action && action->shortcuts().contains(key))
            throw std::logic_error("key " + key.toString().toStdString() + " of " +
                                   id.toStdString() + " is taken by " + bound.toStdString());
    keys_[id] = key;
    applyKey(id);
}

void CommandTable::applyKey(const QString& id) {
    const auto key = keys_.find(id);
    if (key == keys_.end())
        return;
    for (const auto& [action, bound] : bindings_) {
        if (!action || bound != id)
            continue;
        if (action->shortcut().isEmpty()) {
            action->setShortcut(key->second);
            action->setShortcutContext(Qt::ApplicationShortcut);
        }
        return;
    }
}

bool CommandTable::run(const QString& id) {
    const Command& c = find(id);
    if (c.enabled && !c.enabled())
        return false;
    if (c.run)
        c.run();
    return true;
}

bool CommandTable::isEnabled(const QString& id) const {
    const Command& c = find(id);
    return !c.enabled || c.enabled();
}

void CommandTable::refreshEnabled() {
    for (const auto& [action, id] : bindings_) {
        if (!action)
            continue;
        const Command& c = find(id);
        if (c.enabled)
            action->setEnabled(c.enabled());
    }
}

std::vector<QString> CommandTable::boundIds() const {
    std::vector<QString> ids;
    ids.reserve(bindings_.size());
    for (const auto& b : bindings_)
        ids.push_back(b.second);
    return ids;
}

} // namespace utamark

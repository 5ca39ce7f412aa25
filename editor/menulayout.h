#pragma once
// Where every command shows: the menu bar and the main toolbar as one table of command ids.
// The items themselves (captions, keys, check boxes) come from the command records; the table
// only says where they go. The editor context builds both once every command is registered.

#include <QString>
#include <QStyle>

#include <vector>

namespace utamark {

struct MenuNode {
    enum class Kind {
        Item,         // the command `id`; it must be registered
        OptionalItem, // the command `id`, left out when not registered (the waveform lane's)
        Separator,    // named `id` when a test or a help page refers to it
        Submenu,      // named `id`, titled `title`, holding `items`
        Slot,         // a submenu a unit fills itself (recent files), named `id`; left out
                      // when no unit gave one
    };
    Kind kind = Kind::Item;
    QString id;
    QString title;
    std::vector<MenuNode> items;
};

// One menu of the bar per node, each a Submenu.
const std::vector<MenuNode>& MenuBarLayout();

struct ToolButtonNode {
    int number = 0; // the button is "Toolbar1Button<number>"; 0 is a separator
    QString caption;
    const char* icon = nullptr; // the icon theme's name
    QStyle::StandardPixmap fallback = QStyle::SP_FileIcon;
    QString command;
    // A drop-down of other commands beside the button: caption and command.
    std::vector<std::pair<QString, QString>> dropDown;
};

const std::vector<ToolButtonNode>& ToolBarLayout();

} // namespace utamark

#pragma once
// The settings dialog in the main window: opened from the menu and the toolbar; what OK accepts
// is stored in the settings file and applied to the open document at once.

#include "editor/editorparts.h"
#include "settings/settings.h"

#include <QString>
#include <functional>

namespace utamark {

class CommandTable;
class MainWindow;

// Puts `settings` in force through the store, which writes the settings file (a box names the
// file and the reason when it cannot be written; the values still apply for this run). False
// when the file could not be written.
bool ApplyNewSettings(EditorParts& parts, const Settings& settings);

// The views after new settings (`previous` were in force before): fonts, colours and the cell
// layout; the cells cut again when the symbols to widen changed. The cells are laid out again
// where they are: the current cell stays current. The root runs it on every change the store
// reports.
void ShowNewSettings(EditorParts& parts, const Settings& previous);

// Shows a help page by its file name; the composition root hands it in, so this folder needs no
// help viewer.
using ShowHelpPage = std::function<void(const QString& page)>;

// Shows the dialog modally; true when OK was pressed. The cells the tag keys pass go to the
// store's timing state, which the tag keys read.
bool OpenSettingsDialog(EditorParts& parts, const ShowHelpPage& showHelp);

// "設定(&S)" and the toolbar's "設定" button, as mnuSet.
void RegisterSettingsCommand(CommandTable& commands, EditorParts& parts, ShowHelpPage showHelp);

} // namespace utamark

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
class PlaybackController;

// Stores `settings` as the window's settings, writes the settings file (a box names the file and
// the reason when it cannot be written; the values still apply for this run) and applies fonts,
// colours and the cell layout. The cells are laid out again where they are: the current cell
// stays current. False when the file could not be written.
bool ApplyNewSettings(EditorParts& parts, const Settings& settings);

// Shows a help page by its file name; the composition root hands it in, so this folder needs no
// help viewer.
using ShowHelpPage = std::function<void(const QString& page)>;

// Shows the dialog modally; true when OK was pressed. The cells the tag keys pass are stored in
// the user's timing state and handed to the playback's tag keys.
bool OpenSettingsDialog(EditorParts& parts, const ShowHelpPage& showHelp,
                        PlaybackController& playback);

// "設定(&S)" and the toolbar's "設定" button, as mnuSet.
void RegisterSettingsCommand(CommandTable& commands, EditorParts& parts, ShowHelpPage showHelp,
                             PlaybackController& playback);

} // namespace utamark

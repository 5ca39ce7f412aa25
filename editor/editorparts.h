#pragma once
// The parts of the editor that commands work on, all owned by the editor context (the
// composition root) and handed to each command unit by reference. The window here is the
// widgets; what the document is, how it changes and which view shows it come from the others.

#include <QString>

namespace utamark {

class CommandTable;
class DocumentEditor;
class LyricsDocument;
class MainWindow;
class Prompts;
class SettingsStore;
class ViewSwitcher;
struct Settings;

struct EditorParts {
    SettingsStore& store; // the user's settings files
    Settings& settings;   // utamark.ini's values in force (the store's)
    LyricsDocument& doc;
    DocumentEditor& edits;
    Prompts& prompts;
    MainWindow& window;
    ViewSwitcher& views;
    CommandTable& commands;
};

} // namespace utamark

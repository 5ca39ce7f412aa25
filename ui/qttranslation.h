#pragma once
// Qt's own texts (the buttons of message boxes, the file dialogs) in Japanese, like the rest of
// the editor's interface.

namespace utamark {

// Loads Qt's Japanese translations into the application, whatever the system's language. False
// when they are not installed (Debian's qt6-translations-l10n); Qt then speaks English.
bool InstallQtTranslations();

} // namespace utamark

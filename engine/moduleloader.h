#pragma once
// Heavy parts of the program (the playback engine over libmpv, the decoding engine over FFmpeg,
// the video renderer; later the reading proposer) are shared modules that the program opens the
// first time it needs them, so the window shows before their libraries are loaded. Each module
// exports one C function, named in its interface header, that returns its interface; the module
// stays loaded until the program ends. The interface lives with the folder that uses it; this
// folder only opens modules and knows none of them.
//
// A module is looked for beside the installed program (the library folder the install rules put
// it in), and, for a program run from the build tree, in the build tree's module folder.

#include <QString>

namespace utamark {

// The address that `entry` of module `name` (file lib<name>.so) returns, or nullptr with the
// reason in `error`. Opens the module on the first call; later calls give the same address.
// Safe from any thread.
void* OpenModuleEntry(const QString& name, const char* entry, QString* error = nullptr);

// Whether module `name` has been opened by this process (for checks on start-up order).
bool ModuleIsOpen(const QString& name);

} // namespace utamark

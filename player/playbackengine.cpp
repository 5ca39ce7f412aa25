#include "engine/mediaengine.h"

#include "engine/moduleloader.h"

namespace utamark {

MediaEngine* LoadMediaEngine(QString* error) {
    return static_cast<MediaEngine*>(OpenModuleEntry(kMediaModule, kMediaEngineEntry, error));
}

bool MediaEngineLoaded() {
    return ModuleIsOpen(kMediaModule);
}

} // namespace utamark

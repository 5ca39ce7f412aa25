#include "waveform/decodingengine.h"

#include "engine/moduleloader.h"

namespace utamark {

DecodingEngine* LoadDecodingEngine(QString* error) {
    return static_cast<DecodingEngine*>(
        OpenModuleEntry(kDecodingModule, kDecodingEngineEntry, error));
}

bool DecodingEngineLoaded() {
    return ModuleIsOpen(kDecodingModule);
}

} // namespace utamark

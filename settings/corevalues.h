#pragma once
// The small records the core takes instead of the settings, filled from the settings. The core
// never sees the Settings record: it sits below it.

#include "lyrics/document.h"
#include "lyrics/exportstyle.h"
#include "settings/settings.h"

namespace utamark {

CellLayout CellLayoutFrom(const Settings& settings);
ExportStyle ExportStyleFrom(const Settings& settings);

} // namespace utamark

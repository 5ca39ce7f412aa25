#pragma once

#include "settings/values.h"
#include "editor/panel.h"

#pragma once

#include "lyrics/cell.h"
#include "settings/values.h"

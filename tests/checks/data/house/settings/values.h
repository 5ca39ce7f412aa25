#pragma once

#include "lyrics/cell.h"

#pragma once

#include "editor/view.h"

#pragma once

#include "settings/values.h"

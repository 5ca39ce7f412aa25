#include "nowhere/thing.h"

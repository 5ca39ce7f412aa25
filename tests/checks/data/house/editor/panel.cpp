#include "editor/panel.h"
#include "editor/view.h"

#include "editor/view.h"

#include "lyrics/line.h"
#include "app/root.h"
#include "view.moc"

#pragma once
// Toolbar icons: the desktop icon theme's icon of a name, or the style's own where the theme has
// none (as QIcon::fromTheme with the style's icon as fallback).
//
// The icon is looked up when it is first drawn or measured, not when it is made: the theme
// lookup walks the theme's folders and the style's icon reads its PNGs, which for a toolbar
// takes longer than building the rest of the window, and none of it is needed to show it. Until
// then the icon is not null, so a button lays out for an icon from the start.

#include <QIcon>
#include <QStyle>

namespace utamark {

QIcon ThemeIcon(const QString& name, QStyle::StandardPixmap fallback);

} // namespace utamark

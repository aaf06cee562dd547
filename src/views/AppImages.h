// AppImages: the action images, the gutter glyphs and the application icon.
#pragma once

#include <QIcon>
#include <QPixmap>

// Action image 0..9 (16x16).
QIcon ActionIcon(int index);
// Gutter glyph 0..5 (11x14), rendered for the given device pixel ratio.
QPixmap GutterGlyph(int index, qreal devicePixelRatio);
QIcon AppIcon();

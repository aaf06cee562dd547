// AppImages: the program's pictures: the ten action images of the command
// table, the six glyphs of the debug gutter and the application icon. They
// are vector pictures (SVG in the Qt resources), drawn at the size and
// device pixel ratio they are shown at, so they stay sharp on any screen.
#pragma once

#include <QIcon>
#include <QPixmap>

// Action images, 16 x 16 at their natural size.
inline constexpr int ActionImageCount = 10;
inline constexpr int ActionImageSize = 16;
enum TActionImage {
    aiRun = 0,
    aiStep = 1,
    aiRunToCursor = 2,
    aiPause = 3,
    aiCancel = 4,
    aiToggleBreakpoint = 5,
    aiClearBreakpoints = 6,
    aiStepInto = 7,
    aiStepOver = 8,
    aiCompile = 9,
};

// Gutter glyphs, 11 wide and 14 high, transparent around the picture.
inline constexpr int GutterGlyphCount = 6;
inline constexpr int GutterGlyphWidth = 11;
inline constexpr int GutterGlyphHeight = 14;
enum TGutterGlyph {
    ggExecutable = 0,  // small blue dot
    ggCurrent = 1,  // blue arrow pointing right
    ggCurrentBreakpoint = 2,  // the arrow over a red disc
    ggBreakpoint = 3,  // red disc with a green check
    ggBreakpointInvalid = 4,  // red disc with a yellow cross
    ggDisabled = 5,  // grey disc
};

// The action image at an index (0..9); a null icon outside them.
QIcon ActionIcon(int index);
// The gutter glyph at an index (0..5), rendered at 11 x 14 device-independent
// pixels for the given device pixel ratio; a null pixmap outside them.
QPixmap GutterGlyph(int index, qreal devicePixelRatio = 1.0);
// The application's icon (window, task bar, desktop entry).
QIcon AppIcon();

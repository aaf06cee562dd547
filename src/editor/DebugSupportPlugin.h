// DebugSupportPlugin: shows a program tab's run state in its editor: the
// gutter glyphs (executable line, current line, breakpoints) and the special
// colours of the current line and of breakpoint lines. Everything is derived
// from the run state's line attributes whenever something changes; the
// editor's markers are only the means of painting, so marks stay on their
// line numbers when text is inserted above them. A click in the gutter, with
// any mouse button, toggles a breakpoint on that line.
//
// UI thread only.
#pragma once

#include "debugger/uTarnelDebugger.h"
#include "views/RkGridView.h"

#include <QObject>

class TPLSQLTabSheet;

// Glyph index for a set of line attributes; -1 for none.
int GutterGlyphOf(TLineAttributes attributes);

// Colours of a special line (0x00BBGGRR); Special false leaves the line's
// syntax colours.
struct TSpecialLineColors {
    bool Special = false;
    TColor Foreground = 0;
    TColor Background = 0;
};
TSpecialLineColors SpecialLineColorsOf(TLineAttributes attributes);

class TDebugSupportPlugin : public QObject {
    Q_OBJECT
public:
    // Attaches to the tab's SourceEdit.
    explicit TDebugSupportPlugin(TPLSQLTabSheet* tab);
    ~TDebugSupportPlugin() override;

    TPLSQLTabSheet* const TabSheet;

    // Repaints the glyphs and colours of lines first..last (1-based,
    // clipped to the text).
    void PaintLines(int first, int last);
    void PaintAll();

    // The 1-based text line under a point of the editor's viewport; 0 below
    // the last line.
    int LineAtY(int y) const;
    // True when x lies in the gutter (the editor's margins).
    bool InGutter(int x) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void defineMarkers();
    void paintLine(int line, bool clearFirst);
    void textModified(int position, int modificationType, int linesAdded);
    void flushPending();

    int pendingFrom_ = 0;   // first line to repaint after an edit; 0 = none
    bool pendingAll_ = false;
};
